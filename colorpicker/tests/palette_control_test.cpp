// ColorPalette: geometry, selection, events, fills, files, tooltips and the
// stored properties.
#include "qelSwatchbox3/ColorPalette.h"
#include "qelSwatchbox3/mdlFunctions.h"

#include "qel/error.h"
#include "test_support.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace qelSwatchbox3;
using qelSwatchbox3::test::ErrorNumber;

namespace {

// The centre of box k of a default palette (8 columns, pitch 15).
QPoint Box(int k) {
    // Margin 4, then whole pitches, then half of the 12 pixel box. Box 9 is column 1, row 1, so
    // its centre is 25, 25.
    return {4 + (k % 8) * 15 + 6, 4 + (k / 8) * 15 + 6};
}

TEST(ColorPaletteControl, NewControlAndTheResizeRule) {
    ColorPalette pal;
    EXPECT_EQ(pal.ColorCount(), 48);
    EXPECT_EQ(pal.SelectedColor(), 0);
    EXPECT_EQ(pal.BoxSize(), 12);
    EXPECT_EQ(pal.BoxSpace(), 3);
    // 8 columns of 15 plus 6 make 126, and 6 rows of 15 plus 6 make 96.
    EXPECT_EQ(pal.size(), QSize(126, 96));
    EXPECT_EQ(pal.LastColumn(), 7);
    EXPECT_EQ(pal.LastRow(), 5);
    // Qt holds back the resize event of a hidden widget until it is shown, so this has to come
    // before the resize.
    pal.show();
    pal.resize(200, 100);
    // The size snaps down to whole boxes: 12 columns need 12 * 15 + 6 = 186, while 13 would need
    // 201. Height 100 falls back to 96 in the same way.
    EXPECT_EQ(pal.size(), QSize(186, 96));
    EXPECT_EQ(pal.LastColumn(), 11);
}

TEST(ColorPaletteControl, IndexFromPoint) {
    ColorPalette pal; // 126 x 96: columns 0..7, rows 0..5
    struct Case {
        int x, y;
        short index;
    };
    // Cells begin at 3, one pixel before the first box, and take in the gap. (17 - 3) / 15 is 0
    // and (18 - 3) / 15 is 1. 123 would be column 8 and 93 row 6, both past the end, hence -1.
    const Case cases[] = {{3, 3, 0},     {17, 3, 0},   {18, 3, 1},   {122, 3, 7},  {3, 18, 8},
                          {122, 90, 47}, {-20, 3, -1}, {3, -20, -1}, {123, 3, -1}, {3, 93, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(pal.IndexFromPoint(c.x, c.y), c.index) << c.x << "," << c.y;
}

TEST(ColorPaletteControl, BoxSizeAndSpaceMinimums) {
    ColorPalette pal;
    QSignalSpy changed(&pal, &ColorPalette::PropertyChanged);
    pal.BoxSize(12); // unchanged: nothing marked, no resize
    EXPECT_EQ(changed.count(), 0);
    pal.BoxSize(1); // ccInset needs 2, ccRaised 3
    EXPECT_EQ(pal.BoxSize(), 3);
    EXPECT_EQ(changed.count(), 1);
    // With both frame styles off the frames' minimums no longer apply: a space of 0 is kept, and
    // the size is held at 1.
    pal.ColorStyle(ccNone);
    pal.SelectionStyle(ccNone);
    pal.BoxSpace(0);
    EXPECT_EQ(pal.BoxSpace(), 0);
    pal.BoxSize(0);
    EXPECT_EQ(pal.BoxSize(), 1);
}

TEST(ColorPaletteControl, ClickMoveAndDrag) {
    ColorPalette pal;
    QSignalSpy click(&pal, &ColorPalette::Click);
    QSignalSpy over(&pal, &ColorPalette::MouseOver);
    // The first move onto box 0 reports nothing: the remembered index starts at 0.
    pal.UserControl_MouseMove(0, Box(0).x(), Box(0).y());
    EXPECT_EQ(over.count(), 0);
    // Press and click together raise Click once.
    pal.UserControl_MouseDown(1, Box(0).x(), Box(0).y());
    pal.UserControl_Click();
    EXPECT_EQ(click.count(), 1);
    pal.UserControl_MouseMove(0, Box(9).x(), Box(9).y());
    ASSERT_EQ(over.count(), 1);
    EXPECT_EQ(over.at(0).at(0).value<short>(), 9);
    // Dragging with the left button moves the selection and raises nothing.
    pal.UserControl_MouseDown(1, Box(9).x(), Box(9).y());
    pal.UserControl_MouseMove(1, Box(10).x(), Box(10).y());
    pal.UserControl_MouseMove(1, Box(20).x(), Box(20).y());
    EXPECT_EQ(pal.SelectedColor(), 20);
    EXPECT_EQ(click.count(), 1);
    EXPECT_EQ(over.count(), 1);
    // A place past the last colour selects nothing.
    pal.ColorCount(10);
    // Only colours 0 to 9 are left, so the spot of box 20 is refused. The selection keeps its old
    // value 20, which now lies past the end of the list.
    EXPECT_FALSE(pal.SelectAt(Box(20).x(), Box(20).y()));
    EXPECT_EQ(pal.SelectedColor(), 20);
}

// Assigning the index already held counts as well: both calls set 0 over 0 and each raises Click.
// A handler that assigns the selection would therefore raise it again.
TEST(ColorPaletteControl, SelectedColorLetAlwaysRaisesClick) {
    ColorPalette pal;
    QSignalSpy click(&pal, &ColorPalette::Click);
    pal.SelectedColor(0);
    pal.SelectedColor(0);
    EXPECT_EQ(click.count(), 2);
}

TEST(ColorPaletteControl, DoubleClickAndCustomize) {
    ColorPalette pal;
    QSignalSpy changed(&pal, &ColorPalette::ColorChanged);
    // From here to the end of the test the script takes the dialog's place and hands out its
    // answers in order.
    mdlFunctions::ColorDialogScript script;
    script.Answer(0x123456).Answer(0x0000FF);
    // A double click carries no position; it acts on the box the last move remembered, so this
    // move has to come first.
    pal.UserControl_MouseMove(0, Box(4).x(), Box(4).y());
    pal.AllowCustomize(false);
    pal.UserControl_DblClick();
    EXPECT_EQ(script.Shown(), 0);
    pal.AllowCustomize(true);
    pal.UserControl_DblClick();
    EXPECT_EQ(pal.Colors(4), 0x123456);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<short>(), 4);
    // Customize changes its own index, whatever the mouse is over, and raises nothing.
    pal.Customize(5);
    EXPECT_EQ(pal.Colors(5), 0x0000FF);
    EXPECT_EQ(pal.Colors(4), 0x123456);
    EXPECT_EQ(changed.count(), 1);
    // Cancelled: nothing changes.
    pal.Customize(6);
    // The two answers are used up, so the third dialog returns -1 and the standard colour stays.
    EXPECT_EQ(pal.Colors(6), PredefinedPalette(ccStandard).colors[6]);
    // 48 is one past the last index, 47.
    EXPECT_EQ(ErrorNumber([&] { pal.Customize(48); }), qel::vb::SubscriptOutOfRange);
}

TEST(ColorPaletteControl, FillsAndTheSelection) {
    ColorPalette pal;
    pal.SelectedColor(30);
    pal.FillWith(cc2);
    EXPECT_EQ(pal.ColorCount(), 2);
    // The fill with two colours leaves the selection at 30, past the end; the next fill puts it to
    // 0.
    EXPECT_EQ(pal.SelectedColor(), 30);
    pal.FillWith(cc16);
    EXPECT_EQ(pal.SelectedColor(), 0);
    EXPECT_EQ(pal.ColorNames(9), "Red");
    pal.SelectedColor(7);
    // An unknown palette number is refused before anything is touched: count, selection and names
    // are checked to be as before.
    EXPECT_EQ(ErrorNumber([&] { pal.FillWith(6); }), kErrInvalidPalette);
    EXPECT_EQ(pal.ColorCount(), 16);
    EXPECT_EQ(pal.SelectedColor(), 7);
    EXPECT_EQ(pal.ColorNames(9), "Red");
    pal.FillWith(ccExcel);
    EXPECT_EQ(pal.ColorCount(), 40);
    EXPECT_EQ(pal.Colors(1), 0x003399);
    EXPECT_EQ(ErrorNumber([&] { pal.Colors(40); }), qel::vb::SubscriptOutOfRange);
}

TEST(ColorPaletteControl, ColorCountFillsOnlyInTheDesigner) {
    ColorPalette live;
    // In run mode a new count only shortens the list, and no names are filled in.
    live.ColorCount(16);
    EXPECT_EQ(live.Colors(0), 0xFFFFFF); // the first 16 standard colours stay
    EXPECT_EQ(live.ColorNames(9), "");
    ColorPalette designer;
    // Has to precede the count: only in design mode does setting the count load the predefined
    // palette of that size, whose colour 0 is black and not the standard palette's white.
    designer.UserMode(false);
    designer.ColorCount(16);
    EXPECT_EQ(designer.Colors(0), 0x000000);
    EXPECT_EQ(designer.ColorNames(9), "Red");
    EXPECT_EQ(ErrorNumber([&] { designer.ColorCount(0); }), qel::vb::SubscriptOutOfRange);
}

TEST(ColorPaletteControl, LoadPaletteSetsCountOnlyAfterASuccessfulRead) {
    const auto dir = std::filesystem::temp_directory_path() / "qel_swatch_palette_control";
    std::filesystem::create_directories(dir);
    const std::string bad = (dir / "bad.pal").string(), good = (dir / "good.pal").string();
    // Announces 16 colours but holds one, so the read fails after the header has been accepted.
    std::ofstream(bad, std::ios::binary) << "JASC-PAL\r\n0100\r\n16\r\n1 2 3\r\n";
    ColorPalette pal;
    pal.SelectedColor(12);
    // `auto` makes a copy, so the comparison is with the list as it was before the failed load.
    const auto before = pal.ColorList();
    EXPECT_EQ(ErrorNumber([&] { pal.LoadPalette(bad); }), kErrInvalidColorCount);
    EXPECT_EQ(pal.ColorCount(), 48);
    EXPECT_EQ(pal.SelectedColor(), 12);
    EXPECT_EQ(pal.ColorList(), before);
    pal.FillWith(cc8);
    // This format is the one that stores names, which the check for "Magenta" after loading
    // depends on.
    pal.SavePalette(good, ccColorPalette);
    // Going back to 48 colours with 12 selected makes the load's effect visible: count 8, and the
    // selection at 0 because 12 no longer exists.
    pal.FillWith(ccStandard);
    pal.SelectedColor(12);
    pal.LoadPalette(good);
    EXPECT_EQ(pal.ColorCount(), 8);
    EXPECT_EQ(pal.SelectedColor(), 0);
    EXPECT_EQ(pal.ColorNames(4), "Magenta");
    std::filesystem::remove_all(dir);
}

TEST(ColorPaletteControl, TooltipSteps) {
    ColorPalette pal;
    pal.FillWith(cc16); // colour 9 is named Red
    QSignalSpy over(&pal, &ColorPalette::MouseOver);
    pal.UserControl_MouseMove(0, Box(9).x(), Box(9).y());
    // Calls the timer's step directly, with the cursor state and position as arguments, so the
    // test need not wait. The interval is 250 while a tip shows and 2000 while none does.
    pal.TooltipStep(true, QPoint(50, 50));
    frmTip* tip = frmTip::Instance();
    EXPECT_TRUE(tip->isVisible());
    EXPECT_EQ(tip->Text(), QStringLiteral("Red"));
    EXPECT_EQ(pal.TooltipInterval(), 250);
    // A box without a name hides the tooltip.
    pal.ColorNames(10, "");
    pal.UserControl_MouseMove(0, Box(10).x(), Box(10).y());
    pal.TooltipStep(true, QPoint(50, 50));
    EXPECT_FALSE(tip->isVisible());
    EXPECT_EQ(pal.TooltipInterval(), 2000);
    // The cursor away: hidden, MouseOver -1, the slow timer again.
    const auto before = over.count();
    pal.TooltipStep(false, QPoint(500, 500));
    ASSERT_EQ(over.count(), before + 1);
    EXPECT_EQ(over.last().at(0).value<short>(), -1);
    EXPECT_TRUE(pal.TooltipTimerActive());
    pal.ShowTooltips(false);
    EXPECT_FALSE(pal.TooltipTimerActive());
}

TEST(ColorPaletteControl, StoredPropertiesLeaveOutDefaults) {
    ColorPalette pal;
    MemoryPropertyBag fresh;
    pal.WriteProperties(fresh);
    EXPECT_TRUE(fresh.Entries().empty());
    pal.ColorCount(16);
    pal.BoxSize(14);
    pal.AllowCustomize(false);
    MemoryPropertyBag bag;
    pal.WriteProperties(bag);
    // Just the three changed properties are stored; the colours themselves are not among them.
    ASSERT_EQ(bag.Entries().size(), 3u);
    // The default 0 differs from the stored value, so a missing entry would fail here.
    EXPECT_EQ(bag.ReadProperty("ColorCount", 0), qel::Variant(16L));
    ColorPalette loaded;
    // Reading has to rebuild the colours and names from the count alone, which is why colour 15
    // has a name again.
    loaded.ReadProperties(bag);
    EXPECT_EQ(loaded.ColorCount(), 16);
    EXPECT_EQ(loaded.ColorNames(15), "White"); // refilled by count
    EXPECT_EQ(loaded.BoxSize(), 14);
    EXPECT_FALSE(loaded.AllowCustomize());
}

} // namespace
