/*
 * Checks two Qt controls by their public calls: a frame whose focus mark must change what is
 * painted, and a tab control reached by key, by order of adding and by place on the bar. The tab
 * tests that watch events attach a TabLog and compare the keys it gathers with the tabs chosen by
 * code, mouse or keyboard. The log holds only what is raised after track() has run, so where a
 * test calls it decides which events count. The control's own positions count from 1, those of
 * QTabBar from 0.
 */
#include "qel/error.h"
#include "qel/gui/frame_control.h"
#include "qel/gui/tab_control.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QKeySequence>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace qel::gui;

TEST(FrameControl, FocusMarkTogglesAndShows) {
    qelFrameControl frame(" View ");
    frame.resize(160, 80);
    EXPECT_EQ(frame.Caption(), " View ");
    EXPECT_FALSE(frame.Focus());
    // grab() paints the widget into a pixmap without its being shown. This picture is the
    // reference for both comparisons below.
    const QImage plain = frame.grab().toImage();
    frame.Focus(true);
    EXPECT_TRUE(frame.Focus());
    const QImage marked = frame.grab().toImage();
    EXPECT_NE(plain, marked) << "the mark must show";
    frame.Focus(false);
    EXPECT_FALSE(frame.Focus());
    EXPECT_EQ(frame.grab().toImage(), plain) << "clearing the mark restores the plain look";
    // For a name the class does not declare, setProperty() would only store a dynamic property and
    // leave Focus() false; so "Focus" must be a declared property over the same state.
    frame.setProperty("Focus", true);
    EXPECT_TRUE(frame.Focus());
}

struct TabLog {
    QStringList selected;
    QStringList clicked;
};

// Signals within one thread are delivered directly, so an entry is in the caller's log as soon as
// the call that raised it returns.
static void track(qelTabControl& tabs, TabLog& log) {
    QObject::connect(&tabs, &qelTabControl::TabSelected, [&log](qelTab* t) { log.selected << t->Key(); });
    QObject::connect(&tabs, &qelTabControl::TabClick, [&log](qelTab* t) { log.clicked << t->Key(); });
}

TEST(TabControl, AddingTabsSelectsNothingAndCodeSelectionFires) {
    qelTabControl tabs;
    TabLog log;
    track(tabs, log);
    tabs.Add("General");
    tabs.Add("Scoring");
    // Without a caption the key serves as one; the third argument sets a caption apart from the
    // key.
    tabs.Add("Chart", {}, "Chart caption");
    EXPECT_TRUE(log.selected.isEmpty()) << "adding tabs is no selection";
    EXPECT_EQ(tabs.Count(), 3);
    EXPECT_EQ(tabs.Item("Scoring").Caption(), "Scoring");
    EXPECT_EQ(tabs.Item("Chart").Caption(), "Chart caption");

    // The first tab is already current: selecting it from code must still fire.
    tabs.Item("General").Selected(true);
    EXPECT_EQ(log.selected, QStringList{"General"});
    tabs.Item("Chart").Selected(true);
    // The log adds up over the test: one more entry shows that this selection fired exactly once.
    EXPECT_EQ(log.selected, (QStringList{"General", "Chart"}));
    EXPECT_TRUE(tabs.Item("Chart").Selected());
    EXPECT_FALSE(tabs.Item("General").Selected());
    EXPECT_EQ(tabs.SelectedTab()->Key(), "Chart");
}

// A tab's caption is a person's own text (a template's column label): each
// "&" shows as itself and takes no key, and Caption gives it back as written,
// whether given on adding or set later.
TEST(TabControl, CaptionsShowEachAmpersandAsWritten) {
    const QStringList captions = {"R&D", "A && B", "&", "Fit & Finish"};
    qelTabControl tabs;
    // The QAction serves as a decoder: iconText() drops mnemonic marks and turns a doubled "&"
    // into one, so "R&&D" on the bar reads back as "R&D".
    const auto shownAsWritten = [&](qelTab& tab, const QString& caption) {
        const QString onBar = tabs.tabBar()->tabText(tab.DisplayIndex() - 1);
        QAction shown;
        shown.setText(onBar);
        EXPECT_EQ(shown.iconText().toStdString(), caption.toStdString());
        EXPECT_TRUE(QKeySequence::mnemonic(onBar).isEmpty()) << onBar.toStdString();
        EXPECT_EQ(tab.Caption().toStdString(), caption.toStdString());
    };
    for (const QString& caption : captions) {
        SCOPED_TRACE(caption.toStdString());
        // The prefixes keep the two keys of one caption apart, since Add throws on a key already
        // in use.
        shownAsWritten(tabs.Add("added " + caption, {}, caption), caption);
        qelTab& set = tabs.Add("set " + caption);
        set.Caption(caption);
        shownAsWritten(set, caption);
    }
}

TEST(TabControl, UserClickFiresClickAndSelected) {
    qelTabControl tabs;
    tabs.resize(300, 200);
    TabLog log;
    track(tabs, log);
    tabs.Add("General");
    tabs.Add("Scoring");
    tabs.show();
    // The bar must be laid out before tabRect() can give the point to click.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tabs));
    QTabBar* bar = tabs.tabBar();
    // Place 1 is the second tab. The first is already current, so clicking it would not change the
    // tab.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    EXPECT_EQ(log.clicked, QStringList{"Scoring"});
    EXPECT_EQ(log.selected, QStringList{"Scoring"});
}

// Ctrl+Tab and Ctrl+Page Down step to the next tab shown, with Shift or Page
// Up back, round the ends, from a control on a page; a step is the user's
// choice, so it raises TabClick as a click would.
TEST(TabControl, CtrlTabStepsThroughTheTabsFromAPage) {
    QWidget window;
    auto* tabs = new qelTabControl(&window);
    tabs->setGeometry(0, 0, 300, 200);
    // This box is a child of the tab control, the other one a sibling of it; that is what sets the
    // two cases apart.
    auto* page = new QLineEdit(tabs);
    page->setGeometry(10, 40, 100, 20);
    auto* outside = new QLineEdit(&window);
    outside->setGeometry(10, 210, 100, 20);
    window.resize(320, 240);
    tabs->Add("General");
    tabs->Add("Scoring");
    tabs->Add("Chart");
    tabs->Item("General").Selected(true);
    // Attached after General is selected, so that the log holds the key steps alone.
    TabLog log;
    track(*tabs, log);
    window.show();
    QApplication::setActiveWindow(&window);
    page->setFocus();
    // Each step starts where the one before ended, so their order matters: General to Scoring,
    // Chart, round the end to General, back round to Chart, then Scoring. Qt reports Tab with
    // Shift as Key_Backtab.
    const struct {
        QKeyCombination keys;
        const char* selected;
    } steps[] = {{Qt::CTRL | Qt::Key_Tab, "Scoring"},
                 {Qt::CTRL | Qt::Key_PageDown, "Chart"},
                 {Qt::CTRL | Qt::Key_Tab, "General"},
                 {Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab, "Chart"},
                 {Qt::CTRL | Qt::Key_PageUp, "Scoring"}};
    QStringList expected;
    for (const auto& s : steps) {
        QTest::keyClick(page, s.keys.key(), s.keys.keyboardModifiers());
        expected << s.selected;
        EXPECT_EQ(tabs->SelectedTab()->Key(), s.selected);
        EXPECT_EQ(QApplication::focusWidget(), page) << "the focus stays";
    }
    EXPECT_EQ(log.selected, expected);
    EXPECT_EQ(log.clicked, expected);
    // Outside the control and its pages the keys are not the control's.
    outside->setFocus();
    QTest::keyClick(outside, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(tabs->SelectedTab()->Key(), "Scoring");
}

TEST(TabControl, KeysAndPositions) {
    qelTabControl tabs;
    tabs.Add("A");
    tabs.Add("C");
    tabs.Add("B", 2); // shown between A and C
    // B is the third tab added but the second shown. Item() with a number goes by the order of
    // adding, so Item(2) is C.
    EXPECT_EQ(tabs.Item("B").Index(), 3);
    EXPECT_EQ(tabs.Item("B").DisplayIndex(), 2);
    EXPECT_EQ(tabs.Item(2).Key(), "C");
    EXPECT_TRUE(tabs.Exists("A"));
    EXPECT_FALSE(tabs.Exists("Z"));
    EXPECT_THROW(tabs.Item("Z"), qel::Error);
    EXPECT_THROW(tabs.Add("A"), qel::Error);
    tabs.Remove("C");
    // Three added less one removed; a tab left behind by the refused Add("A") would make this 3.
    EXPECT_EQ(tabs.Count(), 2);
}

TEST(TabControl, DraggedOrderIsReported) {
    qelTabControl tabs;
    tabs.Add("Default");
    tabs.Add("Column 1");
    tabs.Add("Column 2");
    TabLog log;
    track(tabs, log);
    // What the bar does when the user drops a dragged tab.
    tabs.tabBar()->moveTab(2, 0);
    // Column 2 went from place 3 to the front and pushed Default from 1 to 2.
    EXPECT_EQ(tabs.Item("Column 2").DisplayIndex(), 1);
    EXPECT_EQ(tabs.Item("Default").DisplayIndex(), 2);
    EXPECT_EQ(tabs.Item("Column 2").Index(), 3) << "the order of adding stays";
    EXPECT_TRUE(log.selected.isEmpty()) << "moving a tab selects nothing new";
}

TEST(TabControl, ReadyIsRaisedOnceWhenFirstShown) {
    qelTabControl tabs;
    int ready = 0;
    QObject::connect(&tabs, &qelTabControl::Ready, [&] { ++ready; });
    tabs.Add("General");
    EXPECT_EQ(ready, 0);
    tabs.show();
    // A signal tied to every showing would be counted twice after this.
    tabs.hide();
    tabs.show();
    EXPECT_EQ(ready, 1);
}
