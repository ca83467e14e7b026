// The user's entry path for a sheet's make-up: drawing objects, row and
// column sizes, inserting, deleting and hiding, as a person does them.
#include "userpath.h"

#include "qel/error.h"
#include "qel/msgbox.h"
#include "qel/sheet/sheetobjects.h"
#include "qel/sheet/useractions.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace qelxl;
using namespace userpathtest;
using qel::Variant;

// Protection works on each object by its own flags. The text box and the picture have Locked
// cleared, while the rectangle and the chart stay as they were created. The rectangle is tried
// under protection and again once protection is off.
TEST(UserPath, DrawingObjectsOnAProtectedSheet) {
    Application app;
    Worksheet& ws = app.Workbooks().Add().Worksheets().Item(1L);
    Shape& locked = ws.Shapes().AddShape(msoShapeRectangle, 10, 10, 40, 20);
    Shape& free = ws.Shapes().AddTextbox(msoTextOrientationHorizontal, 100, 10, 40, 20);
    free.Locked = false;
    free.TextFrame.SetText("old");
    Shape& picture = ws.Shapes().AddPicture({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}, 200, 10, 16, 16);
    picture.Locked = false;
    ChartObject& chart = ws.ChartObjects().Add(300, 10, 100, 80);
    ws.Protect("pw", true, true, true, true);
    UserActions user(app);
    qel::msgbox::Script boxes;

    // The move is refused as a whole: Left is still 10 afterwards, not the 0 that was asked for.
    EXPECT_FALSE(user.PlaceObject(locked.Name(), 0, 0, 40, 20));
    EXPECT_EQ(locked.Left, 10.0f);
    EXPECT_FALSE(user.SelectObject(locked.Name()));
    // A refused selection leaves the cells selected, so the type name is still Range.
    EXPECT_EQ(app.SelectionTypeName(), "Range");
    EXPECT_TRUE(user.PlaceObject(free.Name(), 120, 30, 50, 25));
    EXPECT_EQ(free.Left, 120.0f);
    EXPECT_EQ(free.Height, 25.0f);
    // Clearing Locked freed the box's place and size but not its text, which has a flag of its
    // own, LockText. Beginning the edit and committing it are each refused, so a caller that skips
    // the first step still cannot change the text.
    EXPECT_FALSE(user.BeginObjectText(free.Name())); // its text stays locked, said as the edit begins
    EXPECT_FALSE(user.EditObjectText(free.Name(), "new"));
    EXPECT_EQ(free.TextFrame.Text, "old");
    free.LockText = false;
    EXPECT_TRUE(user.BeginObjectText(free.Name()));
    EXPECT_FALSE(user.BeginObjectText(locked.Name()));
    EXPECT_TRUE(user.EditObjectText(free.Name(), "new"));
    EXPECT_EQ(free.TextFrame.Text, "new");
    // Five calls above return false but four boxes are counted, so one of the refusals is silent.
    // A change that gives each refusal a message, or drops one, breaks this count.
    EXPECT_EQ(boxes.Count(), 4u);

    struct Pick {
        const char* name;
        const char* typeName;
    };
    for (Pick p : {Pick{free.Name().c_str(), "TextBox"}, Pick{picture.Name().c_str(), "Picture"}}) {
        EXPECT_TRUE(user.SelectObject(p.name)) << p.name;
        EXPECT_EQ(app.SelectionTypeName(), p.typeName);
        // Selection() hands back cells, so it throws while an object is selected;
        // SelectionTypeName() is the call that works for both kinds of selection.
        EXPECT_THROW(app.Selection(), qel::Error);
    }
    // The chart and the rectangle were never unlocked, so protection has to go first. The
    // rectangle's call is the same one that was refused above.
    ws.Unprotect("pw");
    EXPECT_TRUE(user.SelectObject(chart.Name.get()));
    EXPECT_EQ(app.SelectionTypeName(), "ChartObject");
    EXPECT_TRUE(user.SelectObject(locked.Name()));
    EXPECT_EQ(app.SelectionTypeName(), "Rectangle");
    // Selecting cells replaces the selected object, after which Selection() can be called again
    // without throwing.
    user.Select(ws.Range("B2"));
    EXPECT_EQ(app.SelectionTypeName(), "Range");
    EXPECT_EQ(app.Selection().Address(), "$B$2");
}

TEST(UserPath, RowsAndColumnsResizeOnlyOnAnUnprotectedSheet) {
    Application app;
    Worksheet& ws = app.Workbooks().Add().Worksheets().Item(1L);
    UserActions user(app);
    qel::msgbox::Script boxes;
    // A single cell stands for its whole row or column: A3 sizes row 3, and C1:D1 sizes both C and
    // D. Column 4 is read back here and column 3 after the refusals.
    EXPECT_TRUE(user.SetRowHeight(ws.Range("A3"), 25));
    EXPECT_TRUE(user.SetColumnWidth(ws.Range("C1:D1"), 15));
    EXPECT_EQ(ws.Rows(3).RowHeight(), 25.0);
    EXPECT_EQ(ws.Columns(4).ColumnWidth(), 15.0);
    ws.Protect("pw", true, true, true, true);
    EXPECT_FALSE(user.SetRowHeight(ws.Range("A3"), 40));
    EXPECT_FALSE(user.SetColumnWidth(ws.Range("C1"), 40));
    EXPECT_EQ(ws.Rows(3).RowHeight(), 25.0);
    EXPECT_EQ(ws.Columns(3).ColumnWidth(), 15.0);
    // Two refusals, two boxes. This is an assertion that ends the test, because Last() below needs
    // a box to read.
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(boxes.Last().request.prompt, kProtected);
}

// The steps build on one another, so their order matters: each insert or delete starts from the
// cells and formula the step before it left behind.
TEST(UserPath, InsertAndDeleteShiftCellsAndRaiseOneChange) {
    Application app;
    Worksheet& ws = app.Workbooks().Add().Worksheets().Item(1L);
    UserActions user(app);
    Changes changes;
    // The handler is in place before the cells are filled, yet the list checked at the end holds
    // just the four user actions: the writes by program code leave no entry in it.
    app.AddEventHandler(&changes);
    ws.Range("A1:B2").SetValues({{1.0, 2.0}, {3.0, 4.0}});
    ws.Range("D1").SetFormula("=SUM(A1:B2)");
    EXPECT_EQ(user.Insert(ws.Range("A1:B1"), xlShiftDown), EntryResult::Accepted);
    EXPECT_EQ(ws.Range("A2").Value(), Variant(1.0));
    EXPECT_EQ(ws.Range("D1").Formula(), "=SUM(A2:B3)") << "D1 is beside the band and stays";
    EXPECT_EQ(user.Delete(ws.Range("A1:B1"), xlShiftUp), EntryResult::Accepted);
    EXPECT_EQ(ws.Range("A1").Value(), Variant(1.0));
    EXPECT_EQ(ws.Range("D1").Formula(), "=SUM(A1:B2)");
    // Rows 1 and 2 move one column right. The formula goes from D1 to E1, and its reference goes
    // from A1:B2 to B1:C2.
    EXPECT_EQ(user.Insert(ws.Range("A1:A2"), xlShiftToRight), EntryResult::Accepted);
    EXPECT_EQ(ws.Range("B1").Value(), Variant(1.0));
    EXPECT_EQ(ws.Range("E1").Formula(), "=SUM(B1:C2)") << "the formula's own cell moved too";
    // A whole row needs no direction, so the shift is 0. Row 2 was the lower half of B1:C2, and
    // the reference shrinks to B1:C1 instead of breaking.
    EXPECT_EQ(user.Delete(ws.Range("2:2"), 0), EntryResult::Accepted);
    EXPECT_EQ(ws.Range("B2").Value(), Variant()) << "the whole row went";
    EXPECT_EQ(ws.Range("E1").Formula(), "=SUM(B1:C1)");
    // One entry for each action, holding the address the user acted on and not the cells that
    // moved because of it.
    EXPECT_EQ(changes.seen, (std::vector<std::string>{"A1:B1", "A1:B1", "A1:A2", "2:2"}));
    // The application was given a pointer to a local object that is destroyed before it, so the
    // handler is taken off first.
    app.RemoveEventHandler(&changes);
}

TEST(UserPath, InsertLeavesWhatAProgramCopiedCopied) {
    Application app;
    Worksheet& ws = app.Workbooks().Add().Worksheets().Item(1L);
    UserActions user(app);
    ws.Range("A1").SetValue(7.0);
    // This copy is made by program code and is still pending when the user inserts. The insert
    // must neither paste row 1 nor end the copy; row 3 lies below row 1, so the copied address
    // stays the same.
    ws.Range("1:1").Copy();
    EXPECT_EQ(user.Insert(ws.Range("3:3"), 0), EntryResult::Accepted);
    EXPECT_EQ(ws.Range("A3").Value(), Variant()) << "an empty row, not the copied one";
    EXPECT_EQ(app.CutCopyRange(), ws.Range("1:1"));
}

// Each refusal shows its message once and leaves the cells and the Saved flag
// as they were.
struct Refusal {
    const char* name;
    // Runs before the Saved flag is set and the cells are recorded, so what it writes does not
    // count as a change.
    std::function<void(Worksheet&)> arrange;
    const char* address;
    bool insert;
    // A direction for blocks of cells, or 0 where the target is whole rows or columns.
    long shift;
    const char* message;
};

// GoogleTest finds this by argument lookup and prints the case's name in a failure message in
// place of the struct's raw bytes.
void PrintTo(const Refusal& r, std::ostream* os) {
    *os << r.name;
}

class RefusedStructure : public ::testing::TestWithParam<Refusal> {};

TEST_P(RefusedStructure, ChangesNothing) {
    const Refusal& p = GetParam();
    Application app;
    Workbook& book = app.Workbooks().Add();
    Worksheet& ws = book.Worksheets().Item(1L);
    UserActions user(app);
    ws.Range("A1").SetValue(5.0);
    ws.Range("B1").SetFormula("=A1*2");
    p.arrange(ws);
    // The writes above would leave the book unsaved, so the flag is set last; the check at the end
    // then speaks for the refused action alone.
    book.SetSaved(true);
    // Formulas are compared instead of values, so a reference that shifted shows up even where the
    // result is the same. The used range covers what lies outside A1:F8, such as a value in the
    // last row.
    const Grid before = ws.Range("A1:F8").Formulas();
    const std::string used = ws.UsedRange().Address();
    qel::msgbox::Script boxes;
    Range target = ws.Range(p.address);
    EntryResult r = p.insert ? user.Insert(target, p.shift) : user.Delete(target, p.shift);
    EXPECT_EQ(r, EntryResult::Refused);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().request.prompt, p.message);
    EXPECT_EQ(ws.UsedRange().Address(), used);
    EXPECT_EQ(ws.Range("A1:F8").Formulas(), before);
    EXPECT_TRUE(book.Saved());
}

const char* kPushedOff =
    "To prevent possible loss of data, the spreadsheet cannot shift nonblank cells off of the worksheet.";

// Each target sits where the shift would do harm. With a value in column A's last row, inserting
// at A2 would push it off. B3:C4 moves two rows right, and the filled last column of row 4 is
// enough to refuse both. Inserting right at A4 would move C4:D4 and leave C5:D5, splitting the
// merged block. Row 5 runs through the array in D4:D6. The case names become test names, so they
// must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(
    UserPath, RefusedStructure,
    ::testing::Values(
        Refusal{"ProtectedForTheUserInterfaceOnly", ProtectForUserInterface, "3:3", true, 0, kProtected},
        Refusal{"ProtectedDeleteOfAnUnlockedCell", ProtectForUserInterface, "B2", false, xlShiftUp,
                kProtected},
        Refusal{"RowPushedOffTheSheet", [](Worksheet& ws) { ws.Cells(kMaxRows, 1).SetValue("last"); }, "A2",
                true, xlShiftDown, kPushedOff},
        Refusal{"ColumnPushedOffTheSheet", [](Worksheet& ws) { ws.Cells(4, kMaxColumns).SetValue(1.0); },
                "C:C", true, 0, kPushedOff},
        Refusal{"CellsPushedOffTheirRow", [](Worksheet& ws) { ws.Cells(4, kMaxColumns).SetValue(1.0); }, "B3:C4",
                true, xlShiftToRight, kPushedOff},
        Refusal{"PartOfAMergedCell", [](Worksheet& ws) { ws.Range("A4:B5").Merge(); }, "A5", false, xlShiftUp,
                "Cannot change part of a merged cell."},
        Refusal{"InsertDownSplittingAMergedCell", [](Worksheet& ws) { ws.Range("A4:B5").Merge(); }, "A5", true,
                xlShiftDown, "Cannot change part of a merged cell."},
        Refusal{"InsertRightBesideHalfAMergedCell", [](Worksheet& ws) { ws.Range("C4:D5").Merge(); }, "A4", true,
                xlShiftToRight, "Cannot change part of a merged cell."},
        Refusal{"RowThroughAnArray", [](Worksheet& ws) { ws.Range("D4:D6").SetFormulaArray("=A1*2"); }, "5:5", true,
                0, "You cannot change part of an array."},
        Refusal{"TwoAreas", [](Worksheet&) {}, "A3,A6", true, xlShiftDown,
                "That command cannot be used on multiple selections."}),
    [](const ::testing::TestParamInfo<Refusal>& row) { return std::string(row.param.name); });

TEST(UserPath, HidingLinesIsRefusedOnAProtectedSheet) {
    Application app;
    Worksheet& ws = app.Workbooks().Add().Worksheets().Item(1L);
    UserActions user(app);
    qel::msgbox::Script boxes;
    EXPECT_TRUE(user.SetHidden(ws.Range("2:4"), true));
    EXPECT_TRUE(ws.Rows(3).Hidden());
    EXPECT_TRUE(user.SetHidden(ws.Range("B:C"), true));
    EXPECT_TRUE(ws.Columns(2).Hidden());
    ws.Protect("pw", true, true, true, true);
    // The refused call asks to show the rows again, so row 3 staying hidden proves nothing was
    // done. The two hides before protection showed no box, which leaves this one alone in the
    // count.
    EXPECT_FALSE(user.SetHidden(ws.Range("2:4"), false));
    EXPECT_TRUE(ws.Rows(3).Hidden());
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().request.prompt, kProtected);
}

} // namespace
