/*
 * Checks a list view against the Qt widget inside it: what each item stores, which actions raise
 * click events, and which picture is drawn. Items are numbered from 1 in the view's own calls but
 * from 0 in the inner QListWidget, so the tests that look at both shift by one. Each test builds
 * its own view, and the picture test reads pixel colours back from the widget's icons.
 */
#include "qel/error.h"
#include "qel/gui/image_list.h"
#include "qel/gui/list_view.h"

#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace qel::gui;

namespace {

QPixmap Filled(QColor colour, int side) {
    QPixmap p(side, side);
    p.fill(colour);
    return p;
}

// Four different colours, so one pixel tells both which list and which position a picture came
// from.
struct Lists {
    qelImgList large, small;
    Lists() {
        large.SetImageSize(32, 32);
        large.Add(Filled(Qt::red, 32));
        large.Add(Filled(Qt::blue, 32));
        small.Add(Filled(Qt::green, 16));
        small.Add(Filled(Qt::yellow, 16));
    }
};

QRgb CentreOf(const QIcon& icon, int side) {
    return icon.pixmap(side, side).toImage().pixel(side / 2, side / 2);
}

TEST(ListView, ItemsKeepTextKeyAndIconNumbersAndRefuseADoubledKey) {
    qelListView lv;
    EXPECT_EQ(lv.Add("", "QFD", 1, 3), 1);
    EXPECT_EQ(lv.Add("Template_3", "Mine", 5), 2);
    EXPECT_EQ(lv.Add("", "Pugh", 2, 4), 3); // empty keys never clash
    EXPECT_EQ(lv.Item(2).key, "Template_3");
    EXPECT_EQ(lv.Item(2).text, "Mine");
    EXPECT_EQ(lv.Item(2).icon, 5);
    EXPECT_EQ(lv.Item(3).smallIcon, 4);
    // The inner widget counts from 0, so its item 2 is the view's item 3.
    EXPECT_EQ(lv.widget()->item(2)->text(), "Pugh");
    try {
        lv.Add("Template_3", "Again");
        FAIL() << "a doubled key was taken";
    } catch (const qel::Error& e) {
        EXPECT_EQ(e.Number(), 35602);
    }
    // The refused Add must leave no half-added item behind.
    EXPECT_EQ(lv.Count(), 3);
    EXPECT_THROW(lv.Item(4), qel::Error);
    EXPECT_THROW(lv.Item(0), qel::Error);
    lv.Clear();
    EXPECT_EQ(lv.Count(), 0);
    EXPECT_EQ(lv.SelectedItem(), 0);
}

TEST(ListView, SelectingInCodeRaisesNothingAndTheUsersClicksRaiseTheirEvents) {
    qelListView lv;
    lv.Add("", "A");
    lv.Add("", "B");
    QSignalSpy clicks(&lv, &qelListView::ItemClick);
    QSignalSpy doubles(&lv, &qelListView::DblClick);
    lv.SelectedItem(2);
    EXPECT_EQ(lv.SelectedItem(), 2);
    EXPECT_EQ(clicks.count(), 0);

    // A real mouse click on the first item's place.
    lv.resize(300, 200);
    // The view is sized and shown first because the click point comes from the item's laid-out
    // rectangle.
    lv.show();
    QListWidget* w = lv.widget();
    QTest::mouseClick(w->viewport(), Qt::LeftButton, {}, w->visualItemRect(w->item(0)).center());
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.at(0).at(0).toInt(), 1);
    EXPECT_EQ(lv.SelectedItem(), 1);

    lv.DoubleClick(2);
    EXPECT_EQ(lv.SelectedItem(), 2);
    // The double click also raises an ItemClick: one from the mouse earlier plus this one makes
    // two.
    EXPECT_EQ(clicks.count(), 2);
    EXPECT_EQ(doubles.count(), 1);
}

TEST(ListView, ViewsTakeTheirOwnImageListAndAGhostedItemIsDimmed) {
    Lists images;
    qelListView lv;
    lv.Icons(&images.large);
    lv.SmallIcons(&images.small);
    lv.Add("", "A", 2, 1);
    lv.Add("", "None", 0, 0);
    QListWidget* w = lv.widget();
    // Icon numbers start at 1: large icon 2 is blue, and 0 on the next item means no picture.
    EXPECT_EQ(CentreOf(w->item(0)->icon(), 32), QColor(Qt::blue).rgb());
    EXPECT_TRUE(w->item(1)->icon().isNull());
    EXPECT_EQ(w->viewMode(), QListView::IconMode);

    lv.View(lvwList);
    EXPECT_EQ(w->viewMode(), QListView::ListMode);
    // Switching to the list view redraws the same item from its small icon number, 1, which is
    // green.
    EXPECT_EQ(CentreOf(w->item(0)->icon(), 16), QColor(Qt::green).rgb());

    lv.Ghosted(1, true);
    EXPECT_TRUE(lv.Item(1).ghosted);
    EXPECT_NE(CentreOf(w->item(0)->icon(), 16), QColor(Qt::green).rgb());
    lv.Ghosted(1, false);
    EXPECT_EQ(CentreOf(w->item(0)->icon(), 16), QColor(Qt::green).rgb());
}

} // namespace
