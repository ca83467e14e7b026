// Undo and Redo with the keys: each kind of edit taken back gives the
// workbook as it was, cell for cell, and made again gives it as the edit
// left it.
#include "undo_fixture.h"

#include "qel/sheet/fileaccess.h"
#include "qel/sheet/shapes.h"
#include "qel/sheet/sheet.h"
#include "qel/xlsx/xlsx.h"

#include "qel_test_paths.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>

#include <filesystem>
#include <functional>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

namespace windowtest {
namespace {

using Kind = qelWorkbench::app::EditScope::Kind;

// One row of the table the test below runs through. The edit gets the started fixture and drives
// it, and the caption is what the menu shows after "Undo " or "Redo ", so an ampersand in it is
// doubled.
struct UndoCase {
    const char* name;
    std::function<void(UndoTest&)> edit;
    std::string caption;
    bool sheetsOnly = false; // no cell changes, so no SheetChange
};

// GoogleTest finds this overload by the type's namespace and prints the case's name in a failure,
// where it would otherwise dump the bytes of the struct.
void PrintTo(const UndoCase& c, std::ostream* out) {
    *out << c.name;
}

class UndoEachEdit : public UndoTest, public ::testing::WithParamInterface<UndoCase> {};

// Each edit has to come out as a single step: the test presses Ctrl+Z once and then expects Undo
// to be disabled. The names become parts of test names, so they must be unique and hold letters
// and digits alone.
const UndoCase kEdits[] = {
    {"Typing", [](UndoTest& t) { t.TypeInto("A2", "42"); }, "Typing \"42\" in A2"},
    {"TypingAFormulaIntoAnEmptyCell", [](UndoTest& t) { t.TypeInto("G9", "=A1+B2"); },
     "Typing \"=A1+B2\" in G9"},
    // An ampersand in the entry is shown in the menu, not taken as its access key.
    {"TypingTextWithSymbols", [](UndoTest& t) { t.TypeInto("B3", "Q&A $5 #1"); }, "Typing \"Q&&A $5 #1\" in B3"},
    {"TypingDigitsKeptAsText", [](UndoTest& t) { t.TypeInto("B2", "'007"); }, "Typing \"'007\" in B2"},
    {"TypingADateThatFormatsTheCell", [](UndoTest& t) { t.TypeInto("C2", "3/4/2024"); },
     "Typing \"3/4/2024\" in C2"},
    {"Clearing",
     [](UndoTest& t) {
         // Six cells go with one key press, and one undo has to bring all of them back.
         t.Select("A1:C2");
         t.Keys(Qt::Key_Delete, Qt::NoModifier);
     },
     "Clear"},
    {"Pasting",
     [](UndoTest& t) {
         // The copy makes no step of its own: the one step carries the caption "Paste". The block
         // of two rows and five columns lands on B5:F6.
         t.Select("A1:E2");
         t.Keys(Qt::Key_C);
         t.Select("B5");
         t.Keys(Qt::Key_V);
     },
     "Paste"},
    {"CuttingAndPastingWithinTheSheet",
     [](UndoTest& t) {
         // The block lands on B2:C3 and so overlaps its source at B2. The undo has to give that
         // cell what it held before the cut, not what the paste left there.
         t.Select("A1:B2");
         t.Keys(Qt::Key_X);
         t.Select("B2");
         t.Keys(Qt::Key_V);
     },
     "Cut"},
    // Another sheet reads the cut cell: its formula follows, and comes back.
    {"CuttingACellThatAnotherSheetReads",
     [](UndoTest& t) {
         // The second sheet's A1 holds =Sheet1!A3*2, so moving A3 changes a formula on a sheet the
         // keys do not touch, and the step must cover that too.
         t.Select("A3");
         t.Keys(Qt::Key_X);
         t.Select("G5");
         t.Keys(Qt::Key_V);
     },
     "Cut"},
    // Whole rows take their heights along: the undo gives the landing rows theirs back.
    {"CuttingAWholeRow",
     [](UndoTest& t) {
         t.Select("2:2");
         t.Keys(Qt::Key_X);
         t.Select("A6");
         t.Keys(Qt::Key_V);
     },
     "Cut"},
    {"CuttingAndPastingOnAnotherSheet",
     [](UndoTest& t) {
         t.Select("A1:B2");
         t.Keys(Qt::Key_X);
         // The tab changes between cut and paste, so the one step spans two sheets. The test
         // compares the state of the whole workbook and would see either sheet left as it was.
         t.window->ActivateTab(1);
         t.Select("C3");
         t.Keys(Qt::Key_V);
     },
     "Cut"},
    // Cells apart (Replace All's can be), each with its own formats,
    // merged area and note to keep.
    {"ClearingCellsApart",
     [](UndoTest& t) {
         // A range of several areas is built by hand here and handed to UserEdit as the scope of
         // the edit, followed by the change itself as a function.
         const qelxl::Range cells(t.Active(), {{2, 2, 2, 2}, {1, 4, 1, 5}, {3, 1, 3, 1}, {2, 3, 2, 3}});
         t.window->UserEdit({Kind::Cells, cells, "Clear All"}, [&] {
             cells.Clear();
             return true;
         });
     },
     "Clear All"},
    {"InsertingRows",
     [](UndoTest& t) { t.Structural(Kind::InsertRows, "2:3", 0, true, "Insert Rows"); }, "Insert Rows"},
    {"DeletingRows", [](UndoTest& t) { t.Structural(Kind::DeleteRows, "2:3", 0, false, "Delete Rows"); },
     "Delete Rows"},
    // Over copied whole lines the engine inserts copies; the redo puts back what went in.
    {"InsertingCopiedRows",
     [](UndoTest& t) {
         t.Active().Rows(1).Copy();
         t.Structural(Kind::InsertRows, "3:3", 0, true, "Insert Copied Rows");
     },
     "Insert Copied Rows"},
    {"DeletingARowFormattedWhole",
     [](UndoTest& t) { t.Structural(Kind::DeleteRows, "4:4", 0, false, "Delete Rows"); }, "Delete Rows"},
    {"InsertingColumns",
     [](UndoTest& t) { t.Structural(Kind::InsertColumns, "B:B", 0, true, "Insert Columns"); },
     "Insert Columns"},
    {"DeletingColumns",
     [](UndoTest& t) { t.Structural(Kind::DeleteColumns, "A:B", 0, false, "Delete Columns"); },
     "Delete Columns"},
    {"InsertingCellsDown",
     [](UndoTest& t) { t.Structural(Kind::InsertCellsDown, "A2:B2", qelxl::xlShiftDown, true, "Insert Cells"); },
     "Insert Cells"},
    {"DeletingCellsLeft",
     [](UndoTest& t) { t.Structural(Kind::DeleteCellsLeft, "A2", qelxl::xlShiftToLeft, false, "Delete Cells"); },
     "Delete Cells"},
    {"InsertingCellsRight",
     [](UndoTest& t) { t.Structural(Kind::InsertCellsRight, "B1:B2", qelxl::xlShiftToRight, true, "Insert Cells"); },
     "Insert Cells"},
    {"DeletingCellsUp",
     [](UndoTest& t) { t.Structural(Kind::DeleteCellsUp, "A1:B1", qelxl::xlShiftUp, false, "Delete Cells"); },
     "Delete Cells"},
    {"ResizingARow",
     [](UndoTest& t) {
         // The edit changes both a height and a hidden state, so a step that kept just the sizes
         // would leave a row hidden after the undo.
         qelxl::Range rows = t.Active().Range("2:3");
         t.window->UserEdit({Kind::RowSizes, rows, "Row Height"}, [&] {
             rows.SetRowHeight(44);
             rows.Rows(2).SetHidden(true);
             return true;
         });
     },
     "Row Height"},
    {"ResizingAColumn",
     [](UndoTest& t) {
         // As with the rows, width and hidden state change in one edit and have to come back
         // together.
         qelxl::Range columns = t.Active().Range("B:C");
         t.window->UserEdit({Kind::ColumnSizes, columns, "Column Width"}, [&] {
             columns.SetColumnWidth(4);
             columns.Columns(1).SetHidden(true);
             return true;
         });
     },
     "Column Width"},
    {"RenamingASheet",
     [](UndoTest& t) {
         // The answer is queued before the command runs, because the command asks for the name
         // while it is running and the script has to have it by then.
         t.boxes->Input("Data");
         t.window->RunCommand("Edit.RenameSheet");
     },
     "Rename Sheet", true},
    {"InsertingASheet", [](UndoTest& t) { t.window->RunCommand("Insert.Worksheet"); }, "Insert Sheet", true},
    {"DeletingASheetThatAnotherReads", [](UndoTest& t) { t.window->RunCommand("Edit.DeleteSheet"); },
     "Delete Sheet"},
};

// Takes the state of the workbook before and after the edit, then walks back, forward, back and
// forward between the two. The last two moves show that a step can be used more than once and that
// both redo keys lead to the same state.
TEST_P(UndoEachEdit, UndoGivesTheFirstStateAndRedoTheSecond) {
    StartWithBook();
    ChangeCounter changes;
    // Added after the workbook is set up, so the changes that fill it are not counted.
    app.AddEventHandler(&changes);
    const BookState first = StateOf(*book);
    GetParam().edit(*this);
    window->Sync();
    const BookState second = StateOf(*book);
    // Without this check an edit that did nothing would pass: first and second would be equal, and
    // so would every comparison after it.
    ASSERT_NE(second, first) << "the edit changed nothing";
    ASSERT_TRUE(Undo()->isEnabled());
    // The single ampersand before "Undo" marks the access key of the menu item. That is why "Q&A"
    // typed into a cell has to show up here as "Q&&A".
    EXPECT_EQ(Undo()->text().toStdString(), "&Undo " + GetParam().caption);
    EXPECT_FALSE(Redo()->isEnabled());

    Keys(Qt::Key_Z);
    // The lines are compared first because a mismatch then prints the cells that differ. The
    // comparison of the whole state below takes in the formats as well, but can tell no more than
    // that something differs.
    EXPECT_EQ(StateOf(*book).lines, first.lines);
    EXPECT_TRUE(StateOf(*book) == first) << "a format differs";
    // Nothing is left to undo after one press, which shows that the edit was recorded as one step
    // and that setting up the workbook left none behind.
    EXPECT_FALSE(Undo()->isEnabled());
    ASSERT_TRUE(Redo()->isEnabled());
    EXPECT_EQ(Redo()->text().toStdString(), "&Redo " + GetParam().caption);

    Keys(Qt::Key_Y);
    EXPECT_EQ(StateOf(*book).lines, second.lines);
    EXPECT_TRUE(StateOf(*book) == second) << "a format differs";
    // Ctrl+Shift+Z makes the step again as Ctrl+Y does.
    Keys(Qt::Key_Z);
    EXPECT_EQ(StateOf(*book).lines, first.lines);
    Keys(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(StateOf(*book).lines, second.lines);
    app.RemoveEventHandler(&changes);
    if (!GetParam().sheetsOnly) {
        EXPECT_GE(changes.count, 2) << "the undo and the redo raise SheetChange";
    }
}

// The generator puts the case's name into the test name in place of an index, so a single edit can
// be picked with a filter.
INSTANTIATE_TEST_SUITE_P(Edits, UndoEachEdit, ::testing::ValuesIn(kEdits),
                         [](const ::testing::TestParamInfo<UndoCase>& c) { return std::string(c.param.name); });

// Contents that read back differently from the text they show: a step must
// keep what the cell holds, not the text.
struct ContentCase {
    const char* name;
    // Sets the cells through the sheet itself and not by typing, before the test reads the
    // contents it will compare with.
    std::function<void(qelxl::Worksheet&)> write; // into F1:F3
};

void PrintTo(const ContentCase& c, std::ostream* out) {
    *out << c.name;
}

// Every case fills F1:F3 and nothing else, since those are the cells ContentsOf reads and the test
// clears.
const ContentCase kContents[] = {
    {"NumbersToTheLastBit",
     [](qelxl::Worksheet& ws) {
         // 0.1 + 0.2 is stored as 0.30000000000000004, and a third has no exact decimal form. A
         // step that kept a rounded text would bring back a neighbouring number.
         ws.Range("F1").SetValue(0.1 + 0.2);
         ws.Range("F2").SetValue(1.0 / 3.0);
         ws.Range("F3").SetValue(123456789.12345678);
     }},
    {"AnArrayBlock", [](qelxl::Worksheet& ws) { ws.Range("F1:F3").SetFormulaArray("=A1:A3*10"); }},
    {"TextsThatReadAsSomethingElse",
     [](qelxl::Worksheet& ws) {
         // The leading apostrophe marks an entry as text. If a step put the bare text back, TRUE
         // would turn into a boolean, =A1 into a formula and 1E5 into the number 100000.
         ws.Range("F1").SetValue(qel::Variant("'TRUE"));
         ws.Range("F2").SetValue(qel::Variant("'=A1"));
         ws.Range("F3").SetValue(qel::Variant("'1E5"));
     }},
    {"ABooleanAnErrorAndADate",
     [](qelxl::Worksheet& ws) {
         // False must not come back as 0 or as an empty cell, nor the error as its text. The date
         // is given as text without an apostrophe, and the number format that ContentsOf adds to
         // each line shows whether its format survived.
         ws.Range("F1").SetValue(qel::Variant(false));
         ws.Range("F2").SetValue(qel::Variant(qel::CellError{qelxl::xlErrNA}));
         ws.Range("F3").SetValue(qel::Variant("3/4/2024"));
     }},
};

// F1:F3 cell for cell: what it holds, what it shows, whether it is an array.
std::vector<std::string> ContentsOf(qelxl::Worksheet& ws) {
    std::vector<std::string> out;
    for (long r = 1; r <= 3; ++r) {
        // Column 6 is F.
        qelxl::Range cell = ws.Cells(r, 6);
        const qel::Variant v = cell.Value();
        std::ostringstream line;
        // Seventeen significant digits tell any two different doubles apart. With the stream's
        // default of six, 0.1 + 0.2 and 0.3 would both print as 0.3 and a lost bit would go
        // unseen.
        line << std::setprecision(17) << cell.Formula() << " = ";
        if (v.IsDouble())
            line << v.AsDouble();
        else
            line << Show(v);
        line << " [" << ws.Objects().Formats.At(r, 6).NumberFormat << "]" << (cell.HasArray() ? " array" : "");
        out.push_back(line.str());
    }
    return out;
}

class UndoKeepsContents : public UndoTest, public ::testing::WithParamInterface<ContentCase> {};

// Three ways of losing the same cells run one after another on one sheet. Each undo has to restore
// the contents in full, as the next removal starts from what it gave back.
TEST_P(UndoKeepsContents, ThroughAClearARowDeleteAndASheetDelete) {
    StartWithBook();
    GetParam().write(Sheet1());
    window->Sync();
    const std::vector<std::string> first = ContentsOf(Sheet1());
    Select("F1:F3");
    Keys(Qt::Key_Delete, Qt::NoModifier);
    // Makes sure the clear did remove something, so that the comparison after the undo means
    // something.
    ASSERT_NE(ContentsOf(Sheet1()), first);
    Keys(Qt::Key_Z);
    EXPECT_EQ(ContentsOf(Sheet1()), first) << "after a clear";

    // Rows 1 to 3 hold the whole of F1:F3, so the array block is deleted as one and not cut in
    // two.
    Structural(Kind::DeleteRows, "1:3", 0, false, "Delete Rows");
    Keys(Qt::Key_Z);
    EXPECT_EQ(ContentsOf(Sheet1()), first) << "after a row delete";

    ASSERT_TRUE(window->RunCommand("Edit.DeleteSheet"));
    Keys(Qt::Key_Z);
    // The sheet is looked up by name again: the one from before the delete is gone, and the undo
    // makes another in its place.
    ASSERT_NE(book->Worksheets().Find("Sheet1"), nullptr);
    EXPECT_EQ(ContentsOf(*book->Worksheets().Find("Sheet1")), first) << "after a sheet delete";
}

INSTANTIATE_TEST_SUITE_P(Contents, UndoKeepsContents, ::testing::ValuesIn(kContents),
                         [](const ::testing::TestParamInfo<ContentCase>& c) { return std::string(c.param.name); });

// Runs edits of different kinds on top of each other. A step finds its cells at the right place
// only if all later steps were taken back first, as when the inserted row and the deleted column
// shift what was typed and pasted before them.
TEST_F(UndoTest, FiveEditsUndoneGiveTheFirstStateCellForCellAndRedoneTheLast) {
    StartWithBook();
    // states[i] is the workbook after i edits, so five edits give six entries and states[0] is the
    // untouched book.
    std::vector<BookState> states{StateOf(*book)};
    TypeInto("A1", "42");
    states.push_back(StateOf(*book));
    Select("A1:B3");
    Keys(Qt::Key_C);
    Select("F4");
    Keys(Qt::Key_V);
    states.push_back(StateOf(*book));
    Structural(Kind::InsertRows, "2:2", 0, true, "Insert Rows");
    states.push_back(StateOf(*book));
    Structural(Kind::DeleteColumns, "A:A", 0, false, "Delete Columns");
    states.push_back(StateOf(*book));
    boxes->Input("Data");
    ASSERT_TRUE(window->RunCommand("Edit.RenameSheet"));
    states.push_back(StateOf(*book));

    // Starts at 5, where undoing the fifth edit must give states[4], and stops after 1, which
    // gives states[0]. The index is unsigned, so the loop ends on i > 0 and does not count below
    // zero.
    for (size_t i = states.size() - 1; i > 0; --i) {
        Keys(Qt::Key_Z);
        EXPECT_EQ(StateOf(*book).lines, states[i - 1].lines) << "after undoing edit " << i;
    }
    EXPECT_TRUE(StateOf(*book) == states.front());
    EXPECT_FALSE(Undo()->isEnabled());
    // Forward again: redoing edit 1 must give states[1], and so on up to the renamed sheet in
    // states[5].
    for (size_t i = 1; i < states.size(); ++i) {
        Keys(Qt::Key_Y);
        EXPECT_EQ(StateOf(*book).lines, states[i].lines) << "after redoing edit " << i;
    }
    EXPECT_FALSE(Redo()->isEnabled());
}

// Deleting row 3 breaks references in three places: the second sheet's A1, the name Third, and A3,
// which reads the row through that name. All of them lie outside the deleted row, so restoring its
// cells alone would not mend them.
TEST_F(UndoTest, UndoingARowDeleteGivesBackTheFormulasItTurnedIntoRefErrors) {
    StartWithBook();
    qelxl::Worksheet& s2 = book->Worksheets().Item(2);
    book->Names().Add("Third", "=Sheet1!$A$3");
    s2.Range("A3").SetFormula("=Third+1");
    Structural(Kind::DeleteRows, "3:3", 0, false, "Delete Rows");
    ASSERT_NE(s2.Range("A1").Formula().find("#REF!"), std::string::npos) << s2.Range("A1").Formula();
    ASSERT_NE(book->Names().Item("Third").RefersTo().find("#REF!"), std::string::npos);
    Keys(Qt::Key_Z);
    EXPECT_EQ(s2.Range("A1").Formula(), "=Sheet1!A3*2");
    EXPECT_EQ(book->Names().Item("Third").RefersTo(), "=Sheet1!$A$3");
    // The restored A3 of Sheet1 is 3, so the formula through the name gives 3 + 1 = 4 and the
    // direct one 3 * 2 = 6. The values show that the formulas were calculated again and not just
    // written back.
    EXPECT_EQ(s2.Range("A3").Value(), qel::Variant(4.0));
    EXPECT_EQ(s2.Range("A1").Value(), qel::Variant(6.0));
    EXPECT_EQ(Sheet1().Range("B1").Formula(), "=SUM(A1:A3)");
    // A dependant follows the cells put back.
    TypeInto("A3", "10");
    EXPECT_EQ(s2.Range("A1").Value(), qel::Variant(20.0));
}

// A protected sheet that allows inserting or deleting rows: the edit it
// allowed is undone and redone, even where the opposite edit is not allowed
// and the lines hold locked cells.
TEST_F(UndoTest, AnEditTheProtectionAllowedIsUndoneAndRedone) {
    struct Case {
        const char* name;
        bool insertRows, deleteRows;
        bool insert;
    };
    // Each case allows one edit and forbids its opposite. Undoing an allowed insert means deleting
    // a row, which the first sheet denies the user, and the other way round for the second.
    const Case cases[] = {{"inserting allowed", true, false, true}, {"deleting allowed", false, true, false}};
    StartWithBook();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new sheet for each case, so the protection and contents of one do not reach the next.
        qelxl::Worksheet& ws = book->Worksheets().Add(nullptr, &Sheet1());
        ws.Activate();
        window->Sync();
        // Inserting at row 3 leaves A3 empty and pushes 30 down to A4, while deleting row 3 brings
        // 40 up into A3. After the undo A3 is 30 in both cases, and A5 is 50 again.
        ws.Range("A1:A5").SetValues({{10.0}, {20.0}, {30.0}, {40.0}, {50.0}});
        ws.Protect();
        qelxl::SheetAllowances allows;
        allows.insertRows = c.insertRows;
        allows.deleteRows = c.deleteRows;
        ws.SetAllowances(allows);
        Structural(c.insert ? Kind::InsertRows : Kind::DeleteRows, "3:3", 0, c.insert,
                   c.insert ? "Insert Rows" : "Delete Rows");
        const qel::Variant edited = ws.Range("A3").Value();
        ASSERT_EQ(edited, c.insert ? qel::Variant() : qel::Variant(40.0));
        Keys(Qt::Key_Z);
        EXPECT_EQ(ws.Range("A3").Value(), qel::Variant(30.0));
        EXPECT_EQ(ws.Range("A5").Value(), qel::Variant(50.0));
        // The undo must go through without a message: a refusal because of the protection would
        // show up as a box.
        EXPECT_EQ(Boxes(), std::vector<std::string>{});
        EXPECT_TRUE(Redo()->isEnabled());
        Keys(Qt::Key_Y);
        EXPECT_EQ(ws.Range("A3").Value(), edited);
        EXPECT_TRUE(ws.ProtectContents());
        EXPECT_FALSE(ws.ProtectionMode()) << "the sheet is protected against the user again";
    }
}

// The block on the second sheet reads two rows, one of which is deleted, so its formula changes.
// It has to come back as one block over C1:C2 and not as two separate formulas.
TEST_F(UndoTest, UndoingARowDeleteGivesBackAnArrayBlockThatReadIt) {
    StartWithBook();
    qelxl::Worksheet& s2 = book->Worksheets().Item(2);
    s2.Range("C1:C2").SetFormulaArray("=Sheet1!A2:A3*2");
    Structural(Kind::DeleteRows, "3:3", 0, false, "Delete Rows");
    ASSERT_NE(s2.Range("C1").Formula(), "=Sheet1!A2:A3*2");
    Keys(Qt::Key_Z);
    // The streamed part is evaluated just when the check fails, so back() is not called on the
    // empty list of a passing run.
    EXPECT_TRUE(boxes->Count() == 0) << Boxes().back();
    EXPECT_EQ(Sheet1().Range("A3").Value(), qel::Variant(3.0));
    EXPECT_TRUE(s2.Range("C1:C2").HasArray());
    EXPECT_EQ(s2.Range("C2").FormulaArray(), "=Sheet1!A2:A3*2");
    // The second cell of the block reads A3, which is 3 again, and 3 * 2 = 6.
    EXPECT_EQ(s2.Range("C2").Value(), qel::Variant(6.0));
    EXPECT_TRUE(Redo()->isEnabled());
}

// Follows one typed value through its dependants. With 7 in A3 the other sheet shows 14; once the
// undo puts 3 back it shows 6, and the sum in B1 is 6 again too.
TEST_F(UndoTest, AnUndoRaisesSheetChangeAndRecalculatesDependants) {
    StartWithBook();
    TypeInto("A3", "7");
    EXPECT_EQ(book->Worksheets().Item(2).Range("A1").Value(), qel::Variant(14.0));
    ChangeCounter changes;
    // Added after the typing, so the count of exactly one below belongs to the undo alone.
    app.AddEventHandler(&changes);
    Keys(Qt::Key_Z);
    app.RemoveEventHandler(&changes);
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(book->Worksheets().Item(2).Range("A1").Value(), qel::Variant(6.0));
    EXPECT_EQ(Sheet1().Range("B1").Value(), qel::Variant(6.0));
    // A new edit ends what could be redone.
    ASSERT_TRUE(Redo()->isEnabled());
    TypeInto("A2", "5");
    EXPECT_FALSE(Redo()->isEnabled());
    EXPECT_EQ(Undo()->text().toStdString(), "&Undo Typing \"5\" in A2");
}

TEST_F(UndoTest, UndoShowsTheCellsItPutBackOnTheirSheet) {
    StartWithBook();
    // The cells are empty, so this clear changes no contents. The second undo below must select
    // F3:G4 all the same, which shows that a step was recorded for it.
    Select("F3:G4");
    Keys(Qt::Key_Delete, Qt::NoModifier); // nothing there: still a step
    TypeInto("B3", "42");
    // Moves to another sheet first, so that the undo has to switch back to Sheet1 for the restored
    // cell to be seen.
    ASSERT_TRUE(window->ActivateTab(1));
    ASSERT_NE(&Active(), &Sheet1());
    Keys(Qt::Key_Z);
    EXPECT_EQ(Active().GetName(), "Sheet1");
    EXPECT_EQ(app.Selection().Address(false, false), "B3");
    EXPECT_TRUE(Sheet1().Range("B3").Value().IsEmpty());
    Keys(Qt::Key_Z);
    EXPECT_EQ(app.Selection().Address(false, false), "F3:G4");
}

// A step of another workbook is undone there, and that workbook is shown:
// the person sees what changed rather than a window that stays as it was.
TEST_F(UndoTest, UndoShowsTheCellsItPutBackInTheirWorkbook) {
    StartWithBook();
    // The new workbook becomes the active one and takes the typing, so the step belongs to it and
    // not to the book the test started with.
    window->NewWorkbook();
    qelxl::Workbook& second = app.ActiveWorkbook();
    ASSERT_NE(&second, book);
    TypeInto("B3", "42");
    QMenu* windows = window->Menu("Window");
    ASSERT_NE(windows, nullptr);
    // A menu emits this signal just before it opens. Sending it by hand lets its listeners prepare
    // the entries without the menu appearing on screen. The assertion below confirms that the
    // first entry leads back to the first book.
    emit windows->aboutToShow();
    windows->actions().value(0)->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(&app.ActiveWorkbook(), book);
    // Pressed while the first book is in front: the steps of both workbooks are reached from the
    // same key, and the latest one lies in the second.
    Keys(Qt::Key_Z);
    EXPECT_TRUE(second.Worksheets().Item(1).Range("B3").Value().IsEmpty());
    EXPECT_EQ(&app.ActiveWorkbook(), &second) << "the undo changed a workbook not shown";
    EXPECT_EQ(window->windowTitle().toStdString(), "Qel Workbench \u2013 " + second.GetName());
    EXPECT_EQ(app.Selection().Address(false, false), "B3");
    Keys(Qt::Key_Y);
    EXPECT_EQ(second.Worksheets().Item(1).Range("B3").Value(), qel::Variant(42.0));
}

// The typing was recorded on a sheet that is then deleted. Once the delete is undone another sheet
// stands in its place, and the older step has to find that one.
TEST_F(UndoTest, StepsOnADeletedSheetApplyToTheSheetItsUndoBroughtBack) {
    StartWithBook();
    const BookState first = StateOf(*book);
    TypeInto("A1", "42");
    const BookState typed = StateOf(*book);
    ASSERT_TRUE(window->RunCommand("Edit.DeleteSheet"));
    const BookState deleted = StateOf(*book);
    ASSERT_EQ(book->Worksheets().Find("Sheet1"), nullptr);
    Keys(Qt::Key_Z);
    EXPECT_EQ(StateOf(*book).lines, typed.lines);
    Keys(Qt::Key_Z);
    EXPECT_EQ(StateOf(*book).lines, first.lines) << "the entry is taken back on the sheet made again";
    // Redoes the typing and then the delete, which this time removes the sheet the first undo
    // brought back.
    Keys(Qt::Key_Y);
    Keys(Qt::Key_Y);
    EXPECT_EQ(StateOf(*book).lines, deleted.lines);
    // The sheet now has to be brought back a second time and the typing undone on it, so a step
    // that followed the change of sheet just once would fail here.
    Keys(Qt::Key_Z);
    Keys(Qt::Key_Z);
    EXPECT_EQ(StateOf(*book).lines, first.lines) << "and again after the second delete";
}

// The references of the chart on the sheet "Charts" that the program keeps
// without modelling it.
std::vector<std::string> KeptChartReferences(qelxl::Workbook& book) {
    // Shapes are counted from 1, and the first one of chart type is taken. With no chart the
    // function returns a text in place of an empty list, so a failed comparison says what is
    // wrong.
    const qelxl::Shapes& shapes = book.Worksheets().Item("Charts").Shapes();
    for (long i = 1; i <= shapes.Count(); ++i)
        if (shapes.Item(i).Type() == qelxl::msoChart) return shapes.Item(i).References;
    return {"(no kept chart)"};
}

// Another program's pie reads its cells where rows inserted above put them,
// and where they were once the insert is undone, which is what a save then
// writes.
TEST_F(UndoTest, UndoingARowInsertPutsAKeptChartsReferencesBack) {
    // Works on a copy in the test's own home, because the test saves the file later and would
    // otherwise write over the shared test data.
    const std::filesystem::path file = home->Path() / "colleague.xlsx";
    std::filesystem::copy_file(std::string(QEL_TEST_DATA_DIR) + "/platform/xlsx/tests/data/lo_colleague.xlsx",
                               file);
    Start();
    Activate();
    // The choice is queued before Open, which asks for the file while it runs.
    dialogs->Choose({QString::fromStdString(file.string())});
    ASSERT_TRUE(window->Open());
    qelxl::Workbook& opened = app.ActiveWorkbook();
    const std::vector<std::string> read = KeptChartReferences(opened);
    ASSERT_EQ(read, (std::vector<std::string>{"Charts!$B$1", "Charts!$A$2:$A$6", "Charts!$B$2:$B$6"}));
    opened.Worksheets().Item("Charts").Activate();
    Structural(Kind::InsertRows, "1:2", 0, true, "Insert Rows");
    // Two rows went in above, so every row number grows by two: B1 becomes B3 and A2:A6 becomes
    // A4:A8.
    EXPECT_EQ(KeptChartReferences(opened),
              (std::vector<std::string>{"Charts!$B$3", "Charts!$A$4:$A$8", "Charts!$B$4:$B$8"}));
    Keys(Qt::Key_Z);
    EXPECT_EQ(KeptChartReferences(opened), read);
    ASSERT_TRUE(window->Save());
    // A second application reads the saved file, so the references come from what was written and
    // not from the open workbook.
    qelxl::Application other;
    EXPECT_EQ(KeptChartReferences(qel::xlsx::openWorkbook(other, file.string())), read);
}

// Another program's block pasted widens the column of a date and grows the
// row of a text in lines; Undo gives back every width and height the paste
// changed, however many lines it spans, Redo the paste's own, and a column
// someone sized keeps its width throughout. The file then saved holds the
// sheet as it was.
TEST_F(UndoTest, UndoGivesBackTheWidthsAndHeightsOfAPasteOfAnySize) {
    // Builds one line of tab-separated text, numbering the cells after the first: row("a", 3)
    // gives "a", 2 and 3.
    auto row = [](const std::string& first, int cells) {
        std::string text = first;
        for (int i = 2; i <= cells; ++i)
            text += "\t" + std::to_string(i);
        return text + "\n";
    };
    // The quotes keep x, y and z together in one cell of three lines. The numbers 2 to 17 follow
    // below it, which makes 17 rows.
    std::string tall = "\"x\ny\nz\"\n", square;
    for (int i = 2; i <= 17; ++i)
        tall += std::to_string(i) + "\n";
    for (int i = 1; i <= 19; ++i)
        square += row("1", 20);
    // The twentieth line is built with 19 cells, loses its line break and gets the date as its
    // twentieth cell, so the column that should widen is the last one of the block.
    square += row("1", 19).substr(0, row("1", 19).size() - 1) + "\t15-Mar-2024\n";
    const struct {
        const char* name;
        std::string text;
        const char* at;
        bool rows; // the line that grows is a row
        // The number of the row or column that is expected to grow, counted on the sheet and not
        // within the pasted block: a date pasted at C3 widens column 3.
        long line;
    } cases[] = {
        {"a row of 17 cells, a date first", row("15-Mar-2024", 17), "A1", false, 1},
        {"17 rows, lines in the first", tall, "A1", true, 1},
        {"20 by 20, a date last", square, "A1", false, 20},
        {"a row of 40 cells over the sized column, a date first", row("15-Mar-2024", 40), "C3", false, 3},
    };
    Begin();
    qelxl::Worksheet& ws = Active();
    // A width someone chose. The last case pastes across this column, and neither paste, undo nor
    // redo may change it.
    ws.Columns(4).SetColumnWidth(30);
    const double standardWidth = ws.Columns(1).ColumnWidth(), standardHeight = ws.Rows(1).RowHeight();
    auto size = [&](bool rows, long line) {
        return rows ? ws.Rows(line).RowHeight() : ws.Columns(line).ColumnWidth();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const double was = size(c.rows, c.line);
        // Kept beside the plain size, because a line that follows the standard and one set to the
        // same number measure alike, yet the undo has to bring back the former.
        const qelxl::LineSizing sizing = qelxl::LineSizingOf(ws, c.rows, c.line);
        // Plain text on the system clipboard is how a block from another program arrives.
        QGuiApplication::clipboard()->setText(QString::fromStdString(c.text));
        PasteAt(c.at);
        ASSERT_TRUE(Boxes().empty());
        const double grown = size(c.rows, c.line);
        EXPECT_GT(grown, was);
        Keys(Qt::Key_Z);
        EXPECT_EQ(size(c.rows, c.line), was);
        EXPECT_EQ(qelxl::LineSizingOf(ws, c.rows, c.line).size, sizing.size); // the standard, not its copy
        EXPECT_EQ(qelxl::LineSizingOf(ws, c.rows, c.line).fitted, sizing.fitted);
        EXPECT_TRUE(ws.Range(c.at).Value().IsEmpty());
        Keys(Qt::Key_Y);
        EXPECT_EQ(size(c.rows, c.line), grown);
        // Takes the paste back once more, so that the next case starts on an empty sheet with its
        // old sizes.
        Keys(Qt::Key_Z);
        EXPECT_EQ(ws.Columns(4).ColumnWidth(), 30);
    }
    const std::filesystem::path file = home->Path() / "undone.xlsx";
    std::filesystem::create_directories(home->Path());
    qel::xlsx::saveWorkbook(app.ActiveWorkbook(), file.string());
    qelxl::Application other;
    qelxl::Worksheet& read = qel::xlsx::openWorkbook(other, file.string()).Worksheets().Item(1);
    // Column 42 is the last one touched: 40 cells pasted from column 3 on end there. Twenty rows
    // likewise cover the tallest block, so a size left behind by any case would show in the saved
    // file.
    for (long c = 1; c <= 42; ++c)
        EXPECT_EQ(read.Columns(c).ColumnWidth(), c == 4 ? 30 : standardWidth) << "column " << c;
    for (long r = 1; r <= 20; ++r)
        EXPECT_EQ(read.Rows(r).RowHeight(), standardHeight) << "row " << r;
}

} // namespace
} // namespace windowtest
