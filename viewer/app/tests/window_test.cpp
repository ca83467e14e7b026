// The main window driven offscreen: start-up and settings, the families' boxes,
// the display range, dragging a limit, picking on the skewness-kurtosis plane,
// the mode switch and the menus.
#include "viewer_fixture.h"

#include "common/number_format.h"
#include "qelShapeview/app/PlotPicture.h"

#include "qel/gui/frame_control.h"

#include "common/MExceptionHandler.h"
#include "qel/gui/image_combo.h"
#include "qel/gui/status_bar.h"
#include "qel/variant.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>

using namespace viewer_test;
using qelShapeview::frm_Shapeview;
using qelShapeview::PlotPicture;

namespace {

// The boxes hold rounded text, so a value read back here differs from the computed one by up to
// half of the last shown decimal. With six decimals that is 5e-7, which is why comparisons against
// it use tolerances of 1e-6 or 2e-6.
double Num(const QLineEdit* b) {
    return qel::CDbl(qel::Variant(b->text().toStdString()));
}
// Uses the complementary error function so that small lower tails keep their precision.
// NormalCdf(-1.96) is about 0.024998, and by symmetry the upper tail beyond x is NormalCdf(-x).
double NormalCdf(double x) {
    return 0.5 * std::erfc(-x / std::sqrt(2.0));
}
// Rounds to a whole pixel because mouse events are sent at whole pixels. Converting the pixel back
// therefore gives a value near the one passed in, not exactly that value.
int PixelX(const frm_Shapeview& v, double value) {
    return static_cast<int>(std::lround(v.Geometry().PixelOf(value)));
}
// An OLE colour keeps red in its lowest byte, so 0xFF is red and 0xFF0000 is blue. QRgb orders the
// channels the other way round, hence the conversion before comparing with QImage::pixel.
QRgb Rgb(long ole) {
    return qelShapeview::OleColor(ole).rgb();
}

// Both texts are set before either box is ticked, so a tick finds its number already there. A null
// limit empties its text box but leaves the tick as it was; it does not untick it.
void Limits(const ViewerControls& c, const char* lsl, const char* usl) {
    c.tb_LSL->setText(lsl);
    c.tb_USL->setText(usl);
    if (lsl) c.cb_LSL->setChecked(true);
    if (usl) c.cb_USL->setChecked(true);
}

} // namespace

TEST_F(ShapeviewWindow, StartsWithoutStoredSettingsOnTheStandardNormal) {
    frm_Shapeview& v = Start();
    const ViewerControls c(v);
    EXPECT_EQ(v.Settings().AppBackColor, 0xFFFFFF);
    EXPECT_EQ(v.Settings().AppInSpecColor, 0xFF0000);
    EXPECT_EQ(v.Settings().AppOutSpecColor, 0xFF);
    EXPECT_EQ(v.Settings().AppXTicks, 5);
    EXPECT_EQ(v.Settings().AppYTicks, 5);
    EXPECT_EQ(v.Settings().AppDecPlaces, 6);
    EXPECT_DOUBLE_EQ(v.Settings().AppNumStDev, 2.6);
    EXPECT_EQ(v.Settings().AppDisplay, 0); // decimal form when nothing is stored
    EXPECT_EQ(v.windowTitle(), "Shapeview");
    EXPECT_EQ(c.dd_Distribution->Text(), "Normal");
    EXPECT_EQ(c.dd_Distribution->Count(), 6);
    EXPECT_EQ(c.tb_Mean->text(), "0.000000");
    EXPECT_EQ(c.tb_StDev->text(), "1.000000");
    EXPECT_EQ(c.tb_Skewness->text(), "0.000000");
    EXPECT_EQ(c.tb_Kurtosis->text(), "3.000000");
    EXPECT_EQ(c.tb_PNC->text(), "0.000000");
    EXPECT_EQ(c.lb_XMin->text(), "-4.0");
    EXPECT_EQ(c.lb_XMax->text(), "4.0");
    EXPECT_EQ(c.lb_YMin->text(), "1.0");
    EXPECT_EQ(c.tb_Ymax->text(), "17.0");
    EXPECT_EQ(OptionControls(*v.Options()).dd_Decimal->currentText(), "6");
    // A disabled Plot button is the sign used throughout these tests that the current entries have
    // been drawn. After a refused or failed plot it is expected to be enabled.
    EXPECT_FALSE(c.but_Plot->isEnabled());
    EXPECT_TRUE(c.cb_LockSkewness->isChecked());
    EXPECT_FALSE(c.cb_LockSkewness->isEnabled());
    EXPECT_DOUBLE_EQ(v.Geometry().XMin, -2.6); // the density's range, not the plane's
    EXPECT_DOUBLE_EQ(v.Geometry().XMax, 2.6);
    EXPECT_EQ(OptionControls(*v.Options()).tb_XMin->text(), "-2.600000");
    EXPECT_TRUE(Prompts().empty());
}

struct StoredCase {
    const char* display;
    long expectedDisplay;
};
// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the same
// namespace as StoredCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const StoredCase& c, std::ostream* os) {
    *os << "stored \"" << c.display << "\"";
}

class ShapeviewStoredDisplay : public ShapeviewWindow, public ::testing::WithParamInterface<StoredCase> {};

// The values are stored before Start because the window takes them up at start-up. One
// unconvertible entry is placed among good ones to show that it falls back alone, without stopping
// the reading of the rest.
TEST_P(ShapeviewStoredDisplay, IsDecidedByComparison) {
    Store("AppDisplay", GetParam().display);
    Store("AppXTicks", "abc");
    Store("AppYTicks", "3");
    Store("AppDecPlaces", "2");
    frm_Shapeview& v = Start();
    const ViewerControls c(v);
    EXPECT_EQ(v.Settings().AppDisplay, GetParam().expectedDisplay);
    EXPECT_EQ(v.Settings().AppXTicks, 5); // unconvertible: start value
    EXPECT_EQ(v.Settings().AppYTicks, 3); // the others are still read
    EXPECT_EQ(v.Settings().AppDecPlaces, 2);
    EXPECT_EQ(OptionControls(*v.Options()).dd_Decimal->currentText(), "6"); // whatever is stored
    EXPECT_EQ(c.tb_Mean->text(), GetParam().expectedDisplay == 1 ? "0.00E+00" : "0.00");
}

// The stored text is not taken over as a number: "7" ends as 1, just like "1", while "abc" ends as
// 0, just like "0". The setting therefore comes out as 0 or 1 in these cases.
INSTANTIATE_TEST_SUITE_P(Table, ShapeviewStoredDisplay,
                         ::testing::Values(StoredCase{"1", 1}, StoredCase{"0", 0}, StoredCase{"abc", 0},
                                           StoredCase{"7", 1}),
                         [](const ::testing::TestParamInfo<StoredCase>& p) {
                             return "Stored" + NamePart(p.param.display);
                         });

// The item number is the one-based place in the family list. The vector holds only the pairs the
// family uses, two or three of the window's four, and its length tells the test which pairs must
// be hidden.
struct FamilyCase {
    int item;
    const char* name;
    std::vector<std::pair<const char*, const char*>> boxes; // caption, start text
};
void PrintTo(const FamilyCase& c, std::ostream* os) {
    *os << c.name;
}

class ShapeviewFamilies : public ShapeviewWindow, public ::testing::WithParamInterface<FamilyCase> {};

TEST_P(ShapeviewFamilies, ShowTheirBoxesCaptionsAndStartTextsAndDraw) {
    frm_Shapeview& v = Start();
    const ViewerControls c(v);
    // Start from another family so that every box changes.
    c.dd_Distribution->SelectedItem(GetParam().item == 5 ? 6 : 5);
    c.dd_Distribution->SelectedItem(GetParam().item);
    ASSERT_EQ(c.dd_Distribution->Text(), GetParam().name);
    const auto& boxes = GetParam().boxes;
    for (std::size_t i = 0; i < 4; ++i) {
        const bool shown = i < boxes.size();
        // isVisibleTo asks whether the box would show if its frame did, so the check does not
        // depend on the window being on screen, as isVisible would.
        EXPECT_EQ(c.tb_Param[i]->isVisibleTo(c.qelFrame_PDF), shown) << i;
        EXPECT_EQ(c.lb_Param[i]->isVisibleTo(c.qelFrame_PDF), shown) << i;
        // Indexes from boxes.size() upwards have no expected text, so reading them would run past
        // the vector. For Normal that is index 2 and 3.
        if (!shown) continue;
        EXPECT_EQ(c.lb_Param[i]->text(), boxes[i].first);
        EXPECT_EQ(c.tb_Param[i]->text(), boxes[i].second);
    }
    EXPECT_FALSE(c.but_Plot->isEnabled()) << "drawn";
    EXPECT_TRUE(c.cb_LockSkewness->isChecked());
    EXPECT_TRUE(c.cb_LockKurtosis->isChecked());
    EXPECT_TRUE(Prompts().empty());
}

TEST_F(ShapeviewWindow, PickingTheChosenFamilyAgainResetsItsParameters) {
    frm_Shapeview& v = Start();
    const ViewerControls c(v);
    c.dd_Distribution->SelectedItem(5); // Triangular
    c.tb_Param2->setText("0.9");
    QCoreApplication::processEvents();    // the user's pick comes as a later event
    // The signal carries a zero-based index, so 4 is the item selected above as 5. QComboBox emits
    // activated even when the choice stays the same, which is what lets a repeated pick reset 0.9
    // to the start text 0.5.
    emit c.dd_Distribution->activated(4); // the user picks "Triangular" again
    EXPECT_EQ(c.tb_Param2->text(), "0.5");
    EXPECT_FALSE(c.but_Plot->isEnabled());
    c.dd_Distribution->SelectedItem(1); // Normal hides the third pair
    EXPECT_FALSE(c.tb_Param3->isVisibleTo(c.qelFrame_PDF));
    EXPECT_EQ(c.tb_Param1->text(), "0");
    EXPECT_EQ(c.tb_Param2->text(), "1");
}

TEST_F(ShapeviewWindow, LeavingAnEmptyFirstParameterNamesItsCaption) {
    frm_Shapeview& v = Start();
    const ViewerControls c(v);
    c.tb_Param1->clear();
    // The handler is called directly because clearing the text does not move the focus. The count
    // of one afterwards also shows that the clearing itself raised no message, and the empty text
    // is left for the user to correct.
    v.tb_Param1_LostFocus();
    ASSERT_EQ(script->Count(), 1u);
    EXPECT_EQ(script->Last().request.prompt, "Mean: must be a number.");
    EXPECT_EQ(c.tb_Param1->text(), "");
    c.tb_Param2->clear(); // the second box has no such check
    EXPECT_EQ(script->Count(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ShapeviewFamilies,
    ::testing::Values(
        FamilyCase{1, "Normal", {{"Mean:", "0"}, {"Std. Deviation:", "1"}}},
        FamilyCase{2, "Exponential", {{"Scale:", "1"}, {"Minimum:", "0"}}},
        FamilyCase{3, "LogNormal", {{"Mean:", "0"}, {"Std. Deviation:", "1"}, {"Minimum:", "0"}}},
        FamilyCase{4, "Uniform", {{"Minimum:", "-1"}, {"Maximum:", "1"}}},
        FamilyCase{5, "Triangular", {{"Minimum:", "-1"}, {"Likeliest:", "0.5"}, {"Maximum:", "1"}}},
        FamilyCase{6, "Weibull", {{"Shape:", "2"}, {"Scale:", "10"}, {"Minimum:", "0"}}}),
    [](const ::testing::TestParamInfo<FamilyCase>& p) { return std::string(p.param.name); });

struct RangeCase {
    const char* lsl; // nullptr: unticked
    const char* usl;
    double xmin, xmax;
};
void PrintTo(const RangeCase& c, std::ostream* os) {
    *os << "LSL " << (c.lsl ? c.lsl : "unticked") << ", USL " << (c.usl ? c.usl : "unticked");
}

class ShapeviewDisplayRange : public ShapeviewWindow, public ::testing::WithParamInterface<RangeCase> {};

// The expected range is the default -2.6 to 2.6 stretched to take in each ticked limit: a lower
// limit of -5 gives -5 to 2.6. Settings and geometry are both checked, since the stored range and
// the scale used for drawing have to agree.
TEST_P(ShapeviewDisplayRange, OfTheStandardNormalWidensToTickedLimits) {
    frm_Shapeview& v = Start();
    const ViewerControls c(v);
    Limits(c, GetParam().lsl, GetParam().usl);
    v.Plot();
    EXPECT_DOUBLE_EQ(v.Settings().AppXMin, GetParam().xmin);
    EXPECT_DOUBLE_EQ(v.Settings().AppXMax, GetParam().xmax);
    EXPECT_DOUBLE_EQ(v.Geometry().XMin, GetParam().xmin);
    EXPECT_DOUBLE_EQ(v.Geometry().XMax, GetParam().xmax);
}

INSTANTIATE_TEST_SUITE_P(Table, ShapeviewDisplayRange,
                         ::testing::Values(RangeCase{nullptr, nullptr, -2.6, 2.6},
                                           RangeCase{"-5", nullptr, -5, 2.6},
                                           RangeCase{nullptr, "5", -2.6, 5}, RangeCase{"-5", "5", -5, 5}),
                         [](const ::testing::TestParamInfo<RangeCase>& p) {
                             // GoogleTest allows letters, digits and underscores in a case name,
                             // so a limit such as "-5" cannot be used as it stands. The LSL and
                             // USL prefixes keep the two one-sided cases apart.
                             const auto part = [](const char* limit) {
                                 return limit ? NamePart(limit) : "unticked";
                             };
                             return "LSL" + part(p.param.lsl) + "_USL" + part(p.param.usl);
                         });

TEST_F(ShapeviewWindow, FixedEndPointsTakeTheFamilysMinimumAndKeepAWidenedRange) {
    frm_Shapeview& v = Start();
    const ViewerControls c(v);
    c.dd_Distribution->SelectedItem(2); // Exponential rate 1, minimum 0
    // ChangeSettings takes the whole set, so the test edits a copy of the current settings and
    // leaves the other fields as they are.
    qelShapeview::ViewerSettings fixed = v.Settings();
    fixed.AppXRange = 1;
    fixed.AppXMin = 1;
    fixed.AppXMax = 3;
    v.ChangeSettings(fixed);
    v.Plot();
    // The fixed range asked for was 1 to 3, but the exponential curve starts at 0, so the lower
    // end moves down to 0 while the upper end stays at 3.
    EXPECT_DOUBLE_EQ(v.Settings().AppXMin, 0);
    EXPECT_DOUBLE_EQ(v.Settings().AppXMax, 3);

    c.dd_Distribution->SelectedItem(1); // Normal 0, 1
    // The copy is taken afresh because plotting has changed the stored range. AppXRange is still 1
    // in it, so the end points -1 and 1 set below are again fixed ones.
    fixed = v.Settings();
    fixed.AppXMin = -1;
    fixed.AppXMax = 1;
    v.ChangeSettings(fixed);
    // No call to Plot follows: ticking the limit is enough to redraw, and since -3 lies below the
    // fixed end point -1 the range widens to it.
    Limits(c, "-3", nullptr);
    EXPECT_DOUBLE_EQ(v.Settings().AppXMin, -3);
    EXPECT_EQ(OptionControls(*v.Options()).tb_XMin->text(), "-3.000000"); // in the dialog's decimal places
    c.tb_LSL->setText("-0.5");
    v.Plot();
    EXPECT_DOUBLE_EQ(v.Settings().AppXMin, -3) << "moving the limit back does not narrow the range";
}

// With both limits at 0.5 there is no interval between them, so the result boxes are emptied
// instead of showing a fraction. The disabled Plot button shows that the curve was drawn all the
// same.
TEST_F(ShapeviewWindow, EqualLimitsEmptyTheResultsButDrawTheCurve) {
    frm_Shapeview& v = Start();
    const ViewerControls c(v);
    Limits(c, "0.5", "0.5");
    v.Plot();
    EXPECT_TRUE(c.tb_PNC->text().isEmpty());
    EXPECT_TRUE(c.tb_LowerPNC->text().isEmpty());
    EXPECT_FALSE(c.but_Plot->isEnabled());
}

TEST_F(ShapeviewWindow, TwoSidedLimitsGiveTheNormalTails) {
    frm_Shapeview& v = Start();
    const ViewerControls c(v);
    Limits(c, "-1.96", "1.96");
    EXPECT_NEAR(Num(c.tb_LowerPNC), NormalCdf(-1.96), 1e-6);
    EXPECT_NEAR(Num(c.tb_UpperPNC), NormalCdf(-1.96), 1e-6);
    // Two tails of about 0.024998 give 0.049996. The tolerance is doubled because the total adds
    // up two tails.
    EXPECT_NEAR(Num(c.tb_PNC), 2 * NormalCdf(-1.96), 2e-6);
    EXPECT_TRUE(Prompts().empty());
}

TEST_F(ShapeviewWindow, ParameterThatIsNotANumberIsNamedByItsCaptionAndNothingIsDrawn) {
    frm_Shapeview& v = Start();
    const ViewerControls c(v);
    c.dd_Distribution->SelectedItem(6); // Weibull
    c.tb_Param1->setText("abc");
    v.but_Plot_Click();
    ASSERT_FALSE(Prompts().empty());
    // The box's caption is put in front of the message with its own colon, so the wording follows
    // the chosen family. The first Weibull parameter is captioned "Shape:".
    EXPECT_EQ(Prompts().back(), "Shape: must be a number.");
    EXPECT_EQ(script->Last().request.title, "Shapeview");
    EXPECT_TRUE(c.but_Plot->isEnabled());

    c.tb_Param1->setText("2");
    // The number of prompts is kept so that the next check can tell a silent tick from one that
    // raises a message. The message is due only when Plot is clicked.
    const size_t shown = Prompts().size();
    c.cb_Target->setChecked(true); // empty target text: the tick waits for it
    EXPECT_EQ(Prompts().size(), shown);
    v.but_Plot_Click();
    EXPECT_EQ(Prompts().back(), "Target must be a number.");
    EXPECT_EQ(script->Last().request.title, "Shapeview Warning");
}

TEST_F(ShapeviewWindow, DraggingTheLowerLimitUpdatesItsBoxTheFractionsAndThePicture) {
    frm_Shapeview& v = Start();
    const ViewerControls c(v);
    // The window is laid out and shown first, because isVisible below is true only for a widget
    // that is on screen and because the pixel positions depend on the layout.
    v.resize(v.sizeHint());
    v.show();
    Limits(c, "-1", "1");
    ASSERT_TRUE(c.sh_LSL->isVisible());
    const int grab = c.sh_LSL->Left() + c.sh_LSL->Width() / 2;
    Press(c.pb_Slider, grab, 5);
    EXPECT_TRUE(v.Drag().LSLDragging());
    EXPECT_FALSE(v.Drag().USLDragging());
    // While the drag lasts the curve is drawn with 75 points, which keeps each redraw cheap. The
    // release brings it back to 500.
    EXPECT_EQ(v.Settings().CurvePoints, 75);

    const int target = PixelX(v, -0.5); // the range stays -2.6..2.6, so the scale does too
    Move(c.pb_Slider, target, 5);
    // This inverts the pixel scale from the whole pixel the mouse was moved to. Comparing with
    // -0.5 itself would fail, because rounding to a pixel shifts the value: on a scale of 520
    // pixels for the span of 5.2, one pixel is worth 0.01.
    const double expected =
        (target - v.Geometry().LeftPx) * v.Geometry().XSpan / v.Geometry().XLengthPx + v.Geometry().XMin;
    EXPECT_EQ(c.tb_LSL->text().toStdString(), qelcommon::FormatNumber(expected, "0.000000"));
    EXPECT_NEAR(Num(c.tb_LowerPNC), NormalCdf(Num(c.tb_LSL)), 1e-6);
    // NormalCdf(-1) stands for the upper tail beyond the untouched limit 1, about 0.1587. With the
    // lower limit near -0.5 the lower tail is about 0.3085, so the total is near 0.467.
    EXPECT_NEAR(Num(c.tb_PNC), NormalCdf(Num(c.tb_LSL)) + NormalCdf(-1), 2e-6);
    EXPECT_EQ(v.Settings().CurvePoints, 75);
    EXPECT_NEAR(c.sh_LSL->Left() + c.sh_LSL->Width() / 2.0, target, 1.0);

    const QImage& img = c.pb_PDF->Image();
    // The row lies just above the axis so that the filled area still covers it in the thin tail.
    // At -2.6 the normal density is only about 3 percent of its peak.
    const int row = static_cast<int>(v.Geometry().BottomPx) - 3;
    const int limitX = PixelX(v, Num(c.tb_LSL));
    // Left of the limit: the out-of-specification colour, every column.
    for (int x = static_cast<int>(std::ceil(v.Geometry().LeftPx)) + 2; x < limitX - 2; ++x)
        ASSERT_EQ(img.pixel(x, row), Rgb(v.Settings().AppOutSpecColor)) << "column " << x;
    // Four pixels to the right keeps the sample clear of the limit line itself.
    EXPECT_EQ(img.pixel(limitX + 4, row), Rgb(v.Settings().AppInSpecColor));
    EXPECT_EQ(img.pixel(limitX, static_cast<int>(v.Geometry().BottomPx) - 60), qRgb(255, 0, 0))
        << "dragged line red";

    Release(c.pb_Slider, target, 5);
    EXPECT_FALSE(v.Drag().LSLDragging());
    EXPECT_EQ(v.Settings().CurvePoints, 500);
    // The line's position is worked out again from the text box, and after the release it is black
    // instead of the red it had while dragged.
    EXPECT_EQ(c.pb_PDF->Image().pixel(PixelX(v, Num(c.tb_LSL)), static_cast<int>(v.Geometry().BottomPx) - 60),
              qRgb(0, 0, 0));
    EXPECT_TRUE(Prompts().empty());
}

TEST_F(ShapeviewWindow, OnlyALeftPressOnTheMarkerGrabsIt) {
    frm_Shapeview& v = Start();
    const ViewerControls c(v);
    Limits(c, "-1", nullptr);
    const int left = c.sh_LSL->Left(), right = left + c.sh_LSL->Width();
    Press(c.pb_Slider, right + 1, 5);
    EXPECT_FALSE(v.Drag().LSLDragging()) << "one pixel beyond the right edge";
    // The pointer is exactly on the right edge, which counts as part of the marker, so the button
    // alone is the reason for the refusal.
    Press(c.pb_Slider, right, 5, Qt::RightButton);
    EXPECT_FALSE(v.Drag().LSLDragging()) << "right button";
    Release(c.pb_Slider, right, 5, Qt::RightButton);
    EXPECT_EQ(v.Settings().CurvePoints, 500) << "any release redraws finely";
    Press(c.pb_PDF, left, 100);
    EXPECT_TRUE(v.Drag().LSLDragging()) << "the left edge, on the density picture";
    // No release came between the two presses. The second one is on the marker too, yet it ends
    // the drag instead of starting another.
    Press(c.pb_PDF, right, 100);
    EXPECT_FALSE(v.Drag().LSLDragging()) << "a second press lets go";
    // Unticking hides the marker but the test goes on to press at its old position, so a hit must
    // depend on visibility as well as on coordinates.
    c.cb_LSL->setChecked(false);
    EXPECT_FALSE(c.sh_LSL->isVisibleTo(c.pb_Slider));
    EXPECT_FALSE(c.tb_LSL->isEnabled());
    Press(c.pb_Slider, left, 5);
    EXPECT_FALSE(v.Drag().LSLDragging()) << "hidden marker";
}

TEST_F(ShapeviewWindow, DraggedLimitFollowsTheChosenDecimalPlaces) {
    frm_Shapeview& v = Start();
    const ViewerControls c(v);
    Limits(c, "-1", nullptr);
    // The list starts at 0 decimals, so index 2 means two decimal places. The drag reads this
    // choice from the dialog, not from the stored settings.
    OptionControls(*v.Options()).dd_Decimal->setCurrentIndex(2);
    Press(c.pb_Slider, c.sh_LSL->Left() + 2, 5);
    Move(c.pb_Slider, PixelX(v, -0.5), 5);
    EXPECT_TRUE(c.tb_LSL->text().contains('.'));
    EXPECT_EQ(c.tb_LSL->text().section('.', 1).size(), 2);
    // A text that is not a number cannot give a count of decimals, so the limit is written in
    // general form. The next move goes one pixel further so that the box gets a new value.
    OptionControls(*v.Options()).dd_Decimal->setEditText("x");
    Move(c.pb_Slider, PixelX(v, -0.5) + 1, 5);
    EXPECT_EQ(c.tb_LSL->text().toStdString(), qel::NumberToString(Num(c.tb_LSL))) << "general form";
}

TEST_F(ShapeviewWindow, PickingThePlanesCentreGivesSkewnessZeroAndKurtosisNine) {
    frm_Shapeview& v = Start();
    const ViewerControls c(v);
    c.cb_DrawbyMoments->setChecked(true);
    ASSERT_EQ(c.tb_Ymax->text(), "17.0");
    ASSERT_EQ(c.lb_YMin->text(), "1.0");
    const int W = c.pb_SkewKurt->ScaleWidth(), H = c.pb_SkewKurt->ScaleHeight();
    // The plane runs from -4 to 4 across and from 17 at the top down to 1, so its middle is
    // skewness 0 and kurtosis (17 + 1) / 2 = 9. A symmetric curve with kurtosis above 3 belongs to
    // the SU type.
    Press(c.pb_SkewKurt, W / 2, H / 2);
    EXPECT_EQ(c.sh_SkewKurt->FillColor(), 0xFFFFFF);
    Move(c.pb_SkewKurt, W / 2, H / 2);
    EXPECT_EQ(c.tb_Skewness->text(), "0.000000");
    EXPECT_EQ(c.tb_Kurtosis->text(), "9.000000");
    // Picking on the plane has its own pair of point counts, 50 while the button is held and 300
    // after the release, different from the 75 and 500 of a dragged limit.
    EXPECT_EQ(v.Settings().CurvePoints, 50);
    EXPECT_EQ(c.dd_Distribution->Text(), "Johnson SU");
    // The grey region refuses the pointer: nothing changes.
    Move(c.pb_SkewKurt, 3, H - 3);
    // Three pixels from the lower left corner the skewness is near -4 and the kurtosis near 1. A
    // distribution needs a kurtosis of at least the squared skewness plus 1, here about 17.
    EXPECT_EQ(c.tb_Kurtosis->text(), "9.000000");
    Release(c.pb_SkewKurt, 3, H - 3);
    EXPECT_EQ(c.sh_SkewKurt->FillColor(), 0);
    EXPECT_EQ(v.Settings().CurvePoints, 300);
    EXPECT_EQ(v.StatusText(), "Success");
    EXPECT_TRUE(Prompts().empty());
}

TEST_F(ShapeviewWindow, LockedSkewnessHoldsWhileTheKurtosisFollows) {
    frm_Shapeview& v = Start();
    const ViewerControls c(v);
    c.cb_DrawbyMoments->setChecked(true);
    c.tb_Skewness->setText("1");
    c.cb_LockSkewness->setChecked(true);
    const int W = c.pb_SkewKurt->ScaleWidth(), H = c.pb_SkewKurt->ScaleHeight();
    Press(c.pb_SkewKurt, W / 2, H / 4);
    Move(c.pb_SkewKurt, W / 2, H / 4);
    // The pointer's column stands for skewness 0, but the locked text stays as typed and is not
    // even reformatted to six decimals. A quarter of the way down gives kurtosis 17 - 16 / 4 = 13.
    EXPECT_EQ(c.tb_Skewness->text(), "1");
    EXPECT_EQ(c.tb_Kurtosis->text(), "13.000000");
    // The marker stands at the held skewness, not under the pointer: (1 + 4) / 8 is 5/8 of the
    // width.
    EXPECT_NEAR(c.sh_SkewKurt->Left() + c.sh_SkewKurt->Width() / 2.0, 5.0 / 8.0 * W, 1.0);
}

TEST_F(ShapeviewWindow, EmptyPlaneTopWarnsAtEveryMove) {
    frm_Shapeview& v = Start();
    const ViewerControls c(v);
    c.cb_DrawbyMoments->setChecked(true);
    c.tb_Ymax->clear();
    // The move is made without a button, so even plain hovering needs the plane's top, which sets
    // the scale from pixel to kurtosis.
    Move(c.pb_SkewKurt, 20, 20, Qt::NoButton);
    ASSERT_EQ(script->Count(), 1u);
    EXPECT_EQ(script->Last().request.prompt,
              "Maximum Kurtosis value must be a positive number greater than 1");
    EXPECT_EQ(script->Last().request.title, "Shapeview Warning");
}

TEST_F(ShapeviewWindow, ModeSwitchRelaysTheWindowOutBothWays) {
    frm_Shapeview& v = Start();
    const ViewerControls c(v);
    c.cb_DrawbyMoments->setChecked(true);
    EXPECT_EQ(c.dd_Distribution->Count(), 4);
    const char* captions[4] = {"Delta:", "Gamma:", "Lamda:", "Xi:"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(c.lb_Param[i]->text(), captions[i]);
        EXPECT_TRUE(c.tb_Param[i]->isVisibleTo(c.qelFrame_PDF));
        // In this mode the moments are the input and the four curve parameters the result, so the
        // parameters are read-only and the moments can be edited. Switching back reverses this.
        EXPECT_TRUE(c.tb_Param[i]->isReadOnly());
    }
    EXPECT_FALSE(c.cb_LockSkewness->isChecked());
    EXPECT_TRUE(c.cb_LockKurtosis->isEnabled());
    EXPECT_FALSE(c.tb_Mean->isReadOnly());
    EXPECT_EQ(c.dd_Distribution->Text(), "Normal") << "0, 1, 0, 3 fit the normal curve";

    c.cb_DrawbyMoments->setChecked(false);
    EXPECT_EQ(c.dd_Distribution->Text(), "Normal");
    EXPECT_EQ(c.tb_Param1->text(), "0");
    EXPECT_EQ(c.tb_Param2->text(), "1");
    EXPECT_TRUE(c.cb_LockSkewness->isChecked());
    EXPECT_FALSE(c.cb_LockKurtosis->isEnabled());
    EXPECT_TRUE(c.tb_Mean->isReadOnly());
    EXPECT_TRUE(Prompts().empty());
}

TEST_F(ShapeviewWindow, NamedModeLockRefreshScalesTheKurtosisAxis) {
    frm_Shapeview& v = Start();
    const ViewerControls c(v);
    v.cb_LockKurtosis_Click(); // Normal: kurtosis 3
    // The top is set to a whole number above the held kurtosis: 3 gives 4, and the uniform curve's
    // 1.8 gives 3 further down.
    EXPECT_EQ(c.tb_Ymax->text(), "4");
    // The boundary is drawn on the same axis: at skewness 0 it touches the
    // bottom, and at skewness 2 (kurtosis 5, above the top of 4) it is cut off.
    const QImage& plane = c.pb_SkewKurt->Image();
    const int W = plane.width(), H = plane.height();
    const QRgb white = qRgb(255, 255, 255);
    // On an axis from 1 to 4 the middle row is kurtosis 2.5. The boundary at skewness -0.5 is 0.25
    // + 1 = 1.25, so the point is in the allowed, white region.
    EXPECT_EQ(plane.pixel(W * 7 / 16, H / 2), white); // skewness -0.5, kurtosis 2.5
    EXPECT_NE(plane.pixel(W * 6 / 8 + 3, 3), white) << "grey up to the top edge at skewness 2";
    // The two held moments show as lines across the plane, over the redrawn plane.
    EXPECT_EQ(plane.pixel(W / 2, 10), qRgb(0, 0, 0)) << "skewness 0";
    EXPECT_EQ(plane.pixel(10, H / 3), qRgb(0, 0, 0)) << "kurtosis 3 of 1 to 4";
    c.dd_Distribution->SelectedItem(4); // Uniform: kurtosis 1.8
    EXPECT_EQ(c.tb_Ymax->text(), "3");
    EXPECT_TRUE(Prompts().empty());
}

TEST_F(ShapeviewWindow, MomentsModeRefusesTextsThatAreNotNumbersInOrder) {
    frm_Shapeview& v = Start();
    const ViewerControls c(v);
    c.cb_DrawbyMoments->setChecked(true);
    c.tb_Mean->clear();
    c.tb_StDev->clear();
    v.but_Plot_Click();
    // Both boxes are empty, but only the mean is reported: checking stops at the first bad entry,
    // and the standard deviation gets its turn once the mean is filled in.
    EXPECT_EQ(Prompts().back(), "Mean must be a number.");
    EXPECT_EQ(script->Last().request.title, "Shapeview Warning");
    c.tb_Mean->setText("0");
    v.but_Plot_Click();
    EXPECT_EQ(Prompts().back(), "Std. Dev. must be a number.");
    c.tb_StDev->setText("1");
    c.tb_LSL->setText("abc"); // ignored while unticked
    v.but_Plot_Click();
    EXPECT_EQ(script->Count(), 2u);

    c.tb_Kurtosis->setText("0.5"); // a number, but no distribution has it
    v.but_Plot_Click();
    // The fit's failure raises no prompt. It is reported in the status text, and the Plot button
    // stays enabled. With skewness 0 the kurtosis cannot be below 1.
    EXPECT_EQ(script->Count(), 2u);
    EXPECT_TRUE(v.StatusText().startsWith("Error")) << v.StatusText().toStdString();
    EXPECT_TRUE(c.but_Plot->isEnabled());
}

TEST_F(ShapeviewWindow, MomentsModeNeverCountsMoreThanTheWholeOutside) {
    frm_Shapeview& v = Start();
    const ViewerControls c(v);
    c.cb_DrawbyMoments->setChecked(true);
    c.tb_Skewness->setText("1");
    c.tb_Kurtosis->setText("8");
    Limits(c, "1", "-1"); // the lower limit above the upper one
    v.but_Plot_Click();
    // Crossed limits would count the middle twice, since the part below 1 and the part above -1
    // overlap and add up to more than 1. The results are left empty instead.
    EXPECT_TRUE(c.tb_PNC->text().isEmpty());
    EXPECT_TRUE(c.tb_LowerPNC->text().isEmpty());
    c.tb_LSL->setText("-1");
    c.tb_USL->setText("1");
    v.but_Plot_Click();
    EXPECT_EQ(c.dd_Distribution->Text(), "Johnson SU");
    const double total = Num(c.tb_PNC);
    EXPECT_GT(total, 0);
    EXPECT_LE(total, 1);
    // Three rounded texts enter this comparison, each off by up to 5e-7, so the difference can
    // reach 1.5e-6.
    EXPECT_NEAR(total, Num(c.tb_LowerPNC) + Num(c.tb_UpperPNC), 2e-6);
    EXPECT_TRUE(Prompts().empty());
}

TEST_F(ShapeviewWindow, MomentsModeRangeFollowsTheTypedMomentsAndTheLimits) {
    frm_Shapeview& v = Start();
    const ViewerControls c(v);
    c.cb_DrawbyMoments->setChecked(true);
    c.tb_Mean->setText("10");
    c.tb_StDev->setText("2");
    v.but_Plot_Click();
    // The range is the typed mean plus and minus 2.6 typed standard deviations, here 4.8 to 15.2.
    // The upper limit of 20 then stretches it on being ticked.
    EXPECT_DOUBLE_EQ(v.Settings().AppXMin, 10 - 2 * 2.6);
    EXPECT_DOUBLE_EQ(v.Settings().AppXMax, 10 + 2 * 2.6);
    Limits(c, nullptr, "20");
    EXPECT_DOUBLE_EQ(v.Settings().AppXMax, 20);
}

TEST_F(ShapeviewWindow, ViewItemsToggleAndTwoClicksRestoreThePicture) {
    frm_Shapeview& v = Start();
    const ViewerControls c(v);
    // A deep copy is needed because the picture is redrawn by the clicks below, and the comparison
    // must be with its state before them.
    const QImage before = c.pb_PDF->Image().copy();
    for (auto item :
         {&frm_Shapeview::mnuXAxis_Click, &frm_Shapeview::mnuYAxis_Click, &frm_Shapeview::mnuLabels_Click}) {
        (v.*item)();
        if (item != &frm_Shapeview::mnuLabels_Click) { // no limit is shown, so labels change nothing here
            EXPECT_NE(c.pb_PDF->Image(), before);
        }
        (v.*item)();
        EXPECT_EQ(c.pb_PDF->Image(), before);
    }
    Limits(c, "-1", nullptr);
    const QImage labelled = c.pb_PDF->Image().copy();
    v.mnuLabels_Click();
    EXPECT_NE(c.pb_PDF->Image(), labelled);
}

TEST_F(ShapeviewWindow, CopyImagePutsThePictureOnTheClipboard) {
    frm_Shapeview& v = Start();
    const ViewerControls c(v);
    Limits(c, "-1", "1");
    v.mnuCopytoClipboard_Click();
    const QImage copied = QGuiApplication::clipboard()->image();
    ASSERT_FALSE(copied.isNull());
    EXPECT_EQ(copied.size(), c.pb_PDF->size());
    // QImage equality also compares the pixel format, which the clipboard may change, so both
    // sides are brought to RGB32 first.
    EXPECT_EQ(copied.convertToFormat(QImage::Format_RGB32),
              c.pb_PDF->Image().convertToFormat(QImage::Format_RGB32));
}

TEST_F(ShapeviewWindow, AboutOpensOnceAndExitRemovesTheFaultFilter) {
    frm_Shapeview& v = Start();
    const ViewerControls c(v);
    v.mnuAbout_Click();
    ASSERT_NE(v.About(), nullptr);
    EXPECT_EQ(v.About()->windowTitle(), "About Shapeview");
    auto* first = v.About();
    v.mnuAbout_Click();
    EXPECT_EQ(v.About(), first);

    // The filter is installed here so that quitting has something to remove. Otherwise the check
    // after it could pass without Quit having done anything.
    qelcommon::MExceptionHandler::InstallExceptionFilter(qelcommon::MExceptionHandler::Naming::Program);
    v.mnuQuit_Click();
    EXPECT_FALSE(qelcommon::MExceptionHandler::IsInstalled());
    // After quitting, Options returns null, so a pointer to the dialog must not be fetched and
    // used past this point.
    EXPECT_EQ(v.Options(), nullptr);
}
