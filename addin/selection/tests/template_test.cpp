// The template sheets' own rules: the Pugh sums, the TOPSIS ideals, the Qel
// range formulas and entry rule, each on a matrix grown from the template.
#include "selection_fixture.h"

#include "qelTavrin3/SelectionTemplates.h"
#include "qelTavrin3/Settings.h"
#include "qelTavrin3/m_Selection.h"

#include "qel/sheet/annotations.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/shapes.h"
#include "qel/sheet/sheetobjects.h"

namespace seltest {
namespace {

using qelTavrin3::qelPugh;
using qelTavrin3::qelQELMatrix;
using qelTavrin3::qelTOPSIS;

// The matrix grows from 2 x 2 to 4 x 3 before it is filled, so the sums have to reach cells added
// after the sheet was made. Criteria start in row 9 and Options in column 10; with four Criteria
// the three sum rows are 13, 14 and 15.
TEST_F(SelectionTest, PughSumsCountTheMarksOfAppendedCriteriaAndOptions) {
    qelxl::Worksheet& ws = NewMatrix(qelPugh, 2, 2);
    Select(11, 4, 12, 4); // two Criteria under the last one
    tavrin->InsertRow();
    // Options 1 and 2 stand in columns 10 and 11, so a selection in column 12 adds the third
    // Option behind them.
    Select(7, 12);
    tavrin->InsertColumn();
    ASSERT_EQ(Counts().n, 4);
    ASSERT_EQ(Counts().m, 3);
    Fill({{"B", "S", "W"}, {"B", "B", "W"}, {"S", "W", "W"}, {"B", "", "W"}});
    // Each Option is read down its column. Option 1 has B, B, S, B, which gives 3, 1, 0. Option 2
    // has S, B, W and an empty cell, which gives one of each because the empty cell counts
    // nowhere. Option 3 has four W.
    const double better[] = {3, 1, 0}, same[] = {1, 1, 0}, worse[] = {0, 1, 4};
    for (long j = 0; j < 3; ++j) {
        EXPECT_EQ(ws.Cells(13, 10 + j).Value(), qel::Variant(better[j])) << "Option " << j + 1;
        EXPECT_EQ(ws.Cells(14, 10 + j).Value(), qel::Variant(same[j])) << "Option " << j + 1;
        EXPECT_EQ(ws.Cells(15, 10 + j).Value(), qel::Variant(worse[j])) << "Option " << j + 1;
    }
    // A mark counts as its list takes it: "b" is a Better, "B " (a blank after it) none.
    ws.Cells(12, 11).SetValue("b");
    // This cell was Option 2's empty one, so "b" lifts its Better sum from 1 to 2 and the mark
    // with a blank takes it back to 1.
    EXPECT_EQ(ws.Cells(13, 11).Value(), qel::Variant(2.0));
    ws.Cells(12, 11).SetValue("B ");
    EXPECT_EQ(ws.Cells(13, 11).Value(), qel::Variant(1.0));
}

TEST_F(SelectionTest, PughMarkOutsideBSWIsRefusedByTheCell) {
    qelxl::Worksheet& ws = NewMatrix(qelPugh, 2, 2);
    // The refusal opens a box, so the answer has to be set before the entry is typed.
    boxes->Answer(qel::vbCancel);
    EXPECT_NE(Type(10, 11, "X"), qelxl::EntryResult::Accepted);
    EXPECT_EQ(
        Boxes(),
        std::vector<std::string>{
            "Relationship Error: Relationship must be B, S, or W.  Select from in-cell drop-down list."});
    // After Cancel the refused text is not left behind; the cell is as empty as before.
    EXPECT_EQ(Text(ws, 10, 11), "");
    EXPECT_EQ(Type(10, 11, "W"), qelxl::EntryResult::Accepted);
}

struct IdealCase {
    // Also the suffix of the test's name, so it must be unique in the table and made of letters
    // and digits.
    const char* name;
    const char* goal;
    const char* negative; // the Negative Ideal shown
    const char* positive;
};

// GoogleTest finds this overload by the argument's namespace and shows the case by name instead of
// dumping its bytes.
void PrintTo(const IdealCase& c, std::ostream* os) {
    *os << c.name;
}

// The numbers left in the row are 3, -4 and 7, so maximize has -4 as its negative and 7 as its
// positive ideal, and minimize swaps them. Letter case does not matter, but a trailing blank makes
// the goal match neither word, and both ideals then show 0.
const IdealCase kIdeals[] = {
    {"Maximize", "maximize", "-4", "7"},
    {"Minimize", "minimize", "7", "-4"},
    {"CapitalMaximizeIsMaximize", "Maximize", "-4", "7"},
    {"UpperCaseMinimizeIsMinimize", "MINIMIZE", "7", "-4"},
    {"TrailingBlankIsNoGoal", "maximize ", "0", "0"},
};

class IdealTest : public SelectionTest, public ::testing::WithParamInterface<IdealCase> {};

TEST_P(IdealTest, IdealsFollowTheGoalOverTheNumericValues) {
    const IdealCase& c = GetParam();
    qelxl::Worksheet& ws = NewMatrix(qelTOPSIS, 1, 4);
    Fill({{"3", "-4", "", "7"}});
    // A word among the values is no value.
    ws.Cells(9, 12).SetValue("n/a");
    // The goal stands right behind the Options, in column m + 10, followed by the negative and the
    // positive ideal; four Options put them in columns 14, 15 and 16.
    ws.Cells(9, 14).SetValue(c.goal);
    EXPECT_EQ(Text(ws, 9, 15), c.negative);
    EXPECT_EQ(Text(ws, 9, 16), c.positive);
}

INSTANTIATE_TEST_SUITE_P(Goals, IdealTest, ::testing::ValuesIn(kIdeals),
                         [](const ::testing::TestParamInfo<IdealCase>& p) {
                             return std::string(p.param.name);
                         });

// When every Criterion has the same value for all Options, the two ideals coincide and no
// closeness can be formed. The check must compare without a coarse tolerance: a difference of
// 0.0000001 in one cell is enough to pass.
TEST_F(SelectionTest, IdentityCheckRefusesEqualValuesAndAcceptsOneDifference) {
    NewMatrix(qelTOPSIS, 3, 3);
    Fill({{"5", "5", "5"}, {"2", "2", "2"}, {"1.5", "1.5", "1.5"}});
    EXPECT_FALSE(qelTavrin3::m_Selection::CheckTOPSIS2(Sheet(), true));
    ASSERT_EQ(Type(11, 11, "1.5000001"), qelxl::EntryResult::Accepted);
    EXPECT_TRUE(qelTavrin3::m_Selection::CheckTOPSIS2(Sheet(), true));
}

struct RangeCase {
    const char* name;
    const char* method;
    // Compared with the cell's shown text, so an empty string expects a cell that shows nothing.
    const char* minimum;
    const char* maximum;
};

void PrintTo(const RangeCase& c, std::ostream* os) {
    *os << c.name;
}

const RangeCase kRanges[] = {
    {"LinearInspec", "linear inspec", "4", "7"},
    {"OnePNCShowsNone", "1-PNC", "", ""},
};

class RangeTest : public SelectionTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(RangeTest, MinimumAndMaximumOfTheNumericValues) {
    const RangeCase& c = GetParam();
    qelxl::Worksheet& ws = NewMatrix(qelQELMatrix, 2, 3);
    // Only the second Criterion, in row 10, gets the method of the case. With three Options the
    // method is in column 13, the minimum in 14 and the maximum in 15.
    ASSERT_EQ(Type(10, 13, c.method), qelxl::EntryResult::Accepted);
    // The empty cell in the second row must not count as 0, or the minimum would be 0 instead of
    // 4.
    Fill({{"9", "9", "9"}, {"4", "", "7"}});
    EXPECT_EQ(Text(ws, 10, 14), c.minimum);
    EXPECT_EQ(Text(ws, 10, 15), c.maximum);
    // The first Criterion reads its own Options, not the second's.
    if (std::string(c.method) == "linear inspec") {
        EXPECT_EQ(Text(ws, 9, 14), "9");
    }
}

INSTANTIATE_TEST_SUITE_P(Methods, RangeTest, ::testing::ValuesIn(kRanges),
                         [](const ::testing::TestParamInfo<RangeCase>& p) {
                             return std::string(p.param.name);
                         });

// An entry is refused only when it is not a number and its own row's method is not 1-PNC. In the
// formula J is the value's column and K the method's, as on a sheet with one Option; the $ keeps
// the method's column fixed when the rule is carried to further Options.
TEST_F(SelectionTest, QelValueCellsTakeWordsOnlyUnderOnePNC) {
    qelxl::Worksheet& ws = NewMatrix(qelQELMatrix, 2, 2);
    boxes->Answer(qel::vbCancel);
    EXPECT_NE(Type(10, 11, "heavy"), qelxl::EntryResult::Accepted);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Qel Data Entry Error: Cell must contain a number."});
    // The method is set for row 10 alone, so the entry in row 9 below still has to be a number.
    ASSERT_EQ(Type(10, 12, "1-PNC"), qelxl::EntryResult::Accepted);
    EXPECT_EQ(Type(10, 11, "5;2"), qelxl::EntryResult::Accepted);
    EXPECT_EQ(Text(ws, 10, 11), "5;2");
    EXPECT_EQ(Type(9, 11, "12"), qelxl::EntryResult::Accepted);
    EXPECT_EQ(ws.Cells(9, 11).Value(), qel::Variant("12")) << "the value cells keep text";
    // The rule, as written on the template's first cell.
    EXPECT_EQ(qelTavrin3::m_Selection::QELEntryRule(9, 10, 11, ","),
              "=if(and(isnumber(value(J9))=false, $K9 <>\"1-PNC\"),false,true)");
}

// The calculator mark stays in the total row beside the Options' results,
// however many Criteria are inserted above it and appended: it never covers
// a Criterion's importance.
TEST_F(SelectionTest, TheCalculatorStaysInTheTotalRowClearOfTheImportances) {
    for (WorksheetType kind : {qelTavrin3::qelTOPSIS, qelTavrin3::qelQELMatrix}) {
        SCOPED_TRACE(kind);
        qelxl::Worksheet& ws = NewMatrix(kind, 3, 2, kind == qelTavrin3::qelTOPSIS ? "T" : "Q");
        // Set before the insertions, so that they run with automatic calculation off.
        qelTavrin3::m_Interface::SetAutoCalculate(false);
        Select(12, 4, 13, 4); // two Criteria appended
        tavrin->InsertRow();
        Select(10, 4); // one inserted above Criterion 2
        tavrin->InsertRow();
        // Three Criteria, two appended and one inserted make six, in rows 9 to 14, so the total
        // row looked up below is 15.
        ASSERT_EQ(Counts().n, 6);
        const qelxl::Shape& mark = ws.Shapes().Item("qelCalculator");
        EXPECT_TRUE(mark.Visible) << "the insertions put the results out of date";
        const qelxl::Range total = ws.Cells(Counts().LastCriterionRow() + 1, 9);
        // The four comparisons hold the mark inside the cell of the total row in column 9, the
        // column that carries the importances in the rows above.
        EXPECT_GE(mark.Top, total.Top());
        EXPECT_LE(mark.Top + mark.Height, total.Top() + total.Height());
        EXPECT_GE(mark.Left, total.Left());
        EXPECT_LE(mark.Left + mark.Width, total.Left() + total.Width());
    }
}

// What a template sheet carries besides its cells.
TEST_F(SelectionTest, TemplatesCarryTheirSettingsPicturesAndProtectionRules) {
    struct Expect {
        WorksheetType kind;
        bool calculator;
    };
    // With one Criterion and one Option the value is the cell in row 9, column 10, and the result
    // lies directly below it.
    for (const Expect& e : {Expect{qelPugh, false}, Expect{qelTOPSIS, true}, Expect{qelQELMatrix, true}}) {
        qelxl::Worksheet& ws = NewMatrix(e.kind, 1, 1, "Kind" + std::to_string(e.kind));
        for (const char* box : {"TB_Title", "TB_Project", "TB_Name", "TB_Date"})
            EXPECT_NE(ws.Shapes().Find(box), nullptr) << box;
        // The Pugh sheet has no calculator mark; its sums are formulas and follow the marks by
        // themselves.
        EXPECT_EQ(ws.Shapes().Find("qelCalculator") != nullptr, e.calculator);
        EXPECT_EQ(ws.Names().Find("qelQFDPareto"), nullptr) << "the creation drops it";
        EXPECT_EQ(ws.Cells(9, 4).Locked(), qel::Variant(false)) << "the Criterion is an input";
        EXPECT_EQ(ws.Cells(9, 10).Locked(), qel::Variant(false)) << "the value is an input";
        EXPECT_EQ(ws.Cells(10, 10).Locked(), qel::Variant(true)) << "the result row is not";
        const qelxl::CellFormat& f = ws.Objects().Formats.At(9, 10);
        EXPECT_EQ(f.Font.Name, "Arial");
        EXPECT_EQ(f.Font.Size, 9);
    }
    // The template itself holds the settings, so its formulas evaluate there.
    qelxl::Worksheet& templ = addin->Book().Worksheets().Item("template_QEL");
    EXPECT_NE(templ.Names().Find("qelNumberofColumns"), nullptr);
    EXPECT_NE(templ.Names().Find("qelQFDPareto"), nullptr);
    // With a single Option the method is in column 11, which puts the minimum in column 12.
    EXPECT_EQ(Text(templ, 9, 12), "0") << "the Minimum of an empty Criterion";
}

} // namespace
} // namespace seltest
