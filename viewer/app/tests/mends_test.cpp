// Results the window showed wrong before: the fractions of curves drawn by
// moments, a normal far out in the doubles, the whole triangle, one message
// for a typing mistake, Enter as the Plot button, the View items' ticks, the
// menus' access keys, a spread that shows as 0 with no decimals, and far tails
// shown as 0.
#include "viewer_fixture.h"

#include <QAction>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>

#include <cmath>
#include <functional>
#include <vector>

using namespace viewer_test;
using qelShapeview::frm_Shapeview;

namespace {

struct DrawnCase {
    const char* name;
    std::function<void(const ViewerControls&)> set;
    const char *lower, *upper, *total; // the result boxes
    const char* family;                // the list's entry
    double xmin;                       // left end of the drawn range
};

// Moments mode with both limits ticked.
std::function<void(const ViewerControls&)> ByMoments(const char* mean, const char* sd, const char* skew,
                                                     const char* kurt, const char* lsl, const char* usl) {
    return [=](const ViewerControls& c) {
        c.cb_DrawbyMoments->setChecked(true);
        c.tb_Mean->setText(mean);
        c.tb_StDev->setText(sd);
        c.tb_Skewness->setText(skew);
        c.tb_Kurtosis->setText(kurt);
        c.tb_LSL->setText(lsl);
        c.tb_USL->setText(usl);
        c.cb_LSL->setChecked(true);
        c.cb_USL->setChecked(true);
        c.but_Plot->click();
    };
}

// A named family with its boxes as typed and no limits.
std::function<void(const ViewerControls&)> Named(int item, std::vector<const char*> params) {
    return [=](const ViewerControls& c) {
        c.dd_Distribution->SelectedItem(item);
        for (std::size_t i = 0; i < params.size(); ++i)
            c.tb_Param[i]->setText(params[i]);
        c.but_Plot->click();
    };
}

TEST_F(ShapeviewWindow, DrawsWhatWasWrongBefore) {
    // References: scipy.stats.norm for the normal curve (Phi(-1) = 0.158655);
    // scipy.stats.johnsonsu with the parameters the boxes show for the SU
    // curve (data/curve_fractions.csv); mean - 2.6 sd for the ranges.
    const DrawnCase cases[] = {
        {"normal curve by moments: its moments, not the fit's delta and gamma",
         ByMoments("10", "2", "0", "3", "8", "12"), "0.158655", "0.158655", "0.317311", "Normal",
         10 - 2 * 2.6},
        {"Johnson SU by moments: the fractions of the curve shown",
         ByMoments("0", "1", "1.5686", "10.41", "-1.5", "2"), "0.026375", "0.039007", "0.065382",
         "Johnson SU", -2.6},
        {"normal with mean and spread 1e300", Named(1, {"1e300", "1e300"}), "0.000000", "0.000000",
         "0.000000", "Normal", 1e300 - 2.6e300},
        {"triangular -1, 0.5, 1: the whole triangle", Named(5, {"-1", "0.5", "1"}), "0.000000", "0.000000",
         "0.000000", "Triangular", -1},
    };
    for (const DrawnCase& dc : cases) {
        SCOPED_TRACE(dc.name);
        frm_Shapeview& v = Start();
        const ViewerControls c(v);
        dc.set(c);
        EXPECT_TRUE(Prompts().empty()) << Prompts().front();
        EXPECT_FALSE(c.but_Plot->isEnabled()) << "drawn";
        EXPECT_EQ(c.dd_Distribution->Text(), dc.family);
        EXPECT_EQ(c.tb_LowerPNC->text(), dc.lower);
        EXPECT_EQ(c.tb_UpperPNC->text(), dc.upper);
        EXPECT_EQ(c.tb_PNC->text(), dc.total);
        EXPECT_NE(v.StatusText(), "Negative value for Std Dev");
        EXPECT_DOUBLE_EQ(v.Geometry().XMin, dc.xmin);
        // The curve is on the picture: its peak reaches (near) the top of the plot.
        const QImage& img = c.pb_PDF->Image();
        const int top = static_cast<int>(std::lround(v.Geometry().BottomPx - v.Geometry().YLengthPx)) + 6;
        bool filled = false;
        for (int x = 0; x < img.width() && !filled; ++x)
            filled = img.pixel(x, top) == qelShapeview::OleColor(v.Settings().AppInSpecColor).rgb() ||
                     img.pixel(x, top) == qelShapeview::OleColor(v.Settings().AppOutSpecColor).rgb();
        EXPECT_TRUE(filled);
    }
}

// Shown in scientific form, a tail far from the middle keeps its digits on
// either side: the fraction above the USL was 1 - cdf, which is 0 below about
// 1e-16, and an exponential or Weibull tail next to its minimum 1 - exp(-h).
// References: mpmath (ncdf(-9), exp(-49), exp(-40), -expm1(-h)).
TEST_F(ShapeviewWindow, FarTailsShowTheirDigitsInScientificForm) {
    struct TailCase {
        const char* name;
        int item; // the named family's entry, 0 for the curve drawn by moments
        std::vector<const char*> params;
        const char *lsl, *usl;
        const char *lower, *upper, *total;
    };
    const TailCase cases[] = {
        {"normal 9 sd each side", 1, {"0", "1"}, "-9", "9", "1.128588E-19", "1.128588E-19", "2.257177E-19"},
        {"normal curve by moments",
         0,
         {"0", "1", "0", "3"},
         "-9",
         "9",
         "1.128588E-19",
         "1.128588E-19",
         "2.257177E-19"},
        {"lognormal",
         3,
         {"0", "1", "0"},
         "0.00012340980408668",
         "8103.0839275754",
         "1.128588E-19",
         "1.128588E-19",
         "2.257177E-19"},
        {"exponential", 2, {"1", "0"}, "1E-18", "40", "1.000000E-18", "4.248354E-18", "5.248354E-18"},
        {"weibull", 6, {"2", "1", "0"}, "1E-10", "7", "1.000000E-20", "5.242886E-22", "1.052429E-20"},
        {"triangular",
         5,
         {"0", "0.5", "1"},
         "1E-9",
         "0.999999999",
         "2.000000E-18",
         "2.000000E-18",
         "4.000000E-18"},
    };
    for (const TailCase& tc : cases) {
        SCOPED_TRACE(tc.name);
        Store("AppDisplay", "1");
        frm_Shapeview& v = Start();
        const ViewerControls c(v);
        if (tc.item == 0) {
            c.cb_DrawbyMoments->setChecked(true);
            for (std::size_t i = 0; i < 4; ++i)
                (i == 0   ? c.tb_Mean
                 : i == 1 ? c.tb_StDev
                 : i == 2 ? c.tb_Skewness
                          : c.tb_Kurtosis)
                    ->setText(tc.params[i]);
        } else {
            c.dd_Distribution->SelectedItem(tc.item);
            for (std::size_t i = 0; i < tc.params.size(); ++i)
                c.tb_Param[i]->setText(tc.params[i]);
        }
        c.tb_LSL->setText(tc.lsl);
        c.tb_USL->setText(tc.usl);
        c.cb_LSL->setChecked(true);
        c.cb_USL->setChecked(true);
        c.but_Plot->click();
        EXPECT_TRUE(Prompts().empty()) << Prompts().front();
        EXPECT_EQ(c.tb_LowerPNC->text().toStdString(), tc.lower);
        EXPECT_EQ(c.tb_UpperPNC->text().toStdString(), tc.upper);
        EXPECT_EQ(c.tb_PNC->text().toStdString(), tc.total);
    }
}

// A lognormal of a small spread shows its spread and skewness, which
// exp(sd^2) - 1 made 0 (references: mpmath).
TEST_F(ShapeviewWindow, ANarrowLognormalShowsItsSpreadInScientificForm) {
    Store("AppDisplay", "1");
    frm_Shapeview& v = Start();
    const ViewerControls c(v);
    c.dd_Distribution->SelectedItem(3);
    for (std::size_t i = 0; i < 3; ++i)
        c.tb_Param[i]->setText(i == 1 ? "1E-8" : "0");
    c.but_Plot->click();
    EXPECT_TRUE(Prompts().empty()) << Prompts().front();
    EXPECT_EQ(c.tb_StDev->text().toStdString(), "1.000000E-08");
    EXPECT_EQ(c.tb_Skewness->text().toStdString(), "3.000000E-08");
}

// A Weibull of a large shape shows the moments of its shape, which the closed
// form, subtracting nearly equal gamma values, lost (kurtosis -3E+08 for 1E6).
// References: mpmath, gamma(1 + n / shape).
TEST_F(ShapeviewWindow, AWeibullOfALargeShapeShowsItsMoments) {
    struct ShapeCase {
        const char* shape;
        const char *sd, *skewness, *kurtosis;
    };
    const ShapeCase cases[] = {
        {"1E4", "1.282382E-04", "-1.138951E+00", "5.397110E+00"},
        {"1E6", "1.282548E-06", "-1.139541E+00", "5.399971E+00"},
    };
    for (const ShapeCase& sc : cases) {
        SCOPED_TRACE(sc.shape);
        Store("AppDisplay", "1");
        frm_Shapeview& v = Start();
        const ViewerControls c(v);
        c.dd_Distribution->SelectedItem(6);
        c.tb_Param[0]->setText(sc.shape);
        c.tb_Param[1]->setText("1");
        c.tb_Param[2]->setText("0");
        c.but_Plot->click();
        EXPECT_TRUE(Prompts().empty()) << Prompts().front();
        EXPECT_EQ(c.tb_StDev->text().toStdString(), sc.sd);
        EXPECT_EQ(c.tb_Skewness->text().toStdString(), sc.skewness);
        EXPECT_EQ(c.tb_Kurtosis->text().toStdString(), sc.kurtosis);
    }
}

TEST_F(ShapeviewWindow, TriangleStartsAtTheLeftEndOfTheAxis) {
    frm_Shapeview& v = Start();
    const ViewerControls c(v);
    c.dd_Distribution->SelectedItem(5); // Triangular -1, 0.5, 1
    // Just right of the axis's left end, the triangle's thin left corner is filled.
    const int column = static_cast<int>(std::ceil(v.Geometry().PixelOf(-0.95)));
    const int row = static_cast<int>(v.Geometry().BottomPx) - 2;
    EXPECT_EQ(c.pb_PDF->Image().pixel(column, row),
              qelShapeview::OleColor(v.Settings().AppInSpecColor).rgb());
}

TEST_F(ShapeviewWindow, TypingMistakeInTheShapeGivesOneMessageAndKeepsTheLastPicture) {
    for (const char* typed : {"abc", "0"}) {
        SCOPED_TRACE(typed);
        frm_Shapeview& v = Start();
        const ViewerControls c(v);
        c.dd_Distribution->SelectedItem(6); // Weibull 2, 10, 0, drawn
        const QImage picture = c.pb_PDF->Image().copy();
        const QString mean = c.tb_Mean->text(), total = c.tb_PNC->text();
        const std::size_t before = script->Count();
        c.tb_Param1->setText(typed);
        v.but_Plot_Click();
        ASSERT_EQ(script->Count(), before + 1) << "one message, no division by zero";
        EXPECT_EQ(script->Last().request.prompt,
                  std::string(typed) == "abc"
                      ? "Shape: must be a number."
                      : "Shape parameter for a Weibull distribution must be greater than zero.");
        EXPECT_EQ(c.pb_PDF->Image(), picture);
        EXPECT_EQ(c.tb_Mean->text(), mean) << "not zeros under the old curve";
        EXPECT_EQ(c.tb_PNC->text(), total);
        EXPECT_TRUE(c.but_Plot->isEnabled());
    }
}

TEST_F(ShapeviewWindow, EnterPressesPlotAndTheFocusStaysWhereItWas) {
    frm_Shapeview& v = Start();
    const ViewerControls c(v);
    v.show();
    QApplication::setActiveWindow(&v);
    EXPECT_TRUE(c.but_Plot->isDefault());
    c.tb_LSL->setText("-1");
    c.cb_LSL->setChecked(true);
    c.tb_LSL->setText("-1.5");
    ASSERT_TRUE(c.but_Plot->isEnabled());
    c.tb_LSL->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), c.tb_LSL);
    QTest::keyClick(c.tb_LSL, Qt::Key_Return);
    EXPECT_FALSE(c.but_Plot->isEnabled()) << "drawn";
    EXPECT_EQ(c.tb_LowerPNC->text(), "0.066807"); // scipy.stats.norm.cdf(-1.5)
    EXPECT_EQ(QApplication::focusWidget(), c.tb_LSL);

    // The keypad's Enter in the moments mode, and a click that leaves the focus in the box typed in.
    c.cb_DrawbyMoments->setChecked(true);
    c.tb_Kurtosis->setFocus();
    c.tb_Kurtosis->setText("4");
    QTest::keyClick(c.tb_Kurtosis, Qt::Key_Enter);
    EXPECT_FALSE(c.but_Plot->isEnabled());
    EXPECT_EQ(c.dd_Distribution->Text(), "Johnson SU");
    c.tb_Kurtosis->setText("5");
    QTest::mouseClick(c.but_Plot, Qt::LeftButton);
    EXPECT_FALSE(c.but_Plot->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), c.tb_Kurtosis);
    EXPECT_TRUE(Prompts().empty());
}

// Ticking a limit before typing it: the tick enables the box and hands it the
// keys; the value is checked when the user acts on it.
// Moments typed and entered in the moments mode: the marker on the plane moves
// to them with the refitted curve. The plane spans skewness -4 to 4 and
// kurtosis 1 to 17, its boundary drawn over that range.
TEST_F(ShapeviewWindow, TypedMomentsMoveTheMarkerOnThePlane) {
    frm_Shapeview& v = Start();
    const ViewerControls c(v);
    v.show();
    QApplication::setActiveWindow(&v);
    c.cb_DrawbyMoments->setChecked(true);
    const struct {
        const char *skewness, *kurtosis;
        double s, k;
    } typed[] = {{"0", "4.5", 0, 4.5}, {"0", "12", 0, 12}, {"1.5", "8", 1.5, 8}};
    const double W = c.pb_SkewKurt->ScaleWidth(), H = c.pb_SkewKurt->ScaleHeight();
    for (const auto& t : typed) {
        SCOPED_TRACE(std::string(t.skewness) + ", " + t.kurtosis);
        for (auto [box, text] :
             {std::pair{c.tb_Skewness, t.skewness}, std::pair{c.tb_Kurtosis, t.kurtosis}}) {
            box->setFocus();
            box->selectAll();
            QTest::keyClicks(box, text);
        }
        QTest::keyClick(c.tb_Kurtosis, Qt::Key_Return);
        ASSERT_EQ(c.dd_Distribution->Text(), "Johnson SU") << "refitted";
        ASSERT_EQ(c.tb_Ymax->text(), "17.0");
        EXPECT_NEAR(c.sh_SkewKurt->Left() + c.sh_SkewKurt->Width() / 2.0, (t.s + 4) / 8 * W, 1.0);
        EXPECT_NEAR(c.sh_SkewKurt->Top() + c.sh_SkewKurt->Height() / 2.0, H - (t.k - 1) / 16 * H, 1.0);
    }
    EXPECT_TRUE(Prompts().empty());
}

TEST_F(ShapeviewWindow, ALimitTickedBeforeItsValueTakesTheTypingAndIsCheckedOnUse) {
    frm_Shapeview& v = Start();
    const ViewerControls c(v);
    v.show();
    QApplication::setActiveWindow(&v);
    c.tb_LSL->clear();
    c.tb_USL->clear();
    QTest::mouseClick(c.cb_LSL, Qt::LeftButton);
    ASSERT_TRUE(c.cb_LSL->isChecked());
    EXPECT_TRUE(Prompts().empty()) << "no message while the box is still empty";
    EXPECT_TRUE(c.tb_LSL->isEnabled());
    ASSERT_EQ(QApplication::focusWidget(), c.tb_LSL);
    QTest::keyClicks(QApplication::focusWidget(), "-1.5");
    EXPECT_EQ(c.tb_LSL->text(), "-1.5") << "the keys went into the box";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(c.tb_LowerPNC->text(), "0.066807"); // scipy.stats.norm.cdf(-1.5)
    EXPECT_TRUE(Prompts().empty());

    // Leaving a ticked box that holds no number is refused once, and the box
    // keeps the focus; leaving it empty is not.
    QTest::mouseClick(c.cb_USL, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), c.tb_USL);
    QTest::keyClicks(c.tb_USL, "1,5");
    c.tb_Target->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(Prompts(), std::vector<std::string>{"USL must be a number."});
    EXPECT_EQ(QApplication::focusWidget(), c.tb_USL);
    c.tb_USL->clear();
    c.tb_Target->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(Prompts().size(), 1u);
    // Going to the box's own tick to untick it is no leaving.
    c.tb_USL->setFocus();
    c.tb_USL->setText("x");
    c.cb_USL->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(Prompts().size(), 1u);
}

// The View items' ticks, through the menu's own actions: each tick follows
// the item it shows (a checkable item toggles itself, the handler must not turn
// it back).
TEST_F(ShapeviewWindow, ViewItemsTickWhatTheyShowThroughTheMenu) {
    frm_Shapeview& v = Start();
    const ViewerControls c(v);
    c.tb_LSL->setText("-1");
    c.cb_LSL->setChecked(true); // a limit's label, for the labels item to show
    const struct {
        const char* action;
        bool qelShapeview::ViewerSettings::*shown;
    } rows[] = {{"mnuXAxis", &qelShapeview::ViewerSettings::ShowXAxis},
                {"mnuYAxis", &qelShapeview::ViewerSettings::ShowYAxis},
                {"mnuLabels", &qelShapeview::ViewerSettings::ShowLabels}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.action);
        QAction* item = Control<QAction>(v, row.action);
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->isCheckable());
        EXPECT_TRUE(item->isChecked());
        const QImage before = c.pb_PDF->Image().copy();
        item->trigger();
        EXPECT_FALSE(v.Settings().*row.shown);
        EXPECT_FALSE(item->isChecked()) << "hidden, and no tick";
        EXPECT_NE(c.pb_PDF->Image(), before);
        item->trigger();
        EXPECT_TRUE(v.Settings().*row.shown);
        EXPECT_TRUE(item->isChecked()) << "shown again, ticked again";
        EXPECT_EQ(c.pb_PDF->Image(), before);
    }
    EXPECT_TRUE(Prompts().empty());
}

// Alt with a menu's access key opens that menu and types nothing into the box
// that has the focus; a menu's own key then picks its item.
TEST_F(ShapeviewWindow, AltKeysOpenTheMenusInsteadOfTypingIntoTheBox) {
    frm_Shapeview& v = Start();
    const ViewerControls c(v);
    v.show();
    QApplication::setActiveWindow(&v);
    const struct {
        Qt::Key key;
        const char* menu;
    } rows[] = {{Qt::Key_F, "mnuFile"}, {Qt::Key_E, "mnuEdit"}, {Qt::Key_V, "mnuView"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.menu);
        c.tb_Param1->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), c.tb_Param1);
        const QString typed = c.tb_Param1->text();
        QTest::keyClick(c.tb_Param1, row.key, Qt::AltModifier);
        EXPECT_EQ(c.tb_Param1->text(), typed) << "nothing typed";
        QMenu* menu = Control<QMenu>(v, row.menu);
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(menu->isVisible()) << "the menu opened";
        QTest::keyClick(menu, Qt::Key_Escape);
        EXPECT_FALSE(menu->isVisible());
        QApplication::setActiveWindow(&v);
    }
    // Alt+V, then X: the x axis goes, and its tick with it.
    c.tb_Param1->setFocus();
    QTest::keyClick(c.tb_Param1, Qt::Key_V, Qt::AltModifier);
    QMenu* view = Control<QMenu>(v, "mnuView");
    ASSERT_TRUE(view->isVisible());
    QTest::keyClick(view, Qt::Key_X);
    EXPECT_FALSE(view->isVisible());
    EXPECT_FALSE(v.Settings().ShowXAxis);
    EXPECT_FALSE(Control<QAction>(v, "mnuXAxis")->isChecked());
    EXPECT_EQ(c.tb_Param1->text(), "0");
    // Alt+A is About, a command of the menu bar itself.
    QApplication::setActiveWindow(&v);
    c.tb_Param1->setFocus();
    QTest::keyClick(c.tb_Param1, Qt::Key_A, Qt::AltModifier);
    EXPECT_NE(v.About(), nullptr);
    EXPECT_EQ(c.tb_Param1->text(), "0");
    EXPECT_TRUE(Prompts().empty());
}

// With no decimals a standard deviation of 0.4 shows as "0"; the display
// range still spans 2.6 of it on each side, and the curve is drawn.
TEST_F(ShapeviewWindow, ZeroDecimalsDrawASpreadThatShowsAsZero) {
    frm_Shapeview& v = Start();
    const ViewerControls c(v);
    qelShapeview::frm_Options& o = *v.Options();
    const OptionControls oc(o);
    oc.dd_Decimal->setCurrentIndex(0);
    o.but_Apply_Click();
    ASSERT_EQ(v.Settings().AppDecPlaces, 0);
    c.tb_Param1->setText("0");
    c.tb_Param2->setText("0.4");
    c.but_Plot->click();
    EXPECT_TRUE(Prompts().empty());
    EXPECT_FALSE(c.but_Plot->isEnabled()) << "drawn";
    EXPECT_EQ(c.tb_StDev->text(), "0");
    EXPECT_DOUBLE_EQ(v.Settings().AppXMin, -0.4 * 2.6);
    EXPECT_DOUBLE_EQ(v.Settings().AppXMax, 0.4 * 2.6);
    EXPECT_DOUBLE_EQ(v.Geometry().XMin, -0.4 * 2.6);
    // The top of the curve is the normal's density at its mean, 1 / (0.4 sqrt(2 pi)).
    EXPECT_NEAR(v.Geometry().YSpan, 1 / (0.4 * std::sqrt(2 * M_PI)), 1e-3);
}

// Apply reached without leaving a box (Enter, an access key, a click the
// box's own message interrupted) checks each box it uses as leaving it would:
// the box's message, never a type mismatch, and nothing applied.
TEST_F(ShapeviewWindow, OptionsApplyChecksTheBoxesItUses) {
    const struct {
        const char* box;
        bool endpoints; // the display range by fixed end points
        const char* message;
    } rows[] = {
        {"tb_XTicks", false, "Number of X Ticks must be an integer greater or equal to one."},
        {"tb_YTicks", false, "Number of Y Ticks must be an integer greater or equal to one."},
        {"tb_NumStDev", false, "Number of standard deviations must greater than zero."},
        {"tb_XMin", true, "Display range minimum must be a number."},
        {"tb_XMax", true, "Display range maximum must be a number."},
        {"tb_NumStDev", true, nullptr}, // not used by fixed end points
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.box) + (row.endpoints ? ", end points" : ", deviations"));
        frm_Shapeview& v = Start();
        qelShapeview::frm_Options& o = *v.Options();
        const OptionControls oc(o);
        (row.endpoints ? oc.ob_Endpoints : oc.ob_StDev)->setChecked(true);
        QLineEdit* box = Control<QLineEdit>(o, row.box);
        box->setText("abc");
        const std::size_t before = script->Count();
        oc.but_Apply->click();
        if (!row.message) {
            EXPECT_EQ(script->Count(), before);
            EXPECT_EQ(Stored("AppXRange"), "1");
            continue;
        }
        ASSERT_EQ(script->Count(), before + 1) << "one message";
        EXPECT_EQ(script->Last().request.prompt, row.message);
        EXPECT_EQ(script->Last().request.title, "Shapeview");
        EXPECT_EQ(box->selectedText(), "abc");
        EXPECT_EQ(Stored("AppXTicks"), "<none>") << "nothing applied";
        EXPECT_TRUE(oc.but_Apply->isEnabled());
    }
}

// A limit ticked with its box empty waits for its value while other limits
// are ticked and drawn; Plot, which uses every ticked value, asks for it.
TEST_F(ShapeviewWindow, AnEmptyTickedLimitWaitsUntilPlotUsesIt) {
    frm_Shapeview& v = Start();
    const ViewerControls c(v);
    v.show();
    QApplication::setActiveWindow(&v);
    c.tb_LSL->clear();
    c.tb_USL->setText("1");
    QTest::mouseClick(c.cb_LSL, Qt::LeftButton);
    QTest::mouseClick(c.cb_USL, Qt::LeftButton);
    EXPECT_TRUE(Prompts().empty()) << "nothing asked before the lower limit could be typed";
    EXPECT_EQ(c.tb_UpperPNC->text(), "0.158655"); // scipy.stats.norm.sf(1)
    EXPECT_TRUE(c.sh_USL->isVisible());
    EXPECT_FALSE(c.sh_LSL->isVisible()) << "the waiting limit is not drawn";
    c.but_Plot->setEnabled(true);
    c.but_Plot->click();
    EXPECT_EQ(Prompts(), std::vector<std::string>{"LSL must be a number."});
}

// Limits that cross draw the curve and empty the results, and the status bar
// says why; uncrossed, the results come back and the status bar clears.
TEST_F(ShapeviewWindow, CrossedLimitsSayWhyTheResultsAreEmpty) {
    frm_Shapeview& v = Start();
    const ViewerControls c(v);
    c.tb_LSL->setText("1");
    c.tb_USL->setText("-1");
    c.cb_LSL->setChecked(true);
    c.cb_USL->setChecked(true);
    c.but_Plot->setEnabled(true);
    c.but_Plot->click();
    EXPECT_FALSE(c.but_Plot->isEnabled()) << "drawn";
    EXPECT_EQ(v.StatusText(), "LSL must be less than USL.");
    for (QLineEdit* result : {c.tb_LowerPNC, c.tb_UpperPNC, c.tb_PNC})
        EXPECT_TRUE(result->text().isEmpty());
    c.tb_USL->setText("2");
    c.but_Plot->click();
    EXPECT_EQ(v.StatusText(), "");
    EXPECT_EQ(c.tb_UpperPNC->text(), "0.022750"); // scipy.stats.norm.sf(2)
    EXPECT_TRUE(Prompts().empty());
}

TEST_F(ShapeviewWindow, ResultBoxesTakeNoTyping) {
    frm_Shapeview& v = Start();
    const ViewerControls c(v);
    v.show();
    QApplication::setActiveWindow(&v);
    for (QLineEdit* result : {c.tb_LowerPNC, c.tb_UpperPNC, c.tb_PNC}) {
        const QString shown = result->text();
        result->setFocus();
        QTest::keyClicks(result, "9x");
        QTest::keyClick(result, Qt::Key_Backspace);
        EXPECT_EQ(result->text(), shown);
        EXPECT_TRUE(result->isReadOnly());
    }
}

// A lognormal of sigma 5 spreads over ten digits and has densities far below
// 0.01: the labels say what they mark, and none covers the next.
TEST_F(ShapeviewWindow, AxisLabelsOfAWideLognormalSaySomethingAndDoNotOverlap) {
    frm_Shapeview& v = Start();
    const ViewerControls c(v);
    c.dd_Distribution->SelectedItem(3);
    ASSERT_EQ(c.dd_Distribution->Text(), "LogNormal");
    c.tb_Param2->setText("5");
    c.but_Plot->click();
    ASSERT_TRUE(Prompts().empty());
    const auto& g = v.Geometry();
    ASSERT_GE(g.YLabels.size(), 2u);
    for (std::size_t i = 1; i < g.YLabels.size(); ++i) {
        EXPECT_NE(g.YLabels[i].text, g.YLabels[i - 1].text) << "every label its own value";
        EXPECT_TRUE(g.YLabels[i].text.contains(QRegularExpression("[1-9]")))
            << g.YLabels[i].text.toStdString();
    }
    ASSERT_GE(g.XLabels.size(), 2u);
    for (std::size_t i = 1; i < g.XLabels.size(); ++i)
        EXPECT_LT(g.XLabels[i - 1].box.right(), g.XLabels[i].box.left())
            << g.XLabels[i - 1].text.toStdString() << " | " << g.XLabels[i].text.toStdString();
    for (const auto& label : g.YLabels)
        EXPECT_LE(label.box.right(), g.LeftPx) << "left of the axis";
}

// F10 opens File and Ctrl+Q exits, as in the other program.
TEST_F(ShapeviewWindow, F10OpensFileAndCtrlQExits) {
    frm_Shapeview& v = Start();
    const ViewerControls c(v);
    v.show();
    QApplication::setActiveWindow(&v);
    c.tb_Param1->setFocus();
    QTest::keyClick(c.tb_Param1, Qt::Key_F10);
    QMenu* file = Control<QMenu>(v, "mnuFile");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->isVisible());
    QTest::keyClick(file, Qt::Key_Escape);
    QApplication::setActiveWindow(&v);
    c.tb_Param1->setFocus();
    QTest::keyClick(c.tb_Param1, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(v.isVisible());
    EXPECT_EQ(c.tb_Param1->text(), "0");
}

} // namespace
