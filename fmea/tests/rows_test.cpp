// Rows inserted, appended and deleted: where new and old rows stand, the row
// count, the answer of InsertWhat, formulas that read their own row, grouped
// sheets, and the switches put back on every path.
#include "fmea_fixture.h"

#include "internal.h"

#include "qel/sheet/rangeformat.h"

#include <algorithm>
#include <ostream>

namespace fmeatest {
namespace {

using namespace qelFMEA::m_Interface;

// Both ends of a range are inclusive sheet rows. A zero row3 means a single area, which works
// because sheet rows count from 1.
struct Selection {
    long row1, row2;
    long row3 = 0, row4 = 0; // a second area, when set
};

// The block starts at sheet row 12, so five FMEA rows fill 12 to 16. The items may reach one row
// past the block, and a last "" then stands for the blank row under it, not for a new row.
struct InsertCase {
    const char* name;
    long rows;                      // FMEA rows before
    Selection selection;            // rows selected
    long added;                     // InsertWhat's answer
    std::vector<std::string> items; // column C of rows 12.. afterwards ("" a new row)
    bool refused = false;           // the row limit's message
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name instead
// of its raw bytes, so it has to stay in the namespace of the type.
void PrintTo(const InsertCase& c, std::ostream* os) {
    *os << c.name;
}

class Insertion : public FmeaTest, public ::testing::WithParamInterface<InsertCase> {};

// Marks the existing rows "r1", "r2", ... in the item column.
void Mark(qelxl::Worksheet& ws, long n) {
    // Counting from 1 puts "r1" in row 12, just under the header row 11. The marks show afterwards
    // where each old row went, and a row without one is new.
    for (long i = 1; i <= n; ++i)
        ws.Cells(11 + i, col::Item).SetValue("r" + std::to_string(i));
}

TEST_P(Insertion, NewRowsStandAtTheSelectionWithFormulasOfTheirOwnRow) {
    const InsertCase& c = GetParam();
    qelxl::Worksheet& ws = NewFMEA(c.rows);
    Mark(ws, c.rows);
    // An area is given as row, column, row, column, so this selects columns C to E of the chosen
    // rows.
    std::vector<qelxl::Area> areas{{c.selection.row1, 3, c.selection.row2, 5}};
    if (c.selection.row3) areas.push_back({c.selection.row3, 3, c.selection.row4, 5});
    user->Select(qelxl::Range(ws, areas));

    const long added = InsertWhat(ws, false);

    EXPECT_EQ(added, c.added);
    // A refused or ignored insertion has 0 added, so the same checks then prove that the block
    // kept its size.
    const long n = c.rows + c.added;
    EXPECT_EQ(Rows(), n);
    EXPECT_EQ(Column(ws, 12, 11 + static_cast<long>(c.items.size()), col::Item), c.items);
    // Comparing with an empty list, instead of asking whether the result is empty, makes a failure
    // print what was found.
    EXPECT_EQ(FormulasNotOnTheirRow(ws, n), std::vector<std::string>{});
    // New rows are rated 1 with RPN and RRL 1 and the base fills.
    for (size_t i = 0; i < c.items.size() && static_cast<long>(i) < n; ++i) {
        if (!c.items[i].empty()) continue;
        const long r = 12 + static_cast<long>(i);
        // With every rating at 1 the products are 1 as well, so a 1 in the RPN and RRL columns
        // also shows that their formulas were calculated.
        for (long column : {col::S1, col::O1, col::D1, col::RPN1, col::RRL1, col::S2, col::RPN2, col::RRL2})
            EXPECT_EQ(ws.Cells(r, column).Value(), qel::Variant(1.0)) << "row " << r << " column " << column;
        EXPECT_EQ(FillOf(ws, r, col::RPN1), qelxl::RGB(204, 255, 204));
        EXPECT_EQ(FillOf(ws, r, col::RRL2), qelxl::RGB(255, 255, 153));
    }
    // An answer of 0 alone does not tell a refusal from a selection with nothing to do; only the
    // refusal shows a message.
    if (c.refused)
        EXPECT_EQ(Boxes(),
                  std::vector<std::string>{"Tavrin Warning: Maximum number of FMEA rows exceeded (10000)"});
    else
        EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(Reports().empty());
    EXPECT_TRUE(app.ScreenUpdating());
    EXPECT_EQ(app.Calculation(), qelxl::xlCalculationAutomatic);
}

// The name becomes part of the test's name, so each must be unique in the suite and made of
// letters, digits and underscores.
std::string InsertName(const ::testing::TestParamInfo<InsertCase>& info) {
    return info.param.name;
}

// With five rows, 17 is the row directly under the block and the last place where an insertion may
// start; 18 is already too far. In "TwoInTheMiddle" the new rows take 14 and 15, and r3 moves from
// 14 to 16. The whole column also starts above the block, as the header case does, yet it gets the
// limit's message: the size is judged before the position.
INSTANTIATE_TEST_SUITE_P(
    Cases, Insertion,
    ::testing::Values(
        InsertCase{"ThreeInFrontOfTheOnlyRow", 1, {12, 14}, 3, {"", "", "", "r1"}},
        InsertCase{"TwoInTheMiddle", 5, {14, 15}, 2, {"r1", "r2", "", "", "r3", "r4", "r5"}},
        InsertCase{"AppendedBelowTheLastRow", 5, {17, 18}, 2, {"r1", "r2", "r3", "r4", "r5", "", ""}},
        InsertCase{"OnTheHeaderRowNothing", 5, {11, 11}, 0, {"r1", "r2", "r3", "r4", "r5", ""}},
        InsertCase{"BelowTheRowUnderTheBlockNothing", 5, {18, 19}, 0, {"r1", "r2", "r3", "r4", "r5", ""}},
        InsertCase{"OnlyTheFirstAreaCounts", 5, {13, 13, 20, 25}, 1, {"r1", "", "r2", "r3", "r4", "r5"}},
        InsertCase{
            "AWholeColumnIsTooMany", 5, {1, qelxl::kMaxRows}, 0, {"r1", "r2", "r3", "r4", "r5", ""}, true}),
    InsertName);

// 9990 rows fill 12 to 10001, so 10002 is the appending row. Ten more would make 10000 and are
// refused whole, with no partial insertion; nine make 9999 and go in.
TEST_F(FmeaTest, TheBlockStopsAt9999Rows) {
    qelxl::Worksheet& ws = NewFMEA(9990);
    SelectRows(10002, 10011); // ten more
    EXPECT_EQ(InsertWhat(ws, false), 0);
    EXPECT_EQ(Boxes(),
              std::vector<std::string>{"Tavrin Warning: Maximum number of FMEA rows exceeded (10000)"});
    EXPECT_EQ(Rows(), 9990);
    SelectRows(10002, 10010); // nine
    EXPECT_EQ(InsertWhat(ws, false), 9);
    EXPECT_EQ(Rows(), 9999);
    // Row 10010 is the last new row and row 10000 an old one; both must refer to themselves after
    // the insertion.
    EXPECT_EQ(ws.Cells(10010, col::RPN2).Formula(), "=T10010*U10010*V10010");
    EXPECT_EQ(ws.Cells(10000, col::RRL1).Formula(), "=G10000*K10000");
}

// InsertWhat has to put back the switches it found, not simply turn the screen on and calculation
// to automatic. Otherwise a caller that makes several changes under its own switches would lose
// them after the first.
TEST_F(FmeaTest, ACallerThatSwitchedTheSpreadsheetKeepsItsSwitches) {
    qelxl::Worksheet& ws = NewFMEA(2);
    app.SetScreenUpdating(false);
    app.SetCalculation(qelxl::xlCalculationManual);
    SelectRows(14, 16);
    EXPECT_EQ(InsertWhat(ws, true), 3);
    EXPECT_FALSE(app.ScreenUpdating());
    EXPECT_EQ(app.Calculation(), qelxl::xlCalculationManual);
    EXPECT_EQ(Rows(), 5);
}

// Zero and negative counts are both no-ops. A positive count appends: two rows after r1 and r2
// take 14 and 15, and row 16 is read as the blank one below.
TEST_F(FmeaTest, AddWhatWithoutRowsChangesNothing) {
    qelxl::Worksheet& ws = NewFMEA(2);
    Mark(ws, 2);
    AddWhat(ws, 0, false);
    AddWhat(ws, -3, false);
    EXPECT_EQ(Rows(), 2);
    EXPECT_EQ(Column(ws, 12, 14, col::Item), (std::vector<std::string>{"r1", "r2", ""}));
    AddWhat(ws, 2, false);
    EXPECT_EQ(Column(ws, 12, 16, col::Item), (std::vector<std::string>{"r1", "r2", "", "", ""}));
    EXPECT_EQ(Rows(), 4);
}

// There is no expected row count here; the test derives it from the items that are not empty.
struct DeleteCase {
    const char* name;
    long rows;
    long row1, row2; // selected
    int answer;
    std::vector<std::string> items; // column C of rows 12.. afterwards
};

void PrintTo(const DeleteCase& c, std::ostream* os) {
    *os << c.name;
}

class Deletion : public FmeaTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(Deletion, SelectedRowsOfTheBlockGoAndTheLastOneIsRebuilt) {
    const DeleteCase& c = GetParam();
    qelxl::Worksheet& ws = NewFMEA(c.rows);
    Mark(ws, c.rows);
    // A rating other than the default shows whether row 12 was really rebuilt: a row that merely
    // lost its item text would still hold the 7.
    Type(12, col::S1, "7");
    SelectRows(c.row1, c.row2);
    // The answer is set beforehand because the question is asked and answered inside DeleteRow.
    boxes->Answer(c.answer);

    fmea->DeleteRow();

    // One box is expected in every case, even when only header rows are selected, so the question
    // comes before it is known whether anything will go. The assertion stops the test here because
    // the next lines read the last box.
    ASSERT_EQ(boxes->Count(), 1u);
    EXPECT_EQ(boxes->Last().request.prompt, "Delete selected FMEA rows?\n\nThis command cannot be undone.");
    EXPECT_EQ(boxes->Last().request.buttons, qel::vbYesNo | qel::vbQuestion);
    EXPECT_EQ(boxes->Last().request.title, "Tavrin Warning");
    const long expected = static_cast<long>(
        std::count_if(c.items.begin(), c.items.end(), [](const std::string& s) { return !s.empty(); }));
    // The block never falls below one row. Deleting all five leaves no marked item, so expected is
    // 0 and the count must still be 1.
    EXPECT_EQ(Rows(), std::max(expected, 1L));
    EXPECT_EQ(Column(ws, 12, 11 + static_cast<long>(c.items.size()), col::Item), c.items);
    // Selections that start above the block must leave the header in row 11 as it was.
    EXPECT_EQ(ws.Cells(11, col::Item).Value(), qel::Variant("Item"));
    EXPECT_TRUE(FormulasNotOnTheirRow(ws, Rows()).empty());
    if (c.items.front().empty()) { // row 12 rebuilt as a new row
        EXPECT_EQ(ws.Cells(12, col::S1).Value(), qel::Variant(1.0));
        EXPECT_EQ(ws.Cells(12, col::RPN1).Value(), qel::Variant(1.0));
    }
    EXPECT_TRUE(Reports().empty());
    EXPECT_TRUE(app.ScreenUpdating());
    EXPECT_EQ(app.Calculation(), qelxl::xlCalculationAutomatic);
}

std::string DeleteName(const ::testing::TestParamInfo<DeleteCase>& info) {
    return info.param.name;
}

// The selection is cut to the block: 10 to 13 removes only rows 12 and 13 (r1 and r2), and 14 to
// 30 only rows 14 to 16 (r3 to r5).
INSTANTIATE_TEST_SUITE_P(
    Cases, Deletion,
    ::testing::Values(
        DeleteCase{"TwoInTheMiddle", 5, 14, 15, qel::vbYes, {"r1", "r2", "r5", ""}},
        DeleteCase{"HeaderRowsStay", 5, 10, 13, qel::vbYes, {"r3", "r4", "r5", ""}},
        DeleteCase{"RowsBelowTheBlockAreSkipped", 5, 14, 30, qel::vbYes, {"r1", "r2", ""}},
        DeleteCase{"AllRowsLeaveOneNewRow", 5, 12, 16, qel::vbYes, {"", ""}},
        DeleteCase{"MoreThanAllRowsLeaveOneNewRow", 5, 12, 40, qel::vbYes, {"", ""}},
        DeleteCase{"TheOnlyRowIsRebuilt", 1, 12, 12, qel::vbYes, {"", ""}},
        DeleteCase{"HeaderRowsOnlyDeleteNothing", 5, 5, 9, qel::vbYes, {"r1", "r2", "r3", "r4", "r5", ""}},
        DeleteCase{"NoChangesNothing", 5, 13, 14, qel::vbNo, {"r1", "r2", "r3", "r4", "r5", ""}}),
    DeleteName);

TEST_F(FmeaTest, InsertingAndDeletingARunsTopRowKeepsTextAndGrouping) {
    qelxl::Worksheet& ws = NewFMEA(5);
    TypeItems(12, {"Pump", "Pump", "Pump", "Seal", "Seal"});
    TypeItems(12, {"Leak", "Leak", "Noise", "Noise", "Noise"}, col::FailureMode);
    fmea->GroupFMEA();
    // The two columns are grouped by their own runs, so their borders differ: Pump ends at row 14
    // but Leak at row 13.
    ASSERT_EQ(Merged(ws), (std::vector<std::string>{"C12:C14", "C15:C16", "E12:E13", "E14:E16"}));

    SelectRows(12, 12);
    fmea->InsertRow();
    EXPECT_EQ(GetIsGrouped(ws), 1);
    // The blank row 12 joins no run, and every merged range has moved down by one.
    EXPECT_EQ(Merged(ws), (std::vector<std::string>{"C13:C15", "C16:C17", "E13:E14", "E15:E17"}));

    boxes->Answer(qel::vbYes);
    // A merged range holds its text in its top cell, so deleting that row would lose "Pump" and
    // "Leak" for the rows below unless the text is carried over.
    SelectRows(13, 13); // the top row of both runs
    fmea->DeleteRow();
    EXPECT_EQ(GetIsGrouped(ws), 1);
    // Leak is left with row 13 alone and a run of one is not merged, so column E has a single
    // range.
    EXPECT_EQ(Merged(ws), (std::vector<std::string>{"C13:C14", "C15:C16", "E14:E16"}));
    fmea->UnGroupFMEA();
    // Ungrouping gives each row its own text again, which makes the carried text readable cell by
    // cell.
    EXPECT_EQ(Column(ws, 12, 16, col::Item), (std::vector<std::string>{"", "Pump", "Pump", "Seal", "Seal"}));
    EXPECT_EQ(Column(ws, 12, 16, col::FailureMode),
              (std::vector<std::string>{"", "Leak", "Noise", "Noise", "Noise"}));
    EXPECT_TRUE(FormulasNotOnTheirRow(ws, 5).empty());
    EXPECT_TRUE(Reports().empty());
}

// InsertFails, DeleteFails and GroupingFails are errors raised inside a step; TooManyRows and
// OutsideTheBlock are ordinary early returns. Each way out has to restore the same state.
enum class Ending { InsertFails, TooManyRows, OutsideTheBlock, DeleteFails, GroupingFails };

struct EndingCase {
    const char* name;
    Ending ending;
    const char* report; // nullptr: none
};

void PrintTo(const EndingCase& c, std::ostream* os) {
    *os << c.name;
}

class Restoring : public FmeaTest, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(Restoring, EveryEndPutsBackScreenCalculationColourFlagAndGrouping) {
    const EndingCase& c = GetParam();
    qelxl::Worksheet& ws = NewFMEA(4);
    TypeItems(12, {"A", "A", "B", "B"});
    fmea->GroupFMEA();
    SetAutoColor(ws, true);
    const char* fault = c.ending == Ending::InsertFails     ? "InsertRows"
                        : c.ending == Ending::DeleteFails   ? "DeleteRows"
                        : c.ending == Ending::GroupingFails ? "Ungroup"
                                                            : "";
    // The fault is raised once only, so a step of the same name that runs again during the
    // clean-up can succeed.
    bool failed = false;
    qelFMEA::detail::SetFaultHook([&](std::string_view step) {
        if (step == fault && !failed) {
            failed = true;
            qel::RaiseRuntime(qel::vb::InvalidProcedureCall);
        }
    });
    // Only the stored count is changed; the sheet still has four rows. Two more would make 10000,
    // over the limit of 9999, without building a large sheet. The true count is put back before
    // the checks below.
    if (c.ending == Ending::TooManyRows) SetNumberofRows(ws, 9998);
    // Four rows fill 12 to 15, so 30 lies well outside. Rows 13 and 14 are the end of run A and
    // the start of run B, so both merged ranges are touched.
    const long first = c.ending == Ending::OutsideTheBlock ? 30 : 13;
    SelectRows(first, first + 1);
    if (c.ending == Ending::DeleteFails) {
        boxes->Answer(qel::vbYes);
        fmea->DeleteRow();
    } else
        fmea->InsertRow();
    if (c.ending == Ending::TooManyRows) SetNumberofRows(ws, 4);

    EXPECT_TRUE(app.ScreenUpdating());
    EXPECT_EQ(app.Calculation(), qelxl::xlCalculationAutomatic);
    EXPECT_TRUE(GetAutoColor(ws));
    EXPECT_EQ(GetIsGrouped(ws), 1);
    EXPECT_EQ(Merged(ws), (std::vector<std::string>{"C12:C13", "C14:C15"}));
    EXPECT_EQ(Rows(), 4);
    if (c.report)
        EXPECT_EQ(Reports(), std::vector<std::string>{c.report});
    else
        EXPECT_TRUE(Reports().empty());
}

std::string EndingName(const ::testing::TestParamInfo<EndingCase>& info) {
    return info.param.name;
}

// A failure to ungroup is reported under InsertWhat just like a failed insertion, since both
// happen within its work.
INSTANTIATE_TEST_SUITE_P(
    Ends, Restoring,
    ::testing::Values(EndingCase{"InsertionFails", Ending::InsertFails, "qelFMEA.m_Interface.InsertWhat"},
                      EndingCase{"TooManyRows", Ending::TooManyRows, nullptr},
                      EndingCase{"SelectionOutsideTheBlock", Ending::OutsideTheBlock, nullptr},
                      EndingCase{"DeletionFails", Ending::DeleteFails, "qelFMEA.m_Interface.DeleteFMEARow"},
                      EndingCase{"UngroupingFails", Ending::GroupingFails, "qelFMEA.m_Interface.InsertWhat"}),
    EndingName);

} // namespace
} // namespace fmeatest
