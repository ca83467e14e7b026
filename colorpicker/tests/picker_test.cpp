// ColorPicker and its drop-down: hit ranges, choices, the custom slots, the
// ColorChanged rule, keys and the stored properties.
#include "qelSwatchbox3/ColorPicker.h"
#include "qelSwatchbox3/frmPicker.h"
#include "qelSwatchbox3/mdlFunctions.h"

#include "qel/error.h"
#include "qel/index.h"
#include "test_support.h"

#include <QApplication>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace qelSwatchbox3;
using qelSwatchbox3::test::ErrorNumber;
using Item = frmPicker::Item;

namespace {

// Drives every drop-down opened while it lives.
class DropDownDriver {
public:
    // SetModalDriver hands back the driver it replaces, and keeping that one lets drivers nest:
    // the inner scope ends first and puts the outer driver back.
    explicit DropDownDriver(frmPicker::ModalDriver d) { previous_ = frmPicker::SetModalDriver(std::move(d)); }
    // Restoring in the destructor also covers a test that leaves early on a failed ASSERT, so its
    // driver cannot leak into the next test.
    ~DropDownDriver() { frmPicker::SetModalDriver(std::move(previous_)); }

private:
    frmPicker::ModalDriver previous_;
};

// A release at (x, y) in the drop-down.
frmPicker::ModalDriver ReleaseAt(int x, int y) {
    // The coordinates are captured by value because the returned function runs after this call has
    // ended.
    return [x, y](frmPicker& w) { w.Form_MouseUp(1, x, y); };
}

TEST(DropDown, HitTestWithEveryPartShown) {
    frmPicker w; // t = 22, m = 126
    struct Case {
        int x, y;
        Item item;
        int a, b; // column and row, or slot
    };
    // Grid cells are 16 pixels wide and high from (2, 22): (120, 95) gives column 118 / 16 = 7 and
    // row 73 / 16 = 4. The other points sit on edges: x = 2 and 128 hit while 1 and 129 miss, and
    // in the custom row 17 and 66 fall into gaps between slots.
    const Case cases[] = {
        {10, 30, Item::Grid, 0, 0},  {120, 95, Item::Grid, 7, 4},   {10, 110, Item::Custom, 0, 0},
        {60, 135, Item::More, 0, 0}, {10, 103, Item::None, 0, 0},   {10, 8, Item::Default, 0, 0},
        {1, 30, Item::None, 0, 0},   {129, 30, Item::None, 0, 0},   {128, 101, Item::Grid, 7, 4},
        {2, 22, Item::Grid, 0, 0},   {17, 110, Item::None, 0, 0},   {18, 110, Item::Custom, 1, 0},
        {66, 110, Item::None, 0, 0}, {68, 110, Item::Custom, 4, 0}, {128, 125, Item::Custom, 7, 0},
        {10, 129, Item::None, 0, 0}, {10, 145, Item::More, 0, 0},   {10, 18, Item::None, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        const frmPicker::Hit h = w.ItemFromPoint(c.x, c.y);
        EXPECT_EQ(h.item, c.item);
        // Column and row mean something only for a grid hit and the slot only for a custom hit, so
        // the zeros of the other cases are fillers and are not compared.
        if (c.item == Item::Grid) {
            EXPECT_EQ(h.column, c.a);
            EXPECT_EQ(h.row, c.b);
        }
        if (c.item == Item::Custom) {
            EXPECT_EQ(h.slot, c.a);
        }
    }
}

TEST(DropDown, HitTestWithHiddenParts) {
    frmPicker hosts; // as every host dialog configures it
    hosts.ShowCust = false;
    hosts.ShowMore = false;
    // Hiding the lower parts does not move the grid: (90 - 22) / 16 is still row 4. The points
    // that hit the custom row and the More bar in the full window now hit nothing.
    EXPECT_EQ(hosts.ItemFromPoint(10, 90), (frmPicker::Hit{Item::Grid, 0, 4, 0}));
    EXPECT_EQ(hosts.ItemFromPoint(10, 110).item, Item::None);
    EXPECT_EQ(hosts.ItemFromPoint(10, 135).item, Item::None);
    frmPicker noDefault; // t = 2
    // Without the default bar everything below moves up 20 pixels, so y = 90 meets the custom row
    // here, as y = 110 does in the full window.
    noDefault.ShowDef = false;
    EXPECT_EQ(noDefault.ItemFromPoint(10, 3), (frmPicker::Hit{Item::Grid, 0, 0, 0}));
    EXPECT_EQ(noDefault.ItemFromPoint(10, 90), (frmPicker::Hit{Item::Custom, 0, 0, 0}));
}

TEST(DropDown, WindowHeightShrinksTwentyPixelsPerHiddenPart) {
    struct Case {
        bool def, cust, more;
        int height;
    };
    // The full window is 147 pixels high: two hidden parts leave 107 and three leave 87. The width
    // does not depend on the parts.
    const Case cases[] = {{true, true, true, 147},
                          {true, false, false, 107},
                          {false, true, true, 127},
                          {false, false, false, 87}};
    for (const auto& c : cases) {
        frmPicker w;
        w.ShowDef = c.def;
        w.ShowCust = c.cust;
        w.ShowMore = c.more;
        // The flags are set before Place, because the height expected after it depends on them.
        w.Place(0, 0);
        EXPECT_EQ(w.height(), c.height);
        EXPECT_EQ(w.width(), 136);
    }
}

TEST(DropDown, MoreSelRules) {
    struct Case {
        const char* what;
        long chosen;
        bool moreSel;
    };
    // Equality with a custom slot does not settle the flag: the colour of slot 5 still counts as a
    // More choice, the colour of slot 2 does not.
    const Case cases[] = {
        {"new colour", 0x123456, true},
        {"equal to custom slot 5", 0x555555, true},
        {"equal to custom slot 2", 0x222222, false},
        {"equal to a standard colour", 0x0000FF, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        frmPicker w;
        // This window is made directly, without a ColorPicker to fill it, so the test supplies the
        // standard colours that the last case must match.
        for (int k = 0; k < 48; ++k)
            w.StdColor(k, PredefinedPalette(ccStandard).colors[qel::ToSize(k)]);
        w.CustomColor(2, 0x222222);
        w.CustomColor(5, 0x555555);
        w.Selected = 0xABCDEF;
        // The script answers the colour dialog in place of a user, so it has to be set up before
        // the release on the More bar opens that dialog.
        mdlFunctions::ColorDialogScript script;
        script.Answer(c.chosen);
        w.show();
        w.Form_MouseUp(1, 60, 135);
        EXPECT_EQ(w.Selected, c.chosen);
        EXPECT_EQ(w.MoreSel, c.moreSel);
        EXPECT_FALSE(w.isVisible());
    }
}

TEST(DropDown, CancelledMoreKeepsTheWindowOpenAndAReleaseOutsideReturnsTheOldColour) {
    frmPicker w;
    w.Selected = 0xABCDEF;
    w.show();
    mdlFunctions::ColorDialogScript script; // answers Cancel
    w.Form_MouseUp(1, 60, 135);
    EXPECT_TRUE(w.isVisible());
    // The flag must be down again once the dialog has returned, also after Cancel.
    EXPECT_FALSE(w.MoreDialogOpen);
    w.Form_MouseUp(1, 10, 103); // between grid and custom row: stays open
    EXPECT_TRUE(w.isVisible());
    // x = 300 lies beyond the 136-pixel window, which counts as leaving without a choice, unlike
    // the miss inside the window just before.
    w.Form_MouseUp(1, 300, 10);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.Selected, 0xABCDEF);
    EXPECT_FALSE(w.MoreSel);
}

// Pixels of a widget as drawn, as RGB values.
long PixelAt(QWidget& w, int x, int y) {
    // grab renders the widget into a pixmap even when it has not been shown, so callers need no
    // visible window. The result has red in the low byte, like the colour properties it is
    // compared with.
    return mdlFunctions::QColorToRgb(w.grab().toImage().pixelColor(x, y));
}

TEST(DropDown, DefaultCaptionIsDrawnInTheInverseColour) {
    struct Case {
        long fill, text;
    };
    // Each text colour is the fill with its bits flipped: 0xFFFFFF - 0x0000FF = 0xFFFF00.
    for (const Case c : {Case{0xFFFFFF, 0x000000}, Case{0x0000FF, 0xFFFF00}}) {
        frmPicker w;
        w.Default = c.fill;
        const QImage image = w.grab().toImage();
        int fill = 0, text = 0;
        // The scan covers 11 rows of 123 pixels, 1353 in total, inside the default bar. The limits
        // below are loose because the number of pixels in the strokes depends on the font, and
        // smoothed edges match neither colour.
        for (int y = frmPicker::kFrame + 3; y < frmPicker::kFrame + 14; ++y)
            for (int x = frmPicker::kFrame + 3; x < frmPicker::kFrame + 126; ++x) {
                const long rgb = mdlFunctions::QColorToRgb(image.pixelColor(x, y));
                fill += rgb == c.fill;
                text += rgb == c.text;
            }
        EXPECT_GT(fill, 500) << std::hex << c.fill;
        EXPECT_GT(text, 5) << std::hex << c.fill; // the caption's strokes
    }
}

TEST(ColorPickerControl, TheSwatchShowsColor) {
    ColorPicker picker; // 61 x 29: swatch from (4, 4) to (39, 23)
    picker.Color(0x0000FF);
    // (20, 14) is well inside the swatch, away from its border, so only the fill colour can be
    // read there.
    EXPECT_EQ(PixelAt(picker, 20, 14), 0x0000FF);
    picker.Color(0x00FF00);
    EXPECT_EQ(PixelAt(picker, 20, 14), 0x00FF00);
}

TEST(ColorPickerControl, NewControlAndColourAddressing) {
    ColorPicker picker;
    EXPECT_EQ(picker.Color(), 0xFFFFFF);
    EXPECT_EQ(picker.Colors(0, 0), 0xFFFFFF);
    EXPECT_EQ(picker.Colors(0, 5), 0x000000);
    picker.Colors(7, 5, 0x47);
    // The column is not held to 0..7: (8, 0) is index 8 * 0 + 8 = 8, the same place as (0, 1).
    picker.Colors(8, 0, 0x08);
    EXPECT_EQ(picker.StandardColors()[47], 0x47);
    EXPECT_EQ(picker.StandardColors()[8], 0x08);
    EXPECT_EQ(picker.Colors(0, 1), 0x08);
    // 8 * 6 + 0 = 48 is the first index past the 48 standard colours.
    EXPECT_EQ(ErrorNumber([&] { picker.Colors(0, 6, 1); }), qel::vb::SubscriptOutOfRange);
    EXPECT_EQ(ErrorNumber([&] { picker.CustomColors(8); }), qel::vb::SubscriptOutOfRange);
    EXPECT_EQ(ErrorNumber([&] { picker.CustomColors(0, qel::Variant("blue")); }), qel::vb::TypeMismatch);
    // A numeric string is converted on the way in and comes back as the number 255, whereas "blue"
    // cannot be converted and is refused.
    picker.CustomColors(3, qel::Variant("255"));
    EXPECT_EQ(picker.CustomColors(3), qel::Variant(255L));
}

TEST(ColorPickerControl, ColorChangedOnlyOnARealChoice) {
    ColorPicker picker;
    QSignalSpy changed(&picker, &ColorPicker::ColorChanged);
    picker.Color(0x00FF00); // code writes Color: no event
    EXPECT_EQ(changed.count(), 0);
    {
        // The point maps to column (74 - 2) / 16 = 4 and row (62 - 22) / 16 = 2, hence index 8 * 2
        // + 4 = 20. The braces end this driver before the next one is installed.
        DropDownDriver same(ReleaseAt(74, 62)); // column 4, row 2: standard colour 20, 00FF00
        picker.DropDown2(0, 0);
    }
    EXPECT_EQ(changed.count(), 0);
    {
        DropDownDriver outside(ReleaseAt(-5, 10));
        picker.DropDown2(0, 0);
    }
    EXPECT_EQ(changed.count(), 0);
    {
        DropDownDriver other(ReleaseAt(10, 30)); // standard colour 0, white
        picker.DropDown2(0, 0);
    }
    // The spy counts over the whole test, so this 1 shows that the code write, the same colour and
    // the outside release added nothing.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(picker.Color(), 0xFFFFFF);
    picker.DefaultColor(0x0000FF);
    {
        DropDownDriver def(ReleaseAt(60, 8));
        picker.DropDown2(0, 0);
    }
    EXPECT_EQ(picker.Color(), 0x0000FF);
    EXPECT_EQ(changed.count(), 2);
}

// A container that writes the colour to many things needs to know that the
// user chose one, even the colour shown.
TEST(ColorPickerControl, ColorPickedOnEveryChoiceAlsoOfTheColourShown) {
    // ColorPicked follows the act of choosing and ColorChanged the difference in value, so only
    // the first case tells them apart.
    const struct {
        const char* name;
        int x, y;
        int picked, changed;
    } cases[] = {
        {"the colour shown", 74, 62, 1, 0},  // standard colour 20, 00FF00
        {"outside", -5, 10, 0, 0},           // closes without a choice
        {"another colour", 10, 30, 1, 1},    // standard colour 0, white
        {"the default bar", 60, 8, 1, 1},    // the default, 0000FF
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ColorPicker picker;
        picker.Color(0x00FF00);
        picker.DefaultColor(0x0000FF);
        QSignalSpy picked(&picker, &ColorPicker::ColorPicked), changed(&picker, &ColorPicker::ColorChanged);
        // A fresh picker and driver for each case keep the counts independent; the driver must be
        // in place before DropDown2, which runs it.
        DropDownDriver driver(ReleaseAt(c.x, c.y));
        picker.DropDown2(0, 0);
        EXPECT_EQ(picked.count(), c.picked);
        EXPECT_EQ(changed.count(), c.changed);
    }
}

TEST(ColorPickerControl, CustomSlotSequence) {
    ColorPicker picker;
    DropDownDriver more(ReleaseAt(60, 135));
    mdlFunctions::ColorDialogScript script;
    std::vector<long> chosen;
    for (int i = 1; i <= 9; ++i) {
        // The values run from 0x110101 for i = 1 to 0x190909 for i = 9, all different, so a slot
        // shows which choice it holds.
        chosen.push_back(0x010101 * i + 0x100000); // none of them a standard colour
        // The answers are queued and used up in order, one for each time the More dialog opens.
        script.Answer(chosen.back());
    }
    for (int i = 0; i < 8; ++i) {
        picker.DropDown2(0, 0);
        EXPECT_TRUE(picker.IsCustom());
        // After choice i, slots 0 to i hold the choices so far in order and the rest are still
        // white.
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ(picker.CustomColors(k), qel::Variant(k <= i ? qel::At(chosen, k) : 0xFFFFFFL))
                << i << " slot " << k;
    }
    picker.DropDown2(0, 0); // the ninth moves 1..7 down and takes slot 7
    // The oldest choice, chosen[0], has dropped out, so slot 0 holds chosen[1] and slot 7 holds
    // chosen[8].
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(picker.CustomColors(k), qel::Variant(qel::At(chosen, k + 1))) << "slot " << k;
    EXPECT_EQ(picker.Color(), chosen[8]);
}

TEST(ColorPickerControl, CustomSlotsUnchangedWithoutAutoUpdateOrForAStandardColour) {
    DropDownDriver more(ReleaseAt(60, 135));
    mdlFunctions::ColorDialogScript script;
    // The first answer serves the opening with the update switched off, the second the one with it
    // switched on.
    script.Answer(0x123456).Answer(0x0000FF);
    ColorPicker picker;
    picker.AutoUpdateCustom(false);
    picker.DropDown2(0, 0);
    // IsCustom describes the chosen colour, not the slots: it is true although no slot was
    // written.
    EXPECT_TRUE(picker.IsCustom());
    EXPECT_EQ(picker.CustomColors(0), qel::Variant(0xFFFFFFL));
    picker.AutoUpdateCustom(true);
    picker.DropDown2(0, 0); // pure red is standard colour 17
    EXPECT_FALSE(picker.IsCustom());
    EXPECT_EQ(picker.CustomColors(0), qel::Variant(0xFFFFFFL));
    EXPECT_EQ(picker.Color(), 0x0000FF);
}

TEST(ColorPickerControl, SpaceOpensTheDropDownAndEnterDoesNot) {
    ColorPicker picker;
    int opened = 0;
    DropDownDriver count([&](frmPicker& w) {
        ++opened;
        EXPECT_EQ(w.height(), 147);
        // A release outside the window ends the drop-down without a choice, so only the opening
        // itself is tested.
        w.Form_MouseUp(1, -1, -1);
    });
    picker.UserControl_KeyPress(13);
    EXPECT_EQ(opened, 0);
    picker.UserControl_KeyPress(32);
    EXPECT_EQ(opened, 1);
    // Opening by the space bar leaves button 1 recorded, as a left click would.
    EXPECT_EQ(picker.LastButton(), 1);
    // A left click opens it too; a right click does not.
    picker.UserControl_MouseUp(2, 5, 5);
    // Click receives no button, so the MouseUp before it decides whether the drop-down opens. The
    // two must be called in this order.
    picker.UserControl_Click();
    EXPECT_EQ(opened, 1);
    picker.UserControl_MouseUp(1, 5, 5);
    picker.UserControl_Click();
    EXPECT_EQ(opened, 2);
}

// Esc leaves the drop-down without a choice; no other key closes it.
TEST(ColorPickerControl, EscAloneClosesTheDropDownWithoutAChoice) {
    const struct {
        const char* name;
        Qt::Key key;
        bool closes;
    } cases[] = {
        {"Esc", Qt::Key_Escape, true}, {"Enter", Qt::Key_Return, false}, {"Space", Qt::Key_Space, false},
        {"Down", Qt::Key_Down, false}, {"a letter", Qt::Key_W, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ColorPicker picker;
        picker.Color(0x00FF00);
        QSignalSpy picked(&picker, &ColorPicker::ColorPicked);
        bool open = false;
        // Visibility is read inside the driver, while the window is still in use. For keys that do
        // not close it, the driver simply returns with the window open.
        DropDownDriver key([&](frmPicker& w) {
            QTest::keyClick(&w, c.key);
            open = w.isVisible();
        });
        picker.DropDown2(0, 0);
        EXPECT_EQ(open, !c.closes);
        EXPECT_EQ(picked.count(), 0);
        EXPECT_EQ(picker.Color(), 0x00FF00);
    }
}

TEST(ColorPickerControl, DropDownOpensBelowTheControl) {
    QWidget host;
    host.move(100, 80);
    ColorPicker picker(&host);
    picker.move(10, 20);
    host.show();
    QRect geometry;
    // This driver only records the geometry and chooses nothing.
    DropDownDriver look([&](frmPicker& w) { geometry = w.geometry(); });
    picker.DropDown();
    // The point (0, height) is the first one under the control's left edge, taken to screen
    // coordinates because the drop-down is a window of its own.
    const QPoint below = picker.mapToGlobal(QPoint(0, picker.height()));
    EXPECT_EQ(geometry.topLeft(), below);
}

TEST(ColorPickerControl, FaceStates) {
    ColorPicker picker;
    picker.Appearance(cpFlat);
    // No button is held here: moving over a flat control is enough to make it hot and to capture
    // the mouse.
    picker.UserControl_MouseMove(0, 5, 5);
    EXPECT_EQ(picker.CurrentFace(), ColorPicker::Face::Hot);
    EXPECT_TRUE(picker.Captured());
    picker.UserControl_MouseDown(1, 5, 5);
    EXPECT_EQ(picker.CurrentFace(), ColorPicker::Face::Pressed);
    picker.UserControl_MouseMove(1, 500, 5); // dragging away keeps the pressed face
    EXPECT_EQ(picker.CurrentFace(), ColorPicker::Face::Pressed);
    // The release comes at x = 500, outside the control, so the face returns to normal rather than
    // hot and the capture is given up.
    picker.UserControl_MouseUp(1, 500, 5);
    EXPECT_EQ(picker.CurrentFace(), ColorPicker::Face::Normal);
    EXPECT_FALSE(picker.Captured());
    // Without a border there is no pressed look, so the same press leaves the face normal.
    picker.BorderStyle(cpNone);
    picker.UserControl_MouseDown(1, 5, 5);
    EXPECT_EQ(picker.CurrentFace(), ColorPicker::Face::Normal);
}

TEST(ColorPickerControl, PropertyBagStoresOnlyWhatDiffersFromTheDefaults) {
    ColorPicker picker;
    MemoryPropertyBag fresh;
    picker.WriteProperties(fresh);
    EXPECT_TRUE(fresh.Entries().empty());

    picker.Colors(3, 2, 0x123456);
    picker.Colors(0, 0, 0xFFFFFF);                   // written, but equal to the default
    picker.CustomColors(0, qel::Variant(0x654321L)); // custom colours are never stored
    MemoryPropertyBag bag;
    picker.WriteProperties(bag);
    // Only index 8 * 2 + 3 = 19 differs from its default, hence the single key Colors19. The size
    // is asserted first because the next line reads entry 0.
    ASSERT_EQ(bag.Entries().size(), 1u);
    EXPECT_EQ(bag.Entries()[0].first, "Colors19");

    picker.Color(0x0000FF);
    picker.MoreCaption("Mehr...");
    picker.CustomEnabled(false);
    picker.BackColor(0x808080);
    MemoryPropertyBag more;
    picker.WriteProperties(more);
    std::vector<std::string> keys;
    for (const auto& e : more.Entries())
        keys.push_back(e.first);
    // The comparison depends on order, so it also fixes the sequence in which the properties are
    // written, with the colour entries last.
    EXPECT_EQ(keys,
              (std::vector<std::string>{"BackColor", "Color", "CustomEnabled", "MoreCaption", "Colors19"}));

    ColorPicker loaded;
    // The slot is filled before loading to show that ReadProperties sets the custom colours back
    // to white instead of leaving old ones.
    loaded.CustomColors(1, qel::Variant(5L));
    loaded.ReadProperties(more);
    EXPECT_EQ(loaded.Color(), 0x0000FF);
    EXPECT_EQ(loaded.MoreCaption(), "Mehr...");
    EXPECT_FALSE(loaded.CustomEnabled());
    EXPECT_EQ(loaded.Colors(3, 2), 0x123456);
    // Index 20 has no entry in the bag, so it gets the standard colour.
    EXPECT_EQ(loaded.Colors(4, 2), PredefinedPalette(ccStandard).colors[20]);
    EXPECT_EQ(loaded.CustomColors(1), qel::Variant(0xFFFFFFL));
}

TEST(ColorPickerControl, LoadPaletteReplacesTheFirstColoursAndAFailedLoadNothing) {
    const auto dir = std::filesystem::temp_directory_path() / "qel_swatch_picker";
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "sixteen.pal").string();
    SavePaletteFile(file, ccColorPalette, std::vector<long>(16, 0x010203), std::vector<std::string>(16));
    ColorPicker picker;
    picker.LoadPalette(file);
    // Sixteen colours replace indexes 0 to 15, so (7, 1) is the last one changed and (0, 2), index
    // 16, the first one kept.
    EXPECT_EQ(picker.Colors(7, 1), 0x010203); // index 15
    EXPECT_EQ(picker.Colors(0, 2), PredefinedPalette(ccStandard).colors[16]);
    // The stream is a temporary that closes at the end of this statement, so the five bytes are on
    // disk before the next load. They are too few for a palette.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << "AXCC\x05";
    // The snapshot still holds the sixteen loaded colours, so a failed load that fell back to the
    // defaults would be noticed too.
    const auto before = picker.StandardColors();
    EXPECT_EQ(ErrorNumber([&] { picker.LoadPalette(file); }), kErrInvalidPaletteFile);
    EXPECT_EQ(picker.StandardColors(), before);
    picker.ResetPalette();
    EXPECT_EQ(picker.Colors(7, 1), PredefinedPalette(ccStandard).colors[15]);
    std::filesystem::remove_all(dir);
}

} // namespace

// A picker reached from the keyboard shows that it has the focus.
TEST(ColorPickerControl, TheFocusShows) {
    QWidget window;
    // The window is the parent and deletes both pickers, so the test does not.
    auto* picker = new ColorPicker(&window);
    picker->setGeometry(10, 10, 64, 24);
    auto* other = new ColorPicker(&window);
    other->setGeometry(10, 40, 64, 24);
    window.show();
    // A widget receives keyboard focus only in the active window.
    QApplication::setActiveWindow(&window);
    // The focus goes to the other picker first, so that the reference picture shows this one
    // without it.
    other->setFocus(Qt::TabFocusReason);
    const QImage plain = picker->grab().toImage();
    // The window holds just these two in its tab order, so Tab from the second wraps round to the
    // first.
    QTest::keyClick(other, Qt::Key_Tab);
    ASSERT_TRUE(picker->hasFocus());
    EXPECT_NE(picker->grab().toImage(), plain);
    QTest::keyClick(picker, Qt::Key_Tab);
    ASSERT_TRUE(other->hasFocus());
    EXPECT_EQ(picker->grab().toImage(), plain) << "the mark goes with the focus";
}
