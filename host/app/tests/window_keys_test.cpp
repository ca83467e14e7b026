// Keys and small things a spreadsheet user expects of the window: Alt+Down
// opens a cell's list, every entry of the add-in's menus has an access key,
// Alt+E, D is Delete…, a refused entry stands selected for retyping, the
// formula bar shows a date as a date, and a cell a command selects is
// scrolled into view.
#include "menu_answers.h"
#include "method_sheets.h"

#include "qelWorkbench/app/SheetLayout.h"

#include "qel/sheet/rangeformat.h"
#include "qel/sheet/sheetobjects.h"

#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include <set>
#include <string>
#include <vector>

namespace windowtest {
namespace {

TEST_F(MethodSheetTest, AltDownOpensTheListOfTheActiveCell) {
    Start();
    Activate();
    qelxl::Worksheet& house = Make(MethodKindNamed("QFD"));
    Area().SelectAddress("I9");
    Area().setFocus();
    const std::vector<std::string> entries = Area().ListEntries();
    ASSERT_GE(entries.size(), 2u);
    QStringList offered;
    ReadNextMenu(&offered, QString::fromStdString(entries[1]));
    Press(Qt::Key_Down, Qt::AltModifier);
    ASSERT_EQ(offered.size(), static_cast<qsizetype>(entries.size()));
    EXPECT_EQ(offered.front().toStdString(), entries.front());
    EXPECT_EQ(qel::CStr(house.Range("I9").Value()), entries[1]);
    EXPECT_EQ(app.ActiveCell().Address(false, false), "I9") << "the key opened the list, it did not move";
}

// Tab in a cell's open list takes the row the arrows went to and moves on
// from the cell as Tab does, as in a dialog's drop-down.
TEST_F(MethodSheetTest, TabInACellsOpenListTakesTheHighlightedRowAndMovesOn) {
    Start();
    Activate();
    qelxl::Worksheet& house = Make(MethodKindNamed("QFD"));
    Area().SelectAddress("I9");
    Area().setFocus();
    Press(Qt::Key_Tab);
    const std::string next = app.ActiveCell().Address(false, false);
    ASSERT_NE(next, "I9");
    Area().SelectAddress("I9");
    ASSERT_GE(Area().ListEntries().size(), 3u);
    const std::string before = qel::CStr(house.Range("I9").Value());
    QString highlighted;
    bool stillOpen = false;
    QTimer::singleShot(0, [&] {
        QMenu* menu = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible()) menu = m;
        if (!menu) return;
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Down);
        if (menu->activeAction()) highlighted = menu->activeAction()->text();
        QTest::keyClick(menu, Qt::Key_Tab);
        stillOpen = menu->isVisible();
        if (stillOpen) menu->close();
    });
    Press(Qt::Key_Down, Qt::AltModifier);
    ASSERT_FALSE(highlighted.isEmpty());
    ASSERT_NE(highlighted.toStdString(), before);
    EXPECT_FALSE(stillOpen) << "Tab left the list open";
    EXPECT_EQ(qel::CStr(house.Range("I9").Value()), highlighted.toStdString());
    EXPECT_EQ(app.ActiveCell().Address(false, false), next);
}

TEST(WithAccessKeys, EachEntryTakesTheFirstFreeInitialThenAnyFreeLetter) {
    using qelWorkbench::app::WithAccessKeys;
    EXPECT_EQ(WithAccessKeys({"Insert Rows", "Delete Rows", "Insert Columns", "Delete Columns", "Sort\u2026",
                              "Spelling", "Options\u2026", "Check", "Calculate", "Ooo", "O", "Co&py"}),
              (std::vector<std::string>{"&Insert Rows", "&Delete Rows", "Insert &Columns", "D&elete Columns",
                                        "&Sort\u2026", "S&pelling", "&Options\u2026", "C&heck", "C&alculate",
                                        "Ooo", "O", "Co&py"}));
    using qelWorkbench::app::InsteadOf;
    EXPECT_EQ(InsteadOf("Add &Group\u2026", "Add Segment\u2026", {"&Add Idea\u2026", "Add &Group\u2026"}),
              "Add &Segment\u2026");
}

// Alt, the menu's key, then the entry's key reaches every entry of the
// add-in's menus, on every kind of sheet (a morphological chart renames two).
TEST_F(MethodSheetTest, EveryEntryOfTheAddinsMenusHasAKeyOfItsOwn) {
    Start();
    auto check = [this] {
        for (const char* title : {"Tavrin", "FMEA", "Affinity", "TRIZ", "Ombrel"}) {
            QMenu* menu = window->Menu(title);
            ASSERT_NE(menu, nullptr) << title;
            emit menu->aboutToShow();
            std::set<QChar> keys;
            for (QAction* a : menu->actions()) {
                if (a->isSeparator()) continue;
                const qsizetype amp = a->text().indexOf('&');
                ASSERT_GE(amp, 0) << title << " > " << a->text().toStdString() << " has no key";
                EXPECT_TRUE(keys.insert(a->text().at(amp + 1).toLower()).second)
                    << title << " > " << a->text().toStdString() << ": its key is another entry's";
            }
        }
    };
    check();
    ASSERT_TRUE(window->RunCommand("Affinity.NewMorphologicalChart"));
    EXPECT_EQ(window->CommandAction("Affinity.AddGroup")->text(), "&Add Segment\u2026");
    check();
}

TEST_F(WindowTest, AltEThenDIsDeleteNotDeleteSheet) {
    Start();
    Activate();
    Active().Range("A1:A3").SetValues({{1.0}, {2.0}, {3.0}});
    const long sheets = book->Worksheets().Count();
    Area().SelectAddress("2:2");
    Area().setFocus();
    QTest::keyClick(window.get(), Qt::Key_E, Qt::AltModifier);
    QMenu* edit = window->Menu("Edit");
    ASSERT_TRUE(edit->isVisible()) << "Alt+E opened no menu";
    QTest::keyClick(edit, Qt::Key_D);
    QCoreApplication::processEvents();
    EXPECT_EQ(book->Worksheets().Count(), sheets) << "a sheet was deleted";
    EXPECT_EQ(Active().Range("A2").Value(), qel::Variant(3.0)) << "row 2 was not deleted";
}

// After Retry the refused entry stands selected in its editor: what the
// person types replaces it, in the cell as in the formula bar.
TEST_F(MethodSheetTest, AfterRetryTypingReplacesTheRefusedEntry) {
    Start();
    Activate();
    qelxl::Worksheet& house = Make(MethodKindNamed("QFD"));
    boxes->Answer(qel::vbRetry);
    TypeInto("I9", "X");
    ASSERT_TRUE(Area().Editing()) << "Retry leaves the editor open";
    EXPECT_EQ(Area().Editor()->selectedText(), "X");
    PressKeys("3");
    Press(Qt::Key_Return);
    EXPECT_FALSE(Area().Editing());
    EXPECT_EQ(house.Range("I9").Value(), qel::Variant(3.0));

    Area().SelectAddress("I10");
    boxes->Answer(qel::vbRetry);
    QLineEdit* bar = window->FormulaBar();
    bar->setFocus();
    bar->setText("X");
    Press(Qt::Key_Return);
    EXPECT_EQ(bar->selectedText(), "X");
    PressKeys("4");
    Press(Qt::Key_Return);
    EXPECT_EQ(house.Range("I10").Value(), qel::Variant(4.0));
}

// The formula bar and the cell's editor show a number under a date or time
// format as the date and time it is; Enter on it leaves the cell as it was.
TEST_F(WindowTest, TheFormulaBarShowsADateCellAsItsDate) {
    struct DateCase {
        double value;
        const char* format;
        const char* shown;
    };
    const DateCase cases[] = {
        {45366, "d-mmm-yy", "3/15/2024"},
        {45366.5, "m/d/yyyy h:mm", "3/15/2024 12:00:00 PM"},
        {0.75, "h:mm", "6:00:00 PM"},
        {45366.25, "h:mm AM/PM", "3/15/2024 6:00:00 AM"},
        {45366, "0.00", "45366"},
        {-3, "m/d/yyyy", "-3"},
    };
    Start();
    Activate();
    for (const DateCase& c : cases) {
        SCOPED_TRACE(c.format);
        qelxl::Range a1 = Active().Range("A1");
        a1.SetValue(c.value);
        a1.SetNumberFormat(c.format);
        Area().SelectAddress("B1");
        Area().SelectAddress("A1");
        EXPECT_EQ(window->FormulaBar()->text().toStdString(), c.shown);
        Area().setFocus();
        Press(Qt::Key_F2);
        ASSERT_TRUE(Area().Editing());
        EXPECT_EQ(Area().Editor()->text().toStdString(), c.shown);
        Press(Qt::Key_Return);
        EXPECT_EQ(a1.Value(), qel::Variant(c.value));
        EXPECT_EQ(Active().Objects().Formats.At(1, 1).NumberFormat, c.format);
    }
}

// A cell a command selects off the screen (the FMEA options' Apply selects B1)
// is scrolled into view; the person's own scrolling stays where it is.
TEST_F(MethodSheetTest, ACellACommandSelectsIsScrolledIntoView) {
    Start();
    Activate();
    Make(MethodKindNamed("FMEA"));
    Area().ScrollTo(300, 40);
    window->Sync();
    EXPECT_EQ(Area().ScrollRow(), 300) << "a sync left the person's scrolling alone";
    QTimer::singleShot(0, [] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QPushButton*>("but_OK")->click();
    });
    ASSERT_TRUE(window->RunCommand("FMEA.Options"));
    EXPECT_EQ(app.ActiveCell().Address(false, false), "B1");
    const qelWorkbench::app::SheetLayout layout = Area().Layout();
    EXPECT_TRUE(layout.RowSpan(1)) << "row 1 is not shown";
    EXPECT_TRUE(layout.ColumnSpan(2)) << "column B is not shown";
}

// Ctrl+Page Down and Ctrl+Page Up go to the next and the previous shown
// sheet, passing over a hidden one and stopping at the ends; the active cell
// of each sheet stays.
TEST_F(WindowTest, CtrlPageDownAndUpStepThroughTheShownSheets) {
    Start();
    book->Worksheets().Item(2).SetVisible(qelxl::xlSheetHidden);
    window->Sync();
    Activate();
    Area().SelectAddress("B2");
    Area().setFocus();
    // Each key as the event loop delivers it: what the last one did is shown first.
    auto step = [this](Qt::Key key) {
        Press(key, Qt::ControlModifier);
        QCoreApplication::processEvents();
    };
    step(Qt::Key_PageDown);
    EXPECT_EQ(app.ActiveSheet().GetName(), "Sheet3");
    EXPECT_EQ(Area().Sheet(), &app.ActiveSheet()) << "the window shows the sheet";
    EXPECT_EQ(window->Tabs()->currentIndex(), 1);
    step(Qt::Key_PageDown);
    EXPECT_EQ(app.ActiveSheet().GetName(), "Sheet3") << "the last sheet stops the step";
    step(Qt::Key_PageUp);
    EXPECT_EQ(app.ActiveSheet().GetName(), "Sheet1");
    EXPECT_EQ(app.ActiveCell().Address(false, false), "B2") << "no page was moved";
    // Typed text goes in first, then the sheet changes.
    PressKeys("12");
    step(Qt::Key_PageDown);
    EXPECT_EQ(book->Worksheets().Item(1).Range("B2").Value(), qel::Variant(12.0));
    EXPECT_EQ(app.ActiveSheet().GetName(), "Sheet3");
}

// Keys pressed faster than the window repaints: each one acts on the sheet
// the one before it showed, and what is typed there goes in there.
TEST_F(WindowTest, CtrlPageDownAndUpPressedQuicklyActOnTheSheetEachShowed) {
    Start();
    Activate();
    Area().SelectAddress("B2");
    Area().setFocus();
    Press(Qt::Key_PageDown, Qt::ControlModifier);
    Press(Qt::Key_PageUp, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(app.ActiveSheet().GetName(), "Sheet1") << "Ctrl+Page Up did not come back";
    EXPECT_EQ(Area().Sheet(), &app.ActiveSheet());
    EXPECT_EQ(window->Tabs()->currentIndex(), 0);
    Press(Qt::Key_PageDown, Qt::ControlModifier);
    PressKeys("7");
    Press(Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(app.ActiveSheet().GetName(), "Sheet2");
    EXPECT_EQ(book->Worksheets().Item(2).Range("A1").Value(), qel::Variant(7.0)) << "the typed key was lost";
    EXPECT_TRUE(book->Worksheets().Item(1).Range("B2").Value().IsEmpty());
}

// A whole column (or row) clicked and then extended with Shift and an arrow,
// or by a Shift+click on another heading, keeps the view where it was.
TEST_F(WindowTest, HeadingSelectionsExtendWithoutScrollingAlongTheirLines) {
    Start();
    Activate();
    Area().setFocus();
    Area().ScrollTo(500, 1);
    QTest::mouseClick(Area().viewport(), Qt::LeftButton, Qt::NoModifier, Area().ColumnHeadingCenter(3));
    EXPECT_EQ(app.Selection().Address(false, false), "C:C");
    EXPECT_EQ(Area().ScrollRow(), 500);
    Press(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(app.Selection().Address(false, false), "C:D");
    EXPECT_EQ(Area().ScrollRow(), 500) << "the view went to the sheet's last rows";
    Area().ScrollTo(20, 30);
    QTest::mouseClick(Area().viewport(), Qt::LeftButton, Qt::NoModifier, Area().RowHeadingCenter(25));
    Press(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(app.Selection().Address(false, false), "25:26");
    EXPECT_EQ(Area().ScrollColumn(), 30);
}

// Shift+click on a heading selects the whole lines from the active cell's to
// the one clicked; the active cell stays.
TEST_F(WindowTest, ShiftClickOnAHeadingExtendsTheSelection) {
    Start();
    Activate();
    Area().SelectAddress("C5");
    QTest::mouseClick(Area().viewport(), Qt::LeftButton, Qt::ShiftModifier, Area().ColumnHeadingCenter(6));
    EXPECT_EQ(app.Selection().Address(false, false), "C:F");
    EXPECT_EQ(app.ActiveCell().Address(false, false), "C5");
    QTest::mouseClick(Area().viewport(), Qt::LeftButton, Qt::ShiftModifier, Area().RowHeadingCenter(2));
    EXPECT_EQ(app.Selection().Address(false, false), "2:5");
    EXPECT_EQ(app.ActiveCell().Address(false, false), "C5");
}

// The formula bar shows a long text from its start.
TEST_F(WindowTest, TheFormulaBarShowsTheStartOfALongText) {
    Start();
    Activate();
    const std::string text = "Start of a long note " + std::string(300, 'x') + " end";
    Active().Range("A1").SetValue(text);
    Area().SelectAddress("B1");
    Area().SelectAddress("A1");
    QLineEdit* bar = window->FormulaBar();
    ASSERT_EQ(bar->text().toStdString(), text);
    EXPECT_EQ(bar->cursorPosition(), 0);
    EXPECT_LT(bar->inputMethodQuery(Qt::ImCursorRectangle).toRect().left(), 10)
        << "the bar is scrolled to the text's end";
}

} // namespace
} // namespace windowtest
