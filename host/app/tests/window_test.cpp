// The main window driven offscreen as a user drives it.
#include "window_fixture.h"

#include "qelWorkbench/app/SheetLayout.h"

#include "qelWorkbench/Fakes.h"

#include "qelTavrin3/Services.h"
#include "qelTavrin3/frm_About.h"

#include "common/MExceptionHandler.h"
#include "common/WorksheetSettings.h"

#include "qel/mathparser.h"
#include "qel/settings.h"
#include "qel/sheet/annotations.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/sheetobjects.h"
#include "qel/sheet/window.h"

#include <QAction>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>

namespace windowtest {
namespace {

// Chooses `entry` in the next pop-up menu that opens.
void ChooseInNextMenu(const QString& entry, QString* offered = nullptr) {
    // Call this before the click that opens the menu. An open menu holds its caller in an event
    // loop of its own, and the zero timer fires inside that loop. `entry` is copied, but `offered`
    // is a bare pointer, so the string must live until the timer has run.
    QTimer::singleShot(0, [entry, offered] {
        QMenu* menu = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible()) menu = m;
        // Without a visible menu nothing is chosen and `offered` stays as it was, so the caller's
        // check on it fails rather than the test hanging.
        if (!menu) return;
        for (QAction* a : menu->actions()) {
            // Each text is followed by a semicolon, and the loop goes on after the wanted entry,
            // so the whole list is collected even when an early entry is chosen.
            if (offered) *offered += a->text() + ";";
            if (a->text() == entry) a->trigger();
        }
        // Closed whether or not the entry was found. A menu left open would keep the caller
        // waiting in its event loop.
        menu->close();
    });
}

TEST_F(WindowTest, TitleTabsAndFormulaBarFollowTheEngine) {
    Start();
    EXPECT_EQ(window->windowTitle(), QString("Qel Workbench \u2013 Book1"));
    ASSERT_EQ(window->Tabs()->count(), 3);
    EXPECT_EQ(window->Tabs()->tabText(0), "Sheet1");
    Active().Range("B2").SetFormula("=6*7");
    Area().SelectAddress("B2");
    EXPECT_EQ(window->NameBox()->text(), "B2");
    EXPECT_EQ(window->FormulaBar()->text(), "=6*7");
    Area().SelectAddress("A1:C3");
    EXPECT_EQ(window->NameBox()->text(), "A1:C3");
    // A sheet the program hides has no tab.
    book->Worksheets().Item("Sheet3").SetVisible(qelxl::xlSheetHidden);
    // The sheet was hidden through the engine and not by a command of the window, so the window is
    // brought up to date by hand before its tabs are counted.
    window->Sync();
    EXPECT_EQ(window->Tabs()->count(), 2);
}

TEST_F(WindowTest, SwitchingTabsRaisesSheetActivateOnce) {
    Start();
    ActivationCounter counter;
    app.AddEventHandler(&counter);
    QTest::mouseClick(window->Tabs(), Qt::LeftButton, {}, window->Tabs()->tabRect(1).center());
    EXPECT_EQ(counter.count, 1);
    EXPECT_EQ(Active().GetName(), "Sheet2");
    EXPECT_EQ(Area().Sheet(), &Active());
    QTest::mouseClick(window->Tabs(), Qt::LeftButton, {}, window->Tabs()->tabRect(1).center());
    EXPECT_EQ(counter.count, 1) << "the active tab again raises nothing";
    // The counter lives on this test's stack while the application belongs to the fixture and
    // outlives it, so it has to be taken off before the test returns.
    app.RemoveEventHandler(&counter);
}

TEST_F(WindowTest, TypingEditingAndClearingGoThroughTheUsersPath) {
    Start();
    TypeInto("B2", "12");
    EXPECT_EQ(Active().Range("B2").Value(), qel::Variant(12.0));
    EXPECT_EQ(app.ActiveCell().Address(false, false), "B3") << "Enter moves down";
    EXPECT_FALSE(book->Saved());
    // F2 edits the content; Escape leaves it as it was.
    Area().SelectAddress("B2");
    QTest::keyClick(&Area(), Qt::Key_F2);
    ASSERT_TRUE(Area().Editing());
    EXPECT_EQ(Area().Editor()->text(), "12");
    // Changes the text in the editor only. Escape then has something to throw away, and B2 must
    // still hold 12.
    QTest::keyClicks(Area().Editor(), "34");
    QTest::keyClick(Area().Editor(), Qt::Key_Escape);
    EXPECT_EQ(Active().Range("B2").Value(), qel::Variant(12.0));
    // Tab commits and moves right; the formula bar commits too.
    Area().SelectAddress("C2");
    // All five keys are sent to the sheet area, although the first one opens the editor. The
    // formula is complete only if the later keys reach the editor too; with B2 at 12 it gives 24.
    QTest::keyClicks(&Area(), "=B2*2");
    QTest::keyClick(Area().Editor(), Qt::Key_Tab);
    EXPECT_EQ(Active().Range("C2").Value(), qel::Variant(24.0));
    EXPECT_EQ(app.ActiveCell().Address(false, false), "D2");
    Area().SelectAddress("D2");
    window->FormulaBar()->setText("seven");
    // setText alone commits nothing. The signal stands for Enter in the bar and is what writes the
    // text to D2.
    emit window->FormulaBar()->returnPressed();
    EXPECT_EQ(Active().Range("D2").Value(), qel::Variant("seven"));
    // Delete clears the selection's contents.
    Area().SelectAddress("B2:D2");
    QTest::keyClick(&Area(), Qt::Key_Delete);
    EXPECT_TRUE(Active().Range("B2").Value().IsEmpty());
    EXPECT_TRUE(Active().Range("D2").Value().IsEmpty());
    EXPECT_TRUE(boxes->Shown().empty());
}

// A house of quality of 2 Whats and 2 Hows, saved and opened again.
class SavedQFDTest : public WindowTest {
protected:
    // Returns the sheet of the reopened workbook, not the one first made: closing ends the first
    // workbook, so the active sheet is fetched anew after Open. The checks are EXPECT and not
    // ASSERT because ASSERT can only be used in a function that returns void.
    qelxl::Worksheet& OpenSavedHouse() {
        Start();
        NewMethodSheet("QFD", "House", 2, 2);
        const QString path = QString::fromStdString((home->Path() / "house.xlsx").string());
        // The dialog's answer is scripted before the command that asks for it, once for saving and
        // again for opening, since the command waits for the answer before it returns.
        dialogs->Choose({path});
        EXPECT_TRUE(window->SaveAs());
        EXPECT_TRUE(window->CloseWorkbook());
        dialogs->Choose({path});
        EXPECT_TRUE(window->Open());
        qelxl::Worksheet& house = Active();
        EXPECT_EQ(house.GetName(), "House");
        EXPECT_TRUE(house.ProtectionMode());
        // Boxes shown so far are not the test's concern. Tests compare later counts with this
        // mark, so `shown + 1` means exactly one new box since the house was opened.
        shown = boxes->Count();
        return house;
    }
    size_t shown = 0;
};

TEST_F(SavedQFDTest, ARelationshipTypedChangesTheCellAndTheWeightsThatDependOnIt) {
    qelxl::Worksheet& house = OpenSavedHouse();
    // Absolute technical weights in row W + 9, relative ones in W + 10.
    EXPECT_EQ(house.Range("J11").Value(), qel::Variant(0.0));
    TypeInto("J9", "H");
    EXPECT_EQ(house.Range("J9").Value(), qel::Variant("H"));
    EXPECT_EQ(house.Range("J11").Value(), qel::Variant(9.0)) << "importance 1 times the weight of H";
    EXPECT_EQ(house.Range("J12").Value(), qel::Variant(1.0));
    TypeInto("K10", "M");
    EXPECT_EQ(house.Range("K11").Value(), qel::Variant(3.0));
    // The relative weight is a How's share of the total. While J had the only weight it was 9 / 9
    // = 1; with K at 3 it becomes 9 / (9 + 3) = 0.75, so typing in one column must also
    // recalculate the other.
    EXPECT_EQ(house.Range("J12").Value(), qel::Variant(0.75));
    EXPECT_EQ(boxes->Count(), shown);
    EXPECT_FALSE(house.Parent().Saved());
}

TEST_F(SavedQFDTest, ALockedCellRefusesWithTheEnginesMessage) {
    qelxl::Worksheet& house = OpenSavedHouse();
    const std::string formula = house.Range("J11").Formula();
    // J11 holds a formula, so the test compares the formula and not just the value: an entry that
    // got through would replace it with the constant 5.
    TypeInto("J11", "5");
    EXPECT_EQ(house.Range("J11").Formula(), formula);
    ASSERT_EQ(boxes->Count(), shown + 1);
    EXPECT_EQ(boxes->Last().request.title, "Qel Workbench");
    EXPECT_EQ(boxes->Last().request.prompt, kProtectedText);
    // Resizing a column of the protected sheet is refused the same way.
    const double width = house.Columns(4).ColumnWidth();
    auto span = Area().Layout().ColumnSpan(4);
    ASSERT_TRUE(span.has_value());
    // The column's right edge, at a height inside the heading band, is where a drag resizes. The
    // release 40 pixels further right would widen column D if the sheet were not protected.
    const QPoint border(span->end, 5);
    QTest::mousePress(Area().viewport(), Qt::LeftButton, {}, border);
    QTest::mouseRelease(Area().viewport(), Qt::LeftButton, {}, border + QPoint(40, 0));
    EXPECT_EQ(house.Columns(4).ColumnWidth(), width);
    EXPECT_EQ(boxes->Last().request.prompt, kProtectedText);
}

TEST_F(SavedQFDTest, AnImportanceOutsideItsListIsRefusedAndTheListOffersItsEntries) {
    qelxl::Worksheet& house = OpenSavedHouse();
    // The answer is queued before the typing because the refusal box opens while Enter is being
    // handled. Cancel gives the entry up, so I9 keeps its 1; Retry would leave the editor open.
    boxes->Answer(qel::vbCancel);
    TypeInto("I9", "X");
    EXPECT_EQ(house.Range("I9").Value(), qel::Variant(1.0));
    ASSERT_EQ(boxes->Count(), shown + 1);
    EXPECT_EQ(boxes->Last().request.title, "Importance Error");
    EXPECT_EQ(boxes->Last().request.prompt,
              "Importance must be 0, 1, 2, 3, 4, or 5.  Select from in-cell drop-down list.");

    Area().SelectAddress("I9");
    EXPECT_EQ(Area().ListEntries(), (std::vector<std::string>{"0", "1", "2", "3", "4", "5"}));
    QRect button = Area().DropDownButton();
    ASSERT_FALSE(button.isEmpty());
    QString offered;
    // Queued before the click, which does not return until the menu has closed. Choosing the entry
    // must write the number 4 to the cell, not the text of the menu.
    ChooseInNextMenu("4", &offered);
    QTest::mouseClick(Area().viewport(), Qt::LeftButton, {}, button.center());
    EXPECT_EQ(offered, "0;1;2;3;4;5;");
    EXPECT_EQ(house.Range("I9").Value(), qel::Variant(4.0));
    Area().SelectAddress("D9");
    EXPECT_TRUE(Area().DropDownButton().isEmpty()) << "a cell without a list has no button";
}

TEST_F(WindowTest, ASheetNameWithAColonIsRefusedAndTheTabKeepsItsName) {
    Start();
    // The scripted text answers the box in which RenameSheet asks for the new name, so it must be
    // queued before the call.
    boxes->Input("Plan: 2");
    EXPECT_FALSE(window->RenameSheet());
    EXPECT_EQ(Active().GetName(), "Sheet1");
    EXPECT_EQ(window->Tabs()->tabText(0), "Sheet1");
    ASSERT_FALSE(boxes->Shown().empty());
    EXPECT_EQ(boxes->Last().request.title, "Qel Workbench");
    EXPECT_NE(boxes->Last().request.prompt.find("You typed an invalid name for a sheet"), std::string::npos);
    boxes->Input("Plan 2");
    EXPECT_TRUE(window->RenameSheet());
    EXPECT_EQ(window->Tabs()->tabText(0), "Plan 2");
}

TEST_F(WindowTest, ASheetNameInUseIsRefusedSayingSo) {
    Start();
    boxes->Input("sheet2");
    EXPECT_FALSE(window->RenameSheet());
    EXPECT_EQ(Active().GetName(), "Sheet1");
    // Two boxes: the one that asked for the name and the one that refused it. Names are compared
    // without regard to case, so \"sheet2\" collides with Sheet2, and the message quotes the
    // existing sheet's own spelling.
    ASSERT_EQ(boxes->Count(), 2u);
    EXPECT_EQ(boxes->Last().request.prompt, "This workbook already has a sheet named \"Sheet2\". Choose another name.");
    boxes->Input("SHEET1");
    EXPECT_TRUE(window->RenameSheet()) << "its own name in other letters is no other sheet's";
    EXPECT_EQ(window->Tabs()->tabText(0), "SHEET1");
}

// The question before a sheet is deleted says whether Undo can bring it back.
struct SheetDelete {
    const char* name;
    long undoCellLimit; // 0: as set by default
    // The last paragraph of the question, after the sheet's name and a blank line.
    const char* saying;
    // Whether Edit > Undo must be enabled once the sheet is gone; it has to agree with `saying`.
    bool undoable;
};

// GoogleTest finds this overload by its name and uses it to print the parameter in its messages.
// Without it the struct would appear as raw bytes.
void PrintTo(const SheetDelete& c, std::ostream* os) {
    *os << c.name;
}

class SheetDeleteTest : public WindowTest, public ::testing::WithParamInterface<SheetDelete> {};

TEST_P(SheetDeleteTest, TheQuestionSaysWhatUndoCanDo) {
    // The limit is stored before Start, so it is already in the settings when the window starts. A
    // case with 0 writes nothing and runs with the default.
    if (GetParam().undoCellLimit > 0) {
        const char* key = "Software\\Corvane, LLC\\QEL Tools 3\\Workbench";
        qel::settings::Store store;
        ASSERT_TRUE(store.CreateKey(qel::settings::HKEY_CURRENT_USER, key));
        ASSERT_TRUE(store.SetValue(qel::settings::HKEY_CURRENT_USER, key, "UndoCellLimit",
                                   qel::settings::Value::Dword(static_cast<std::uint32_t>(GetParam().undoCellLimit))));
    }
    Start();
    window->InsertSheet();
    EXPECT_EQ(window->Tabs()->count(), 4);
    const std::string added = Active().GetName();
    // Three columns by four rows make twelve cells, more than the limit of 5 in the second case
    // and within the default limit in the first.
    Active().Range("A1:C4").SetValue(7.0); // twelve cells
    // Cancel comes first to show that the question alone deletes nothing. The same sheet is then
    // deleted with OK, so the wording that was checked belongs to the deletion whose undo state is
    // checked at the end.
    boxes->Answer(qel::vbCancel);
    EXPECT_FALSE(window->DeleteSheet());
    EXPECT_EQ(window->Tabs()->count(), 4);
    ASSERT_EQ(boxes->Count(), 1u);
    EXPECT_EQ(boxes->Last().request.prompt, "Delete the sheet \"" + added + "\"?\n\n" + GetParam().saying);
    boxes->Answer(qel::vbOK);
    EXPECT_TRUE(window->DeleteSheet());
    EXPECT_EQ(window->Tabs()->count(), 3);
    EXPECT_EQ(book->Worksheets().Find(added), nullptr);
    EXPECT_EQ(window->CommandAction("Edit.Undo")->isEnabled(), GetParam().undoable) << "the question told the truth";
}

const SheetDelete kSheetDeletes[] = {
    {"WithinTheUndoLimit", 0, "Edit > Undo can bring it back.", true},
    {"AboveTheUndoLimit", 5, "It holds more than Undo can keep: the deletion cannot be undone.", false},
};

// The last argument names each case after its `name` field. GoogleTest needs these names to be
// unique and made of letters and digits, so a new row must keep to that.
INSTANTIATE_TEST_SUITE_P(Window, SheetDeleteTest, ::testing::ValuesIn(kSheetDeletes),
                         [](const ::testing::TestParamInfo<SheetDelete>& p) { return std::string(p.param.name); });

TEST_F(WindowTest, TheLastVisibleSheetIsRefusedWithoutAQuestion) {
    Start();
    // Each deletion asks once, so one OK is queued per round. The three sheets of Book1 take two
    // rounds, which leaves one sheet and two questions behind.
    while (book->Worksheets().Count() > 1) {
        boxes->Answer(qel::vbOK);
        ASSERT_TRUE(window->DeleteSheet());
    }
    const size_t asked = boxes->Count();
    EXPECT_FALSE(window->DeleteSheet());
    // Only the refusal is added to the count. A question asked before it would make the count two
    // higher and would find no answer queued for it.
    ASSERT_EQ(boxes->Count(), asked + 1);
    EXPECT_EQ(boxes->Last().request.prompt, "A workbook must contain at least one visible worksheet.");
    EXPECT_EQ(book->Worksheets().Count(), 1);
}

TEST_F(WindowTest, TheWindowsOwnCommandsAreMenuEntriesRunByIdAndNeedAWorkbookWhereTheySay) {
    Start();
    ASSERT_FALSE(window->WindowCommands().empty());
    // The bar in the order spreadsheet users look for: the window's menus, then the add-in's.
    QStringList titles;
    // Menu titles carry an ampersand before their access key, which is removed here and in the
    // lookups below so that plain names can be compared.
    for (QAction* a : window->menuBar()->actions())
        titles << a->text().remove('&');
    ASSERT_GE(titles.size(), 7);
    EXPECT_EQ(titles.mid(0, 7),
              QStringList({"File", "Edit", "View", "Insert", "Format", "Tools", "Window"}));
    for (const qelWorkbench::app::WindowCommand& c : window->WindowCommands()) {
        QAction* action = window->CommandAction(c.id);
        ASSERT_NE(action, nullptr) << c.id;
        QMenu* menu = window->Menu(QString::fromStdString(c.menu).remove('&'));
        ASSERT_NE(menu, nullptr) << c.menu;
        if (!c.submenu.empty()) {
            // A submenu is found by its object name, which is \"menu\" followed by its title
            // without the ampersand. Renaming a submenu therefore changes the name it is looked up
            // by.
            menu = menu->findChild<QMenu*>("menu" + QString::fromStdString(c.submenu).remove('&'));
            ASSERT_NE(menu, nullptr) << c.menu << " > " << c.submenu;
        }
        // CommandAction finds an action by its id alone, so it could exist without being in any
        // menu. This checks that it stands in the very menu or submenu its command names.
        EXPECT_TRUE(menu->actions().contains(action)) << c.id << " is not in " << c.menu << " " << c.submenu;
        // Enabled when shown (recent files not there yet are hidden) and the
        // command's own state allows (Undo with nothing to undo).
        EXPECT_EQ(action->isEnabled(), action->isVisible() && (!c.enabled || c.enabled())) << c.id;
    }
    // Through the command: the sheet is inserted and the tabs follow.
    ASSERT_TRUE(window->RunCommand("Insert.Worksheet"));
    EXPECT_EQ(window->Tabs()->count(), 4);

    // The inserted sheet left Book1 with unsaved changes, so closing it asks, and the answer must
    // be waiting.
    boxes->Answer(qel::vbNo); // not saved
    ASSERT_TRUE(window->CloseWorkbook());
    ASSERT_EQ(app.Workbooks().Count(), 0);
    for (const qelWorkbench::app::WindowCommand& c : window->WindowCommands()) {
        QAction* action = window->CommandAction(c.id);
        // With no workbook open, a visible command that needs none must be enabled, and one that
        // needs a workbook must be off.
        EXPECT_EQ(action->isEnabled(), action->isVisible() && !c.needsWorkbook) << c.id;
        if (c.needsWorkbook) {
            // A disabled action stops the menu only. RunCommand can be called with any id, so it
            // has to refuse by itself as well.
            EXPECT_FALSE(window->RunCommand(c.id)) << c.id << " ran without a workbook";
        }
    }
    ASSERT_TRUE(window->RunCommand("File.New"));
    EXPECT_EQ(app.Workbooks().Count(), 1);
}

TEST_F(WindowTest, ClosingUnsavedAsksAndCancelKeepsTheWindow) {
    Start();
    TypeInto("A1", "kept");
    boxes->Answer(qel::vbCancel);
    // close() returns false when the window turns the close event down. Cancel must therefore
    // reach that event and leave both the window and the workbook open.
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(app.Workbooks().Count(), 1);
    ASSERT_EQ(boxes->Shown().size(), 1u);
    EXPECT_EQ(boxes->Last().request.prompt, "Do you want to save the changes you made to 'Book1'?");
    boxes->Answer(qel::vbNo);
    EXPECT_TRUE(window->close());
    EXPECT_EQ(app.Workbooks().Count(), 0);
}

TEST_F(WindowTest, MenusAndToolbarsFollowTheActiveSheetsKind) {
    Start();
    EXPECT_FALSE(window->CommandAction("Tavrin.InsertRow")->isEnabled());
    EXPECT_TRUE(window->CommandAction("Tavrin.NewWorksheet")->isEnabled());
    NewMethodSheet("Pugh", "Concepts", 2, 2);
    EXPECT_TRUE(window->CommandAction("Tavrin.InsertRow")->isEnabled());
    // The state is decided command by command: on a Pugh sheet rows can be inserted, yet there is
    // nothing for Calculate to do.
    EXPECT_FALSE(window->CommandAction("Tavrin.Calculate")->isEnabled());
    EXPECT_FALSE(window->CommandAction("FMEA.InsertRow")->isEnabled());
    EXPECT_FALSE(window->Toolbar("FMEA")->isVisible());
    ASSERT_TRUE(window->RunCommand("FMEA.NewWorksheet"));
    EXPECT_EQ(Active().GetName(), "FMEA");
    EXPECT_TRUE(window->Toolbar("FMEA")->isVisible());
    EXPECT_TRUE(window->CommandAction("FMEA.InsertRow")->isEnabled());
    EXPECT_FALSE(window->CommandAction("Tavrin.InsertRow")->isEnabled());
    ASSERT_TRUE(window->RunCommand("Affinity.NewMorphologicalChart"));
    EXPECT_TRUE(window->Toolbar("Affinity")->isVisible());
    // The chart shares the command id with the affinity diagram and only the text of the entry
    // changes, so code must find the action by id and not by its text.
    EXPECT_EQ(window->CommandAction("Affinity.AddGroup")->text(), "&Add Segment\u2026");
    EXPECT_FALSE(window->CommandAction("Affinity.MoveIdeasToGroup")->isEnabled());
    EXPECT_EQ(window->Tabs()->tabText(window->Tabs()->currentIndex()), "Morphological Chart");
}

TEST_F(WindowTest, WhileACommandRunsTheWindowRefusesAnother) {
    Start();
    // The first four flags start at the value that fails their check below, so the test cannot
    // pass if the slow command is never called.
    bool refused = false, actionsOff = false, busyCursor = false, typing = true, dialogOpened = false;
    qelWorkbench::CommandEntry slow;
    slow.id = slow.member = "Test.Slow";
    // The call runs inside RunCommand on the window's own thread, so what it reads is the state of
    // the window while a command is still going on.
    slow.call = [&](qelWorkbench::CommandContext&) {
        QCoreApplication::processEvents();
        actionsOff = !window->CommandAction("Tavrin.NewWorksheet")->isEnabled();
        busyCursor = window->centralWidget()->cursor().shape() == Qt::BusyCursor;
        // A dialog the refused command opened would be the modal window here.
        QTimer::singleShot(0, [&] {
            // Reached in time only if the refused command did open a dialog, whose event loop
            // would run the timer. Closing the dialog lets the test go on and report it instead of
            // waiting for a person.
            if (QWidget* modal = QApplication::activeModalWidget()) {
                dialogOpened = true;
                modal->close();
            }
        });
        refused = !window->RunCommand("Tavrin.NewWorksheet");
        // Sent straight to the sheet area, past the disabled menus. Were the keys accepted, B2
        // would hold 9 afterwards.
        QTest::keyClicks(&Area(), "9");
        QTest::keyClick(&Area(), Qt::Key_Return);
        typing = Area().Editing();
    };
    // RunCommand looks commands up in the add-in's catalogue, so the test's own command has to be
    // added there before it can be run by id.
    window->GetAddin().GetCatalogue().Add(slow);
    Area().SelectAddress("B2");
    qelWorkbench::fakes::Calls().Clear();
    EXPECT_TRUE(window->RunCommand("Test.Slow"));
    EXPECT_TRUE(refused);
    EXPECT_TRUE(actionsOff);
    EXPECT_TRUE(busyCursor);
    EXPECT_FALSE(typing) << "the sheet area takes no keys meanwhile";
    EXPECT_TRUE(Active().Range("B2").Value().IsEmpty());
    EXPECT_FALSE(dialogOpened);
    EXPECT_TRUE(window->CommandAction("Tavrin.NewWorksheet")->isEnabled());
    EXPECT_NE(window->centralWidget()->cursor().shape(), Qt::BusyCursor);
}

TEST_F(WindowTest, ToolWindowsStandAboveTheMainWindowAndDialogsAreOwnedByIt) {
    Start();
    NewMethodSheet("QFD", "House", 2, 2);
    ASSERT_TRUE(window->RunCommand("Tavrin.Toolbox"));
    ASSERT_TRUE(window->RunCommand("TRIZ.ShowTRIZ"));
    // Closing the main window may delete these windows as well as hide them. A QPointer turns null
    // on deletion, so the last check can accept either outcome without touching a dead widget.
    std::vector<QPointer<QWidget>> tools;
    for (const char* name : {"frm_QFDToolbox", "frm_TRIZ"}) {
        QWidget* w = TopLevel(name);
        ASSERT_NE(w, nullptr) << name;
        EXPECT_TRUE(w->isVisible()) << name;
        EXPECT_EQ(w->windowType(), Qt::Tool) << name << " stays above the main window";
        EXPECT_EQ(w->parentWidget(), window.get()) << name << " was given the main window's handle";
        tools.emplace_back(w);
    }
    // Between commands the tool windows stay usable.
    EXPECT_TRUE(tools[1]->isEnabled());

    QWidget* owner = nullptr;
    QPoint centre;
    QString shown;
    // RunCommand does not return while the dialog is open, so the look at it is scheduled first
    // and runs in the dialog's event loop. What the checks need is copied out before the dialog is
    // closed.
    QTimer::singleShot(0, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            shown = modal->objectName();
            owner = modal->parentWidget();
            centre = modal->frameGeometry().center();
            modal->close();
        }
    });
    ASSERT_TRUE(window->RunCommand("Tavrin.Toolbar"));
    EXPECT_EQ(shown.toStdString(), "frm_Toolbar");
    EXPECT_EQ(owner, window.get()) << "a command's dialog is owned by the main window";
    // The horizontal and vertical distances are added: 15 and 20 pixels off make 35 and pass, 25
    // and 20 make 45 and fail.
    EXPECT_LE((centre - window->frameGeometry().center()).manhattanLength(), 40) << "and centred on it";

    boxes->Answer(qel::vbNo);
    ASSERT_TRUE(window->close());
    for (const QPointer<QWidget>& w : tools)
        EXPECT_TRUE(!w || !w->isVisible()) << "a tool window closes with the main window";
}

TEST_F(WindowTest, AboutTavrinListsTheVersionsOfTheHostsObjects) {
    Start();
    // The box makes and releases an object of each other library: each takes
    // back only its own hold on the fault filter.
    namespace filter = qelcommon::MExceptionHandler;
    ASSERT_TRUE(filter::IsInstalled());
    // The count is noted before the box opens and must be the same after it. An object that
    // released too much would lower it, and one that kept its hold would raise it.
    const int held = filter::Holders();
    std::vector<std::pair<std::string, std::string>> rows;
    QWidget* owner = nullptr;
    QTimer::singleShot(0, [&] {
        if (auto* about = qobject_cast<qelTavrin3::frm_About*>(QApplication::activeModalWidget())) {
            // Copied while the box is open, since its model may go with it. The click on OK then
            // ends the box and lets RunCommand return.
            rows = about->model().rows;
            owner = about->parentWidget();
            about->but_OK->click();
        }
    });
    ASSERT_TRUE(window->RunCommand("Tavrin.About"));
    ASSERT_EQ(rows.size(), 9u);
    EXPECT_EQ(rows[0], (std::pair<std::string, std::string>{"qelTavrin3.dll", "3.10.395"}));
    EXPECT_EQ(rows[1], (std::pair<std::string, std::string>{"qelAffinity3.dll", "3.10.92"}));
    EXPECT_EQ(rows[2], (std::pair<std::string, std::string>{"qelTRIZ3.dll", "3.10.8"}));
    EXPECT_EQ(rows[3], (std::pair<std::string, std::string>{"qelFMEA.dll", "3.10.59"}));
    EXPECT_EQ(rows[5], (std::pair<std::string, std::string>{"qelTavrin.xla", "3.10.395"}));
    EXPECT_EQ(rows[6], (std::pair<std::string, std::string>{"qelMathParser3.dll",
                                                            qelMathParser3::MathParser::Version()}));
    // The row is compared with what the library itself reports and not with a fixed text, so two
    // empty strings would match; this rules that out.
    EXPECT_FALSE(rows[6].second.empty());
    EXPECT_EQ(owner, window.get());
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(filter::Holders(), held);
}

TEST_F(WindowTest, TheSplashShowsOverTheMainWindowHidesItselfAndCommandsThenRun) {
    bool splashShown = false;
    QString ownerName;
    // Scheduled before Start, which returns only when the splash is over. The timer fires while
    // the splash is up, the one time at which it is the active modal window.
    QTimer::singleShot(0, [&] {
        if (QWidget* splash = QApplication::activeModalWidget();
            splash && splash->objectName() == "frm_Splash") {
            splashShown = splash->isVisible();
            ownerName = splash->parentWidget() ? splash->parentWidget()->objectName() : QString();
        }
    });
    QElapsedTimer clock;
    clock.start();
    Start(true);
    EXPECT_GE(clock.elapsed(), 900) << "about a second of splash";
    EXPECT_TRUE(splashShown);
    EXPECT_EQ(ownerName.toStdString(), "qelWorkbench") << "owned by the main window";
    QWidget* splash = TopLevel("frm_Splash");
    EXPECT_TRUE(!splash || !splash->isVisible()) << "it hid itself";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(Boxes().empty());
    // Making a sheet goes through a command and its dialog, which would not work if the splash
    // still held the window.
    NewMethodSheet("QFD", "House", 2, 2);
}

// Counts the windows of a name that show.
class ShowWatch : public QObject {
public:
    // The filter sits on the application and not on a window, so it also notices a window that is
    // created after the watch. It has to be removed again before the watch is gone.
    explicit ShowWatch(const char* name) : name_(name) { qApp->installEventFilter(this); }
    ~ShowWatch() override { qApp->removeEventFilter(this); }
    int shown = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Every showing counts, so a window hidden and shown again counts twice. The filter
        // returns false, which lets the event go on to its window.
        if (event->type() == QEvent::Show && watched->objectName() == name_) ++shown;
        return false;
    }

private:
    QString name_;
};

// Started without the splash, the optimiser's first command shows no About
// box either, and takes no two seconds for it.
TEST_F(WindowTest, WithoutTheSplashTheOptimisersFirstCommandShowsNoAboutBox) {
    Start(false);
    ShowWatch about("alg_f_About");
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(window->RunCommand("Ombrel.NewModelSheet"));
    ASSERT_TRUE(window->RunCommand("Ombrel.CheckModel"));
    EXPECT_EQ(about.shown, 0);
    // The limit lies below the two seconds the box would take, so a wait without a visible box is
    // noticed too.
    EXPECT_LT(clock.elapsed(), 1500);
    // The message shows that CheckModel really ran: the new model sheet has no parameters yet, and
    // this is the one box expected.
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Ombrel: Please define at least one parameter."}));
}

TEST_F(WindowTest, ScreenUpdatingOffHoldsThePicture) {
    Start();
    QImage before = Picture();
    app.SetScreenUpdating(false);
    Active().Range("A1:D8").Interior().SetColor(qelxl::RGB(200, 30, 30));
    Area().Refresh();
    // The cells are already red in the engine here, and the refresh was asked for; the picture
    // must still be the old one, pixel for pixel, until updating is turned on again.
    EXPECT_EQ(Picture(), before);
    app.SetScreenUpdating(true);
    Area().Refresh();
    EXPECT_NE(Picture(), before);
}

TEST_F(WindowTest, StatusBarShowsTheStatusTextOrTheCalculationMode) {
    Start();
    app.SetStatusBar("Generation 3 of 50");
    window->Sync();
    EXPECT_EQ(window->StatusText()->text(), "Generation 3 of 50");
    // False is not shown as a text. It gives the status bar back to the application, which then
    // shows the calculation mode.
    app.SetStatusBar(false);
    window->Sync();
    EXPECT_EQ(window->StatusText()->text(), "Calculation: Automatic");

    app.SetCalculation(qelxl::xlCalculationManual);
    Active().Range("B1").SetFormula("=A1*2");
    // B1 depends on A1, so under manual calculation this entry leaves B1 out of date: the window
    // must say so and offer its Calculate button, and B1 becomes 42 only with F9.
    TypeInto("A1", "21");
    EXPECT_EQ(window->StatusText()->text(), "Calculation: Manual");
    EXPECT_TRUE(window->OutOfDate());
    // isHidden asks about the button itself, whereas isVisible would also depend on the windows
    // around it being shown.
    EXPECT_FALSE(window->CalculateButton()->isHidden());
    EXPECT_NE(Active().Range("B1").Value(), qel::Variant(42.0)) << "manual calculation waits";
    Area().SelectAddress("C3");
    QTest::keyClick(&Area(), Qt::Key_F9);
    EXPECT_EQ(Active().Range("B1").Value(), qel::Variant(42.0));
    EXPECT_FALSE(window->OutOfDate());
    EXPECT_TRUE(window->CalculateButton()->isHidden());
}

TEST_F(WindowTest, F9OnAMatrixRunsItsCalculationOnce) {
    Start();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    qelxl::Worksheet& ws = NewMethodSheet("TOPSIS", "Ranking", 2, 2);
    qelcommon::m_Interface::AddSetting(ws, "qelAutoCalculate", "=FALSE");
    TypeInto("J9", "4");
    TypeInto("K9", "6");
    TypeInto("J10", "2");
    TypeInto("K10", "1");
    ASSERT_TRUE(window->CommandAction("Tavrin.Calculate")->isEnabled());
    // The real calculation, counted through a wrapper of its entry.
    qelTavrin3::Action& entry = qelTavrin3::Services().CalculateTOPSISScores;
    // A copy and not a reference: `entry` refers to the shared service itself, so a reference
    // would end up at the wrapper, which would then call itself without end.
    const qelTavrin3::Action real = entry;
    int calculations = 0;
    entry = [&] {
        ++calculations;
        real();
    };
    Area().setFocus();
    QTest::keyClick(&Area(), Qt::Key_F9);
    // Put back before anything is checked. The service is shared beyond this test, and the wrapper
    // refers to local variables that are gone once the test returns.
    entry = real;
    EXPECT_EQ(calculations, 1);
    EXPECT_TRUE(ws.Range("J11").Value().IsDouble()) << "the closeness of Option 1";
    EXPECT_EQ(qelcommon::m_Interface::ReadBooleanSetting(ws, "qelCalculated"), true);
    EXPECT_FALSE(Area().Editing());
}

// A matrix whose results are current is calculated again to the same
// results: F9 and Tavrin > Calculate write nothing new, and Close does not ask.
TEST_F(WindowTest, CalculatingACurrentMatrixAgainChangesNothing) {
    Start();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    for (const char* kind : {"TOPSIS", "QEL"}) {
        qelxl::Worksheet& ws = NewMethodSheet(kind, std::string(kind) + " ranking", 2, 2);
        TypeInto("J9", "4");
        TypeInto("K9", "6");
        TypeInto("J10", "2");
        TypeInto("K10", "1");
        ASSERT_TRUE(window->RunCommand("Tavrin.Calculate")) << kind;
        ASSERT_EQ(qelcommon::m_Interface::ReadBooleanSetting(ws, "qelCalculated"), true) << kind;
        // The saved flag serves as the probe: it is set by hand after the first calculation, and
        // any write to the workbook by the second one would clear it.
        ws.Parent().SetSaved(true);
        Area().setFocus();
        QTest::keyClick(&Area(), Qt::Key_F9);
        EXPECT_TRUE(ws.Parent().Saved()) << kind << ": F9, Close would ask";
        ASSERT_TRUE(window->RunCommand("Tavrin.Calculate")) << kind;
        EXPECT_TRUE(ws.Parent().Saved()) << kind << ": Tavrin > Calculate, Close would ask";
    }
    EXPECT_EQ(Boxes(), std::vector<std::string>{});
}

TEST_F(WindowTest, HeadingBordersResizeRowsAndColumnsOfAnOpenSheet) {
    Start();
    const double width = Active().Columns(2).ColumnWidth(), height = Active().Rows(3).RowHeight();
    auto col = Area().Layout().ColumnSpan(2);
    auto row = Area().Layout().RowSpan(3);
    // A line that is not in view has no span, so both are checked before their ends are used.
    ASSERT_TRUE(col && row);
    QTest::mousePress(Area().viewport(), Qt::LeftButton, {}, QPoint(col->end, 4));
    QTest::mouseRelease(Area().viewport(), Qt::LeftButton, {}, QPoint(col->end + 35, 4));
    // The drag is in pixels and the width in the sheet's own units, so 35 pixels need only add
    // more than 3 units here, and 20 pixels more than 10 to the row's height below.
    EXPECT_GT(Active().Columns(2).ColumnWidth(), width + 3);
    QTest::mousePress(Area().viewport(), Qt::LeftButton, {}, QPoint(4, row->end));
    QTest::mouseRelease(Area().viewport(), Qt::LeftButton, {}, QPoint(4, row->end + 20));
    EXPECT_GT(Active().Rows(3).RowHeight(), height + 10);
    EXPECT_TRUE(boxes->Shown().empty());
}

// A press on a heading's border that is released where it was pressed, once
// or as a double-click, leaves the line as it was: no size of its own, and
// nothing for Close to ask about. The press lands a pixel inside the grip,
// not on the border itself.
TEST_F(WindowTest, AClickOnAHeadingBorderWithoutADragChangesNothing) {
    Start();
    book->SetSaved(true);
    const double width = Active().Columns(2).ColumnWidth(), height = Active().Rows(3).RowHeight();
    auto col = Area().Layout().ColumnSpan(2);
    auto row = Area().Layout().RowSpan(3);
    ASSERT_TRUE(col && row);
    // One point lies a pixel before the column's border and the other a pixel past the row's. If
    // the new size were taken from the pointer's position and not from the distance it moved, each
    // click would change its line by a pixel.
    for (const QPoint at : {QPoint(col->end - 1, 4), QPoint(4, row->end + 1)}) {
        QTest::mouseClick(Area().viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(Area().viewport(), Qt::LeftButton, {}, at);
    }
    EXPECT_EQ(Active().Columns(2).ColumnWidth(), width);
    EXPECT_EQ(Active().Rows(3).RowHeight(), height);
    EXPECT_TRUE(book->Saved()) << "Close would ask";
    EXPECT_TRUE(boxes->Shown().empty());
}

TEST_F(WindowTest, FrozenRowsStayWhileTheRestScrolls) {
    Start();
    app.ActiveWindow().SetSplitRow(2);
    app.ActiveWindow().SetSplitColumn(1);
    app.ActiveWindow().SetFreezePanes(true);
    // Only the part beyond the frozen lines scrolls. The rows shown are 1, 2, 100 and on, the
    // columns 1, 10 and on, and the two splits divide the sheet into four panes.
    Area().ScrollTo(100, 10);
    auto layout = Area().Layout();
    ASSERT_GE(layout.Rows().size(), 4u);
    EXPECT_EQ(layout.Rows()[0].index, 1);
    EXPECT_EQ(layout.Rows()[1].index, 2);
    EXPECT_EQ(layout.Rows()[2].index, 100);
    EXPECT_EQ(layout.Columns()[0].index, 1);
    EXPECT_EQ(layout.Columns()[1].index, 10);
    EXPECT_EQ(layout.Panes().size(), 4u);
}

TEST_F(WindowTest, ACommentShowsWhileTheMouseRestsOnItsCell) {
    Start();
    Active().Range("C4").AddComment("Ask the customer");
    window->Sync();
    const QPoint cell = Area().CellCenter(4, 3);
    // Taken when the comment is already in the cell, so a difference from the later picture comes
    // from the hovering and not from the comment having been added.
    QImage plain = Picture();
    QTest::mouseMove(Area().viewport(), cell);
    // Tells the area directly that the mouse rests at this point, so the test need not wait for a
    // hover delay. The hovered cell is given as row, then column: C4 is (4, 3).
    Area().HoverAt(cell);
    ASSERT_TRUE(Area().HoveredCell().has_value());
    EXPECT_EQ(*Area().HoveredCell(), std::make_pair(4L, 3L));
    EXPECT_NE(Picture(), plain);
    Area().HoverAt(Area().CellCenter(6, 6));
    EXPECT_FALSE(Area().HoveredCell().has_value());
}

TEST_F(WindowTest, CopiedBlocksKeepFormulasAndFormatsAndACutLeavesItsCellsEmpty) {
    Start();
    window->activateWindow();
    // The keys below are shortcuts of the Edit menu, and Qt delivers shortcuts only to the active
    // window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    Area().setFocus();
    Active().Range("A1").SetValue(5.0);
    Active().Range("A2").SetFormula("=A1+1");
    Active().Range("A2").Font().SetBold(true);
    // The keys of the Edit menu, pressed in the sheet area.
    Area().SelectAddress("A1:A2");
    QTest::keyClick(&Area(), Qt::Key_C, Qt::ControlModifier);
    Area().SelectAddress("C1");
    QTest::keyClick(&Area(), Qt::Key_V, Qt::ControlModifier);
    // The block lands with its top left cell on C1. The copy is two columns to the right, so the
    // relative reference A1 becomes C1, and with 5 in C1 the result is 6.
    EXPECT_EQ(Active().Range("C2").Formula(), "=C1+1");
    EXPECT_EQ(Active().Range("C2").Value(), qel::Variant(6.0));
    EXPECT_EQ(Active().Range("C2").Font().Bold(), true);
    EXPECT_FALSE(Area().Editing()) << "a shortcut starts no edit";
    Area().SelectAddress("A1:A2");
    QTest::keyClick(&Area(), Qt::Key_X, Qt::ControlModifier);
    Area().SelectAddress("E5");
    QTest::keyClick(&Area(), Qt::Key_V, Qt::ControlModifier);
    // The cut moves A1 to E5 along with the formula that reads it, so the moved formula must point
    // to E5.
    EXPECT_EQ(Active().Range("E6").Formula(), "=E5+1");
    EXPECT_TRUE(Active().Range("A1").Value().IsEmpty());
    EXPECT_TRUE(Active().Range("A2").Value().IsEmpty());
}

TEST_F(WindowTest, TheWindowMenuSwitchesWorkbooks) {
    Start();
    window->NewWorkbook();
    EXPECT_EQ(window->windowTitle(), QString("Qel Workbench \u2013 Book2"));
    EXPECT_TRUE(window->ActivateWorkbook("Book1"));
    EXPECT_EQ(window->windowTitle(), QString("Qel Workbench \u2013 Book1"));
    // The add-in is itself a workbook with a name, so asking for it by that name must fail and not
    // bring it to the front.
    EXPECT_FALSE(window->ActivateWorkbook("qelTavrin.xla")) << "the add-in is never offered";
}

} // namespace
} // namespace windowtest
