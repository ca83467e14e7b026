/*
 * Tests the smaller controls of the GUI library and its colour and font helpers through their
 * public methods, with signals counted by lambdas. Pictures are plain colour swatches, so a test
 * can tell by one pixel which one an item shows. The widgets and pixmaps need a running
 * QApplication. Most expected numbers depend on the steps before them, so the order within a test
 * matters.
 */
#include "qel/error.h"
#include "qel/gui/image_combo.h"
#include "qel/gui/image_list.h"
#include "qel/gui/ole_color.h"
#include "qel/gui/screen_fonts.h"
#include "qel/gui/status_bar.h"
#include "qel/gui/tree_view.h"
#include "qel/gui/up_down.h"

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QPalette>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace qel::gui;

namespace {
QPixmap swatch(Qt::GlobalColor c) {
    QPixmap p(16, 16);
    p.fill(c);
    return p;
}
// Reads a pixel in the middle, away from any blending at the edges.
QRgb centreOf(const QIcon& icon) {
    return icon.pixmap(16, 16).toImage().pixel(8, 8);
}
} // namespace

// An OLE colour holds red in its lowest byte, the reverse of qRgb, or a system colour's number
// with the top bit set.
TEST(OleColor, RgbSystemAndInvalidColours) {
    EXPECT_EQ(BrushColor(0x0000FF)->rgb(), qRgb(255, 0, 0));
    // 0x56 is the low byte and so red, 0x34 green and 0x12 blue.
    EXPECT_EQ(BrushColor(0x123456)->rgb(), qRgb(0x56, 0x34, 0x12));
    EXPECT_EQ(BrushColor(static_cast<long>(0x8000000DL))->rgb(),
              QApplication::palette().color(QPalette::Highlight).rgb());
    EXPECT_FALSE(BrushColor(-1).has_value()) << "-1 names system colour 31, which does not exist";
    EXPECT_EQ(TranslateColor(0x00ABCDEF), 0x00ABCDEF);
    EXPECT_EQ(TranslateColor(-1), -1);
    // Number 0x31 names no system colour, so the answer is -1, while 0x0F below gives the
    // palette's button colour.
    EXPECT_EQ(TranslateColor(static_cast<long>(0x80000031L)), -1);
    EXPECT_EQ(TranslateColor(static_cast<long>(0x8000000FL)),
              QColorToOle(QApplication::palette().color(QPalette::Button)));
    // The second argument is what comes back for a colour that cannot be translated.
    EXPECT_EQ(OleToQColor(-1, Qt::green), QColor(Qt::green));
}

TEST(TreeView, NodesWithPicturesAndCheckBoxes) {
    qelImgList images;
    for (auto c : {Qt::red, Qt::green, Qt::blue, Qt::yellow})
        images.Add(swatch(c));
    qelTreeView tree;
    tree.ImageList(&images);
    // The nodes get the numbers 1 to 5 in this order: AF, G1, I1, Ungrouped, I2. The references
    // stay usable while more nodes are added, since each node is allocated by itself.
    qelNode& root = tree.Add(nullptr, tvwChild, "AF", "Problem", 3);
    qelNode& group = tree.Add(&root, tvwChild, "G1", "Group one", 0);
    tree.Add(&group, tvwChild, "I1", "Idea one", 1);
    qelNode& ungrouped = tree.Add(&root, tvwChild, "Ungrouped", "Ungrouped Ideas", 2);
    tree.Add(&ungrouped, tvwChild, "I2", "Loose idea", 2);

    EXPECT_EQ(tree.Count(), 5);
    EXPECT_EQ(tree.Item(3).Text(), "Idea one");
    EXPECT_EQ(tree.Item(3).Parent(), &group);
    EXPECT_EQ(tree.Item(1).Parent(), nullptr);
    EXPECT_EQ(tree.Item("Ungrouped").Image(), 2);
    // G1 and Ungrouped; the ideas below them do not count as children of the root.
    EXPECT_EQ(root.Children(), 2);
    // Picture numbers count from 0.
    EXPECT_EQ(centreOf(tree.Item("AF").item()->icon(0)), QColor(Qt::yellow).rgb());
    // The swatches were added as red 0, green 1, blue 2 and yellow 3, so G1 with picture 0 is red
    // and AF with 3 is yellow.
    EXPECT_EQ(centreOf(tree.Item("G1").item()->icon(0)), QColor(Qt::red).rgb());
    // The key is taken, though by a node at another level: keys are unique in the whole tree.
    EXPECT_THROW(tree.Add(nullptr, tvwChild, "G1", "again"), qel::Error);
    EXPECT_THROW(tree.Item(6), qel::Error);
    EXPECT_THROW(tree.Item("none"), qel::Error);

    // Code sets check boxes silently; the user's tick raises nodeCheck.
    std::vector<QString> checked;
    QObject::connect(&tree, &qelTreeView::nodeCheck, [&](qelNode* n) { checked.push_back(n->Key()); });
    tree.Item("I1").Checked(true);
    EXPECT_TRUE(tree.Item("I1").Checked());
    EXPECT_TRUE(checked.empty());
    // Going straight to the item bypasses qelNode::Checked, so codeChange_ is not set and the tree
    // takes it for the user's doing.
    tree.Item("I2").item()->setCheckState(0, Qt::Checked); // what a click on the box does
    EXPECT_EQ(checked, std::vector<QString>{"I2"});
    tree.Item("I2").Text("Renamed");
    EXPECT_EQ(checked.size(), 1u) << "a new text is no tick";

    tree.Clear();
    EXPECT_EQ(tree.Count(), 0);
    EXPECT_EQ(tree.topLevelItemCount(), 0);
}

TEST(TreeView, UserClickOnCheckBoxRaisesNodeCheck) {
    qelTreeView tree;
    tree.resize(200, 200);
    tree.Add(nullptr, tvwChild, "A", "Alpha");
    tree.show();
    // The click below needs a laid-out window, or the item's rectangle would mean nothing.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    int ticks = 0;
    QObject::connect(&tree, &qelTreeView::nodeCheck, [&](qelNode*) { ++ticks; });
    // Aims at the middle of the box: with an indicator 16 wide, that is 3 + 8 = 11 pixels from the
    // left of the row.
    const QRect r = tree.visualItemRect(tree.Item(1).item());
    QTest::mouseClick(
        tree.viewport(), Qt::LeftButton, {},
        QPoint(r.left() + 3 + tree.style()->pixelMetric(QStyle::PM_IndicatorWidth) / 2, r.center().y()));
    // Wherever the platform style puts the box, a click on it or the space key ticks it.
    if (ticks == 0) {
        tree.setCurrentItem(tree.Item(1).item());
        QTest::keyClick(tree.viewport(), Qt::Key_Space);
    }
    // Exactly one, so a single tick by mouse or key is not reported twice.
    EXPECT_EQ(ticks, 1);
    EXPECT_TRUE(tree.Item(1).Checked());
}

// Entries and pictures both count from 1 here, unlike the pictures of the tree.
TEST(ImageCombo, EntriesKeysPicturesAndSelection) {
    qelImgList images;
    for (auto c : {Qt::red, Qt::green, Qt::blue})
        images.Add(swatch(c));
    ImageCombo combo;
    combo.ImageList(&images);
    int clicks = 0;
    QObject::connect(&combo, &ImageCombo::Click, [&] { ++clicks; });
    combo.Add({}, "", "QFD", 2);
    combo.Add({}, "pugh", "Pugh", 3);
    // Position 1 puts this entry first, so QFD moves to 2 and Pugh to 3, which the checks below
    // rely on.
    combo.Add(1, "ahp", "AHP (Importance)", 1, 0, 1);
    EXPECT_EQ(clicks, 0) << "adding selects nothing";
    EXPECT_FALSE(combo.SelectedItem().has_value());
    EXPECT_EQ(combo.Count(), 3);
    EXPECT_EQ(combo.Item(1).Text, "AHP (Importance)");
    EXPECT_EQ(combo.Item(1).Indentation, 1);
    EXPECT_EQ(combo.Item("pugh").Index, 3);
    // Picture numbers count from 1 into the image list.
    EXPECT_EQ(centreOf(combo.itemIcon(2)), QColor(Qt::blue).rgb());
    EXPECT_EQ(centreOf(combo.itemIcon(1)), QColor(Qt::green).rgb());

    combo.SelectedItem(2);
    EXPECT_EQ(clicks, 1) << "selecting from code raises Click";
    ASSERT_TRUE(combo.SelectedItem().has_value());
    EXPECT_EQ(combo.SelectedItem()->Text, "QFD");
    EXPECT_EQ(combo.SelectedItem()->Image, 2);
    EXPECT_EQ(combo.Text(), "QFD");
    // The refused entry has a key already in use; the empty key of QFD is no obstacle to others.
    EXPECT_THROW(combo.Add({}, "pugh", "again"), qel::Error);
    EXPECT_THROW(combo.Item(9), qel::Error);
    combo.Clear();
    EXPECT_EQ(combo.Count(), 0);
    EXPECT_EQ(combo.Text(), "");
}

TEST(UpDown, StepsWithinTheRangeAndRaisesChange) {
    UpDown ud;
    ud.Min(0);
    ud.Max(10000);
    ud.Increment(100);
    // Set before the signal is connected, so it is not among the changes counted.
    ud.Value(500);
    int changes = 0;
    QObject::connect(&ud, &UpDown::Change, [&] { ++changes; });
    ud.findChild<QToolButton*>("up")->click();
    EXPECT_EQ(ud.Value(), 600);
    ud.findChild<QToolButton*>("down")->click();
    ud.findChild<QToolButton*>("down")->click();
    // 500 goes up to 600, then down twice by 100 to 400: three steps, three changes.
    EXPECT_EQ(ud.Value(), 400);
    EXPECT_EQ(changes, 3);
    ud.Value(400);
    EXPECT_EQ(changes, 3) << "no change, no event";
    ud.Value(12000);
    EXPECT_EQ(ud.Value(), 10000);
    ud.StepUp();
    EXPECT_EQ(ud.Value(), 10000);
    ud.Value(-5);
    EXPECT_EQ(ud.Value(), 0);
    // Only two more since the third: 400 to 10000 and 10000 to 0. The step up at the maximum
    // changed nothing.
    EXPECT_EQ(changes, 5);

    UpDown reversed; // a range given high to low steps the other way
    reversed.Min(5);
    reversed.Max(0);
    reversed.Value(2);
    // A step goes from Min towards Max, so with 5 and 0 up means 2 to 1.
    reversed.StepUp();
    EXPECT_EQ(reversed.Value(), 1);
}

TEST(StatusBar, PanelsByNumber) {
    StatusBar bar;
    EXPECT_EQ(bar.AddPanel(), 1);
    EXPECT_EQ(bar.AddPanel("Position: 0", 120), 2);
    bar.PanelText(1, "Formula Status: OK");
    EXPECT_EQ(bar.PanelText(1), "Formula Status: OK");
    bar.PanelVisible(2, false);
    EXPECT_FALSE(bar.PanelVisible(2));
    // The bar is not on screen here, so the true that follows is the panel's own setting, not
    // whether it can be seen.
    bar.PanelVisible(2, true);
    EXPECT_TRUE(bar.PanelVisible(2));
    // There are two panels, numbered from 1, so 3 is one too many.
    EXPECT_THROW(bar.PanelText(3), qel::Error);
}

TEST(ScreenFonts, AScriptFixesTheListUntilItEnds) {
    // Taken before any script, to compare with at the end once both have been destroyed.
    const QStringList system = ScreenFontNames();
    {
        ScreenFontsScript outer({"Verdana", "", "arial", "Arial", "Book Antiqua"});
        EXPECT_EQ(ScreenFontNames(), (QStringList{"Verdana", "", "arial", "Arial", "Book Antiqua"}));
        // Sorted without regard to case; names equal but for case keep their order.
        EXPECT_EQ(SortedScreenFontNames(), (QStringList{"arial", "Arial", "Book Antiqua", "Verdana"}));
        {
            // Scripts nest: the inner one hides the outer, and its end brings back the five names,
            // not the system's.
            ScreenFontsScript inner({"Tahoma"});
            EXPECT_EQ(ScreenFontNames(), QStringList{"Tahoma"});
        }
        EXPECT_EQ(ScreenFontNames().size(), 5);
    }
    EXPECT_EQ(ScreenFontNames(), system);
}

// The database names a family that several foundries make once for each, with
// the foundry in brackets: a dialog lists, and a cell takes, the family alone.
TEST(ScreenFonts, FamiliesComeWithoutTheirFoundryAndOnce) {
    // Only a bracket at the end counts as a foundry: both C059 entries become one, in the place of
    // the first, while Odd [1] Name stays whole.
    ScreenFontsScript fonts({"C059 [UKWN]", "C059 [URW]", "Arial", "Nimbus Sans [UKWN]", "Odd [1] Name"});
    EXPECT_EQ(ScreenFontNames(), (QStringList{"C059", "Arial", "Nimbus Sans", "Odd [1] Name"}));
    EXPECT_EQ(SortedScreenFontNames(), (QStringList{"Arial", "C059", "Nimbus Sans", "Odd [1] Name"}));
}

// A font list shows the font a cell names, installed or not: a name the list
// lacks is added where the sorted list would have it, and selected.
TEST(ScreenFonts, AFontTheListLacksIsAddedInItsPlace) {
    const QStringList sorted{"Arial", "C059", "Tahoma"};
    QComboBox box;
    box.addItems(sorted);
    QListWidget list;
    list.addItems(sorted);
    // Also checks that the combo box and the list widget hold the same names, so one comparison
    // serves for both.
    auto entries = [&] {
        QStringList inBox, inList;
        for (int i = 0; i < box.count(); ++i)
            inBox << box.itemText(i);
        for (int i = 0; i < list.count(); ++i)
            inList << list.item(i)->text();
        EXPECT_EQ(inBox, inList);
        return inBox;
    };
    // Each row builds on the lists left by the one before. C059 is found and adds nothing; arial
    // differs in case from Arial, so it is added, right after it; Zapf goes to the end.
    const std::pair<QString, QStringList> steps[] = {
        {"C059", sorted},
        {"Book Antiqua", {"Arial", "Book Antiqua", "C059", "Tahoma"}},
        {"arial", {"Arial", "arial", "Book Antiqua", "C059", "Tahoma"}},
        {"Zapf", {"Arial", "arial", "Book Antiqua", "C059", "Tahoma", "Zapf"}},
    };
    for (const auto& [name, after] : steps) {
        SCOPED_TRACE(name.toStdString());
        SelectFontName(box, name);
        SelectFontName(list, name);
        EXPECT_EQ(entries(), after);
        EXPECT_EQ(box.currentText(), name);
        EXPECT_EQ(list.currentItem()->text(), name);
    }
    // The last step left Zapf selected, and an empty name must neither clear that nor add a blank
    // entry.
    SelectFontName(box, "");
    EXPECT_EQ(box.currentText(), "Zapf") << "no name, no change";
}
