/*
 * Checks the toolbar's numbering, click events, toggle values, pictures and visibility. A table of
 * click cases drives one parameterised test, which sets up a button from code, clicks it through
 * the toolbar and compares the events raised and the value left. The other tests build their own
 * small toolbars and compare its answers with the QToolButton behind a number.
 */
#include "qel/error.h"
#include "qel/gui/image_list.h"
#include "qel/gui/toolbar.h"

#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace qel::gui;

namespace {

// Gives 0 when the call raises nothing, so an expected number also proves that an error came.
// Exceptions of other types pass through and fail the test.
long errorNumber(const std::function<void()>& f) {
    try {
        f();
    } catch (const qel::Error& e) {
        return e.Number();
    }
    return 0;
}

// One button clicked by the user in a given state.
struct ClickCase {
    const char* name;
    int style;
    int pressedBefore; // set from code first (toggles only)
    bool visible;
    bool enabled;
    // Also the guard for reading the event: its argument is looked at only when this is not 0.
    int clicksRaised;
    int valueAfter;
};

class ToolbarClick : public ::testing::TestWithParam<ClickCase> {};

TEST_P(ToolbarClick, RaisesButtonClickWithTheNumberAndFlipsToggles) {
    const ClickCase& c = GetParam();
    qelToolbar bar;
    bar.Add("first", "First");
    // The probe stands between two other buttons, so the expected number 2 cannot be mistaken for
    // the first or the last one.
    const int index = bar.Add("probe", c.style == tbrSeparator ? QString() : "Probe", c.style);
    bar.Add("last", "Last");
    QSignalSpy clicks(&bar, &qelToolbar::ButtonClick);
    // Only toggles accept a pressed value; setting it on another style raises an error. The spy is
    // already listening here, so an event caused by this setup would be counted.
    if (c.style == tbrCheck) bar.Value(index, c.pressedBefore);
    bar.ButtonVisible(index, c.visible);
    bar.ButtonEnabled(index, c.enabled);
    EXPECT_EQ(clicks.count(), 0) << "a state set from code runs nothing";

    bar.Click(index);
    // Stops the test on a wrong count, so the first event is not read from an empty spy.
    ASSERT_EQ(clicks.count(), c.clicksRaised);
    if (c.clicksRaised) {
        EXPECT_EQ(clicks.at(0).at(0).toInt(), 2);
    }
    EXPECT_EQ(bar.Value(index), c.valueAfter);
}

// A toggle flips only when its click is raised: unpressed becomes pressed with one event, while
// the disabled one stays pressed with none.
const ClickCase kClickCases[] = {
    {"PlainButton", tbrDefault, 0, true, true, 1, tbrUnpressed},
    {"ToggleGetsPressed", tbrCheck, tbrUnpressed, true, true, 1, tbrPressed},
    {"PressedToggleIsReleased", tbrCheck, tbrPressed, true, true, 1, tbrUnpressed},
    {"SeparatorDoesNothing", tbrSeparator, 0, true, true, 0, tbrUnpressed},
    {"HiddenButtonDoesNothing", tbrCheck, tbrUnpressed, false, true, 0, tbrUnpressed},
    {"DisabledToggleKeepsItsState", tbrCheck, tbrPressed, true, false, 0, tbrPressed},
};

INSTANTIATE_TEST_SUITE_P(Cases, ToolbarClick, ::testing::ValuesIn(kClickCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(Toolbar, ButtonsAreNumberedFromOneSeparatorsIncluded) {
    qelToolbar bar;
    EXPECT_EQ(bar.Add("left", {}, tbrCheck), 1);
    EXPECT_EQ(bar.Add({}, {}, tbrSeparator), 2);
    EXPECT_EQ(bar.Add("bold", "B", tbrCheck), 3);
    EXPECT_EQ(bar.Count(), 3);
    EXPECT_EQ(bar.Index("bold"), 3);
    EXPECT_EQ(bar.Index("none"), 0);
    EXPECT_EQ(bar.Key(1), "left");
    EXPECT_EQ(bar.Style(2), tbrSeparator);
    // A separator takes up a number but has no button behind it.
    EXPECT_EQ(bar.Button(2), nullptr);
    EXPECT_EQ(bar.Caption(3), "B");
    bar.Caption(3, "Bold");
    EXPECT_EQ(bar.Button(3)->text(), "Bold");
    EXPECT_EQ(errorNumber([&] { bar.Add("bold"); }), qel::vb::KeyAlreadyAssociated);
    EXPECT_EQ(errorNumber([&] { (void)bar.Value(4); }), qel::vb::SubscriptOutOfRange);
    EXPECT_EQ(errorNumber([&] { (void)bar.Key(0); }), qel::vb::SubscriptOutOfRange);
    EXPECT_EQ(errorNumber([&] { bar.Value(2, tbrPressed); }), qel::vb::InvalidProcedureCall)
        << "only a toggle can be pressed";
}

TEST(Toolbar, PicturesComeFromTheImageList) {
    qelImgList images;
    for (auto colour : {Qt::red, Qt::blue}) {
        QPixmap p(16, 16);
        p.fill(colour);
        images.Add(p);
    }
    qelToolbar bar;
    // Picture numbers start at 0 here: 1 is the second picture, blue, and -1 means none.
    bar.Add("a", {}, tbrDefault, 1);
    bar.Add("b", {}, tbrDefault, -1);
    bar.ImageList(&images); // set after the buttons: they take their pictures then
    auto centre = [&](int index) { return bar.Button(index)->icon().pixmap(16, 16).toImage().pixel(8, 8); };
    EXPECT_EQ(centre(1), qRgb(0, 0, 255));
    EXPECT_TRUE(bar.Button(2)->icon().isNull());
    bar.Image(1, 0);
    EXPECT_EQ(centre(1), qRgb(255, 0, 0));
}

TEST(Toolbar, WholeAndPerButtonVisibility) {
    qelToolbar bar;
    bar.Add("a", "A");
    bar.Add("b", "B");
    bar.show();
    bar.ButtonVisible(2, false);
    EXPECT_TRUE(bar.Button(1)->isVisible());
    EXPECT_FALSE(bar.Button(2)->isVisible());
    EXPECT_FALSE(bar.ButtonVisible(2));
    bar.hide();
    // Hiding the bar hides its buttons on screen, yet button 1 must come back by itself while
    // button 2 keeps its own hidden state.
    EXPECT_FALSE(bar.Button(1)->isVisible());
    bar.show();
    EXPECT_TRUE(bar.Button(1)->isVisible());
    EXPECT_FALSE(bar.Button(2)->isVisible()) << "a hidden button stays hidden when the bar shows again";
}

TEST(Toolbar, AMouseClickOnAToggleRaisesOneButtonClick) {
    qelToolbar bar;
    bar.Add("italic", "I", tbrCheck);
    bar.show();
    QSignalSpy clicks(&bar, &qelToolbar::ButtonClick);
    // Goes through the real button instead of Click, to prove that the flip and the press together
    // raise one event and not two.
    QTest::mouseClick(bar.Button(1), Qt::LeftButton);
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.at(0).at(0).toInt(), 1);
    EXPECT_EQ(bar.Value(1), tbrPressed);
}

} // namespace
