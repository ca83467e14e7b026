// template_QFD: what a new QFD worksheet starts from, its formulas on a small
// example, and a sheet grown and shrunk back to it.
#include "qfd_fixture.h"

#include "qelTavrin3/QFDTemplateSheet.h"
#include "qelTavrin3/Settings.h"
#include "qelTavrin3/m_QFD.h"

#include "qel/sheet/annotations.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/shapes.h"

#include <cmath>

namespace qfdtest {
namespace {

using namespace qelTavrin3;

double Number(qelxl::Worksheet& ws, long r, long c) {
    qel::Variant v = ws.Cells(r, c).Value();
    EXPECT_TRUE(v.IsDouble()) << qelxl::ColumnLetters(c) << r << " holds " << qel::CStr(v);
    return v.IsDouble() ? v.AsDouble() : std::nan("");
}

struct PlaceCase {
    const char* name;
    long whats, hows;
    // Where things stand.
    long completenessColumn, competitorColumn, userColumn, technicalImportanceRow, uslRow, lslRow, flowRow, heading,
        firstBlockRow, lastBlockRow;
};

void PrintTo(const PlaceCase& c, std::ostream* os) {
    *os << c.name;
}

class Places : public QfdTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(Places, AreWhereTheCountsPutThem) {
    const PlaceCase& c = GetParam();
    qelxl::Worksheet& ws = NewQFD(c.whats, c.hows);
    const Layout l = Counts();
    EXPECT_EQ(l.CompletenessColumn(), c.completenessColumn);
    EXPECT_EQ(ws.Cells(Layout::kRatingHeadingRow, c.completenessColumn).Value(), qel::Variant("Completeness"));
    EXPECT_EQ(ws.Cells(Layout::kWhatHeadingRow, c.competitorColumn).Value(), qel::Variant("Importance to Competitor 1"));
    EXPECT_EQ(ws.Cells(Layout::kWhatHeadingRow, c.competitorColumn + 2).Value(),
              qel::Variant("Importance to Competitor 3"));
    EXPECT_EQ(l.UserColumn(1), c.userColumn);
    EXPECT_EQ(ws.Cells(c.technicalImportanceRow, Layout::kWhatTextColumn).Value(), qel::Variant("Technical Importance"));
    EXPECT_EQ(ws.Cells(c.uslRow, Layout::kWhatTextColumn).Value(), qel::Variant("USL"));
    EXPECT_EQ(ws.Cells(c.lslRow, Layout::kWhatTextColumn).Value(), qel::Variant("LSL"));
    EXPECT_EQ(ws.Cells(c.flowRow, l.LastHowColumn()).Value(), qel::Variant("flow"));
    EXPECT_EQ(ws.Cells(c.heading, Layout::kFirstHowColumn).Value(), qel::Variant("Hows"));
    EXPECT_EQ(l.FirstBlockRow(), c.firstBlockRow);
    EXPECT_EQ(l.LastBlockRow(), c.lastBlockRow);
    EXPECT_EQ(ws.Cells(c.lastBlockRow, l.LastHowColumn()).Interior().Color(), std::optional<long>(0));
    for (const std::string& s : Invariants(ws)) ADD_FAILURE() << s;
}

INSTANTIATE_TEST_SUITE_P(Sizes, Places,
                         ::testing::Values(PlaceCase{"OneWhatOneHow", 1, 1, 11, 18, 22, 12, 14, 16, 23, 25, 28, 28},
                                           PlaceCase{"ThreeWhatsTwoHows", 3, 2, 12, 19, 23, 14, 16, 18, 25, 27, 30, 31}),
                         [](const auto& row) { return std::string(row.param.name); });

// Three Whats (importance 5, 3, 1) against two Hows, every value worked by hand.
void ExpectTheExample(qelxl::Worksheet& ws) {
    Layout l;
    l.W = m_Interface::GetNumberofRows();
    l.H = m_Interface::GetNumberofColumns();
    const double completeness[] = {10, 3, 9};                   // 9 + 1, 3, 9
    const double absolute[] = {10.0 * 5 * 2, 3.0 * 3 * 0.5, 9}; // completeness x importance x ratio
    const double total = 100 + 4.5 + 9;
    for (long i = 1; i <= 3; ++i) {
        EXPECT_EQ(Number(ws, l.WhatRow(i), l.CompletenessColumn()), completeness[i - 1]) << "What " << i;
        EXPECT_NEAR(Number(ws, l.WhatRow(i), l.AbsoluteAdjustedColumn()), absolute[i - 1], 1e-12) << "What " << i;
        EXPECT_NEAR(Number(ws, l.WhatRow(i), l.RelativeAdjustedColumn()), absolute[i - 1] / total, 1e-12) << "What " << i;
    }
    EXPECT_EQ(Number(ws, l.WhatRow(1), l.ImprovementRatioColumn()), 2.0);
    EXPECT_EQ(Number(ws, l.WhatRow(2), l.ImprovementRatioColumn()), 0.5);
    EXPECT_EQ(Number(ws, l.AbsoluteTechnicalWeightRow(), 10), 5 * 9 + 3 * 3);
    EXPECT_EQ(Number(ws, l.AbsoluteTechnicalWeightRow(), 11), 5 * 1 + 1 * 9);
    EXPECT_NEAR(Number(ws, l.RelativeTechnicalWeightRow(), 10), 54.0 / 68, 1e-15);
    EXPECT_NEAR(Number(ws, l.RelativeTechnicalWeightRow(), 11), 14.0 / 68, 1e-15);
    EXPECT_NEAR(Number(ws, l.TechnicalImportanceRow(), 10), 5, 1e-12);
    EXPECT_NEAR(Number(ws, l.TechnicalImportanceRow(), 11), 1, 1e-12);
}

TEST_F(QfdTest, TheFormulasWorkTheExampleOutAlsoWithAppendedWhats) {
    NewQFD(3, 2);
    const Layout l = Counts();
    const char* importance[] = {"5", "3", "1"};
    for (long i = 1; i <= 3; ++i)
        Type(l.WhatRow(i), Layout::kImportanceColumn, importance[i - 1]);
    Type(9, 10, "H");
    Type(9, 11, "L");
    Type(10, 10, "M");
    Type(11, 11, "H");
    Type(9, l.CurrentImportanceColumn(), "2");
    Type(9, l.PlannedImportanceColumn(), "4");
    Type(10, l.CurrentImportanceColumn(), "4");
    Type(10, l.PlannedImportanceColumn(), "2");
    ExpectTheExample(Sheet());
    Select("D12:D13");
    tavrin->InsertRow();
    ASSERT_EQ(Counts().W, 5);
    ExpectTheExample(Sheet());
    // The appended Whats are empty: Completeness 0, Absolute Adjusted Completeness 0.
    EXPECT_EQ(Number(Sheet(), 12, Counts().CompletenessColumn()), 0);
    EXPECT_EQ(Number(Sheet(), 13, Counts().AbsoluteAdjustedColumn()), 0);
}

// Every mark the relationship list accepts counts with its weight, in either
// case: one How for each, in the How's Absolute Technical Weight and the
// What's Completeness.
TEST_F(QfdTest, EveryMarkCountsWithItsWeightInEitherCase) {
    struct Mark {
        const char* typed;
        double weight;
    };
    const Mark marks[] = {{"H", 9}, {"h", 9}, {"M", 3}, {"m", 3}, {"L", 1}, {"l", 1}};
    qelxl::Worksheet& ws = NewQFD(2, 6);
    const Layout l = Counts();
    Type(9, Layout::kImportanceColumn, "3");
    double completeness = 0;
    for (long j = 1; j <= 6; ++j) {
        const Mark& m = marks[j - 1];
        ASSERT_EQ(Type(9, l.HowColumn(j), m.typed), qelxl::EntryResult::Accepted)
            << m.typed << ": the list takes it";
        EXPECT_EQ(ws.Cells(9, l.HowColumn(j)).Value(), qel::Variant(m.typed));
        EXPECT_EQ(Number(ws, l.AbsoluteTechnicalWeightRow(), l.HowColumn(j)), 3 * m.weight) << m.typed;
        completeness += m.weight;
    }
    EXPECT_EQ(Number(ws, 9, l.CompletenessColumn()), completeness);
    EXPECT_EQ(Number(ws, 10, l.CompletenessColumn()), 0);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(QfdTest, EmptyItemsReadZero) {
    qelxl::Worksheet& ws = NewQFD(2, 3);
    const Layout l = Counts();
    Type(9, 10, "H");
    EXPECT_EQ(Number(ws, 9, l.CompletenessColumn()), 9);
    EXPECT_EQ(Number(ws, 10, l.CompletenessColumn()), 0);
    EXPECT_EQ(Number(ws, l.TechnicalImportanceRow(), 12), 0);
    EXPECT_EQ(Number(ws, l.TechnicalImportanceRow(), 11), 0);
    // A How without Current Internal Importance has no ratio and no adjusted completeness.
    user->Clear(ws.Cells(9, l.CurrentImportanceColumn()));
    EXPECT_EQ(ws.Cells(9, l.ImprovementRatioColumn()).Value(), qel::Variant(""));
    EXPECT_EQ(ws.Cells(9, l.AbsoluteAdjustedColumn()).Value(), qel::Variant(""));
}

TEST_F(QfdTest, ANewSheetIsLaidOutAsTheBlockProcedureLeavesIt) {
    qelxl::Worksheet& ws = NewQFD();
    ws.Unprotect(WorksheetPassword());
    const Snapshot fresh = Take(ws);
    m_QFD::FormatHowvsHowMatrix();
    for (const std::string& d : Differences(fresh, Take(ws))) ADD_FAILURE() << d;
}

TEST_F(QfdTest, GrowingAndShrinkingBackReturnsToTheTemplate) {
    qelxl::Worksheet& ws = NewQFD();
    const Snapshot fresh = Take(ws);
    Select("K7:L7");
    tavrin->InsertColumn();
    Select("D10:D11");
    tavrin->InsertRow();
    ASSERT_EQ(Counts().W, 3);
    ASSERT_EQ(Counts().H, 3);
    for (const std::string& s : Invariants(ws)) ADD_FAILURE() << s;
    Select("K7:L7");
    tavrin->DeleteColumn();
    Select("D10:D11");
    tavrin->DeleteRow();
    for (const std::string& d : Differences(fresh, Take(ws))) ADD_FAILURE() << d;
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(QfdTest, TheTemplateSheetBringsItsRulesNamesAndShapes) {
    qelxl::Worksheet& t = addin->Book().Worksheets().Item(m_QFD::kTemplateSheet);
    EXPECT_FALSE(t.ProtectContents());
    for (const char* name : {"qelRelativeMin", "qelRelativeMax", "qelQFDPareto", "qelNumberofRows", "qelNumberofColumns"}) {
        qelxl::Name* n = t.Names().Find(name);
        ASSERT_NE(n, nullptr) << name;
        EXPECT_FALSE(n->Visible()) << name;
    }
    EXPECT_EQ(t.Names().Item("qelQFDPareto").RefersTo(), "=FALSE");
    for (const char* shape : {"Roof", "sh_Importance", "sh_WhatCompetitor1", "sh_WhatCompetitor2", "sh_WhatCompetitor3",
                              "sh_HowCompetitor1", "sh_HowCompetitor2", "sh_HowCompetitor3", "sh_USL", "sh_Target",
                              "sh_LSL", "TB_Title", "TB_Project", "TB_Name", "TB_Date"})
        EXPECT_NE(t.Shapes().Find(shape), nullptr) << shape;
    const Layout l;
    EXPECT_EQ(t.Cells(4, 2).Value(), qel::Variant(9.0));
    EXPECT_EQ(t.Cells(5, 2).Value(), qel::Variant(3.0));
    EXPECT_EQ(t.Cells(6, 2).Value(), qel::Variant(1.0));
    EXPECT_EQ(t.Cells(4, 3).Value(), qel::Variant("H"));
    EXPECT_EQ(t.Cells(6, 3).Value(), qel::Variant("L"));
    // Inputs unlocked, formulas locked.
    for (auto [r, c] : {std::pair{9L, 4L}, {9L, 9L}, {9L, 10L}, {9L, 12L}, {8L, 10L}, {14L, 10L}, {18L, 10L}, {23L, 10L}})
        EXPECT_EQ(t.Cells(r, c).Locked(), qel::Variant(false)) << qelxl::ColumnLetters(c) << r;
    for (auto [r, c] : {std::pair{9L, 11L}, {9L, 14L}, {10L, 10L}, {12L, 10L}, {26L, 10L}})
        EXPECT_EQ(t.Cells(r, c).Locked(), qel::Variant(true)) << qelxl::ColumnLetters(c) << r;
    // The chart lanes are hidden while the charts are off.
    EXPECT_TRUE(t.Columns(l.CompletenessParetoColumn()).Hidden());
    EXPECT_TRUE(t.Columns(l.ImportanceTrendColumn()).Hidden());
    EXPECT_TRUE(t.Rows(l.ImportanceParetoRow()).Hidden());
    EXPECT_TRUE(t.Rows(l.TargetTrendRow()).Hidden());
    struct Rule {
        long row, column;
        const char* list;
        const char* title;
    };
    for (const Rule& r : {Rule{9, 10, "H,M,L", "Relationship Error"},
                          Rule{l.DirectionRow(), 10, "increase,target,decrease", "Direction Error"},
                          Rule{l.FlowRow(), 10, "flow,stop", "Flow Error"}}) {
        const qelxl::Validation& v = t.Cells(r.row, r.column).Validation().Rule();
        EXPECT_EQ(v.Type, qelxl::xlValidateList) << r.list;
        EXPECT_EQ(v.AlertStyle, qelxl::xlValidAlertStop) << r.list;
        EXPECT_EQ(v.Formula1, r.list);
        EXPECT_EQ(v.ErrorTitle, r.title);
    }
    EXPECT_EQ(t.Cells(l.DirectionRow(), 10).Font().Name(), std::optional<std::string>("Wingdings"));
    EXPECT_EQ(t.Cells(l.DirectionRow(), 10).Font().Size(), std::optional<double>(12));
}

struct RefusalCase {
    const char* name;
    long row; // in a sheet of one What and one How
    const char* typed;
    const char* box;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class Refusals : public QfdTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(Refusals, KeepTheCellAsItWas) {
    const RefusalCase& c = GetParam();
    qelxl::Worksheet& ws = NewQFD();
    const qel::Variant before = ws.Cells(c.row, 10).Value();
    EXPECT_NE(Type(c.row, 10, c.typed), qelxl::EntryResult::Accepted);
    EXPECT_EQ(ws.Cells(c.row, 10).Value(), before);
    EXPECT_EQ(Boxes(), std::vector<std::string>{c.box});
}

INSTANTIATE_TEST_SUITE_P(
    Entries, Refusals,
    ::testing::Values(
        RefusalCase{"MarkOutsideTheList", 9, "X",
                    "Relationship Error: Relationship must be H, M, or L.  Select from in-cell drop-down list."},
        RefusalCase{"DirectionOutsideTheList", 18, "up",
                    "Direction Error: Direction must be increase, target, or decrease.  Select from in-cell drop-down list."},
        RefusalCase{"FlowOutsideTheList", 23, "go", "Flow Error: Flow must be flow or stop.  Select from in-cell drop-down list."}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace qfdtest
