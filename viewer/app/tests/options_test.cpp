// The options dialog: refusals of the boxes it checks, Apply's refusal and
// what Apply stores.
#include "viewer_fixture.h"

#include "qelShapeview/app/PlotPicture.h"
#include "qelSwatchbox3/ColorPicker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <cmath>

using namespace viewer_test;
using qelShapeview::frm_Options;

namespace {

// Exercises the options dialog of a running main window by setting its controls and calling its
// handlers directly. The table of rows feeds one parameterized test: a row names a box, LeaveBox
// runs that box's handler, and the recorded message and remaining text are compared with the row.
// Further tests follow a change through Apply or Cancel into the settings file, the settings in
// memory and the drawing. Start() has to come first, because the dialog is reached through the
// window it returns.
struct RefusalCase {
    // Has to be a name LeaveBox knows; for another name no handler runs, and a refusal row then
    // fails on the count of boxes.
    const char* box;
    const char* typed;
    const char* message; // nullptr: accepted
    const char* after;   // the box's text afterwards
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RefusalCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.box << " \"" << c.typed << "\"";
}

QLineEdit* BoxNamed(frm_Options& o, const std::string& name) {
    return Control<QLineEdit>(o, name.c_str());
}

// Calls the handler itself instead of moving the focus, so the dialog need not be visible or
// active. A new box in the table needs a line here too.
void LeaveBox(frm_Options& o, const std::string& name) {
    if (name == "tb_XTicks") o.tb_XTicks_LostFocus();
    if (name == "tb_YTicks") o.tb_YTicks_LostFocus();
    if (name == "tb_NumStDev") o.tb_NumStDev_LostFocus();
    if (name == "tb_XMin") o.tb_XMin_LostFocus();
    if (name == "tb_XMax") o.tb_XMax_LostFocus();
}

} // namespace

class ShapeviewOptionBoxes : public ShapeviewWindow, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(ShapeviewOptionBoxes, CheckTheirTextWhenLeft) {
    qelShapeview::frm_Shapeview& v = Start();
    frm_Options& o = *v.Options();
    const OptionControls oc(o);
    const RefusalCase& c = GetParam();
    QLineEdit* box = BoxNamed(o, c.box);
    box->setText(c.typed);
    LeaveBox(o, c.box);
    if (c.message) {
        // An ASSERT, because Last() below needs at least one recorded box.
        ASSERT_EQ(script->Count(), 1u);
        EXPECT_EQ(script->Last().request.prompt, c.message);
        EXPECT_EQ(script->Last().request.title, "Shapeview");
        EXPECT_EQ(qel::msgbox::Icon(script->Last().request.buttons), qel::vbInformation);
        // A refusal leaves the whole text selected, so that typing replaces it. For the empty
        // tb_XMax row both sides are empty and this holds trivially.
        EXPECT_EQ(box->selectedText(), box->text());
    } else {
        EXPECT_EQ(script->Count(), 0u);
    }
    // Refused text stays as typed, while accepted text is rewritten from the number read: "3.6"
    // becomes the whole number "4" and "2.50" becomes "2.5".
    EXPECT_EQ(box->text().toStdString(), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ShapeviewOptionBoxes,
    ::testing::Values(
        RefusalCase{"tb_XTicks", "0", "Number of X Ticks must be an integer greater or equal to one.", "0"},
        RefusalCase{"tb_XTicks", "abc", "Number of X Ticks must be an integer greater or equal to one.",
                    "abc"},
        RefusalCase{"tb_XTicks", "3.6", nullptr, "4"},
        RefusalCase{"tb_YTicks", "0", "Number of Y Ticks must be an integer greater or equal to one.", "0"},
        RefusalCase{"tb_YTicks", "12", nullptr, "12"},
        RefusalCase{"tb_NumStDev", "0", "Number of standard deviations must greater than zero.", "0"},
        RefusalCase{"tb_NumStDev", "2.50", nullptr, "2.5"},
        RefusalCase{"tb_XMin", "abc", "Display range minimum must be a number.", "abc"},
        RefusalCase{"tb_XMin", " -3.0 ", nullptr, "-3"},
        RefusalCase{"tb_XMax", "", "Display range maximum must be a number.", ""}),
    [](const ::testing::TestParamInfo<RefusalCase>& p) {
        // Test names may hold only letters, digits and underscores and must differ within the
        // suite. The row with " -3.0 " becomes tb_XMin_minus3point0.
        return std::string(p.param.box) + "_" + NamePart(p.param.typed);
    });

TEST_F(ShapeviewWindow, ApplyRefusesAMaximumBelowTheMinimumAndStoresNothing) {
    qelShapeview::frm_Shapeview& v = Start();
    frm_Options& o = *v.Options();
    const OptionControls oc(o);
    // Selects the end points as the source of the range, so that Apply compares the two boxes.
    oc.ob_Endpoints->setChecked(true);
    oc.tb_XMin->setText("5");
    oc.tb_XMax->setText("4");
    o.but_Apply_Click();
    ASSERT_EQ(script->Count(), 1u);
    EXPECT_EQ(script->Last().request.prompt,
              "Display range minimum must be less than or equal to the display range maximum.\n"
              "Please change the either the minimum or maximum value.");
    EXPECT_EQ(Stored("AppXRange"), "<none>");
    EXPECT_EQ(v.Settings().AppXRange, 0);

    oc.tb_XMax->setText("5");
    o.but_Apply_Click();
    // Accepted; a range of no width cannot be scaled, and the redraw reports that.
    ASSERT_EQ(script->Count(), 2u);
    EXPECT_EQ(script->Last().request.title, "Exception");
    // The settings are stored although the redraw fails. AppXRange and AppRangeMode are both 1 for
    // end points, and both 0 in the next test, which chooses standard deviations.
    EXPECT_EQ(Stored("AppXRange"), "1");
    EXPECT_EQ(Stored("AppXMin"), "5");
    EXPECT_EQ(Stored("AppXMax"), "5");
    EXPECT_EQ(Stored("AppRangeMode"), "1");
    EXPECT_FALSE(oc.but_Apply->isEnabled());
}

TEST_F(ShapeviewWindow, ApplyStoresTheChoicesAsTextsAndRedraws) {
    qelShapeview::frm_Shapeview& v = Start();
    const ViewerControls c(v);
    frm_Options& o = *v.Options();
    const OptionControls oc(o);
    // The colour numbers keep red in the lowest byte, so 0xFF0000 is blue and 0x00FF00 is green;
    // the pixel checks below rely on this.
    oc.cp_InSpec->Color(0xFF0000);
    oc.cp_OutSpec->Color(0x00FF00);
    o.cp_OutSpec_ColorChanged();
    // Moving the scroll bar has to carry its value into the text box.
    oc.sb_XTicks->setValue(8);
    EXPECT_EQ(oc.tb_XTicks->text(), "8");
    oc.dd_Decimal->setCurrentIndex(2);
    oc.ob_Scientific->setChecked(true);
    oc.ob_StDev->setChecked(true);
    oc.tb_NumStDev->setText("3");
    ASSERT_TRUE(oc.but_Apply->isEnabled());
    o.but_Apply_Click();
    // Colours are stored as decimal text: 0xFF0000 is 255 * 65536 = 16711680, and 0x00FF00 is 255
    // * 256 = 65280.
    EXPECT_EQ(Stored("AppInSpecColor"), "16711680");
    EXPECT_EQ(Stored("AppOutSpecColor"), "65280");
    // Apply also writes choices that were not touched here, such as this white background
    // (0xFFFFFF) and the five Y ticks.
    EXPECT_EQ(Stored("AppBackColor"), "16777215");
    EXPECT_EQ(Stored("AppXTicks"), "8");
    EXPECT_EQ(Stored("AppYTicks"), "5");
    EXPECT_EQ(Stored("AppDecPlaces"), "2");
    EXPECT_EQ(Stored("AppXRange"), "0");
    EXPECT_EQ(Stored("AppNumStDev"), "3");
    EXPECT_EQ(Stored("AppDisplay"), "1");
    EXPECT_EQ(Stored("AppRangeMode"), "0");
    EXPECT_EQ(Stored("AppXMin"), "<none>") << "standard deviations leave the end points alone";
    // The redraw used the new settings.
    EXPECT_EQ(c.tb_Mean->text(), "0.00E+00");
    // The start-up curve has mean 0 and standard deviation 1, so three standard deviations end at
    // 0 + 3 * 1 = 3.
    EXPECT_DOUBLE_EQ(v.Geometry().XMax, 3.0);
    EXPECT_TRUE(Prompts().empty());
    c.tb_LSL->setText("-1");
    c.cb_LSL->setChecked(true);
    const auto px = [&v](double x) { return static_cast<int>(std::lround(v.Geometry().PixelOf(x))); };
    // A row just above the bottom edge lies under the curve at both places probed, so the fill
    // colour is read and not the background.
    const int row = static_cast<int>(v.Geometry().BottomPx) - 3;
    // With the lower limit at -1, the point -1.5 is out of specification and takes the green,
    // while 0 is inside and takes the blue.
    EXPECT_EQ(c.pb_PDF->Image().pixel(px(-1.5), row), qRgb(0, 255, 0));
    EXPECT_EQ(c.pb_PDF->Image().pixel(px(0), row), qRgb(0, 0, 255));

    // A fresh start reads them back.
    w.reset();
    // The first window is gone, so v, o and the pointers in c and oc dangle from here on; the
    // checks below look the controls up again.
    qelShapeview::frm_Shapeview& again = Start();
    EXPECT_EQ(again.Settings().AppOutSpecColor, 0x00FF00);
    EXPECT_EQ(again.Settings().AppXTicks, 8);
    EXPECT_EQ(again.Settings().AppDecPlaces, 2);
    EXPECT_EQ(again.Settings().AppDisplay, 1);
    EXPECT_DOUBLE_EQ(again.Settings().AppNumStDev, 3.0);
    EXPECT_EQ(OptionControls(*again.Options()).cp_OutSpec->Color(), 0x00FF00);
    EXPECT_EQ(OptionControls(*again.Options()).tb_XTicks->text(), "8");
    EXPECT_TRUE(OptionControls(*again.Options()).ob_Scientific->isChecked());
}

TEST_F(ShapeviewWindow, CancelHidesAndKeepsEditsUnsaved) {
    qelShapeview::frm_Shapeview& v = Start();
    frm_Options& o = *v.Options();
    const OptionControls oc(o);
    // Shown first, so that being hidden afterwards is the work of Cancel.
    o.show();
    oc.tb_NumStDev->setText("4");
    o.but_Cancel_Click();
    EXPECT_FALSE(o.isVisible());
    EXPECT_EQ(oc.tb_NumStDev->text(), "4");
    EXPECT_EQ(Stored("AppNumStDev"), "<none>");
    // 2.6 is the value a window starts with on an empty settings file.
    EXPECT_DOUBLE_EQ(v.Settings().AppNumStDev, 2.6);
}

TEST_F(ShapeviewWindow, DecimalPlacesRewriteTheRangeBoxesFromTheLastCurve) {
    qelShapeview::frm_Shapeview& v = Start();
    const ViewerControls c(v);
    frm_Options& o = *v.Options();
    const OptionControls oc(o);
    qelShapeview::ViewerSettings settings = v.Settings();
    settings.AppXMin = 100; // a stored end point is not what is shown
    v.ChangeSettings(settings);
    oc.dd_Decimal->setCurrentIndex(2);
    // The boxes show the drawn range, 0 - 2.6 * 1 and 0 + 2.6 * 1, in two decimals; the 100 set
    // above does not appear.
    EXPECT_EQ(oc.tb_XMin->text(), "-2.60");
    EXPECT_EQ(oc.tb_XMax->text(), "2.60");
    oc.dd_Decimal->setEditText("9"); // no entry: general form, stored as -1
    EXPECT_EQ(o.DecimalIndex(), -1);
    EXPECT_EQ(oc.tb_XMin->text(), "-2.6");
    o.but_Apply_Click();
    EXPECT_EQ(Stored("AppDecPlaces"), "-1");
    EXPECT_EQ(c.tb_StDev->text(), "1") << "moments in general form";
    EXPECT_EQ(c.tb_PNC->text(), "0");
    // In general form the choice of scientific notation has no effect: the standard deviation
    // stays "1".
    oc.ob_Scientific->setChecked(true);
    o.but_Apply_Click();
    EXPECT_EQ(c.tb_StDev->text(), "1");
    EXPECT_TRUE(Prompts().empty());
}

TEST_F(ShapeviewWindow, StoredDecimalPlacesOutOfRangeCutTheLoadShort) {
    // Both entries have to be in the file before Start(), which loads them. The 9 has no entry in
    // the list of decimal places, and the failure it causes keeps the 7 below from reaching its
    // box.
    Store("AppDecPlaces", "9");
    Store("AppXTicks", "7");
    qelShapeview::frm_Shapeview& v = Start();
    const ViewerControls c(v);
    ASSERT_FALSE(Prompts().empty()) << "the load's failure is reported";
    EXPECT_EQ(script->Shown().front().request.title, "Exception");
    EXPECT_NE(OptionControls(*v.Options()).tb_XTicks->text(), "7") << "the rest of the load is skipped";
}

// The end points of the last drawing, as the dialog shows them when a person
// opens it from the View menu: in the decimal places the dialog's list gives,
// whole within their boxes, or from their first digit when longer.
TEST_F(ShapeviewWindow, RangeBoxesShowTheDrawnEndPointsReadably) {
    // Weibull of shape 2: scale * (G(1.5) -+ 2.6 sd), mpmath.
    const struct {
        // For scale 10 the mean is 8.86227 and the standard deviation 4.63251, so the minimum is
        // 8.86227 - 2.6 * 4.63251 = -3.18227, and the maximum is 20.90681.
        int decimals; // chosen in the dialog before drawing; -1: the start-up's
        const char* scale;
        const char *min, *max;
        bool whole;
    } rows[] = {{-1, "10", "-3.182267", "20.906805", true},
                {2, "10", "-3.18", "20.91", true},
                {-1, "1E6", "-318226.650005", "2090680.500911", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.min);
        qelShapeview::frm_Shapeview& v = Start();
        const ViewerControls c(v);
        frm_Options& o = *v.Options();
        const OptionControls oc(o);
        if (row.decimals >= 0) {
            oc.dd_Decimal->setCurrentIndex(row.decimals);
            o.but_Apply_Click();
        }
        v.show();
        // The focus and the Alt key below work only in an active window.
        QApplication::setActiveWindow(&v);
        c.dd_Distribution->SelectedItem(6); // Weibull 2, 10, 0, drawn
        c.tb_Param2->setText(row.scale);
        c.but_Plot->click();
        c.tb_Param1->setFocus();
        // Alt+V opens the View menu and O picks its options entry, so the dialog opens by the
        // user's route and not by a direct show().
        QTest::keyClick(c.tb_Param1, Qt::Key_V, Qt::AltModifier);
        QMenu* view = Control<QMenu>(v, "mnuView");
        ASSERT_TRUE(view->isVisible());
        QTest::keyClick(view, Qt::Key_O);
        ASSERT_TRUE(o.isVisible());
        for (const auto& [box, shown] : {std::pair{oc.tb_XMin, row.min}, std::pair{oc.tb_XMax, row.max}}) {
            EXPECT_FALSE(box->isEnabled()) << "the range follows the standard deviations";
            EXPECT_EQ(box->text().toStdString(), shown);
            const int frame = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, box);
            const int room = box->width() - 2 * frame - 4; // the box keeps two pixels each side
            // Checked in both directions: a row with whole set to false also fails if its text
            // does fit, since it would then no longer test a text that is too long.
            EXPECT_EQ(box->fontMetrics().horizontalAdvance(box->text()) <= room, row.whole);
            EXPECT_EQ(box->cursorPosition(), 0) << "the first digit in view";
        }
        EXPECT_TRUE(Prompts().empty());
        o.hide();
    }
}
