// Structural edits: every reference follows inserted and deleted rows and columns.
#include "book.h"

#include "qel/msgbox.h"
#include "qel/sheet/annotations.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/sheetobjects.h"
#include "qel/sheet/useractions.h"

#include <gtest/gtest.h>

namespace {

using qelxl::Variant;

using sheettest::Book;

// Failure messages in ReferencesFollowInsertAndDelete print an edit as its number here, so
// InsertRows shows as 0 and DeleteColumns as 3.
enum Edit { InsertRows, DeleteRows, InsertColumns, DeleteColumns };

// Makes one edit over a block of whole lines, not count single edits. The last line is first +
// count - 1, so first 3 and count 2 cover rows 3 and 4; count must be at least 1, or the block
// would run backwards.
void Apply(qelxl::Worksheet& ws, Edit e, long first, long count) {
    switch (e) {
    case InsertRows:
        ws.Range(ws.Rows(first), ws.Rows(first + count - 1)).EntireRow().Insert();
        break;
    case DeleteRows:
        ws.Range(ws.Rows(first), ws.Rows(first + count - 1)).EntireRow().Delete();
        break;
    case InsertColumns:
        ws.Range(ws.Columns(first), ws.Columns(first + count - 1)).EntireColumn().Insert();
        break;
    case DeleteColumns:
        ws.Range(ws.Columns(first), ws.Columns(first + count - 1)).EntireColumn().Delete();
        break;
    }
}

// The formula sits on the sheet that is not edited, so a changed text can only come from its
// reference being adjusted, not from its cell moving.
TEST(SheetStructure, ReferencesFollowInsertAndDelete) {
    struct Case {
        Edit edit;
        long first, count;
        const char* formula; // held in Sheet2!A1, so it does not move itself
        const char* expected;
    };
    // Where the edit falls decides the result. For B2:B5, a row inserted at 4 lies inside and
    // widens it to B2:B6, while one at 2 lies at its top edge and moves it whole to B3:B6.
    // Deleting rows 1 and 2 takes only B2 out of it, and old rows 3 to 5 become B1:B3. Deleting
    // rows 2 to 5 takes every cell, which leaves #REF! behind the sheet name. Dollar signs make no
    // difference to any of this.
    const Case cases[] = {
        {InsertRows, 3, 2, "=Sheet1!B5", "=Sheet1!B7"},
        {InsertRows, 3, 2, "=Sheet1!$B$5", "=Sheet1!$B$7"},
        {InsertRows, 3, 2, "=Sheet1!B$5+Sheet1!$B5", "=Sheet1!B$7+Sheet1!$B7"},
        {InsertRows, 6, 1, "=Sheet1!B5", "=Sheet1!B5"},
        {InsertRows, 4, 1, "=SUM(Sheet1!B2:B5)", "=SUM(Sheet1!B2:B6)"},
        {InsertRows, 2, 1, "=SUM(Sheet1!B2:B5)", "=SUM(Sheet1!B3:B6)"},
        {InsertRows, 2, 1, "=SUM(Sheet1!A:A)", "=SUM(Sheet1!A:A)"},
        {InsertRows, 2, 1, "=SUM(Sheet1!2:3)", "=SUM(Sheet1!3:4)"},
        {DeleteRows, 3, 1, "=Sheet1!B5", "=Sheet1!B4"},
        {DeleteRows, 5, 1, "=Sheet1!B5", "=Sheet1!#REF!"},
        {DeleteRows, 5, 1, "=Sheet1!$B$5*2", "=Sheet1!#REF!*2"},
        {DeleteRows, 3, 2, "=SUM(Sheet1!B2:B5)", "=SUM(Sheet1!B2:B3)"},
        {DeleteRows, 2, 4, "=SUM(Sheet1!B2:B5)", "=SUM(Sheet1!#REF!)"},
        {DeleteRows, 1, 2, "=SUM(Sheet1!B2:B5)", "=SUM(Sheet1!B1:B3)"},
        {InsertColumns, 2, 1, "=Sheet1!B5", "=Sheet1!C5"},
        {InsertColumns, 2, 1, "=Sheet1!$B$5", "=Sheet1!$C$5"},
        {InsertColumns, 3, 1, "=Sheet1!B5", "=Sheet1!B5"},
        {InsertColumns, 1, 2, "=SUM(Sheet1!A:B)", "=SUM(Sheet1!C:D)"},
        {DeleteColumns, 1, 1, "=Sheet1!$B5", "=Sheet1!$A5"},
        {DeleteColumns, 2, 1, "=Sheet1!B5", "=Sheet1!#REF!"},
        {DeleteColumns, 2, 1, "=SUM(Sheet1!A1:C1)", "=SUM(Sheet1!A1:B1)"},
        {DeleteColumns, 1, 1, "=SUM(Sheet1!5:5)", "=SUM(Sheet1!5:5)"},
    };
    for (const auto& c : cases) {
        // A new book for each case keeps one case's edit from shifting the rows or columns the
        // next case counts on.
        Book b;
        b.other.Range("A1").SetFormula(c.formula);
        Apply(b.ws, c.edit, c.first, c.count);
        EXPECT_EQ(b.other.Range("A1").Formula(), c.expected)
            << c.formula << " edit " << c.edit << " at " << c.first;
    }
}

// Three edits follow one another on the same sheet, so each expected address builds on the one
// before: the formula from A3 is in A4 after the row insert, back in A3 after the row delete and
// in B3 after the column insert.
TEST(SheetStructure, FormulasOnTheEditedSheetMoveWithTheirCells) {
    Book b;
    b.ws.Range("A1").SetValue(1.0);
    b.ws.Range("A2").SetValue(2.0);
    b.ws.Range("A3").SetFormula("=A1+$A$2");
    b.ws.Range("B3").SetFormula("=A3*10");
    // The new row 2 pushes the 2.0 and both formulas down. A1 lies above it and keeps its address,
    // while $A$2 becomes $A$3 although it is absolute.
    b.ws.Rows(2).EntireRow().Insert();
    EXPECT_EQ(b.ws.Range("A4").Formula(), "=A1+$A$3");
    EXPECT_EQ(b.ws.Range("B4").Formula(), "=A4*10");
    EXPECT_EQ(b.ws.Range("B4").Value(), Variant(30.0));
    EXPECT_TRUE(b.ws.Range("A2").Value().IsEmpty());
    // The new A2 is not the cell the formula named before the insert, so filling it must leave (1
    // + 2) * 10 = 30 as it was.
    b.ws.Range("A2").SetValue(5.0);
    EXPECT_EQ(b.ws.Range("B4").Value(), Variant(30.0));
    // This removes the cell that A1 named, so that part of the formula turns into #REF! while $A$3
    // moves up to $A$2. The error then passes from A3 into B3, which multiplies it.
    b.ws.Rows(1).Delete();
    EXPECT_EQ(b.ws.Range("A3").Formula(), "=#REF!+$A$2");
    EXPECT_EQ(b.ws.Range("B3").Value(), Variant(qel::CellError{2023}));
    b.ws.Columns(1).Insert();
    EXPECT_EQ(b.ws.Range("C3").Formula(), "=B3*10");
}

// Covers a name held by the sheet and one held by the book, since both must be adjusted. One row
// and one column inserted at the start take $B$2:$B$4 to $C$3:$C$5 and $C$3 to $D$4.
TEST(SheetStructure, NamesFollowEditsAndDieWithTheirCells) {
    Book b;
    b.ws.GetNames().Add("Inputs", "=Sheet1!$B$2:$B$4");
    b.book.GetNames().Add("Corner", "=Sheet1!$C$3");
    b.ws.Rows(1).Insert();
    b.ws.Columns(1).Insert();
    EXPECT_EQ(b.ws.GetNames().Item("Inputs").RefersTo(), "=Sheet1!$C$3:$C$5");
    EXPECT_EQ(b.book.GetNames().Item("Corner").RefersTo(), "=Sheet1!$D$4");
    EXPECT_EQ(b.book.GetNames().Item("Corner").RefersToRange().Address(), "$D$4");
    // Column D now holds the only cell of Corner. The name itself stays in the book with a #REF!
    // text, and asking for its range gives Nothing instead of an error.
    b.ws.Columns(4).Delete();
    EXPECT_EQ(b.book.GetNames().Item("Corner").RefersTo(), "=Sheet1!#REF!");
    EXPECT_TRUE(b.book.GetNames().Item("Corner").RefersToRange().IsNothing());
}

// Heights, widths and hidden flags belong to the line, not to its number: after a row is inserted
// at 2, row 3's height is found at row 4 and row 4's hidden flag at row 5.
TEST(SheetStructure, RowAndColumnAttributesMoveWithTheirLines) {
    Book b;
    b.ws.Rows(3).SetRowHeight(30);
    b.ws.Rows(4).SetHidden(true);
    b.ws.Columns(2).SetColumnWidth(20);
    b.ws.Columns(3).SetHidden(true);
    b.ws.Rows(2).Insert();
    b.ws.Columns(1).Insert();
    EXPECT_EQ(b.ws.Rows(4).RowHeight(), 30.0);
    // Row 3 is now the former row 2, whose height was never set, so it must show the default and
    // not the 30 that used to be at this number.
    EXPECT_EQ(b.ws.Rows(3).RowHeight(), 12.75);
    EXPECT_TRUE(b.ws.Rows(5).Hidden());
    EXPECT_FALSE(b.ws.Rows(4).Hidden());
    EXPECT_EQ(b.ws.Columns(3).ColumnWidth(), 20.0);
    EXPECT_TRUE(b.ws.Columns(4).Hidden());
    b.ws.Rows(1).Delete();
    EXPECT_EQ(b.ws.Rows(3).RowHeight(), 30.0);
}

// An insert made while lines are on the clipboard puts in copies of them, not empty lines. The
// copied formulas then shift relative to their new place, as in a paste.
TEST(SheetStructure, InsertingCopiedRowsBringsTheirFormulas) {
    Book b;
    // A template row: the item in A, a formula in B using it, a total below.
    b.ws.Range("A2").SetValue(1.0);
    b.ws.Range("B2").SetFormula("=A2*$D$1");
    b.ws.Range("D1").SetValue(10.0);
    b.ws.Range("B4").SetFormula("=SUM(B2:B3)");
    b.ws.Rows(2).SetRowHeight(18);
    b.ws.Rows(2).Copy();
    // Row 3 lies inside B2:B3, so the total moves to B5 and its range grows to B2:B4. It adds 10
    // from the template and 10 from the copy; the former row 3, now row 4, is empty.
    b.ws.Rows(3).Insert();
    EXPECT_EQ(b.ws.Range("B3").Formula(), "=A3*$D$1");
    EXPECT_EQ(b.ws.Range("A3").Value(), Variant(1.0));
    EXPECT_EQ(b.ws.Rows(3).RowHeight(), 18.0);
    EXPECT_EQ(b.ws.Range("B5").Formula(), "=SUM(B2:B4)");
    EXPECT_EQ(b.ws.Range("B5").Value(), Variant(20.0));
    // The insert uses up the copy, so a further insert would put in empty rows.
    EXPECT_TRUE(b.app.CutCopyRange().IsNothing());
    // Columns the same way.
    b.other.Range("A1").SetValue(2.0);
    b.other.Range("B1").SetFormula("=A1+$A$1");
    b.other.Columns(2).SetColumnWidth(15);
    b.other.Columns(2).Copy();
    // Column B's copy lands two columns further right, so its A1 becomes C1 while $A$1 stays.
    b.other.Columns(4).Insert();
    EXPECT_EQ(b.other.Range("D1").Formula(), "=C1+$A$1");
    EXPECT_EQ(b.other.Columns(4).ColumnWidth(), 15.0);
}

// Copied lines fill a selection that holds them a whole number of times;
// otherwise they go in once.
struct TilingCase {
    const char* name;
    const char* copied;   // whole rows
    const char* selected; // whole rows
    // The number of rows that must go in, which is less than the selection when the copied rows do
    // not fit it evenly.
    long inserted;
};

class CopiedRowsInserted : public ::testing::TestWithParam<TilingCase> {};

// The copied rows lie above the selection, so the insert does not move them and their addresses
// can be used again afterwards. The word in A20 measures how many rows really went in: with 4
// inserted it must stand in A24.
TEST_P(CopiedRowsInserted, FillTheSelectionWholeTimes) {
    const TilingCase& c = GetParam();
    Book b;
    b.ws.Range("A1").SetValue(1.0);
    b.ws.Range("B1").SetFormula("=A1*2");
    b.ws.Range("A2").SetValue(2.0);
    b.ws.Range("B2").SetFormula("=A2*2");
    b.ws.Range("A20").SetValue("end");
    b.ws.Range(c.copied).Copy();
    b.ws.Range(c.selected).Insert();
    const long first = b.ws.Range(c.selected).Row();
    const long size = b.ws.Range(c.copied).RowsCount();
    EXPECT_EQ(b.ws.Range("A" + std::to_string(20 + c.inserted)).Value(), Variant("end"));
    for (long k = 0; k < c.inserted; ++k) {
        // Goes through the copied rows in turn: with size 2, rows 5, 6, 7 and 8 come from 1, 2, 1
        // and 2. Column A of each source row holds its own row number, so the value tells which
        // one was copied.
        const long row = first + k, source = 1 + k % size;
        EXPECT_EQ(b.ws.Cells(row, 1).Value(), Variant(static_cast<double>(source))) << "row " << row;
        EXPECT_EQ(b.ws.Cells(row, 2).Formula(), "=A" + std::to_string(row) + "*2") << "row " << row;
    }
}

// Three selected rows are not a multiple of two copied ones, so that case inserts 2 rows and the
// marker ends in A22, not A23.
INSTANTIATE_TEST_SUITE_P(Selections, CopiedRowsInserted,
                         ::testing::Values(TilingCase{"OneRowIntoThree", "1:1", "5:7", 3},
                                           TilingCase{"TwoRowsIntoFour", "1:2", "5:8", 4},
                                           TilingCase{"TwoRowsIntoThreeGoInOnce", "1:2", "5:7", 2}),
                         [](const auto& row) { return std::string(row.param.name); });

// A copy over occupied cells: what the source leaves empty becomes empty and
// takes the source's protection flag, also inside whole copied columns.
TEST(SheetStructure, CopiesEmptyTheCellsTheirSourceLeavesEmpty) {
    Book b;
    b.ws.Range("A1").SetValue(1.0);
    b.ws.Range("A3").SetFormula("=A1+1");
    // A1 and C2 are unlocked while A2 keeps its default lock. After the copy the flags must have
    // changed places with the content: C1 unlocked from A1, C2 locked from the empty A2.
    b.ws.Range("A1").SetLocked(false);
    b.ws.Range("C1:C3").SetValue(9.0);
    b.ws.Range("C2").SetLocked(false);
    b.ws.Range("A1:A3").Copy(b.ws.Range("C1"));
    EXPECT_EQ(b.ws.Range("C1").Value(), Variant(1.0));
    EXPECT_TRUE(b.ws.Range("C2").Value().IsEmpty());
    EXPECT_EQ(b.ws.Range("C2").Locked(), Variant(true));
    EXPECT_EQ(b.ws.Range("C1").Locked(), Variant(false));
    EXPECT_EQ(b.ws.Range("C3").Formula(), "=C1+1");
    // Column A has nothing below row 3. A copy that stopped at the source's last used cell would
    // leave this value standing.
    b.ws.Range("E1000").SetValue(5.0);
    b.ws.Columns(1).Copy(b.ws.Columns(5));
    EXPECT_TRUE(b.ws.Range("E1000").Value().IsEmpty());
    EXPECT_EQ(b.ws.Range("E3").Formula(), "=E1+1");
}

// A cell formatted as text keeps a formula written into it as text, as it
// keeps one typed or written as a value.
TEST(SheetStructure, FormulasWrittenIntoTextCellsStayText) {
    Book b;
    b.ws.Range("A1:B1").SetNumberFormat("@");
    b.ws.Range("A1").SetFormula("=1+1");
    // One call writes a text cell and an ordinary one, so the choice must be made cell by cell: B1
    // keeps the characters, C1 calculates 6.
    b.ws.Range("B1:C1").SetFormulas({{Variant("=2+2"), Variant("=3+3")}});
    EXPECT_EQ(b.ws.Range("A1").Value(), Variant("=1+1"));
    EXPECT_EQ(b.ws.Range("A1").HasFormula(), Variant(false));
    EXPECT_EQ(b.ws.Range("B1").Value(), Variant("=2+2"));
    EXPECT_EQ(b.ws.Range("C1").Value(), Variant(6.0));
}

// Only the cells of column A move here, so the formulas in B1 and C1 stay in place and just their
// references can change.
TEST(SheetStructure, ShiftingPartOfAColumn) {
    Book b;
    for (int i = 1; i <= 4; ++i)
        b.ws.Cells(i, 1).SetValue(static_cast<double>(i));
    b.ws.Range("B1").SetFormula("=A3");
    b.ws.Range("C1").SetFormula("=SUM(A1:B4)");
    // The 3.0 moves from A3 to A4 and B1 follows it, because a single cell lies wholly in the
    // shifted column. A1:B4 also covers column B, which does not move.
    b.ws.Range("A2").Insert(qelxl::xlShiftDown);
    EXPECT_EQ(b.ws.Range("A4").Value(), Variant(3.0));
    EXPECT_TRUE(b.ws.Range("A2").Value().IsEmpty());
    EXPECT_EQ(b.ws.Range("B1").Formula(), "=A4");
    // A range that only partly lies in the shifted band keeps its place.
    EXPECT_EQ(b.ws.Range("C1").Formula(), "=SUM(A1:B4)");
    b.ws.Range("A2").Delete(qelxl::xlShiftUp);
    EXPECT_EQ(b.ws.Range("B1").Formula(), "=A3");
    EXPECT_EQ(b.ws.Range("A2").Value(), Variant(2.0));
}

// Cells shifted within a band change what a range across the band's edge
// holds without changing the range: every reader of it is calculated again,
// on the sheet or elsewhere, directly or through names.
TEST(SheetStructure, ShiftedCellsReachTheReadersOfTheirOldAndNewPlaces) {
    Book b;
    for (int j = 1; j <= 4; ++j)
        b.ws.Cells(2, j).SetValue(10.0 * j); // A2:D2 = 10, 20, 30, 40
    b.book.GetNames().Add("Pair", "=Sheet1!$A$2:$B$3");
    b.book.GetNames().Add("PairTwice", "=SUM(Pair)*2");
    struct Reader {
        qelxl::Worksheet* sheet;
        const char* cell;
        const char* formula;
        // A2:B3 first holds 10 + 20 = 30 and, once 20 and 30 have moved into A2 and B2, 50.
        // PairTwice doubles the sum and its reader adds 1, which gives 61 and 101.
        double before, after; // after A2 is deleted and the row's cells shift left
    };
    const Reader readers[] = {
        {&b.ws, "F5", "=SUM(A2:B3)", 30, 50},
        {&b.other, "F5", "=SUM(Sheet1!A2:B3)", 30, 50},
        {&b.ws, "F6", "=SUM(Pair)", 30, 50},
        {&b.other, "F6", "=SUM(Pair)", 30, 50},
        {&b.other, "F7", "=PairTwice+1", 61, 101},
    };
    // Each formula is read before the edit so that it already has a calculated value. Otherwise a
    // reader missed by the edit could still come out right by being calculated for the first time
    // afterwards.
    for (const Reader& r : readers) {
        r.sheet->Range(r.cell).SetFormula(r.formula);
        EXPECT_EQ(r.sheet->Range(r.cell).Value(), Variant(r.before)) << r.sheet->GetName() << "!" << r.formula;
    }
    b.ws.Range("A2").Delete(qelxl::xlShiftToLeft);
    EXPECT_EQ(b.ws.Range("A2").Value(), Variant(20.0));
    for (const Reader& r : readers)
        EXPECT_EQ(r.sheet->Range(r.cell).Value(), Variant(r.after)) << r.sheet->GetName() << "!" << r.formula;
}

// Keeps a copy of each edit it is told of, so a test can hand the edit to AdjustFormula later,
// after the insert is over.
class Recorder : public qelxl::EditFollower {
public:
    std::vector<qelxl::StructuralEdit> edits;
    void OnStructuralEdit(const qelxl::StructuralEdit& e) override { edits.push_back(e); }
};

TEST(SheetStructure, FormulasOutsideCellsCanFollowEdits) {
    Book b;
    Recorder rec;
    b.book.AddEditFollower(&rec);
    b.ws.Rows(2).Insert();
    ASSERT_EQ(rec.edits.size(), 1u);
    EXPECT_EQ(rec.edits[0].count, 1);
    // A reference without a sheet name is read on the sheet passed in, here the edited one, so the
    // row inserted at 2 widens it. The next call passes the other sheet, and its text follows only
    // because it names Sheet1.
    EXPECT_EQ(b.book.AdjustFormula("=$A$1:$A$5", b.ws, 3, 3, rec.edits[0]), "=$A$1:$A$6");
    EXPECT_EQ(b.book.AdjustFormula("=SERIES(,Sheet1!$B$2:$B$4)", b.other, 1, 1, rec.edits[0]),
              "=SERIES(,Sheet1!$B$3:$B$5)");
    // The recorder is registered by address and is destroyed before the book, so it is taken off
    // first. The delete that follows must no longer reach it.
    b.book.RemoveEditFollower(&rec);
    b.ws.Rows(2).Delete();
    EXPECT_EQ(rec.edits.size(), 1u);
}

// Runs through two kinds of protection: the first stops the user but not code, the second, set
// with a password alone, stops both. Unlocked B2 stays writable in each.
TEST(SheetStructure, ProtectedSheetRefusesCodeUnlessUserInterfaceOnly) {
    Book b;
    b.ws.Range("B2").SetLocked(false);
    b.ws.Protect("pw", true, true, true, true);
    // Program code may still write and insert rows.
    b.ws.Range("A1").SetValue(1.0);
    // Row 5 lies below A1 and B2, so the insert leaves the locked and the unlocked cell where the
    // later steps expect them.
    b.ws.Rows(5).Insert();
    EXPECT_EQ(b.ws.Range("A1").Value(), Variant(1.0));
    // The user may not edit locked cells, only unlocked ones.
    qelxl::UserActions user(b.app);
    // Stands in for the message boxes and counts them, so the refused entry must have shown
    // exactly one.
    qel::msgbox::Script boxes;
    EXPECT_EQ(user.Type(b.ws.Range("A1"), "2"), qelxl::EntryResult::Refused);
    EXPECT_EQ(b.ws.Range("A1").Value(), Variant(1.0));
    EXPECT_EQ(boxes.Count(), 1u);
    // Typed text is read as a user's entry, so 25% is stored as the number 0.25.
    EXPECT_EQ(user.Type(b.ws.Range("B2"), "25%"), qelxl::EntryResult::Accepted);
    EXPECT_EQ(b.ws.Range("B2").Value(), Variant(0.25));
    try {
        b.ws.Unprotect("wrong");
        // FAIL ends the test at once when no error was raised. A wrong password must raise 1004
        // and also leave the protection on, which is checked next.
        FAIL();
    } catch (const qel::Error& e) {
        EXPECT_EQ(e.Number(), 1004);
    }
    EXPECT_TRUE(b.ws.ProtectContents());
    b.ws.Unprotect("pw");
    b.ws.Protect("pw");
    EXPECT_FALSE(b.ws.ProtectionMode());
    try {
        b.ws.Range("A1").SetValue(3.0);
        FAIL() << "code wrote to a fully protected sheet";
    } catch (const qel::Error& e) {
        EXPECT_EQ(e.Number(), 1004);
    }
    b.ws.Range("B2").SetValue(3.0);
    EXPECT_EQ(b.ws.Range("B2").Value(), Variant(3.0));
    b.ws.Unprotect("pw");
    EXPECT_EQ(user.Type(b.ws.Range("A1"), "=B2*2"), qelxl::EntryResult::Accepted);
    EXPECT_EQ(b.ws.Range("A1").Value(), Variant(6.0));
}

} // namespace

// The array block is B2:C4. A refused edit must leave it in place and an accepted one must carry
// it whole, so the same three checks at its top-left cell serve both outcomes.
TEST(SheetStructure, AnEditCuttingAnArrayFormulaIsRefusedAndOneMovingItWholeKeepsIt) {
    struct Case {
        const char* what;
        void (*edit)(qelxl::Worksheet&);
        bool refused;
        const char* top; // where the block's top-left cell is afterwards
    };
    // An edit is refused when it would split the block or move only some of its columns: shifting
    // down from B1 alone would move column B and leave C behind, while shifting from B1:C1 takes
    // both.
    const Case cases[] = {
        {"row inserted inside", [](qelxl::Worksheet& ws) { ws.Rows(3).Insert(); }, true, "B2"},
        {"row inside deleted", [](qelxl::Worksheet& ws) { ws.Rows(3).Delete(); }, true, "B2"},
        {"column inserted inside", [](qelxl::Worksheet& ws) { ws.Columns(3).Insert(); }, true, "B2"},
        {"cells of part of it shifted",
         [](qelxl::Worksheet& ws) { ws.Range("B1").Insert(qelxl::xlShiftDown); }, true, "B2"},
        {"row inserted above", [](qelxl::Worksheet& ws) { ws.Rows(1).Insert(); }, false, "B3"},
        {"column inserted before", [](qelxl::Worksheet& ws) { ws.Columns(1).Insert(); }, false, "C2"},
        {"row deleted above", [](qelxl::Worksheet& ws) { ws.Rows(1).Delete(); }, false, "B1"},
        {"cells under all of it shifted",
         [](qelxl::Worksheet& ws) { ws.Range("B1:C1").Insert(qelxl::xlShiftDown); }, false, "B3"},
    };
    for (const Case& c : cases) {
        Book b;
        b.ws.Range("A2:A4").SetValues({{1.0}, {2.0}, {3.0}});
        b.ws.Range("B2:C4").SetFormulaArray("=A2:A4*10");
        bool refused = false;
        try {
            c.edit(b.ws);
        } catch (const qel::Error& e) {
            // Only error 1004 counts as a refusal. Another error number leaves the flag false, so
            // a case that expects a refusal fails.
            refused = e.Number() == 1004;
        }
        EXPECT_EQ(refused, c.refused) << c.what;
        qelxl::Range top = b.ws.Range(c.top);
        EXPECT_TRUE(top.HasArray()) << c.what;
        EXPECT_EQ(top.Value(), Variant(10.0)) << c.what;
        // Two rows down and one column right is the block's last cell, which shows 3 * 10. With
        // the first cell's 10 it tells that the block kept its full size.
        EXPECT_EQ(top.Offset(2, 1).Value(), Variant(30.0)) << c.what;
    }
}

// An array formula written over cells of another block replaces that block
// only when it covers all of it; over part of it, it is refused and the old
// block stays whole.
TEST(SheetStructure, AnArrayFormulaOverPartOfAnotherBlockIsRefused) {
    struct Case {
        const char* what;
        const char* area;
        bool refused;
    };
    const Case cases[] = {
        {"across one column of it", "C3:D3", true},        {"over its top-left cell", "B2", true},
        {"over its bottom row and beyond", "A4:D5", true}, {"over all of it", "B2:C4", false},
        {"over all of it and more", "B1:D5", false},
    };
    for (const Case& c : cases) {
        Book b;
        b.ws.Range("A1:A5").SetValues({{0.0}, {1.0}, {2.0}, {3.0}, {4.0}});
        b.ws.Range("B2:C4").SetFormulaArray("=A2:A4*10");
        bool refused = false;
        try {
            b.ws.Range(c.area).SetFormulaArray("=7");
        } catch (const qel::Error& e) {
            refused = e.Number() == 1004;
        }
        EXPECT_EQ(refused, c.refused) << c.what;
        if (c.refused) {
            EXPECT_EQ(b.ws.Range("B2:C4").FormulaArray(), "=A2:A4*10") << c.what;
            // C3 lies in the old block and in both areas that replace it, so one cell tells them
            // apart: 20 from A3 * 10 while the old block stands, 7 once it is replaced.
            EXPECT_EQ(b.ws.Range("C3").Value(), Variant(20.0)) << c.what;
        } else {
            EXPECT_EQ(b.ws.Range(c.area).FormulaArray(), "=7") << c.what;
            EXPECT_EQ(b.ws.Range("C3").Value(), Variant(7.0)) << c.what;
        }
    }
}

// A refused array formula leaves the other block whole, and an accepted one
// replaces it: either way a row inserted above moves what is there as one block.
TEST(SheetStructure, ARefusedArrayFormulaLeavesTheBlockWholeThroughARowInsert) {
    struct Case {
        const char* where;
        bool refused;
    };
    const Case cases[] = {{"A1:A3", true}, {"A3:A5", true}, {"A3", true},  {"A4:B4", true},
                          {"A2:A4", false}, {"A1:A5", false}, {"A1:B6", false}};
    for (const Case& c : cases) {
        Book b;
        b.ws.Range("A2:A4").SetFormulaArray("={1;2;3}*10");
        bool refused = false;
        try {
            b.ws.Range(c.where).SetFormulaArray("=7");
        } catch (const qel::Error& e) {
            refused = e.Number() == 1004;
        }
        EXPECT_EQ(refused, c.refused) << c.where;
        // A row inserted above moves the block (or what replaced it) whole,
        // and a full calculation shows what the cells showed.
        b.ws.Rows(1).Insert();
        std::vector<Variant> shown;
        // Seven rows are enough for the largest area, A1:B6, which ends in row 7 after the insert.
        // The values are taken before the full calculation, so a cell that kept a stale result
        // differs afterwards.
        for (long r = 1; r <= 7; ++r)
            shown.push_back(b.ws.Cells(r, 1).Value());
        b.app.CalculateFull();
        for (long r = 1; r <= 7; ++r)
            EXPECT_EQ(b.ws.Cells(r, 1).Value(), shown[static_cast<size_t>(r - 1)]) << c.where << " row " << r;
        if (!c.refused) continue;
        // The old block moved from A2:A4 to A3:A5, so row 3 must show 10, row 4 must show 20 and
        // row 5 must show 30.
        for (long r = 3; r <= 5; ++r)
            EXPECT_EQ(b.ws.Cells(r, 1).Value(), Variant(10.0 * static_cast<double>(r - 2))) << c.where;
    }
}

// Copied cells keep an array formula an array when its whole block is copied:
// a row copied and inserted, a block copied elsewhere, a fill down. A block
// cut by the copied area pastes as plain formulas.
TEST(SheetStructure, CopiedArrayFormulasStayArrays) {
    struct Case {
        const char* what;
        void (*copy)(qelxl::Worksheet& ws);
        const char* cell; // where the copy lands
        double value;     // -1: not looked at
        bool array;
    };
    // Filling down gives 40 because D2 then reads 10, 20 and 40 in its own row. F1 is half of the
    // block F1:G1, so its copy must not be an array.
    const Case cases[] = {
        {"row copied and inserted below",
         [](qelxl::Worksheet& ws) {
             ws.Rows(1).Copy();
             ws.Rows(2).EntireRow().Insert();
         },
         "D2", 3, true},
        {"block copied elsewhere", [](qelxl::Worksheet& ws) { ws.Range("A1:D1").Copy(ws.Range("A3")); }, "D3",
         3, true},
        {"filled down", [](qelxl::Worksheet& ws) { ws.Range("D1:D2").FillDown(); }, "D2", 40, true},
        {"part of a wider block", [](qelxl::Worksheet& ws) { ws.Range("F1").Copy(ws.Range("F3")); }, "F3", -1,
         false},
    };
    for (const Case& c : cases) {
        Book b;
        b.ws.Range("A1:C2").SetValues({{1.0, 2.0, 3.0}, {10.0, 20.0, 40.0}});
        b.ws.Range("D1").SetFormulaArray("=MAX(IF(A1:C1<>\"\",A1:C1))");
        b.ws.Range("F1:G1").SetFormulaArray("=A1:B1*2");
        c.copy(b.ws);
        qelxl::Range cell = b.ws.Range(c.cell);
        EXPECT_EQ(cell.HasArray(), c.array) << c.what;
        if (c.value >= 0) {
            EXPECT_EQ(cell.Value(), Variant(c.value)) << c.what;
        }
    }
    // The value alone cannot prove that the references moved: the inserted row repeats 1, 2, 3, so
    // a copy still reading A1:C1 would show 3 as well. The formula text settles it.
    Book b;
    b.ws.Range("A1:C1").SetValues({{1.0, 2.0, 3.0}});
    b.ws.Range("D1").SetFormulaArray("=MAX(IF(A1:C1<>\"\",A1:C1))");
    b.ws.Rows(1).Copy();
    b.ws.Rows(2).EntireRow().Insert();
    EXPECT_EQ(b.ws.Range("D2").FormulaArray(), "=MAX(IF(A2:C2<>\"\",A2:C2))")
        << "its references moved with it";
}

// A line with entry rules copied and inserted again and again joins the rules
// it copies, so the sheet keeps one rule per rule copied instead of one per
// copy, each still reading relative to its own cell.
TEST(SheetStructure, CopiedLinesJoinTheRulesTheyCopy) {
    Book b;
    b.ws.Range("A1").Validation().Add(qelxl::xlValidateList, qelxl::xlValidAlertStop, qelxl::xlBetween,
                                      "B,S,W");
    b.ws.Range("B1").Validation().Add(qelxl::xlValidateCustom, qelxl::xlValidAlertStop, qelxl::xlBetween,
                                      "=ISNUMBER(B1)");
    // Each round puts another copy under row 1, so rows 1 to 6 end up with both rules. The column
    // rounds below then add copies of column A as C, D and E.
    for (int k = 0; k < 5; ++k) {
        b.ws.Rows(1).Copy();
        b.ws.Rows(2).EntireRow().Insert();
    }
    for (int k = 0; k < 3; ++k) {
        b.ws.Columns(1).Copy();
        b.ws.Columns(3).EntireColumn().Insert();
    }
    EXPECT_EQ(b.ws.Objects().Validation.RuleList().size(), 2u);
    qelxl::UserActions user(b.app);
    qel::msgbox::Script boxes;
    // One answer for each of the two entries that must fail, C4 and B6. Cancel gives the entry up
    // instead of trying it again.
    boxes.Answer(qel::vbCancel).Answer(qel::vbCancel);
    EXPECT_EQ(user.Type(b.ws.Range("A6"), "S"), qelxl::EntryResult::Accepted);
    EXPECT_NE(user.Type(b.ws.Range("C4"), "X"), qelxl::EntryResult::Accepted)
        << "an inserted copy of column A";
    EXPECT_EQ(user.Type(b.ws.Range("B5"), "7"), qelxl::EntryResult::Accepted);
    EXPECT_NE(user.Type(b.ws.Range("B6"), "seven"), qelxl::EntryResult::Accepted)
        << "ISNUMBER of its own cell";
}

// A rule over many cells reads its formulas at its first cell: when that cell
// goes (its row deleted, or its rule taken off it) while others stay, each
// remaining cell still checks its own row.
TEST(SheetStructure, ARuleLosingItsFirstCellKeepsEachCellsOffsets) {
    struct Case {
        const char* what;
        std::function<void(qelxl::Worksheet&)> edit;
        // The number 5 stands right below the text and moves with it, so its row is this one plus
        // 1: rows 1 and 2 after the delete, 2 and 3 in the other cases.
        long textRow; // where the row holding text in column A ends up
    };
    const Case cases[] = {
        {"first row deleted", [](qelxl::Worksheet& ws) { ws.Rows(1).Delete(); }, 1},
        {"rule taken off the first cell", [](qelxl::Worksheet& ws) { ws.Range("B1").Validation().Delete(); },
         2},
        {"first cell pasted over", [](qelxl::Worksheet& ws) { ws.Range("F9").Copy(ws.Range("B1")); }, 2},
    };
    for (const Case& c : cases) {
        Book b;
        // B1:B4 and, joined by a copy, C1:C4: numbers only where column A
        // holds a number.
        b.ws.Range("B1:B4").Validation().Add(qelxl::xlValidateCustom, qelxl::xlValidAlertStop,
                                             qelxl::xlBetween, "=ISNUMBER($A1)");
        b.ws.Columns(2).Copy();
        b.ws.Columns(3).EntireColumn().Insert();
        // The case depends on B and C sharing one rule. With two separate rules, column C would
        // never lose the first cell its formula is read from.
        ASSERT_EQ(b.ws.Objects().Validation.RuleList().size(), 1u) << c.what;
        b.ws.Range("A2").SetValue(std::string("text"));
        b.ws.Range("A3").SetValue(5.0);
        c.edit(b.ws);
        const std::string textRow = std::to_string(c.textRow), numberRow = std::to_string(c.textRow + 1);
        EXPECT_EQ(b.ws.Range("C" + textRow).Validation().Formula1(), "=ISNUMBER($A" + textRow + ")")
            << c.what;
        EXPECT_EQ(b.ws.Range("B" + numberRow).Validation().Formula1(), "=ISNUMBER($A" + numberRow + ")")
            << c.what;
        qelxl::UserActions user(b.app);
        qel::msgbox::Script boxes;
        boxes.Answer(qel::vbCancel).Answer(qel::vbCancel);
        for (const char* column : {"B", "C"}) {
            // The typed 1 is a number in both rows, so only column A can decide. A rule read one
            // row off would look at the wrong cell and mix up the text row and the number row.
            EXPECT_NE(user.Type(b.ws.Range(column + textRow), "1"), qelxl::EntryResult::Accepted)
                << c.what << ": text in column A";
            EXPECT_EQ(user.Type(b.ws.Range(column + numberRow), "1"), qelxl::EntryResult::Accepted)
                << c.what << ": a number in column A";
        }
    }
}
