// The undo list as a whole: what it keeps (a hundred steps, no step above
// the cell limit), what clears it and what leaves it (code that changed what
// its steps put back, and only that), how it says so, and Undo while a cell
// is being edited.
#include "undo_fixture.h"

#include "qel/settings.h"
#include "qel/sheet/shapes.h"
#include "qel/sheet/useractions.h"

#include <QLineEdit>
#include <QStatusBar>
#include <QTabBar>

#include <functional>
#include <string>

namespace windowtest {
namespace {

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

// An edit refused after writing on its way: a rule whose bound is a formula
// tries the typed value in its cell, a paste meets an array past its first
// cells. The workbook stays as it was, saved if it was, and the steps
// before stay to be undone.
struct RefusedCase {
    const char* name;
    std::function<void(UndoTest&)> prepare, refused;
};

void PrintTo(const RefusedCase& c, std::ostream* out) {
    *out << c.name;
}

const RefusedCase kRefused[] = {
    {"TypingARuleWithAFormulaRefuses",
     [](UndoTest& t) {
         t.book->Worksheets().Item(1).Range("G2").Validation().Add(
             qelxl::xlValidateWholeNumber, qelxl::xlValidAlertStop, qelxl::xlBetween, "1", "=A3*3");
     },
     [](UndoTest& t) {
         t.boxes->Answer(qel::vbCancel);
         t.TypeInto("G2", "50");
     }},
    {"APasteMeetingAnArray",
     [](UndoTest& t) {
         qelxl::Worksheet& ws = t.book->Worksheets().Item(1);
         ws.Range("F2").SetValue(5.0);
         ws.Range("G2:G3").SetFormulaArray("=A1:A2*2");
     },
     [](UndoTest& t) {
         t.window->Area().SelectAddress("B2:C2");
         t.window->RunCommand("Edit.Copy");
         t.window->Area().SelectAddress("F2");
         t.window->RunCommand("Edit.Paste");
     }},
};

class UndoAfterARefusal : public UndoTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(UndoAfterARefusal, LeavesTheWorkbookAndTheSteps) {
    GetParam().prepare(*this);
    StartWithBook();
    TypeInto("A1", "42");
    book->SetSaved(true);
    const BookState before = StateOf(*book);
    const size_t told = boxes->Count();
    GetParam().refused(*this);
    window->Sync();
    ASSERT_GT(boxes->Count(), told) << "the edit was not refused";
    EXPECT_EQ(StateOf(*book), before);
    EXPECT_TRUE(book->Saved()) << "nothing to save";
    ASSERT_EQ(Undo()->text().toStdString(), "&Undo Typing \"42\" in A1");
    ASSERT_TRUE(window->RunCommand("Edit.Undo"));
    EXPECT_EQ(Sheet1().Range("A1").Value(), qel::Variant(1.0));
}

INSTANTIATE_TEST_SUITE_P(Edits, UndoAfterARefusal, ::testing::ValuesIn(kRefused),
                         [](const ::testing::TestParamInfo<RefusedCase>& c) { return std::string(c.param.name); });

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
    // A step holds what its edit overwrote: the paste below, six cells.
    Sheet1().Range("F4:G6").SetValue(1.0);
    StartWithBook();
    TypeInto("A1", "42");
    ASSERT_TRUE(Undo()->isEnabled()) << "one cell is within the limit";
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

// A command of a method menu after the user's edit: one that changes the
// workbook is a step of its own, which Undo takes back, leaving the edit to be
// undone; one that changes nothing makes none.
struct MethodCommand {
    const char* name;
    const char* sheet; // "diagram" or "house", made before the edit
    const char* select;
    const char* command;
    const char* step; // what Undo names the command's step; nullptr: none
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

TEST_P(UndoAfterMethodCommand, IsAStepWhenItChangedTheWorkbook) {
    const MethodCommand& c = GetParam();
    Start();
    Activate();
    MakeSheet(c.sheet);
    const std::string method = Active().GetName();
    ASSERT_TRUE(ShowTab("Sheet1"));
    TypeInto("A1", "42");
    ASSERT_TRUE(ShowTab(method));
    const std::string typing = "&Undo Typing \"42\" in A1";
    ASSERT_EQ(Undo()->text().toStdString(), typing);
    const BookState before = StateOf(*book);
    const long sheets = book->Worksheets().Count();
    if (c.select) Area().SelectAddress(c.select);
    ASSERT_TRUE(window->RunCommand(c.command));
    EXPECT_TRUE(window->statusBar()->currentMessage().isEmpty())
        << window->statusBar()->currentMessage().toStdString();
    if (c.step) {
        EXPECT_EQ(Undo()->text().toStdString(), std::string("&Undo ") + c.step);
        const BookState after = StateOf(*book);
        ASSERT_NE(after, before) << "the command changed nothing";
        ASSERT_TRUE(window->RunCommand("Edit.Undo"));
        EXPECT_EQ(StateOf(*book), before);
        EXPECT_EQ(book->Worksheets().Count(), sheets);
        ASSERT_TRUE(window->RunCommand("Edit.Redo"));
        EXPECT_EQ(StateOf(*book), after);
        ASSERT_TRUE(window->RunCommand("Edit.Undo"));
    }
    EXPECT_EQ(Undo()->text().toStdString(), typing);
    EXPECT_TRUE(window->UndoEdit(false));
    EXPECT_TRUE(book->Worksheets().Item("Sheet1").Range("A1").Value().IsEmpty()) << "the typing taken back";
}

const MethodCommand kMethodCommands[] = {
    {"CollapseAllOnADiagram", "diagram", nullptr, "Affinity.CollapseAllGroups", nullptr},
    {"ExpandAllOnADiagram", "diagram", nullptr, "Affinity.ExpandAllGroups", nullptr},
    {"QFDToolboxOnAHouse", "house", nullptr, "Tavrin.Toolbox", nullptr},
    {"InsertRowsOnAHouse", "house", "D9", "Tavrin.InsertRow", "Insert Rows"},
    {"NewDiagram", "diagram", nullptr, "Affinity.NewAffinityDiagram", "New Affinity Diagram"},
};

INSTANTIATE_TEST_SUITE_P(Commands, UndoAfterMethodCommand, ::testing::ValuesIn(kMethodCommands),
                         [](const ::testing::TestParamInfo<MethodCommand>& p) { return std::string(p.param.name); });

class UndoHouseTest : public UndoTest {};

TEST_F(UndoHouseTest, AQFDCommandIsAStepAndARefusedEntryRecordsNothing) {
    Start();
    Activate();
    TypeInto("A1", "42");
    ASSERT_TRUE(Undo()->isEnabled());
    qelxl::Worksheet& house = NewMethodSheet("QFD", "House", 2, 2);
    Activate(); // the keys go to the window again once the command's dialog is gone
    const std::string made = Undo()->text().toStdString();
    EXPECT_EQ(made, "&Undo New Worksheet") << "the add-in's command is a step";

    const BookState before = StateOf(house.Parent());
    TypeInto("J11", "5"); // a locked weight: refused
    EXPECT_EQ(boxes->Last().request.prompt, kProtectedText);
    EXPECT_EQ(Undo()->text().toStdString(), made) << "a refused entry records nothing";
    boxes->Answer(qel::vbCancel);
    TypeInto("I9", "X"); // outside the importance list: refused
    EXPECT_EQ(Undo()->text().toStdString(), made);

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
