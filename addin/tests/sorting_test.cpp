// The sorts of the sort dialog on real worksheets made through Tavrin: rows and
// Options by the worksheet's sort, the Hows of a QFD with their roof block and
// the items of an AHP worksheet with their comparison matrix.
#include "sort_fixture.h"

#include "qelTavrin3/Bracket.h"
#include "qelTavrin3/ImportanceLayout.h"
#include "qelTavrin3/Settings.h"
#include "qelTavrin3/Sorting.h"
#include "qelTavrin3/m_Importance.h"

#include "common/WorksheetSettings.h"

#include "qel/sheet/annotations.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/sorting.h"
#include "qel/sheetview/sheetview.h"

#include <QImage>

#include <cmath>
#include <map>
#include <set>

namespace {

using namespace qelTavrin3;
using m_Sort::KeyChoice;
using m_Sort::KeyChoices;
using qfdtest::Layout;
using seltest::QELLayout;

const KeyChoice kNone{"(none)", false};
KeyChoice Asc(const char* text) {
    return {text, false};
}
KeyChoice Desc(const char* text) {
    return {text, true};
}

class SortTest : public sorttest::SortFixture {
protected:
    qelxl::Worksheet& NewAHP(long items) {
        tavrin->CreateWorksheet(qelAHP, "AHP", false, false, "Title", "Project", "Owner", items - 1, 0);
        user->ActivateSheet(Sheet());
        return Sheet();
    }
    qelxl::Worksheet& NewQfd(long whats, long hows) {
        qelxl::Worksheet& ws = NewQFD(whats, hows);
        user->ActivateSheet(ws);
        return ws;
    }

    std::string Text(long row, long column) const { return Sheet().Cells(row, column).Text(); }
    // The texts of a column over rows, or of a row over columns.
    std::vector<std::string> TextsDown(long column, long first, long last) const {
        std::vector<std::string> out;
        for (long r = first; r <= last; ++r)
            out.push_back(Text(r, column));
        return out;
    }
    std::vector<std::string> TextsAcross(long row, long first, long last) const {
        std::vector<std::string> out;
        for (long c = first; c <= last; ++c)
            out.push_back(Text(row, c));
        return out;
    }
    void ExpectGivenBack() const {
        EXPECT_TRUE(Sheet().ProtectContents());
        EXPECT_TRUE(Sheet().ProtectionMode());
        EXPECT_TRUE(app.ScreenUpdating());
        EXPECT_EQ(app.Calculation(), qelxl::xlCalculationAutomatic);
    }
};

// ---- the ranges and keys handed to the worksheet's sort

struct RangeCase {
    const char* name;
    WorksheetType kind;
    long rows, columns;
    bool byColumns;
    KeyChoices keys;
    std::string range;
    std::vector<std::pair<long, long>> keyLines; // line, order
    long orientation;
};

void PrintTo(const RangeCase& c, std::ostream* os) {
    *os << c.name;
}

class SortRanges : public SortTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(SortRanges, ReachTheWorksheetSortAsOneCall) {
    const RangeCase& c = GetParam();
    qelxl::Worksheet& ws = c.kind == qelQFD   ? NewQfd(c.rows, c.columns)
                           : c.kind == qelAHP ? NewAHP(c.rows)
                                              : NewMatrix(c.kind, c.rows, c.columns);
    std::vector<m_Sort::SortCall> calls;
    const m_Sort::Sorter record = [&](const m_Sort::SortCall& call) { calls.push_back(call); };
    if (c.byColumns)
        m_Sort::SortColumns(ws, c.keys, {}, record);
    else
        m_Sort::SortRows(ws, c.keys, {}, record);
    if (c.range.empty()) {
        EXPECT_TRUE(calls.empty());
    } else {
        ASSERT_EQ(calls.size(), 1U);
        EXPECT_EQ(calls[0].range.Address(false, false), c.range);
        EXPECT_EQ(calls[0].keys, c.keyLines);
        EXPECT_EQ(calls[0].orientation, c.orientation);
    }
    EXPECT_EQ(LastProcedure(), "");
    ExpectGivenBack();
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SortRanges,
    ::testing::Values(
        RangeCase{"PughRows", qelPugh, 3, 4, false, {Asc("Number"), kNone, kNone}, "C9:M11", {{3, 1}}, 1},
        RangeCase{"TopsisRowsByImportanceThenDescription",
                  qelTOPSIS,
                  3,
                  4,
                  false,
                  {Desc("Importance"), Asc("Description"), kNone},
                  "C9:N11",
                  {{9, 2}, {4, 1}},
                  1},
        RangeCase{"QelRowsByThreeKeys",
                  qelQELMatrix,
                  3,
                  4,
                  false,
                  {Asc("USL"), Desc("LSL"), Asc("Target")},
                  "C9:N11",
                  {{7, 1}, {5, 2}, {6, 1}},
                  1},
        RangeCase{"QfdWhatsByDescription",
                  qelQFD,
                  3,
                  4,
                  false,
                  {Asc("Description"), kNone, kNone},
                  "C9:AC11",
                  {{4, 1}},
                  1},
        RangeCase{"PughOptionsByBetterThenWorse",
                  qelPugh,
                  3,
                  4,
                  true,
                  {Desc("Score (Sum of Better)"), Asc("Score (Sum of Worse)"), kNone},
                  "J7:M14",
                  {{12, 2}, {14, 1}},
                  2},
        RangeCase{"TopsisOptionsByScore",
                  qelTOPSIS,
                  3,
                  4,
                  true,
                  {Desc("Score"), kNone, kNone},
                  "J7:M12",
                  {{12, 2}},
                  2},
        RangeCase{"QelOptionsByNameTwice",
                  qelQELMatrix,
                  3,
                  4,
                  true,
                  {Asc("Description"), Desc("Description"), kNone},
                  "J7:M12",
                  {{8, 1}, {8, 2}},
                  2},
        RangeCase{"QfdHowsByUSL", qelQFD, 3, 4, true, {Asc("USL"), kNone, kNone}, "J7:M26", {{16, 1}}, 2},
        RangeCase{"AhpItemsByRowTotal",
                  qelAHP,
                  4,
                  4,
                  false,
                  {Desc("Row Total"), kNone, kNone},
                  "C9:R12",
                  {{14, 2}},
                  1},
        RangeCase{"FirstKeyNoneSortsNothing",
                  qelTOPSIS,
                  3,
                  4,
                  false,
                  {kNone, Asc("Number"), Asc("Description")},
                  "",
                  {},
                  1},
        RangeCase{"GapAtKeyTwoSortsNothing",
                  qelPugh,
                  3,
                  4,
                  true,
                  {Asc("Number"), kNone, Asc("Description")},
                  "",
                  {},
                  2},
        RangeCase{"TypedTextNamingNoKeySortsNothing",
                  qelPugh,
                  3,
                  4,
                  false,
                  {Asc("importance"), kNone, kNone},
                  "",
                  {},
                  1},
        RangeCase{"KeyOfAnotherKindSortsNothing",
                  qelTOPSIS,
                  3,
                  4,
                  true,
                  {Asc("Score (Sum of Better)"), kNone, kNone},
                  "",
                  {},
                  2}),
    ::testing::PrintToStringParamName());

// A count of 0 would make the ranges run upwards into the headings.
struct CountCase {
    const char* name;
    WorksheetType kind;
    const char* count; // the setting set to 0
    bool byColumns;
};

void PrintTo(const CountCase& c, std::ostream* os) {
    *os << c.name;
}

class SortCounts : public SortTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(SortCounts, BelowOneSortNothing) {
    const CountCase& c = GetParam();
    qelxl::Worksheet& ws = c.kind == qelQFD   ? NewQfd(2, 2)
                           : c.kind == qelAHP ? NewAHP(2)
                                              : NewMatrix(c.kind, 2, 2);
    qelcommon::m_Interface::AddSetting(ws, c.count, "=0");
    int calls = 0;
    const m_Sort::Sorter record = [&](const m_Sort::SortCall&) { ++calls; };
    const KeyChoices keys{Asc("Description"), kNone, kNone};
    if (c.byColumns)
        m_Sort::SortColumns(ws, keys, {}, record);
    else
        m_Sort::SortRows(ws, keys, {}, record);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(LastProcedure(), "");
    ExpectGivenBack();
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SortCounts,
    ::testing::Values(CountCase{"TopsisWithoutCriteria", qelTOPSIS, "qelNumberofRows", false},
                      CountCase{"PughWithoutOptions", qelPugh, "qelNumberofColumns", true},
                      CountCase{"QfdWithoutHows", qelQFD, "qelNumberofColumns", true},
                      CountCase{"QfdWithoutWhats", qelQFD, "qelNumberofRows", false},
                      CountCase{"AhpWithoutItems", qelAHP, "qelNumberofRows", false}),
    ::testing::PrintToStringParamName());

// ---- rows and Options on real matrices

TEST_F(SortTest, TopsisCriteriaByImportanceThenDescription) {
    qelxl::Worksheet& ws = NewMatrix(qelTOPSIS, 4, 2);
    const std::vector<std::pair<std::string, std::string>> criteria{
        {"cost", "3"}, {"Mass", "5"}, {"bulk", "3"}, {"Life", "1"}};
    for (size_t i = 0; i < criteria.size(); ++i) {
        Type(static_cast<long>(i) + 9, 4, criteria[i].first);
        Type(static_cast<long>(i) + 9, 9, criteria[i].second);
    }
    Fill({{"1", "2"}, {"3", "4"}, {"5", "6"}, {"7", "8"}});
    m_Sort::SortRows(ws, {Desc("Importance"), Asc("Description"), kNone});
    EXPECT_EQ(TextsDown(4, 9, 12), (std::vector<std::string>{"Mass", "bulk", "cost", "Life"}));
    // Each Criterion keeps its number and its ratings.
    EXPECT_EQ(TextsDown(3, 9, 12), (std::vector<std::string>{"2", "3", "1", "4"}));
    EXPECT_EQ(TextsAcross(9, 10, 11), (std::vector<std::string>{"3", "4"}));
    EXPECT_EQ(TextsAcross(12, 10, 11), (std::vector<std::string>{"7", "8"}));
    ExpectGivenBack();

    m_Sort::SortRows(ws, {Asc("Number"), kNone, kNone});
    EXPECT_EQ(TextsDown(4, 9, 12), (std::vector<std::string>{"cost", "Mass", "bulk", "Life"}));
}

TEST_F(SortTest, QelCriteriaByUSLKeepTheirMinimumAndMaximum) {
    qelxl::Worksheet& ws = NewMatrix(qelQELMatrix, 3, 3);
    const QELLayout l{{3, 3}};
    const char* const usl[] = {"30", "10", "20"};
    for (long i = 1; i <= 3; ++i) {
        Type(l.CriterionRow(i), 4, "Criterion " + std::to_string(i));
        Type(l.CriterionRow(i), QELLayout::kUSLColumn, usl[i - 1]);
    }
    Fill({{"1", "9", "5"}, {"20", "40", "30"}, {"300", "100", "200"}});
    app.Calculate();
    std::map<std::string, std::pair<std::string, std::string>> range;
    std::set<std::pair<std::string, std::string>> distinct;
    for (long i = 1; i <= 3; ++i) {
        range[Text(l.CriterionRow(i), 4)] = {Text(l.CriterionRow(i), l.MinimumColumn()),
                                             Text(l.CriterionRow(i), l.MaximumColumn())};
        distinct.insert(range[Text(l.CriterionRow(i), 4)]);
    }
    ASSERT_EQ(distinct.size(), 3U) << "each Criterion needs a range of its own";
    m_Sort::SortRows(ws, {Asc("USL"), kNone, kNone});
    app.Calculate();
    EXPECT_EQ(TextsDown(4, 9, 11), (std::vector<std::string>{"Criterion 2", "Criterion 3", "Criterion 1"}));
    for (long i = 1; i <= 3; ++i)
        EXPECT_EQ(range[Text(l.CriterionRow(i), 4)],
                  std::make_pair(Text(l.CriterionRow(i), l.MinimumColumn()),
                                 Text(l.CriterionRow(i), l.MaximumColumn())))
            << Text(l.CriterionRow(i), 4);
}

TEST_F(SortTest, PughOptionsByNameTakeTheirMarkedNameCellAlong) {
    qelxl::Worksheet& ws = NewMatrix(qelPugh, 2, 3);
    const char* const names[] = {"Gamma", "alpha", "Beta"};
    for (long j = 1; j <= 3; ++j)
        Type(8, j + 9, names[j - 1]);
    Fill({{"B", "S", "W"}, {"W", "B", "S"}});
    ws.Unprotect(WorksheetPassword());
    ws.Cells(8, 10).Interior().SetColor(qelxl::RGB(255, 255, 0)); // "Gamma" marked
    ws.Protect(WorksheetPassword(), true, true, true, true);
    m_Sort::SortColumns(ws, {Asc("Description"), kNone, kNone});
    EXPECT_EQ(TextsAcross(8, 10, 12), (std::vector<std::string>{"alpha", "Beta", "Gamma"}));
    EXPECT_EQ(ws.Cells(8, 12).Interior().Color(), std::optional<long>(qelxl::RGB(255, 255, 0)));
    EXPECT_NE(ws.Cells(8, 10).Interior().Color(), std::optional<long>(qelxl::RGB(255, 255, 0)));
    EXPECT_EQ(TextsAcross(7, 10, 12), (std::vector<std::string>{"2", "3", "1"}));
    EXPECT_EQ(TextsAcross(9, 10, 12), (std::vector<std::string>{"S", "W", "B"}));
    m_Sort::SortColumns(ws, {Asc("Number"), kNone, kNone});
    EXPECT_EQ(TextsAcross(8, 10, 12), (std::vector<std::string>{"Gamma", "alpha", "Beta"}));
    EXPECT_EQ(ws.Cells(8, 10).Interior().Color(), std::optional<long>(qelxl::RGB(255, 255, 0)));
    ExpectGivenBack();
}

TEST_F(SortTest, AFailingSortIsReportedOnceAndGivesTheSpreadsheetBack) {
    qelxl::Worksheet& ws = NewMatrix(qelTOPSIS, 2, 2);
    const m_Sort::Sorter failing = [](const m_Sort::SortCall&) { qel::Raise(1004, "Range", "Sort failed"); };
    m_Sort::SortRows(ws, {Asc("Description"), kNone, kNone}, {}, failing);
    EXPECT_EQ(LastProcedure(), "qelTavrin3.frm_MultiSort.but_Row_Sort_Click");
    EXPECT_EQ(Boxes().size(), 1U);
    ExpectGivenBack();
}

// The How and item sorts rely on the worksheet's sort carrying notes (with
// their look) along with their cells.
TEST_F(SortTest, TheWorksheetSortMovesNotesWithTheirCells) {
    qelxl::Worksheet& ws = book->Worksheets().Item(1L);
    ws.Cells(1, 1).SetValue(std::string("b"));
    ws.Cells(2, 1).SetValue(std::string("a"));
    qelxl::Comment& note = ws.Cells(1, 2).AddComment("with b");
    note.Shape().Width = 150;
    ws.Range("A1:B2").Sort(ws.Columns(1), qelxl::xlAscending);
    ASSERT_NE(ws.Cells(2, 2).Comment(), nullptr);
    EXPECT_EQ(ws.Cells(2, 2).NoteText(), "with b");
    EXPECT_EQ(ws.Cells(2, 2).Comment()->Shape().Width, 150);
    EXPECT_EQ(ws.Cells(1, 2).Comment(), nullptr);
}

// ---- the items of an AHP worksheet

class ItemSortTest : public SortTest {
protected:
    // Items A, B, C with A-B 3, A-C 5 and B-C 1/2, entered below the diagonal.
    qelxl::Worksheet& ThreeItems() {
        qelxl::Worksheet& ws = NewAHP(3);
        qelcommon::m_Interface::AddSetting(ws, "qelImportanceScale",
                                           qelcommon::m_Interface::TextSetting("9;8;7;6;5;4;3;2;1"));
        {
            m_Interface::EditBracket bracket;
            m_Importance::FormatWhatImportanceMatrix();
            bracket.finish();
        }
        // Named so that ascending Description orders them C, A, B.
        const char* const names[] = {"2 A", "3 B", "1 C"};
        for (long i = 1; i <= 3; ++i)
            Type(8 + i, 4, names[i - 1]);
        EXPECT_EQ(Type(10, 10, "0 1/3"), qelxl::EntryResult::Accepted); // B vs A
        EXPECT_EQ(Type(11, 10, "0 1/5"), qelxl::EntryResult::Accepted); // C vs A
        EXPECT_EQ(Type(11, 11, "2"), qelxl::EntryResult::Accepted);     // C vs B
        app.Calculate();
        return ws;
    }
    double A(long i, long j) const { return Sheet().Cells(8 + i, 9 + j).Value().AsDouble(); }
    std::map<std::string, std::string> Relative() const {
        std::map<std::string, std::string> out;
        for (long i = 1; i <= 3; ++i)
            out[Text(8 + i, 4)] = Text(8 + i, m_Importance::Layout{3}.RelativeImportanceColumn());
        return out;
    }
};

TEST_F(ItemSortTest, JudgementsStayWithTheirPairsOfItems) {
    qelxl::Worksheet& ws = ThreeItems();
    const auto before = Relative();
    int shown = 0, hidden = 0;
    m_Sort::SortRows(ws, {Asc("Description"), kNone, kNone}, {[&] { ++hidden; }, [&] { ++shown; }});
    EXPECT_EQ(TextsDown(4, 9, 11), (std::vector<std::string>{"1 C", "2 A", "3 B"}));
    const double expected[3][3] = {{1, 0.2, 2}, {5, 1, 3}, {0.5, 1.0 / 3, 1}};
    for (long i = 1; i <= 3; ++i)
        for (long j = 1; j <= 3; ++j)
            EXPECT_NEAR(A(i, j), expected[i - 1][j - 1], 1e-12) << i << "," << j;
    // The layout put the reciprocal formulas above the diagonal and the lists below it back.
    for (auto [r, c] : {std::pair{9L, 11L}, {9L, 12L}, {10L, 12L}})
        EXPECT_EQ(ws.Cells(r, c).HasFormula(), qel::Variant(true)) << ws.Cells(r, c).Address();
    for (auto [r, c] : {std::pair{10L, 10L}, {11L, 10L}, {11L, 11L}}) {
        EXPECT_EQ(ws.Cells(r, c).HasFormula(), qel::Variant(false)) << ws.Cells(r, c).Address();
        EXPECT_EQ(ws.Cells(r, c).Validation().Type(), qelxl::xlValidateList) << ws.Cells(r, c).Address();
    }
    EXPECT_EQ(Relative(), before);
    EXPECT_EQ(TextsDown(17, 9, 11), (std::vector<std::string>{"", "", ""})); // the index column
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(shown, 1);
    ExpectGivenBack();
}

TEST_F(ItemSortTest, NoKeyRewritesInPlaceAndChangesNothing) {
    qelxl::Worksheet& ws = ThreeItems();
    ws.Unprotect(WorksheetPassword());
    qelxl::Comment& note = ws.Cells(11, 10).AddComment("why C beats A");
    note.Shape().Width = 180;
    note.Shape().Fill.ForeColor.SetRGB(qelxl::RGB(200, 230, 255));
    ws.Protect(WorksheetPassword(), true, true, true, true);
    std::vector<std::string> formulas;
    for (long r = 9; r <= 11; ++r)
        for (long c = 10; c <= 12; ++c)
            formulas.push_back(ws.Cells(r, c).Formula());
    m_Sort::SortRows(ws, {kNone, Asc("Description"), kNone});
    std::vector<std::string> after;
    for (long r = 9; r <= 11; ++r)
        for (long c = 10; c <= 12; ++c)
            after.push_back(ws.Cells(r, c).Formula());
    EXPECT_EQ(after, formulas);
    ASSERT_NE(ws.Cells(11, 10).Comment(), nullptr);
    EXPECT_EQ(ws.Cells(11, 10).Comment()->Shape().Width, 180);
    EXPECT_EQ(ws.Cells(11, 10).Comment()->Shape().Fill.ForeColor.RGB, qelxl::RGB(200, 230, 255));
    EXPECT_EQ(ws.Comments().Count(), 1);
}

TEST_F(ItemSortTest, AFailureLeavesTheIndexEmptyAndTheMatrixWhole) {
    qelxl::Worksheet& ws = ThreeItems();
    std::vector<std::string> formulas;
    for (long r = 9; r <= 11; ++r)
        for (long c = 10; c <= 12; ++c)
            formulas.push_back(ws.Cells(r, c).Formula());
    int shown = 0;
    // A sort that loses an item's number: nothing may be written from it.
    const m_Sort::Sorter losing = [&](const m_Sort::SortCall& call) {
        call.range.Parent().Cells(10, 17).SetValue(1.0);
    };
    m_Sort::SortRows(ws, {Asc("Description"), kNone, kNone}, {{}, [&] { ++shown; }}, losing);
    EXPECT_EQ(LastProcedure(), "qelTavrin3.frm_MultiSort.SortImportance");
    std::vector<std::string> after;
    for (long r = 9; r <= 11; ++r)
        for (long c = 10; c <= 12; ++c)
            after.push_back(ws.Cells(r, c).Formula());
    EXPECT_EQ(after, formulas);
    EXPECT_EQ(TextsDown(17, 9, 11), (std::vector<std::string>{"", "", ""}));
    EXPECT_EQ(shown, 0);
    ExpectGivenBack();
}

TEST_F(ItemSortTest, ANestedSortReturnsThroughBothLevels) {
    qelxl::Worksheet& ws = ThreeItems();
    std::vector<std::string> seen;
    auto state = [&](const std::string& at) {
        seen.push_back(at + (ws.ProtectContents() ? " protected" : " open"));
    };
    m_Sort::Reshow inner{{}, [&] { state("inner shown"); }};
    m_Sort::Reshow outer{{}, [&] {
                             state("outer shown");
                             m_Sort::SortRows(ws, {Desc("Description"), kNone, kNone}, inner);
                             state("inner closed");
                         }};
    m_Sort::SortRows(ws, {Asc("Description"), kNone, kNone}, outer);
    state("outer closed");
    EXPECT_EQ(seen, (std::vector<std::string>{"outer shown open", "inner shown open",
                                              "inner closed protected", "outer closed protected"}));
    EXPECT_EQ(TextsDown(4, 9, 11), (std::vector<std::string>{"3 B", "2 A", "1 C"}));
    EXPECT_NEAR(A(1, 3), 0.5, 1e-12); // B vs C
    EXPECT_NEAR(A(3, 2), 0.2, 1e-12); // C vs A
    ExpectGivenBack();
}

// ---- the Hows of a QFD with their roof

class HowSortTest : public SortTest {
protected:
    // Hows A, B, C with B-A "+", C-A "– –" and C-B "+ +" below the diagonal,
    // USL 20, 30, 10, a benchmark and a direction each, and notes on C-A and B-A.
    qelxl::Worksheet& ThreeHows() {
        qelxl::Worksheet& ws = NewQfd(2, 3);
        const Layout l{2, 3};
        const char* const names[] = {"A", "B", "C"};
        const char* const usl[] = {"20", "30", "10"};
        const char* const bench[] = {"1", "2", "3"};
        for (long j = 1; j <= 3; ++j) {
            Type(Layout::kHowTextRow, l.HowColumn(j), names[j - 1]);
            Type(l.USLRow(), l.HowColumn(j), usl[j - 1]);
            Type(l.CompetitorBenchmarkRow(1), l.HowColumn(j), bench[j - 1]);
        }
        EXPECT_EQ(Type(l.BlockRow(2), l.HowColumn(1), "+"), qelxl::EntryResult::Accepted);
        EXPECT_EQ(Type(l.BlockRow(3), l.HowColumn(1), qfdtest::kStrongNegative),
                  qelxl::EntryResult::Accepted);
        EXPECT_EQ(Type(l.BlockRow(3), l.HowColumn(2), "+ +"), qelxl::EntryResult::Accepted);
        ws.Unprotect(WorksheetPassword());
        for (auto [r, c, text] : {std::tuple{3L, 1L, "C against A"}, {2L, 1L, "B against A"}}) {
            qelxl::Comment& note = ws.Cells(l.BlockRow(r), l.HowColumn(c)).AddComment(text);
            note.Shape().Width = 120 + 10 * static_cast<float>(r);
            note.Shape().Height = 60;
            note.Shape().Fill.ForeColor.SetRGB(qelxl::RGB(255, 230, static_cast<int>(150 + r)));
        }
        ws.Protect(WorksheetPassword(), true, true, true, true);
        return ws;
    }
    std::string Block(long r, long c) const {
        return Text(Layout{2, 3}.BlockRow(r), Layout{2, 3}.HowColumn(c));
    }
};

TEST_F(HowSortTest, RoofMarksAndNotesStayWithTheirPairsOfHows) {
    qelxl::Worksheet& ws = ThreeHows();
    const Layout l{2, 3};
    int shown = 0;
    m_Sort::SortColumns(ws, {Asc("USL"), kNone, kNone}, {{}, [&] { ++shown; }});
    EXPECT_EQ(TextsAcross(8, 10, 12), (std::vector<std::string>{"C", "A", "B"}));
    EXPECT_EQ(TextsAcross(l.CompetitorBenchmarkRow(1), 10, 12), (std::vector<std::string>{"3", "1", "2"}));
    EXPECT_EQ(Block(2, 1), qfdtest::kStrongNegative); // A-C
    EXPECT_EQ(Block(3, 1), "+ +");                    // B-C
    EXPECT_EQ(Block(3, 2), "+");                      // B-A
    // Above the diagonal the layout mirrors the entries again.
    EXPECT_EQ(Block(1, 2), qfdtest::kStrongNegative);
    EXPECT_EQ(Block(1, 3), "+ +");
    EXPECT_EQ(Block(2, 3), "+");
    // C-A's note is now above the diagonal, B-A's still below; both keep their look.
    const qelxl::Comment* ca = ws.Cells(l.BlockRow(1), l.HowColumn(2)).Comment();
    const qelxl::Comment* ba = ws.Cells(l.BlockRow(3), l.HowColumn(2)).Comment();
    ASSERT_NE(ca, nullptr);
    ASSERT_NE(ba, nullptr);
    EXPECT_EQ(ca->Text(), "C against A");
    EXPECT_EQ(ca->Shape().Width, 150);
    EXPECT_EQ(ca->Shape().Fill.ForeColor.RGB, qelxl::RGB(255, 230, 153));
    EXPECT_EQ(ba->Text(), "B against A");
    EXPECT_EQ(ba->Shape().Width, 140);
    EXPECT_EQ(ba->Shape().Height, 60);
    EXPECT_EQ(ws.Comments().InArea({l.FirstBlockRow(), 10, l.LastBlockRow(), 12}).size(), 2U);
    EXPECT_EQ(TextsAcross(l.W + 23, 10, 12), (std::vector<std::string>{"", "", ""}));
    EXPECT_EQ(shown, 1);
    // The numbers travel with their Hows, so only the numbering rule is broken.
    std::vector<std::string> broken = qfdtest::Invariants(ws);
    std::erase_if(broken, [](const std::string& b) { return b.ends_with(" is not numbered"); });
    EXPECT_EQ(broken, std::vector<std::string>{});
    ExpectGivenBack();

    // "Number" brings the Hows, their benchmarks and their block back.
    m_Sort::SortColumns(ws, {Asc("Number"), kNone, kNone});
    EXPECT_EQ(TextsAcross(8, 10, 12), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(TextsAcross(l.CompetitorBenchmarkRow(1), 10, 12), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(Block(2, 1), "+");
    EXPECT_EQ(Block(3, 1), qfdtest::kStrongNegative);
    EXPECT_EQ(Block(3, 2), "+ +");
    ASSERT_NE(ws.Cells(l.BlockRow(3), l.HowColumn(1)).Comment(), nullptr);
    EXPECT_EQ(ws.Cells(l.BlockRow(3), l.HowColumn(1)).NoteText(), "C against A");
    EXPECT_EQ(qfdtest::Invariants(ws), std::vector<std::string>{});
}

TEST_F(HowSortTest, NoKeyChangesNothing) {
    qelxl::Worksheet& ws = ThreeHows();
    const qfdtest::Snapshot before = qfdtest::Take(ws);
    m_Sort::SortColumns(ws, {kNone, Asc("USL"), kNone});
    EXPECT_EQ(qfdtest::Differences(before, qfdtest::Take(ws)), std::vector<std::string>{});
    ExpectGivenBack();
}

TEST_F(HowSortTest, AFailingSortLeavesTheIndexRowEmpty) {
    qelxl::Worksheet& ws = ThreeHows();
    const m_Sort::Sorter failing = [](const m_Sort::SortCall&) { qel::Raise(1004, "Range", "Sort failed"); };
    int hidden = 0;
    m_Sort::SortColumns(ws, {Asc("USL"), kNone, kNone}, {[&] { ++hidden; }, {}}, failing);
    EXPECT_EQ(LastProcedure(), "qelTavrin3.frm_MultiSort.SortHows");
    EXPECT_EQ(TextsAcross(Layout{2, 3}.W + 23, 10, 12), (std::vector<std::string>{"", "", ""}));
    EXPECT_EQ(Block(3, 1), qfdtest::kStrongNegative);
    EXPECT_EQ(hidden, 0);
    ExpectGivenBack();
}

// ---- pictures for a person to look at, in addin/dialogs/ of the build directory

TEST_F(HowSortTest, TheSortedRoofIsKeptForALook) {
    qelxl::Worksheet& ws = ThreeHows();
    m_Sort::SortColumns(ws, {Asc("USL"), kNone, kNone});
    ws.Cells(Layout{2, 3}.BlockRow(1), 11).Comment()->SetVisible(true);
    const std::filesystem::path file = addintest::ArtefactDir("dialogs") / "sorted_qfd_roof.png";
    const Layout l{2, 3};
    EXPECT_EQ(qel::sheetview::WritePng(ws, qelxl::Area{1, 1, l.LastBlockRow() + 1, l.WhatNumberColumn()},
                                       file.string()),
              std::vector<std::string>{});
    const QImage picture(QString::fromStdString(file.string()));
    EXPECT_GT(picture.width(), 400);
    EXPECT_GT(picture.height(), 300);
}

TEST_F(ItemSortTest, TheSortedMatrixIsKeptForALook) {
    qelxl::Worksheet& ws = ThreeItems();
    m_Sort::SortRows(ws, {Asc("Description"), kNone, kNone});
    const std::filesystem::path file = addintest::ArtefactDir("dialogs") / "sorted_ahp_matrix.png";
    EXPECT_EQ(qel::sheetview::WritePng(ws, qelxl::Area{1, 1, 14, 18}, file.string()),
              std::vector<std::string>{});
    const QImage picture(QString::fromStdString(file.string()));
    EXPECT_GT(picture.width(), 400);
    EXPECT_GT(picture.height(), 200);
}

} // namespace
