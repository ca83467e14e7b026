// Undo and Redo with the keys: each kind of edit taken back gives the
// workbook as it was, cell for cell, and made again gives it as the edit
// left it; what the list does not follow clears it.
#include "window_fixture.h"

#include "qel/settings.h"
#include "qel/sheet/cellformat.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/sheetobjects.h"
#include "qel/sheet/shapes.h"
#include "qel/sheet/useractions.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>

#include <functional>
#include <iomanip>
#include <sstream>

namespace windowtest {
namespace {

using qelWorkbench::app::EditScope;
using Kind = EditScope::Kind;

// Everything the edits here can change, per sheet in order: each cell of
// A1:H12 (formula as entered, value, format, merged area), the sizes and
// hidden flags of those rows and columns.
struct BookState {
    std::vector<std::string> lines;
    std::vector<qelxl::CellFormat> formats;
    friend bool operator==(const BookState&, const BookState&) = default;
};

std::string Show(const qel::Variant& v) {
    if (v.IsString()) return "\"" + v.AsString() + "\"";
    if (v.IsEmpty()) return "empty";
    if (v.IsError()) return qel::CellErrorText(v.AsError());
    if (v.IsBool()) return v.AsBool() ? "TRUE" : "FALSE";
    std::ostringstream out;
    out << v.AsDouble();
    return out.str();
}

BookState StateOf(qelxl::Workbook& book) {
    BookState s;
    for (long i = 1; i <= book.Worksheets().Count(); ++i) {
        qelxl::Worksheet& ws = book.Worksheets().Item(i);
        s.lines.push_back("sheet " + ws.GetName());
        for (long r = 1; r <= 12; ++r)
            for (long c = 1; c <= 8; ++c) {
                qelxl::Range cell = ws.Cells(r, c);
                const qelxl::CellFormat& f = ws.Objects().Formats.At(r, c);
                const qelxl::Area m = ws.Objects().Formats.MergeArea(r, c);
                std::string line = cell.Address(false, false) + " " + cell.Formula() + " = " + Show(cell.Value()) +
                                   " [" + f.NumberFormat + (f.Font.Bold ? " bold" : "") + "]";
                if (m.Rows() > 1 || m.Columns() > 1) line += " merged " + qelxl::Range(ws, m).Address(false, false);
                if (!cell.NoteText().empty()) line += " note " + cell.NoteText();
                s.lines.push_back(line);
                s.formats.push_back(f);
            }
        for (long r = 1; r <= 12; ++r)
            s.lines.push_back("row " + std::to_string(r) + " " + std::to_string(ws.Rows(r).RowHeight()) +
                              (ws.Rows(r).Hidden() ? " hidden" : ""));
        for (long c = 1; c <= 8; ++c)
            s.lines.push_back("column " + std::to_string(c) + " " + std::to_string(ws.Columns(c).ColumnWidth()) +
                              (ws.Columns(c).Hidden() ? " hidden" : ""));
    }
    return s;
}

// Counts SheetChange, which an undo raises as any change does.
struct ChangeCounter : qelxl::ApplicationEvents {
    int count = 0;
    void SheetChange(qelxl::Worksheet&, const qelxl::Range&) override { ++count; }
};

class UndoTest : public WindowTest {
public:
    // For the table of edits.
    using WindowTest::Active;
    using WindowTest::boxes;
    using WindowTest::TypeInto;
    using WindowTest::window;
    using WindowTest::app;
    using WindowTest::book;

    // Sheet1: numbers, a sum, a formatted cell, a merged area with a note, a
    // taller row, a row formatted whole and a wider column. Another sheet reads Sheet1.
    void StartWithBook() {
        qelxl::Worksheet& s1 = book->Worksheets().Item(1);
        s1.Range("A1:A3").SetValues({{1.0}, {2.0}, {3.0}});
        s1.Range("B1").SetFormula("=SUM(A1:A3)");
        s1.Range("C2").SetValue(qel::Variant("007"));
        s1.Range("B2").SetValue(2.5);
        s1.Range("B2").SetNumberFormat("0.00");
        s1.Range("B2").Font().SetBold(true);
        s1.Range("D1:E1").Merge();
        s1.Range("D1").SetValue(qel::Variant("head"));
        s1.Range("D1").AddComment("a note");
        s1.Rows(2).SetRowHeight(30);
        s1.Rows(4).Font().SetBold(true);
        s1.Columns(3).SetColumnWidth(20);
        qelxl::Worksheet& s2 = book->Worksheets().Add(nullptr, &s1);
        s2.Range("A1").SetFormula("=Sheet1!A3*2");
        s2.Range("A2").SetFormula("=Sheet1!B1");
        s1.Activate();
        Start();
        Activate();
    }

protected:
    qelxl::Worksheet& Sheet1() { return book->Worksheets().Item(1); }
    QAction* Undo() const { return window->CommandAction("Edit.Undo"); }
    QAction* Redo() const { return window->CommandAction("Edit.Redo"); }

public:
    void Keys(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
        Press(key, modifiers);
        QCoreApplication::processEvents();
    }
    void Select(const std::string& address) {
        Area().SelectAddress(address);
        Area().setFocus();
    }
    // A structural edit as the row and column commands make it.
    void Structural(Kind kind, const std::string& address, long shift, bool insert, const std::string& caption) {
        qelxl::Range r = Active().Range(address);
        EXPECT_TRUE(window->UserEdit({kind, r, caption}, [&] {
            insert ? r.Insert(shift) : r.Delete(shift);
            return true;
        }));
        window->Sync();
    }
};

struct UndoCase {
    const char* name;
    std::function<void(UndoTest&)> edit;
    std::string caption;
    bool sheetsOnly = false; // no cell changes, so no SheetChange
};

void PrintTo(const UndoCase& c, std::ostream* out) {
    *out << c.name;
}

class UndoEachEdit : public UndoTest, public ::testing::WithParamInterface<UndoCase> {};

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
         t.Select("A1:C2");
         t.Keys(Qt::Key_Delete, Qt::NoModifier);
     },
     "Clear"},
    {"Pasting",
     [](UndoTest& t) {
         t.Select("A1:E2");
         t.Keys(Qt::Key_C);
         t.Select("B5");
         t.Keys(Qt::Key_V);
     },
     "Paste"},
    {"CuttingAndPastingWithinTheSheet",
     [](UndoTest& t) {
         t.Select("A1:B2");
         t.Keys(Qt::Key_X);
         t.Select("B2");
         t.Keys(Qt::Key_V);
     },
     "Cut"},
    // Another sheet reads the cut cell: its formula follows, and comes back.
    {"CuttingACellThatAnotherSheetReads",
     [](UndoTest& t) {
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
         t.window->ActivateTab(1);
         t.Select("C3");
         t.Keys(Qt::Key_V);
     },
     "Cut"},
    // Cells apart (Replace All's are one a cell), each with its own formats,
    // merged area and note to keep.
    {"ClearingCellsApart",
     [](UndoTest& t) {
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
         t.boxes->Input("Data");
         t.window->RunCommand("Edit.RenameSheet");
     },
     "Rename Sheet", true},
    {"InsertingASheet", [](UndoTest& t) { t.window->RunCommand("Insert.Worksheet"); }, "Insert Sheet", true},
    {"DeletingASheetThatAnotherReads", [](UndoTest& t) { t.window->RunCommand("Edit.DeleteSheet"); },
     "Delete Sheet"},
};

TEST_P(UndoEachEdit, UndoGivesTheFirstStateAndRedoTheSecond) {
    StartWithBook();
    ChangeCounter changes;
    app.AddEventHandler(&changes);
    const BookState first = StateOf(*book);
    GetParam().edit(*this);
    window->Sync();
    const BookState second = StateOf(*book);
    ASSERT_NE(second, first) << "the edit changed nothing";
    ASSERT_TRUE(Undo()->isEnabled());
    EXPECT_EQ(Undo()->text().toStdString(), "&Undo " + GetParam().caption);
    EXPECT_FALSE(Redo()->isEnabled());

    Keys(Qt::Key_Z);
    EXPECT_EQ(StateOf(*book).lines, first.lines);
    EXPECT_TRUE(StateOf(*book) == first) << "a format differs";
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

INSTANTIATE_TEST_SUITE_P(Edits, UndoEachEdit, ::testing::ValuesIn(kEdits),
                         [](const ::testing::TestParamInfo<UndoCase>& c) { return std::string(c.param.name); });

// Contents that read back differently from the text they show: a step must
// keep what the cell holds, not the text.
struct ContentCase {
    const char* name;
    std::function<void(qelxl::Worksheet&)> write; // into F1:F3
};

void PrintTo(const ContentCase& c, std::ostream* out) {
    *out << c.name;
}

const ContentCase kContents[] = {
    {"NumbersToTheLastBit",
     [](qelxl::Worksheet& ws) {
         ws.Range("F1").SetValue(0.1 + 0.2);
         ws.Range("F2").SetValue(1.0 / 3.0);
         ws.Range("F3").SetValue(123456789.12345678);
     }},
    {"AnArrayBlock", [](qelxl::Worksheet& ws) { ws.Range("F1:F3").SetFormulaArray("=A1:A3*10"); }},
    {"TextsThatReadAsSomethingElse",
     [](qelxl::Worksheet& ws) {
         ws.Range("F1").SetValue(qel::Variant("'TRUE"));
         ws.Range("F2").SetValue(qel::Variant("'=A1"));
         ws.Range("F3").SetValue(qel::Variant("'1E5"));
     }},
    {"ABooleanAnErrorAndADate",
     [](qelxl::Worksheet& ws) {
         ws.Range("F1").SetValue(qel::Variant(false));
         ws.Range("F2").SetValue(qel::Variant(qel::CellError{qelxl::xlErrNA}));
         ws.Range("F3").SetValue(qel::Variant("3/4/2024"));
     }},
};

// F1:F3 cell for cell: what it holds, what it shows, whether it is an array.
std::vector<std::string> ContentsOf(qelxl::Worksheet& ws) {
    std::vector<std::string> out;
    for (long r = 1; r <= 3; ++r) {
        qelxl::Range cell = ws.Cells(r, 6);
        const qel::Variant v = cell.Value();
        std::ostringstream line;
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

TEST_P(UndoKeepsContents, ThroughAClearARowDeleteAndASheetDelete) {
    StartWithBook();
    GetParam().write(Sheet1());
    window->Sync();
    const std::vector<std::string> first = ContentsOf(Sheet1());
    Select("F1:F3");
    Keys(Qt::Key_Delete, Qt::NoModifier);
    ASSERT_NE(ContentsOf(Sheet1()), first);
    Keys(Qt::Key_Z);
    EXPECT_EQ(ContentsOf(Sheet1()), first) << "after a clear";

    Structural(Kind::DeleteRows, "1:3", 0, false, "Delete Rows");
    Keys(Qt::Key_Z);
    EXPECT_EQ(ContentsOf(Sheet1()), first) << "after a row delete";

    ASSERT_TRUE(window->RunCommand("Edit.DeleteSheet"));
    Keys(Qt::Key_Z);
    ASSERT_NE(book->Worksheets().Find("Sheet1"), nullptr);
    EXPECT_EQ(ContentsOf(*book->Worksheets().Find("Sheet1")), first) << "after a sheet delete";
}

INSTANTIATE_TEST_SUITE_P(Contents, UndoKeepsContents, ::testing::ValuesIn(kContents),
                         [](const ::testing::TestParamInfo<ContentCase>& c) { return std::string(c.param.name); });

TEST_F(UndoTest, FiveEditsUndoneGiveTheFirstStateCellForCellAndRedoneTheLast) {
    StartWithBook();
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

    for (size_t i = states.size() - 1; i > 0; --i) {
        Keys(Qt::Key_Z);
        EXPECT_EQ(StateOf(*book).lines, states[i - 1].lines) << "after undoing edit " << i;
    }
    EXPECT_TRUE(StateOf(*book) == states.front());
    EXPECT_FALSE(Undo()->isEnabled());
    for (size_t i = 1; i < states.size(); ++i) {
        Keys(Qt::Key_Y);
        EXPECT_EQ(StateOf(*book).lines, states[i].lines) << "after redoing edit " << i;
    }
    EXPECT_FALSE(Redo()->isEnabled());
}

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
    EXPECT_EQ(s2.Range("A3").Value(), qel::Variant(4.0));
    EXPECT_EQ(s2.Range("A1").Value(), qel::Variant(6.0));
    EXPECT_EQ(Sheet1().Range("B1").Formula(), "=SUM(A1:A3)");
    // A dependant follows the cells put back.
    TypeInto("A3", "10");
    EXPECT_EQ(s2.Range("A1").Value(), qel::Variant(20.0));
}

TEST_F(UndoTest, UndoingARowDeleteGivesBackAnArrayBlockThatReadIt) {
    StartWithBook();
    qelxl::Worksheet& s2 = book->Worksheets().Item(2);
    s2.Range("C1:C2").SetFormulaArray("=Sheet1!A2:A3*2");
    Structural(Kind::DeleteRows, "3:3", 0, false, "Delete Rows");
    ASSERT_NE(s2.Range("C1").Formula(), "=Sheet1!A2:A3*2");
    Keys(Qt::Key_Z);
    EXPECT_TRUE(boxes->Count() == 0) << Boxes().back();
    EXPECT_EQ(Sheet1().Range("A3").Value(), qel::Variant(3.0));
    EXPECT_TRUE(s2.Range("C1:C2").HasArray());
    EXPECT_EQ(s2.Range("C2").FormulaArray(), "=Sheet1!A2:A3*2");
    EXPECT_EQ(s2.Range("C2").Value(), qel::Variant(6.0));
    EXPECT_TRUE(Redo()->isEnabled());
}

TEST_F(UndoTest, AnUndoRaisesSheetChangeAndRecalculatesDependants) {
    StartWithBook();
    TypeInto("A3", "7");
    EXPECT_EQ(book->Worksheets().Item(2).Range("A1").Value(), qel::Variant(14.0));
    ChangeCounter changes;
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
    Select("F3:G4");
    Keys(Qt::Key_Delete, Qt::NoModifier); // nothing there: still a step
    TypeInto("B3", "42");
    ASSERT_TRUE(window->ActivateTab(1));
    ASSERT_NE(&Active(), &Sheet1());
    Keys(Qt::Key_Z);
    EXPECT_EQ(Active().GetName(), "Sheet1");
    EXPECT_EQ(app.Selection().Address(false, false), "B3");
    EXPECT_TRUE(Sheet1().Range("B3").Value().IsEmpty());
    Keys(Qt::Key_Z);
    EXPECT_EQ(app.Selection().Address(false, false), "F3:G4");
}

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
    Keys(Qt::Key_Y);
    Keys(Qt::Key_Y);
    EXPECT_EQ(StateOf(*book).lines, deleted.lines);
    Keys(Qt::Key_Z);
    Keys(Qt::Key_Z);
    EXPECT_EQ(StateOf(*book).lines, first.lines) << "and again after the second delete";
}

TEST_F(UndoTest, UndoAfterCodeChangedTheCellsHasNothingToUndo) {
    StartWithBook();
    TypeInto("A1", "42");
    ASSERT_TRUE(Undo()->isEnabled());
    // A tool window's code writes the cell between the user's edits.
    Sheet1().Range("A1").SetValue(5.0);
    window->Sync();
    EXPECT_FALSE(Undo()->isEnabled());
    Keys(Qt::Key_Z);
    EXPECT_EQ(Sheet1().Range("A1").Value(), qel::Variant(5.0)) << "no stale restore";
    // The next edit starts a new list.
    TypeInto("A2", "8");
    Keys(Qt::Key_Z);
    EXPECT_EQ(Sheet1().Range("A2").Value(), qel::Variant(2.0));
    EXPECT_EQ(Sheet1().Range("A1").Value(), qel::Variant(5.0));
}

// Code that moves cells or changes the sheets without writing a cell: the
// steps before it would put their cells back in the wrong places.
struct ForeignCase {
    const char* name;
    std::function<void(UndoTest&)> change;
};

void PrintTo(const ForeignCase& c, std::ostream* out) {
    *out << c.name;
}

const ForeignCase kForeign[] = {
    {"RowsInsertedAbove", [](UndoTest& t) { t.Active().Rows(1).Insert(); }},
    {"ColumnsDeletedBefore", [](UndoTest& t) { t.Active().Columns(1).Delete(); }},
    {"AnotherSheetDeleted",
     [](UndoTest& t) {
         t.app.SetDisplayAlerts(false);
         t.book->Worksheets().Item(2).Delete();
     }},
    {"TheSheetRenamed", [](UndoTest& t) { t.Active().SetName("Elsewhere"); }},
    {"ASheetAdded", [](UndoTest& t) { t.book->Worksheets().Add(); }},
};

class UndoAfterForeignChange : public UndoTest, public ::testing::WithParamInterface<ForeignCase> {};

TEST_P(UndoAfterForeignChange, HasNothingToUndo) {
    StartWithBook();
    TypeInto("B5", "42");
    ASSERT_TRUE(Undo()->isEnabled());
    GetParam().change(*this);
    window->Sync();
    EXPECT_FALSE(Undo()->isEnabled());
    const BookState after = StateOf(*book);
    Keys(Qt::Key_Z);
    EXPECT_EQ(StateOf(*book).lines, after.lines) << "no stale restore";
}

INSTANTIATE_TEST_SUITE_P(Changes, UndoAfterForeignChange, ::testing::ValuesIn(kForeign),
                         [](const ::testing::TestParamInfo<ForeignCase>& c) { return std::string(c.param.name); });

TEST_F(UndoTest, CalculatingAndAHandlersOwnWriteKeepTheList) {
    StartWithBook();
    Sheet1().Range("G1").SetFormula("=RAND()+A1");
    window->Sync();
    TypeInto("A1", "5");
    window->CalculateKey(); // F9: every formula, a volatile one too, calculated again
    window->Sync();
    ASSERT_TRUE(Undo()->isEnabled()) << "calculating writes no cell of the user's";
    // An event handler that writes while the user's entry goes in is part of that entry.
    struct Echo : qelxl::ApplicationEvents {
        qelxl::Worksheet* ws = nullptr;
        void SheetChange(qelxl::Worksheet& s, const qelxl::Range& r) override {
            if (&s == ws && r.Address(false, false) == "A1") ws->Range("H1").SetValue(ws->Range("A1").Value());
        }
    } echo;
    echo.ws = &Sheet1();
    app.AddEventHandler(&echo);
    TypeInto("A1", "6");
    EXPECT_EQ(Sheet1().Range("H1").Value(), qel::Variant(6.0));
    ASSERT_TRUE(Undo()->isEnabled());
    Keys(Qt::Key_Z);
    EXPECT_EQ(Sheet1().Range("A1").Value(), qel::Variant(5.0));
    EXPECT_EQ(Sheet1().Range("H1").Value(), qel::Variant(5.0)) << "the handler saw the undo as a change";
    EXPECT_TRUE(Undo()->isEnabled()) << "and its write after the undo clears nothing";
    Keys(Qt::Key_Z);
    EXPECT_EQ(Sheet1().Range("A1").Value(), qel::Variant(1.0));
    app.RemoveEventHandler(&echo);
}

TEST_F(UndoTest, TheListKeepsTheLastHundredSteps) {
    StartWithBook();
    for (int i = 1; i <= 105; ++i) {
        Area().SelectAddress("G1");
        ASSERT_EQ(Area().TypeIntoActiveCell(QString::number(i)), qelxl::EntryResult::Accepted);
    }
    int undone = 0;
    while (window->UndoEdit(false))
        ++undone;
    EXPECT_EQ(undone, 100);
    EXPECT_EQ(Sheet1().Range("G1").Value(), qel::Variant(5.0)) << "the first five steps were dropped";
}

TEST_F(UndoTest, AStepAboveTheCellLimitClearsTheListAndSaysSo) {
    qel::settings::Store store;
    ASSERT_TRUE(store.CreateKey(qel::settings::HKEY_CURRENT_USER, "Software\\Corvane, LLC\\QEL Tools 3\\Workbench"));
    ASSERT_TRUE(store.SetValue(qel::settings::HKEY_CURRENT_USER, "Software\\Corvane, LLC\\QEL Tools 3\\Workbench",
                               "UndoCellLimit", qel::settings::Value::Dword(5)));
    StartWithBook();
    TypeInto("A1", "42");
    ASSERT_TRUE(Undo()->isEnabled()) << "one cell before and one after are within the limit";
    Select("A1:B3");
    Keys(Qt::Key_C);
    Select("F4");
    Keys(Qt::Key_V);
    EXPECT_EQ(Sheet1().Range("F4").Value(), qel::Variant(42.0)) << "the paste is made";
    EXPECT_FALSE(Undo()->isEnabled());
    EXPECT_FALSE(Redo()->isEnabled());
    EXPECT_NE(window->statusBar()->currentMessage().indexOf("too large to be undone"), -1)
        << window->statusBar()->currentMessage().toStdString();
    Keys(Qt::Key_Z);
    EXPECT_EQ(Sheet1().Range("A1").Value(), qel::Variant(42.0));
}

TEST_F(UndoTest, AShapesMacroClearsTheListWhenItChangedTheWorkbookAndOpeningAWorkbookClearsIt) {
    StartWithBook();
    TypeInto("A1", "42");
    ASSERT_TRUE(Undo()->isEnabled());
    emit Area().MacroRan(); // one that changed nothing
    EXPECT_TRUE(Undo()->isEnabled());
    EXPECT_TRUE(window->statusBar()->currentMessage().isEmpty());
    Sheet1().Range("C1").SetValue("written by the macro");
    emit Area().MacroRan();
    EXPECT_FALSE(Undo()->isEnabled());
    EXPECT_EQ(Undo()->text().toStdString(), "Can't &Undo");
    EXPECT_EQ(window->statusBar()->currentMessage().toStdString(),
              "A shape's macro changed the workbook and cleared the undo list.");
    TypeInto("A1", "43");
    ASSERT_TRUE(Undo()->isEnabled());
    ASSERT_TRUE(window->RunCommand("File.New"));
    EXPECT_FALSE(Undo()->isEnabled()) << "a new workbook clears the list";
}

TEST_F(UndoTest, CodeThatRewritesATextTheUserTypedInABoxLeavesNothingToUndo) {
    StartWithBook();
    qelxl::Shape& box = Sheet1().Shapes().AddTextbox(qelxl::msoTextOrientationHorizontal, 300, 40, 120, 30);
    box.SetName("Note");
    qelxl::UserActions(app).SelectObject("Note");
    window->Sync();
    PressKeys("typed");
    Press(Qt::Key_Return);
    ASSERT_EQ(box.TextFrame.Text, "typed");
    ASSERT_TRUE(Undo()->isEnabled());
    box.TextFrame.SetText("by a tool window");
    window->Sync();
    EXPECT_FALSE(Undo()->isEnabled());
    Keys(Qt::Key_Z);
    EXPECT_EQ(box.TextFrame.Text, "by a tool window") << "no stale restore";
}

TEST_F(UndoTest, WhileACellIsEditedTheKeysAndTheMenuWorkOnItsTypingNotOnTheSteps) {
    StartWithBook();
    TypeInto("A1", "42");
    TypeInto("A2", "7");
    Keys(Qt::Key_Z);
    ASSERT_EQ(Sheet1().Range("A2").Value(), qel::Variant(2.0));
    Select("B7");
    PressKeys("abc");
    ASSERT_TRUE(Area().Editing());
    auto* editor = Area().findChild<QLineEdit*>("cellEditor");
    ASSERT_NE(editor, nullptr);
    Keys(Qt::Key_Y);
    EXPECT_TRUE(Area().Editing()) << "the typing is kept";
    EXPECT_EQ(Sheet1().Range("A2").Value(), qel::Variant(2.0)) << "no step made again";
    EXPECT_TRUE(Sheet1().Range("B7").Value().IsEmpty());
    ASSERT_TRUE(window->RunCommand("Edit.Undo"));
    EXPECT_TRUE(Area().Editing());
    EXPECT_NE(editor->text(), "abc") << "the menu takes back the typing";
    EXPECT_EQ(Sheet1().Range("A1").Value(), qel::Variant(42.0)) << "not the last step";
    ASSERT_TRUE(window->RunCommand("Edit.Redo"));
    EXPECT_EQ(editor->text(), "abc");
    Keys(Qt::Key_Escape, Qt::NoModifier);
    ASSERT_FALSE(Area().Editing());
    Keys(Qt::Key_Y);
    EXPECT_EQ(Sheet1().Range("A2").Value(), qel::Variant(7.0)) << "the steps are as they were";

    // The formula bar with the focus but nothing written in it leaves the menu to the steps.
    auto* bar = window->findChild<QLineEdit*>("formulaBar");
    ASSERT_NE(bar, nullptr);
    bar->setFocus();
    ASSERT_TRUE(window->RunCommand("Edit.Undo"));
    EXPECT_EQ(Sheet1().Range("A2").Value(), qel::Variant(2.0));
}

// A command of a method menu after the user's edit: one that changes what the
// steps put back (cells, lines, sheets) clears the list and says so once; one
// that changes none of it leaves the edit to be undone.
struct MethodCommand {
    const char* name;
    const char* sheet; // "diagram" or "house", made before the edit
    const char* select;
    const char* command;
    const char* cleared; // the status bar's words; nullptr: the list is kept
};

void PrintTo(const MethodCommand& c, std::ostream* os) {
    *os << c.name;
}

class UndoAfterMethodCommand : public UndoTest, public ::testing::WithParamInterface<MethodCommand> {
protected:
    // An affinity diagram with a group of one idea, or a house of quality.
    void MakeSheet(const std::string& kind) {
        if (kind == "house") {
            NewMethodSheet("QFD", "House", 2, 2);
            return;
        }
        NewDiagramWithAGroup("Price");
        ASSERT_NE(Active().Shapes().Find("G_1"), nullptr);
    }
    bool ShowTab(const std::string& name) {
        for (int i = 0; i < window->Tabs()->count(); ++i)
            if (window->Tabs()->tabText(i).toStdString() == name) return window->ActivateTab(i);
        return false;
    }
};

TEST_P(UndoAfterMethodCommand, ClearsTheListOnlyWhenItChangedWhatUndoPutsBack) {
    const MethodCommand& c = GetParam();
    Start();
    Activate();
    MakeSheet(c.sheet);
    const std::string method = Active().GetName();
    ASSERT_TRUE(ShowTab("Sheet1"));
    TypeInto("A1", "42");
    ASSERT_TRUE(ShowTab(method));
    ASSERT_EQ(Undo()->text().toStdString(), "&Undo Typing \"42\" in A1");
    if (c.select) Area().SelectAddress(c.select);
    ASSERT_TRUE(window->RunCommand(c.command));
    if (!c.cleared) {
        EXPECT_EQ(Undo()->text().toStdString(), "&Undo Typing \"42\" in A1");
        EXPECT_TRUE(window->statusBar()->currentMessage().isEmpty())
            << window->statusBar()->currentMessage().toStdString();
        EXPECT_TRUE(window->UndoEdit(false));
        EXPECT_TRUE(book->Worksheets().Item("Sheet1").Range("A1").Value().IsEmpty()) << "the typing taken back";
        return;
    }
    EXPECT_FALSE(Undo()->isEnabled());
    EXPECT_EQ(Undo()->text().toStdString(), "Can't &Undo");
    EXPECT_EQ(window->statusBar()->currentMessage().toStdString(), c.cleared);
    window->statusBar()->clearMessage();
    if (c.select) Area().SelectAddress(c.select);
    ASSERT_TRUE(window->RunCommand(c.command));
    EXPECT_TRUE(window->statusBar()->currentMessage().isEmpty()) << "said once, with nothing left to clear";
    EXPECT_FALSE(window->UndoEdit(false));
    EXPECT_EQ(book->Worksheets().Item("Sheet1").Range("A1").Value(), qel::Variant(42.0));
}

const MethodCommand kMethodCommands[] = {
    {"CollapseAllOnADiagram", "diagram", nullptr, "Affinity.CollapseAllGroups", nullptr},
    {"ExpandAllOnADiagram", "diagram", nullptr, "Affinity.ExpandAllGroups", nullptr},
    {"QFDToolboxOnAHouse", "house", nullptr, "Tavrin.Toolbox", nullptr},
    {"InsertRowsOnAHouse", "house", "D9", "Tavrin.InsertRow",
     "Tavrin > Insert Rows changed the workbook and cleared the undo list."},
    {"NewDiagram", "diagram", nullptr, "Affinity.NewAffinityDiagram",
     "Affinity > New Affinity Diagram changed the workbook and cleared the undo list."},
};

INSTANTIATE_TEST_SUITE_P(Commands, UndoAfterMethodCommand, ::testing::ValuesIn(kMethodCommands),
                         [](const ::testing::TestParamInfo<MethodCommand>& p) { return std::string(p.param.name); });

class UndoHouseTest : public UndoTest {};

TEST_F(UndoHouseTest, AQFDCommandClearsTheListAndARefusedEntryRecordsNothing) {
    Start();
    Activate();
    TypeInto("A1", "42");
    ASSERT_TRUE(Undo()->isEnabled());
    qelxl::Worksheet& house = NewMethodSheet("QFD", "House", 2, 2);
    Activate(); // the keys go to the window again once the command's dialog is gone
    EXPECT_FALSE(Undo()->isEnabled()) << "the add-in's command cleared the list";
    Keys(Qt::Key_Z);
    EXPECT_EQ(book->Worksheets().Item("Sheet1").Range("A1").Value(), qel::Variant(42.0));

    const BookState before = StateOf(house.Parent());
    TypeInto("J11", "5"); // a locked weight: refused
    EXPECT_EQ(boxes->Last().request.prompt, kProtectedText);
    EXPECT_FALSE(Undo()->isEnabled()) << "a refused entry records nothing";
    boxes->Answer(qel::vbCancel);
    TypeInto("I9", "X"); // outside the importance list: refused
    EXPECT_FALSE(Undo()->isEnabled());

    TypeInto("J9", "H");
    EXPECT_EQ(house.Range("J11").Value(), qel::Variant(9.0));
    ASSERT_TRUE(Undo()->isEnabled());
    const size_t shown = boxes->Count();
    Keys(Qt::Key_Z);
    EXPECT_EQ(boxes->Count(), shown) << Boxes().back();
    EXPECT_EQ(house.Range("J9").Value(), qel::Variant()) << house.Range("J9").Formula();
    EXPECT_EQ(house.Range("J11").Value(), qel::Variant(0.0)) << "the weight follows the relationship put back";
    EXPECT_EQ(StateOf(house.Parent()), before);
    Keys(Qt::Key_Y);
    EXPECT_EQ(house.Range("J9").Value(), qel::Variant("H"));
    EXPECT_EQ(house.Range("J11").Value(), qel::Variant(9.0));

    // Deleted, the house comes back as it was, protected for the user
    // interface as before.
    const BookState entered = StateOf(house.Parent());
    ASSERT_TRUE(window->RunCommand("Edit.DeleteSheet"));
    ASSERT_EQ(book->Worksheets().Find("House"), nullptr);
    ASSERT_TRUE(Undo()->isEnabled());
    Keys(Qt::Key_Z);
    qelxl::Worksheet* back = book->Worksheets().Find("House");
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->ProtectionMode());
    EXPECT_EQ(StateOf(back->Parent()), entered);
}

} // namespace
} // namespace windowtest
