// The keys every window and dialog answers alike: caption access keys, Tab out
// of lists and text boxes, Enter on the default button, F10 and Ctrl+Q on a
// program's menus.
#include "qel/gui/application.h"
#include "qel/gui/grid.h"
#include "qel/gui/keyboard.h"

#include "failing_allocations.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShowEvent>
#include <QStringList>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qel::gui;

namespace {

template <class W> W* At(W* w, int x, int y, int width, int height) {
    w->setGeometry(x, y, width, height);
    return w;
}

// A dialog drawn by positions, as the method dialogs are: captions beside or
// above their controls, and captions that name no control.
struct Drawn {
    QDialog dialog;
    QPushButton* ok = At(new QPushButton("&OK", &dialog), 300, 10, 80, 24);
    QCheckBox* show = At(new QCheckBox("&Show Week Numbers", &dialog), 300, 40, 160, 20);
    QLabel* due = At(new QLabel("Due Date:", &dialog), 10, 10, 60, 20);
    QLineEdit* dueBox = At(new QLineEdit(&dialog), 76, 10, 100, 20);
    QLabel* size = At(new QLabel("Size:", &dialog), 10, 40, 60, 20);
    QComboBox* sizeList = At(new QComboBox(&dialog), 76, 40, 100, 20);
    QLabel* notes = At(new QLabel("Notes:", &dialog), 10, 70, 60, 16);
    QTextEdit* notesBox = At(new QTextEdit(&dialog), 10, 88, 170, 60);
    QLabel* total = At(new QLabel("Total:", &dialog), 10, 160, 60, 20); // beside a button only
    QPushButton* add = At(new QPushButton("Add", &dialog), 76, 160, 60, 24);
    QLabel* markup = At(new QLabel("<b>Bold</b>", &dialog), 10, 190, 60, 20);
    QLineEdit* far = At(new QLineEdit(&dialog), 76, 190, 100, 20); // beside markup only
    QLabel* distant = At(new QLabel("Distant:", &dialog), 10, 220, 60, 20);
    QLineEdit* distantBox = At(new QLineEdit(&dialog), 260, 220, 30, 20); // too far off
    QLabel* value = At(new QLabel("9-Speed", &dialog), 200, 70, 80, 16);  // a value over its details
    QTextEdit* details = At(new QTextEdit(&dialog), 200, 88, 170, 60);
    Drawn() { dialog.resize(480, 260); }
};

TEST(DialogKeys, CaptionsGetFreeKeysThatFocusTheirControls) {
    Drawn d;
    DialogKeys(d.dialog);
    d.dialog.show();
    QApplication::setActiveWindow(&d.dialog);
    // Each caption keys the first letter of a word that no other control uses.
    EXPECT_EQ(d.due->text(), "&Due Date:");
    EXPECT_EQ(d.due->buddy(), d.dueBox);
    EXPECT_EQ(d.size->text(), "S&ize:") << "S is Show's";
    EXPECT_EQ(d.size->buddy(), d.sizeList);
    EXPECT_EQ(d.notes->text(), "&Notes:") << "the box under it";
    EXPECT_EQ(d.notes->buddy(), d.notesBox);
    for (QLabel* untouched : {d.total, d.markup, d.distant, d.value}) {
        SCOPED_TRACE(untouched->text().toStdString());
        EXPECT_EQ(untouched->buddy(), nullptr);
        EXPECT_FALSE(untouched->text().contains('&'));
    }

    const struct {
        Qt::Key key;
        QWidget* control;
    } keys[] = {{Qt::Key_D, d.dueBox}, {Qt::Key_I, d.sizeList}, {Qt::Key_N, d.notesBox}};
    for (const auto& k : keys) {
        d.ok->setFocus();
        QTest::keyClick(d.ok, k.key, Qt::AltModifier);
        EXPECT_EQ(QApplication::focusWidget(), k.control) << QKeySequence(k.key).toString().toStdString();
    }
    // A second showing keys nothing twice.
    d.dialog.hide();
    DialogKeys(d.dialog);
    d.dialog.show();
    EXPECT_EQ(d.due->text(), "&Due Date:");
}

// The program ended where Qt could not go on: thrown out of the delivery of
// the event, so that the test goes on.
struct Ended {};
[[noreturn]] void EndWithinTheTest() {
    throw Ended{};
}

// Memory running out as the captions get their keys, at each allocation of
// the program's own as the dialog shows: the dialog shows, its captions left
// without keys (harmless), rather than the program ending; the next showing
// gives them.
TEST(DialogKeys, CaptionsGoWithoutKeysWhereMemoryRunsOutAsTheDialogShows) {
    using qel::testing::AllocationCount;
    auto showing = [](QDialog& dialog) {
        QShowEvent show;
        QCoreApplication::sendEvent(&dialog, &show);
    };
    long count = 0;
    {
        Drawn d;
        DialogKeys(d.dialog);
        const AllocationCount counting;
        showing(d.dialog);
        count = counting.Counted();
        ASSERT_EQ(d.due->text(), "&Due Date:");
    }
    ASSERT_GT(count, 0);
    Application::SetEscape(&EndWithinTheTest);
    for (long n = 1; n <= count; ++n) {
        SCOPED_TRACE("allocation " + std::to_string(n) + " of " + std::to_string(count));
        Drawn d;
        DialogKeys(d.dialog);
        bool ended = false;
        try {
            const AllocationCount failing(n);
            showing(d.dialog);
            EXPECT_TRUE(failing.Failed());
        } catch (const Ended&) {
            ended = true;
        }
        EXPECT_FALSE(ended) << "the program ended";
        // A caption has its key and its control, or neither.
        for (const QLabel* caption : {d.due, d.size, d.notes})
            EXPECT_EQ(caption->text().contains('&'), caption->buddy() != nullptr)
                << caption->text().toStdString();
        showing(d.dialog);
        EXPECT_EQ(d.due->text(), "&Due Date:");
        EXPECT_EQ(d.due->buddy(), d.dueBox);
        EXPECT_EQ(d.size->text(), "S&ize:");
        EXPECT_EQ(d.notes->buddy(), d.notesBox);
    }
    Application::SetEscape(nullptr);
}

TEST(DialogKeys, TabLeavesTextBoxesAndGrids) {
    QDialog dialog;
    auto* text = At(new QTextEdit(&dialog), 10, 10, 200, 60);
    auto* grid = At(new vbalGrid(&dialog), 10, 80, 200, 100);
    auto* after = At(new QLineEdit(&dialog), 10, 190, 200, 20);
    grid->AddColumn("A");
    grid->AddColumn("B");
    for (int r = 0; r < 3; ++r)
        grid->AddRow();
    DialogKeys(dialog);
    dialog.show();
    QApplication::setActiveWindow(&dialog);

    text->setFocus();
    text->setPlainText("idea");
    QTest::keyClick(text, Qt::Key_Tab);
    EXPECT_EQ(text->toPlainText(), "idea") << "no tab typed";
    EXPECT_EQ(QApplication::focusWidget(), grid);
    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), after) << "one Tab leaves the grid, whatever its cells";
}

// OK the default, Close beside it; both keep Enter to themselves until the
// dialog is shown, as the method dialogs build them.
template <class Window> struct WithDefault {
    Window window;
    QLineEdit* box = At(new QLineEdit(&window), 10, 10, 100, 20);
    QPushButton* ok = At(new QPushButton("OK", &window), 10, 40, 80, 24);
    QPushButton* close = At(new QPushButton("Close", &window), 100, 40, 80, 24);
    QStringList pressed;
    WithDefault() {
        ok->setDefault(true);
        for (QPushButton* b : {ok, close}) {
            b->setAutoDefault(false);
            QObject::connect(b, &QPushButton::clicked, [this, b] { pressed << b->text(); });
        }
        DialogKeys(window);
        window.show();
        QApplication::setActiveWindow(&window);
    }
    // The buttons the key pressed, by caption.
    std::string Enter(QWidget* at, Qt::Key key = Qt::Key_Return) {
        pressed.clear();
        at->setFocus();
        QTest::keyClick(at, key);
        return pressed.join(' ').toStdString();
    }
};

// Enter presses the default button from a box, in a dialog and in a window
// that is no dialog alike; on another button, it presses that button.
template <class Window> void EnterPressesTheRightButton() {
    WithDefault<Window> w;
    EXPECT_EQ(w.Enter(w.box), "OK");
    EXPECT_EQ(w.Enter(w.box, Qt::Key_Enter), "OK");
    EXPECT_EQ(w.Enter(w.close), "Close") << "not OK";
    EXPECT_EQ(w.Enter(w.ok), "OK");
    EXPECT_EQ(w.Enter(w.box), "OK") << "OK is the default again";
    w.ok->hide();
    EXPECT_EQ(w.Enter(w.box), "") << "a hidden default is not pressed";
}

TEST(DialogKeys, EnterPressesTheDefaultOrTheFocusedButtonInADialog) {
    EnterPressesTheRightButton<QDialog>();
}

TEST(DialogKeys, EnterPressesTheDefaultOrTheFocusedButtonInAToolWindow) {
    EnterPressesTheRightButton<QWidget>();
}

// Without a default button Enter presses nothing from a box, and the buttons
// are left as they were made.
TEST(DialogKeys, AWindowWithoutADefaultButtonKeepsItsButtons) {
    QWidget window;
    auto* box = At(new QLineEdit(&window), 10, 10, 100, 20);
    auto* apply = At(new QPushButton("Apply", &window), 10, 40, 80, 24);
    apply->setAutoDefault(false);
    int clicks = 0;
    QObject::connect(apply, &QPushButton::clicked, [&] { ++clicks; });
    DialogKeys(window);
    window.show();
    QApplication::setActiveWindow(&window);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(apply->autoDefault());
}

TEST(Grid, RaisesKeyDownForTheKeysItGets) {
    vbalGrid grid;
    grid.AddColumn("A");
    grid.AddRow();
    EXPECT_FALSE(grid.tabKeyNavigation());
    std::vector<std::pair<int, int>> keys;
    QObject::connect(&grid, &vbalGrid::KeyDown, [&](int key, int shift) { keys.emplace_back(key, shift); });
    QTest::keyClick(&grid, Qt::Key_Space);
    QTest::keyClick(&grid, Qt::Key_Down, Qt::ShiftModifier);
    // Shift itself comes first, as the key a person presses first.
    EXPECT_EQ(keys,
              (std::vector<std::pair<int, int>>{{Qt::Key_Space, 0}, {Qt::Key_Shift, 1}, {Qt::Key_Down, 1}}));
}

TEST(MenuKeys, F10OpensTheFirstMenuAndCtrlQExits) {
    QMainWindow window;
    QMenu* file = window.menuBar()->addMenu("&File");
    QAction* exit = file->addAction("E&xit");
    window.menuBar()->addMenu("&View")->addAction("&Zoom");
    auto* box = new QLineEdit(&window);
    window.setCentralWidget(box);
    int exits = 0;
    QObject::connect(exit, &QAction::triggered, [&] { ++exits; });
    MenuKeys(window, *exit);
    window.show();
    QApplication::setActiveWindow(&window);

    box->setFocus();
    QTest::keyClick(box, Qt::Key_F10);
    EXPECT_TRUE(file->isVisible()) << "F10 opens File";
    QTest::keyClick(file, Qt::Key_Escape);
    EXPECT_FALSE(file->isVisible());
    EXPECT_EQ(box->text(), "");

    QApplication::setActiveWindow(&window);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(exit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q)) << "shown beside Exit";
}

// The control with the focus is framed: a check box, a button, a combo box;
// a text box shows its own frame and gets none.
TEST(DialogKeys, TheFocusedControlIsFramedButTextBoxesShowTheirOwn) {
    Drawn d;
    DialogKeys(d.dialog);
    d.dialog.show();
    QApplication::setActiveWindow(&d.dialog);
    const auto framed = [](QWidget* w) {
        const QWidget* mark = w->findChild<QWidget*>("qelFocusMark", Qt::FindDirectChildrenOnly);
        return mark && mark->isVisible() && mark->geometry() == w->rect();
    };
    for (QWidget* w : std::initializer_list<QWidget*>{d.show, d.ok, d.sizeList}) {
        w->setFocus(Qt::TabFocusReason);
        EXPECT_TRUE(framed(w)) << w->metaObject()->className();
    }
    d.dueBox->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(framed(d.dueBox));
    for (QWidget* w : std::initializer_list<QWidget*>{d.show, d.ok, d.sizeList})
        EXPECT_FALSE(framed(w)) << "the frame went with the focus";
}

// Esc in a window that is no dialog presses its Close or Cancel button, and
// never a button that does work, even the window's only one.
TEST(DialogKeys, EscInAWindowThatIsNoDialogPressesCloseOrCancelOnly) {
    struct Case {
        std::vector<const char*> buttons;
        const char* pressed; // nullptr: none
    };
    const Case cases[] = {{{"&Close", "Save"}, "&Close"},
                          {{"OK", "Cancel"}, "Cancel"},
                          {{"&Calculate"}, nullptr},
                          {{"OK"}, nullptr},
                          {{"Save", "Print"}, nullptr}};
    for (const Case& c : cases) {
        QWidget window;
        auto* box = At(new QLineEdit(&window), 10, 10, 100, 20);
        QString pressed;
        int x = 10;
        for (const char* caption : c.buttons) {
            auto* b = At(new QPushButton(caption, &window), x, 40, 80, 24);
            QObject::connect(b, &QPushButton::clicked, [&pressed, b] { pressed = b->text(); });
            x += 90;
        }
        DialogKeys(window);
        window.show();
        QApplication::setActiveWindow(&window);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Escape);
        EXPECT_EQ(pressed.toStdString(), c.pressed ? c.pressed : "") << c.buttons.front();
    }
}

// A box closing gives the keyboard back to the tool window that asked it.
// Where the keyboard goes after that is the person's (keys or a click, to
// any window), and stays there.
TEST(TakeKeyboardOnShow, AClosedBoxGivesTheKeyboardBackAndLeavesLaterMovesAlone) {
    QMainWindow main;
    main.setObjectName("main");
    main.resize(400, 300);
    main.show();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    auto* tool = new QWidget(&main, Qt::Tool);
    tool->resize(200, 100);
    TakeKeyboardOnShow(*tool);
    tool->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == tool; }));

    enum class Then { Keys, Click };
    for (const Then then : {Then::Keys, Then::Click}) {
        SCOPED_TRACE(then == Then::Keys ? "the person moves with keys" : "the person clicks the main window");
        QDialog box(tool);
        TakeKeyboardOnShow(box);
        box.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &box; }));
        box.hide();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == tool; }));
        if (then == Then::Click) QTest::mousePress(&main, Qt::LeftButton, {}, QPoint(50, 50));
        main.activateWindow();
        QTest::qWait(100);
        EXPECT_EQ(QApplication::activeWindow(), &main);
        if (then == Then::Click) QTest::mouseRelease(&main, Qt::LeftButton, {}, QPoint(50, 50));
        tool->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == tool; }));
    }
}

// A window that hides while another program has the keyboard leaves it
// there.
TEST(TakeKeyboardOnShow, AWindowHidingWhileAnotherProgramHasTheKeyboardLeavesIt) {
    QMainWindow main;
    main.resize(400, 300);
    main.show();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    QDialog progress(&main);
    TakeKeyboardOnShow(progress);
    progress.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &progress; }));
    // The person goes to another program: no window here has the keyboard.
    QApplication::setActiveWindow(nullptr);
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    progress.hide();
    QTest::qWait(100);
    EXPECT_EQ(QApplication::activeWindow(), nullptr) << "the keyboard was taken from the other program";
}

} // namespace
