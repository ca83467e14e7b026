// Moving around the workbook in the window: Find and Replace through its
// dialog, Go To and the Name Box, Select All, Ctrl+Home/End/Arrow, the run of
// Tabs ended by Enter, the menus' access keys and where the keys go first.
#include "moving_fixture.h"

#include "WorkProgress.h"

#include "qelWorkbench/app/SheetLayout.h"

#include "qel/settings.h"
#include "qel/sheet/annotations.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <utility>

namespace windowtest {
namespace {

// The search ignores case and matches part of a cell: "GEAR" hits "gearbox" and "Gear ratio". The
// cells are written in the opposite order to the sheet, so reaching C2 first shows that hits
// follow position and not entry. The third click finds nothing below AB300 and starts again at C2
// without a message.
TEST_F(MovingTest, FindNextMakesTheHitActiveAndScrollsItIntoView) {
    Start();
    Activate();
    Active().Range("AB300").SetValue(std::string("Gear ratio"));
    Active().Range("C2").SetValue(std::string("gearbox"));
    Ask(Qt::Key_F, "GEAR");
    Click("but_FindNext");
    EXPECT_EQ(ActiveAddress(), "C2");
    Click("but_FindNext");
    EXPECT_EQ(ActiveAddress(), "AB300");
    EXPECT_GT(Area().ScrollRow(), 1);
    EXPECT_GT(Area().ScrollColumn(), 1);
    // AB is column 28 (26 + 2).
    EXPECT_TRUE(Shown(300, 28));
    Click("but_FindNext");
    EXPECT_EQ(ActiveAddress(), "C2") << "wraps round to the top";
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(MovingTest, TheDialogStepsAsideFromTheCellFound) {
    Start();
    Activate();
    Active().Range("E12").SetValue(std::string("Gear ratio"));
    Ask(Qt::Key_F, "gear");
    // The area is first row, first column, last row, last column, so E12 is row 12, column 5. The
    // rectangle is relative to the viewport.
    const QRect cell = Area().Layout().AreaRect({12, 5, 12, 5});
    // The dialog is a window of its own, placed in screen coordinates, so the cell's rectangle is
    // mapped to the screen before the two are compared.
    const QRect onScreen(Area().viewport()->mapToGlobal(cell.topLeft()), cell.size());
    FindDialog()->move(onScreen.topLeft() - QPoint(30, 30));
    // The dialog must cover the cell beforehand, or the last check would hold without it having
    // moved.
    ASSERT_TRUE(FindDialog()->frameGeometry().intersects(onScreen));
    Click("but_FindNext");
    EXPECT_EQ(ActiveAddress(), "E12");
    EXPECT_FALSE(FindDialog()->frameGeometry().intersects(onScreen));
}

TEST_F(MovingTest, FindWithAnEmptyTextDoesNothing) {
    Start();
    Activate();
    Active().Range("B2").SetValue(std::string("x"));
    // D4 is neither the first cell nor the filled one, so a jump to either would show in the
    // active cell.
    Area().SelectAddress("D4");
    Ask(Qt::Key_F, "");
    Click("but_FindNext");
    Click("but_FindAll");
    EXPECT_TRUE(Control<QLabel>("lbl_Status")->text().isEmpty()) << Control<QLabel>("lbl_Status")->text().toStdString();
    // The dialog is switched to Replace with both texts left empty. B2 must keep its "x" and D4
    // must stay active, with no message for any of the three buttons.
    Press(Qt::Key_H, Qt::ControlModifier);
    Click("but_ReplaceAll");
    EXPECT_EQ(ActiveAddress(), "D4");
    EXPECT_EQ(Active().Range("B2").Value(), qel::Variant("x"));
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(MovingTest, NothingFoundIsSaidOnceAndNothingMoves) {
    Start();
    Activate();
    Active().Range("B2").SetValue(std::string("pump"));
    Area().SelectAddress("D4");
    Ask(Qt::Key_F, "valve");
    Click("but_FindNext");
    EXPECT_EQ(ActiveAddress(), "D4");
    // One click gives exactly one message, and it quotes the text searched for.
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].find("valve"), std::string::npos) << Boxes()[0];
}

TEST_F(MovingTest, FindInTheWorkbookShowsTheOtherSheet) {
    Start();
    Activate();
    qelxl::Worksheet& other = book->Worksheets().Add(nullptr, &Active());
    other.SetName("Specs");
    other.Range("E40").SetValue(std::string("Torque"));
    // The new sheet was added through the book and not through the window, so the first sheet is
    // activated again and the window synced before any key is pressed.
    book->Worksheets().Item(1).Activate();
    window->Sync();
    Ask(Qt::Key_F, "torque");
    Click("but_FindNext");
    EXPECT_EQ(Active().GetName(), "Sheet1") << "the sheet alone is searched at first";
    ASSERT_EQ(Boxes().size(), 1u);
    // Entry 1 widens the search to the whole workbook. The same text that just gave a message is
    // now found on Specs, and the book, the sheet area and the tab bar must all agree on the sheet
    // shown.
    Control<QComboBox>("cbo_Within")->setCurrentIndex(1);
    Click("but_FindNext");
    EXPECT_EQ(Active().GetName(), "Specs");
    EXPECT_EQ(Area().Sheet(), &other);
    EXPECT_EQ(ActiveAddress(), "E40");
    EXPECT_EQ(window->Tabs()->tabText(window->Tabs()->currentIndex()), "Specs");
}

TEST_F(MovingTest, FindAllListsTheCellsAndAChosenOneBecomesActive) {
    Start();
    Activate();
    Active().Range("A2").SetValue(std::string("Motor"));
    // This cell matches by its formula text, which contains "motor " itself.
    Active().Range("C9").SetFormula("=\"motor \"&A2");
    Active().Range("AB300").SetValue(std::string("motor housing"));
    Area().SelectAddress("D4");
    Ask(Qt::Key_F, "motor");
    Click("but_FindAll");
    auto* list = Control<QTreeWidget>("lst_Found");
    // Hits are listed row by row: A2, C9, AB300. Column 1 of an entry holds the address and column
    // 2 the formula as written, not its result.
    ASSERT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(list->topLevelItem(1)->text(1), "C9");
    EXPECT_EQ(list->topLevelItem(1)->text(2), "=\"motor \"&A2");
    EXPECT_EQ(ActiveAddress(), "A2") << "the first cell found";
    // Making an entry current is enough to move to its cell; no click or double-click is sent.
    list->setCurrentItem(list->topLevelItem(2));
    EXPECT_EQ(ActiveAddress(), "AB300");
    EXPECT_TRUE(Shown(300, 28));
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(MovingTest, ReplaceChangesTheActiveMatchThenGoesToTheNext) {
    Start();
    Activate();
    Active().Range("A1").SetValue(std::string("motor mount"));
    Active().Range("A2").SetValue(std::string("spare"));
    Active().Range("A3").SetFormula("=LEN(\"motor\")");
    // Replace acts on the active cell if it matches, so the test has to start on A1 for the first
    // click to change something.
    Area().SelectAddress("A1");
    Ask(Qt::Key_H, "motor", "engine");
    Click("but_Replace");
    EXPECT_EQ(Active().Range("A1").Value(), qel::Variant("engine mount"));
    // A2 holds "spare" and is passed over, so the next match is A3.
    EXPECT_EQ(ActiveAddress(), "A3");
    Click("but_Replace");
    // In a formula the text of the formula is replaced and the cell recalculated: LEN("engine")
    // gives 6 where LEN("motor") gave 5.
    EXPECT_EQ(Active().Range("A3").Formula(), "=LEN(\"engine\")");
    EXPECT_EQ(Active().Range("A3").Value(), qel::Variant(6.0));
    EXPECT_FALSE(book->Saved());
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(MovingTest, GoToTakesAnotherSheetAndScrollsTheCellIntoView) {
    Start();
    Activate();
    qelxl::Worksheet& other = book->Worksheets().Add(nullptr, &Active());
    other.SetName("Data");
    book->Worksheets().Item(1).Activate();
    window->Sync();
    // The answer has to be waiting before F5 is pressed, because the prompt is answered while the
    // key is being handled.
    boxes->Input("Data!AD400");
    Press(Qt::Key_F5);
    EXPECT_EQ(Area().Sheet(), &other);
    EXPECT_EQ(ActiveAddress(), "AD400");
    EXPECT_GT(Area().ScrollRow(), 1);
    EXPECT_TRUE(Shown(400, 30));
    EXPECT_EQ(QApplication::focusWidget(), &Area());
}

TEST_F(MovingTest, GoToAnInvalidReferenceSaysSoAndNothingMoves) {
    Start();
    Activate();
    Area().SelectAddress("C3");
    // An unknown sheet, an unfinished range and an undefined name. Each gives one message, hence
    // three in all, and puts the active cell's address back in the box.
    for (const char* text : {"Nowhere!A1", "A1:", "not a name"}) {
        SCOPED_TRACE(text);
        window->NameBox()->setFocus();
        window->NameBox()->selectAll();
        QTest::keyClicks(window->NameBox(), text);
        QTest::keyClick(window->NameBox(), Qt::Key_Return);
        EXPECT_EQ(ActiveAddress(), "C3");
        EXPECT_EQ(window->NameBox()->text(), "C3");
    }
    EXPECT_EQ(Boxes().size(), 3u);
}

TEST_F(MovingTest, ClickingTheNameBoxLetsTheAddressBeTypedOver) {
    Start();
    Activate();
    Area().SelectAddress("B2");
    QTest::mouseClick(window->NameBox(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 8));
    // Nothing here selects the old text by hand: the click itself must do it, or "T200" would be
    // mixed into "B2". Pending events are run first so that whatever the click left queued is done
    // before typing.
    QCoreApplication::processEvents();
    QTest::keyClicks(window->NameBox(), "T200");
    QTest::keyClick(window->NameBox(), Qt::Key_Return);
    EXPECT_EQ(ActiveAddress(), "T200");
    EXPECT_TRUE(Shown(200, 20));
    EXPECT_EQ(QApplication::focusWidget(), &Area());
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(MovingTest, NameBoxTakesADefinedName) {
    Start();
    Activate();
    book->Names().Add("Inputs", "=Sheet1!$K$90:$L$95");
    window->NameBox()->setFocus();
    window->NameBox()->selectAll();
    QTest::keyClicks(window->NameBox(), "Inputs");
    QTest::keyClick(window->NameBox(), Qt::Key_Return);
    // A name for several cells selects them all, and its first cell, K90 (column 11), is scrolled
    // into view.
    EXPECT_EQ(app.Selection().Address(false, false), "K90:L95");
    EXPECT_TRUE(Shown(90, 11));
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(MovingTest, CtrlASelectsTheWholeSheet) {
    Start();
    Activate();
    Area().SelectAddress("D4");
    Press(Qt::Key_A, Qt::ControlModifier);
    const qelxl::Area all = app.Selection().AreaList().front();
    EXPECT_EQ(all, (qelxl::Area{1, 1, qelxl::kMaxRows, qelxl::kMaxColumns}));
}

TEST_F(MovingTest, CtrlEndLandsOnTheLastUsedCellAndCtrlHomeGoesBack) {
    Start();
    Activate();
    Active().Range("B7").SetValue(1.0);
    Active().Range("H3").SetValue(2.0);
    window->Sync();
    Area().SelectAddress("C4");
    Press(Qt::Key_End, Qt::ControlModifier);
    // The last used cell is where the last used row, 7 from B7, meets the last used column, H from
    // H3. H7 itself is empty.
    EXPECT_EQ(ActiveAddress(), "H7");
    Press(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(ActiveAddress(), "A1");
    // With frozen panes Home is the first cell that scrolls.
    app.ActiveWindow().SetSplitRow(2);
    app.ActiveWindow().SetSplitColumn(1);
    app.ActiveWindow().SetFreezePanes(true);
    Press(Qt::Key_End, Qt::ControlModifier);
    Press(Qt::Key_Home, Qt::ControlModifier);
    // Two rows and one column are frozen, so the first cell that scrolls is in row 3, column B.
    EXPECT_EQ(ActiveAddress(), "B3");
}

TEST_F(MovingTest, ShiftWithHomeOrEndExtendsTheSelectionFromTheActiveCell) {
    Start();
    Activate();
    Active().Range("B7").SetValue(1.0);
    Active().Range("H3").SetValue(2.0);
    window->Sync();
    struct Step {
        Qt::KeyboardModifiers mods;
        Qt::Key key;
        const char* selection;
    };
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    const Step steps[] = {{ctrlShift, Qt::Key_End, "C4:H7"},
                          {ctrlShift, Qt::Key_Home, "A1:C4"},
                          {Qt::ShiftModifier, Qt::Key_Home, "A4:C4"}};
    for (const Step& s : steps) {
        SCOPED_TRACE(QKeySequence(s.key | s.mods).toString().toStdString());
        // Each step starts again from C4, so the expected ranges do not depend on the order of the
        // steps.
        Area().SelectAddress("C4");
        Press(s.key, s.mods);
        EXPECT_EQ(app.Selection().Address(false, false), s.selection);
        EXPECT_EQ(ActiveAddress(), "C4");
    }
}

TEST_F(MovingTest, CtrlArrowsJumpToTheEdgesOfTheData) {
    Start();
    Activate();
    // Column B: B2:B4, B8; row 2: B2:D2, G2.
    for (const char* a : {"B2", "B3", "B4", "B8", "C2", "D2", "G2"})
        Active().Range(a).SetValue(1.0);
    window->Sync();
    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char* active;
        const char* selection;
    };
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier, extend = Qt::ControlModifier | Qt::ShiftModifier;
    // The steps are one walk, each starting where the one before ended, so their order matters.
    // From B2, Down stops at the end of the run (B4), then jumps the gap to B8, then goes to the
    // sheet's last row. With Shift the active cell stays at B2 and only the far edge moves: down
    // to B4, back up to B2, then right to D2.
    const Step steps[] = {
        {Qt::Key_Down, ctrl, "B4", "B4"},
        {Qt::Key_Down, ctrl, "B8", "B8"},
        {Qt::Key_Down, ctrl, "B1048576", "B1048576"},
        {Qt::Key_Up, ctrl, "B8", "B8"},
        {Qt::Key_Up, ctrl, "B4", "B4"},
        {Qt::Key_Up, ctrl, "B2", "B2"},
        {Qt::Key_Right, ctrl, "D2", "D2"},
        {Qt::Key_Right, ctrl, "G2", "G2"},
        {Qt::Key_Left, ctrl, "D2", "D2"},
        {Qt::Key_Left, ctrl, "B2", "B2"},
        {Qt::Key_Down, extend, "B2", "B2:B4"},
        {Qt::Key_Up, extend, "B2", "B2"},
        {Qt::Key_Right, extend, "B2", "B2:D2"},
    };
    Area().SelectAddress("B2");
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(QKeySequence(s.key | s.mods).toString().toStdString()) + " to " + s.active);
        Press(s.key, s.mods);
        EXPECT_EQ(ActiveAddress(), s.active);
        EXPECT_EQ(app.Selection().Address(false, false), s.selection);
    }
    // The moving edge, D2, must be in view, although the walk went down to the last row in
    // between.
    EXPECT_TRUE(Shown(2, 4));
}

// The run begins at B2 and ends at D2, so Enter goes to the row below in column B, to B3, and not
// to D3.
TEST_F(MovingTest, EnterAfterARunOfTabsGoesBackToWhereTheRunBegan) {
    Start();
    Activate();
    Area().SelectAddress("B2");
    PressKeys("Part");
    Press(Qt::Key_Tab);
    PressKeys("Mass");
    Press(Qt::Key_Tab);
    PressKeys("Cost");
    Press(Qt::Key_Return);
    EXPECT_EQ(ActiveAddress(), "B3");
    EXPECT_EQ(Active().Range("D2").Value(), qel::Variant("Cost"));
    // Without typing, and a run broken by an arrow starts again.
    Press(Qt::Key_Tab);
    Press(Qt::Key_Tab);
    Press(Qt::Key_Return);
    EXPECT_EQ(ActiveAddress(), "B4");
    // Tab goes from B4 to C4 and the arrow to D4, which ends that run. The next Tab starts a new
    // one at D4, so Enter at E4 lands on D5.
    Press(Qt::Key_Tab);
    Press(Qt::Key_Right);
    Press(Qt::Key_Tab);
    Press(Qt::Key_Return);
    EXPECT_EQ(ActiveAddress(), "D5");
    // So does a run broken by a click on another cell.
    Press(Qt::Key_Tab);
    // F8 is row 8, column 6. The click ends the run begun at D5, so the Tab after it starts from
    // F8 and Enter returns to column F, at F9.
    const QRect f8 = Area().Layout().AreaRect({8, 6, 8, 6});
    QTest::mouseClick(Area().viewport(), Qt::LeftButton, Qt::NoModifier, f8.center());
    ASSERT_EQ(ActiveAddress(), "F8");
    Press(Qt::Key_Tab);
    Press(Qt::Key_Return);
    EXPECT_EQ(ActiveAddress(), "F9");
}

TEST_F(MovingTest, EveryMenuHasAnAccessKeyOfItsOwn) {
    Start();
    std::set<QChar> keys;
    int menus = 0;
    for (QAction* a : window->menuBar()->actions()) {
        if (!a->menu()) continue;
        ++menus;
        const QString title = a->text();
        const qsizetype amp = title.indexOf('&');
        ASSERT_GE(amp, 0) << title.toStdString() << " has no access key";
        ASSERT_LT(amp + 1, title.size()) << title.toStdString();
        // Keys are compared in lower case, since an access key does not tell case apart.
        EXPECT_TRUE(keys.insert(title.at(amp + 1).toLower()).second)
            << title.toStdString() << ": its key is another menu's";
    }
    EXPECT_GT(menus, 5) << "the add-in's menus are on the bar";
    // The title on the bar may hold its mark inside the word, as in "T&avrin", yet the lookup
    // takes the plain title.
    EXPECT_NE(window->Menu("Tavrin"), nullptr) << "menus are still found by their titles";
}

TEST(WithAccessKey, KeepsItsOwnOrTakesTheFirstFreeLetter) {
    using qelWorkbench::app::WithAccessKey;
    // The letters given out so far, in lower case, carried from call to call. A title with its own
    // mark keeps it and adds its letter; FMEA finds F taken and gets M; "Fm" then has none left,
    // so it stays unmarked and adds nothing.
    std::string taken;
    EXPECT_EQ(WithAccessKey("&File", taken), "&File");
    EXPECT_EQ(WithAccessKey("F&ormat", taken), "F&ormat");
    EXPECT_EQ(WithAccessKey("FMEA", taken), "F&MEA");
    EXPECT_EQ(WithAccessKey("Fm", taken), "Fm") << "every letter taken";
    EXPECT_EQ(taken, "fom");
}

// The add-in's menus keep their keys whichever of the usual menus the bar
// has: a Format, Tools or Data menu added later does not move them.
TEST(WithAccessKey, TheAddinsKeysDoNotDependOnTheUsualMenus) {
    using qelWorkbench::app::WithAccessKey;
    const std::vector<std::string> addin = {"Tavrin", "FMEA", "Affinity", "TRIZ", "Ombrel", "Data sets"};
    const std::vector<std::vector<std::string>> bars = {
        {"&File", "&Edit", "&View", "&Insert", "&Window"},
        {"&File", "&Edit", "&View", "&Insert", "F&ormat", "&Tools", "&Data", "&Window", "&Help"}};
    std::vector<std::vector<std::string>> keyed;
    for (const std::vector<std::string>& bar : bars) {
        // The bar's own titles go first, to fill the list of taken letters; what the calls return
        // is not needed.
        std::string taken;
        for (const std::string& title : bar)
            WithAccessKey(title, taken);
        std::vector<std::string> titles;
        for (const std::string& title : addin)
            titles.push_back(WithAccessKey(title, taken));
        keyed.push_back(titles);
    }
    EXPECT_EQ(keyed[0], keyed[1]);
    // The short bar has no Tools or Data menu, yet T and D are still passed over there, so letters
    // of the usual menus are held back even when the menu is absent. Thus Ombrel skips O, held for
    // Format, and M, given to FMEA, and gets B.
    EXPECT_EQ(keyed[1], (std::vector<std::string>{"T&avrin", "F&MEA", "Affi&nity", "T&RIZ", "Om&brel", "Data &sets"}));
}

// Also after the open's progress window came and went.
TEST_F(MovingTest, KeysGoToTheSheetAfterAFileIsOpened) {
    Start();
    Activate();
    // With no delay the progress window appears even for a file this small.
    window->SetProgressDelay(std::chrono::milliseconds(0));
    Active().Range("A1").SetValue(5.0);
    const std::string path = (home->Path() / "focus.xlsx").string();
    dialogs->Choose({QString::fromStdString(path)});
    ASSERT_TRUE(window->SaveAs());
    ASSERT_TRUE(window->CloseWorkbook());
    // The focus is put elsewhere first, so that finding it on the sheet afterwards shows that the
    // open moved it there.
    window->NameBox()->setFocus();
    // The watcher is set up before the open, as the progress window comes and goes within that
    // call.
    FirstShown progress("frm_WorkProgress", [](QWidget&) {});
    ASSERT_TRUE(window->OpenPath(path));
    ASSERT_TRUE(progress.seen);
    EXPECT_EQ(QApplication::focusWidget(), &Area());
    // Typing goes straight to the active cell, A1, and replaces the 5 read from the file.
    PressKeys("7");
    Press(Qt::Key_Return);
    EXPECT_EQ(Active().Range("A1").Value(), qel::Variant(7.0));
}

} // namespace
} // namespace windowtest
