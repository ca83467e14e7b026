// What a drawing shows, without a window: the fractions of a curve drawn by
// moments (data/curve_fractions.csv, gen_curve_fractions.py), densities at
// parameters far out in the doubles (data/extreme_densities.csv,
// gen_extreme_densities.py), the display range of the named families, and the
// plans' refusals.
#include "qelShapeview/display_range.h"
#include "qelShapeview/distributions.h"
#include "qelShapeview/moment_curve.h"
#include "qelShapeview/plot_plans.h"
#include "qelShapeview/tail_fractions.h"

#include "csv.h"

#include "qel/variant.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace qelShapeview;
using qelShapeviewTest::Num;

// The result boxes of a curve drawn by moments, its parameter boxes showing `shown`.
PercentBoxes FractionsOf(const FittedCurve& curve, const std::string (&shown)[4], const std::string& mean,
                         const std::string& sd, const std::string& lsl, const std::string& usl) {
    PercentInputs in;
    const char* names[] = {"", "Johnson SB", "Johnson SL", "Johnson SU", "Normal"};
    in.dd_Distribution = names[curve.ListItem()];
    in.tb_Param1 = shown[0];
    in.tb_Param2 = shown[1];
    in.tb_Param3 = shown[2];
    in.tb_Param4 = shown[3];
    in.tb_Mean = mean;
    in.tb_StDev = sd;
    in.tb_Skewness = in.tb_Kurtosis = "0";
    in.cb_LSL = in.cb_USL = true;
    in.tb_LSL = lsl;
    in.tb_USL = usl;
    in.decPlaces = 6;
    in.curve = curve;
    m_PercentCertainty::Block block;
    return CalcPercent(in, block);
}

TEST(CurveFractions, BelongToTheCurveDrawnByMoments) {
    const auto rows = qelShapeviewTest::ReadCsv("curve_fractions.csv");
    ASSERT_EQ(rows.size(), 7u);
    for (const auto& r : rows) {
        const std::string label = r[6] + " skewness " + r[2] + " kurtosis " + r[3];
        const FittedCurve curve = FitByMoments(Num(r[0]), Num(r[1]), Num(r[2]), Num(r[3]));
        ASSERT_EQ(curve.family, r[6]) << label;
        const double fitted[4] = {curve.delta, curve.gamma, curve.lambda, curve.xi};
        const std::string shown[4] = {ShownNumber(fitted[0], 6, 0), ShownNumber(fitted[1], 6, 0),
                                      ShownNumber(fitted[2], 6, 0), ShownNumber(fitted[3], 6, 0)};
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_NEAR(fitted[i], Num(r[7 + i]), 1e-12 * std::fabs(Num(r[7 + i]))) << label;
            EXPECT_EQ(shown[i], r[11 + i]) << label;
        }
        const PercentBoxes b = FractionsOf(curve, shown, r[0], r[1], r[4], r[5]);
        ASSERT_TRUE(b.written) << label;
        // The curve shown in the boxes gives the fractions, to the digits shown.
        EXPECT_EQ(b.tb_LowerPNC, ShownNumber(Num(r[17]), 6, 0)) << label;
        EXPECT_EQ(b.tb_UpperPNC, ShownNumber(Num(r[18]), 6, 0)) << label;
        EXPECT_NEAR(b.lower, Num(r[17]), 1e-12) << label;
        EXPECT_NEAR(b.upper, Num(r[18]), 1e-12) << label;
        // And the curve drawn with the fit's own parameters differs from it by less than a shown digit.
        EXPECT_NEAR(b.lower, Num(r[15]), 1e-6) << label;
        EXPECT_NEAR(b.upper, Num(r[16]), 1e-6) << label;
    }
}

TEST(CurveFractions, NormalCurveByMomentsUsesTheTypedMomentsNotTheFitsParameters) {
    // Mean 10, sd 2, skewness 0, kurtosis 3 fit the normal curve; its
    // parameter boxes show delta 1/sd and gamma -mean/sd, which are no mean
    // and standard deviation. Phi(-1) each side (scipy.stats.norm.cdf(-1)).
    const FittedCurve curve = FitByMoments(10, 2, 0, 3);
    ASSERT_EQ(curve.family, "Normal");
    const std::string shown[4] = {"0.500000", "-5.000000", "0.000000", "0.000000"};
    const PercentBoxes b = FractionsOf(curve, shown, "10", "2", "8", "12");
    EXPECT_EQ(b.status, "");
    EXPECT_NEAR(b.lower, 0.15865525393145707, 1e-15);
    EXPECT_EQ(b.tb_LowerPNC, "0.158655");
    EXPECT_EQ(b.tb_UpperPNC, "0.158655");
    EXPECT_EQ(b.tb_PNC, "0.317311");
}

TEST(CurveData, DensitiesFarOutInTheDoublesAreComputedNotOverflowed) {
    const auto rows = qelShapeviewTest::ReadCsv("extreme_densities.csv");
    ASSERT_EQ(rows.size(), 7u);
    for (const auto& r : rows) {
        const std::string label = r[0] + " " + r[1] + " " + r[2] + " " + r[3];
        std::vector<double> y;
        ASSERT_NO_THROW(y = m_Distributions::GetPDFData(r[0], Num(r[4]), Num(r[5]), 3, Num(r[1]), Num(r[2]),
                                                        Num(r[3]), 0))
            << label;
        ASSERT_EQ(y.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(y[i], Num(r[6 + i]), 1e-13 * Num(r[6 + i])) << label << " point " << i;
    }
    // The viewer's own normal density, which draws the normal curve by moments.
    EXPECT_NEAR(m_Distributions::Normal_PDF(1e300, 1e300, 1e300), 3.9894228040143265e-301, 1e-314);
    EXPECT_EQ(m_Distributions::Normal_PDF(-1e308, 1e308, 1.0), 0.0);
}

TEST(DisplayRange, ShowsTheWholeSupportOfABoundedFamilyWhenAutomatic) {
    struct Case {
        const char* name;
        const char* dist;
        std::array<double, 3> p;
        double mean, sd; // the family's, scipy.stats
        long xrange;
        double numStDev;
        TickedLimits limits;
        DisplayRange expected;
    };
    // scipy.stats.triang(0.75, -1, 2): mean 1/6, sd 0.42491829279939874;
    // uniform(-1, 2): sd 0.5773502691896257; expon(0, 1): mean 1, sd 1.
    const double triSd = 0.42491829279939874, uniSd = 0.5773502691896257;
    const Case cases[] = {
        {"triangular", "Triangular", {-1, 0.5, 1}, 1.0 / 6, triSd, 0, 2.6, {}, {-1, 1.0 / 6 + 2.6 * triSd}},
        {"triangular, limits wider",
         "Triangular",
         {-1, 0.5, 1},
         1.0 / 6,
         triSd,
         0,
         2.6,
         {{-3.0, {}, 4.0}},
         {-3, 4}},
        {"triangular, fixed ends kept", "Triangular", {-1, 0.5, 1}, 1.0 / 6, triSd, 1, 2.6, {}, {-0.5, 0.5}},
        {"uniform, one sd", "Uniform", {-1, 1, 0}, 0, uniSd, 0, 1, {}, {-1, 1}},
        {"normal", "Normal", {0, 1, 0}, 0, 1, 0, 2.6, {}, {-2.6, 2.6}},
        {"exponential takes its minimum", "Exponential", {1, 0, 0}, 1, 1, 0, 0.5, {}, {0, 1.5}},
        {"by moments", "", {}, 10, 2, 0, 2.6, {{{}, {}, 20.0}}, {4.8, 20}},
    };
    for (const Case& c : cases) {
        ViewerSettings s;
        s.AppXRange = c.xrange;
        s.AppNumStDev = c.numStDev;
        s.AppXMin = -0.5;
        s.AppXMax = 0.5;
        const DisplayRange r = ChooseDisplayRange(s, c.dist, c.p, c.mean, c.sd, c.limits);
        EXPECT_NEAR(r.xmin, c.expected.xmin, 1e-15) << c.name;
        EXPECT_NEAR(r.xmax, c.expected.xmax, 1e-14) << c.name;
    }
}

TEST(PlotPlans, RefuseOnceNamingTheBoxThatMakesTheCurveUndrawable) {
    const auto named = [](const char* dist, std::array<const char*, 3> texts) {
        const std::vector<FamilyBox> boxes = FamilyBoxes(dist);
        std::array<ParamBox, 3> params;
        for (std::size_t i = 0; i < 3; ++i)
            params[i] = {i < boxes.size() ? boxes[i].caption : "", texts[i], i < boxes.size()};
        return PlanNamedPlot(dist, params, {}, ViewerSettings{});
    };
    // Drawable: no refusal, a curve over a range with width.
    NamedPlan good = named("Normal", {"1e300", "1e300", ""});
    ASSERT_FALSE(good.refusal);
    EXPECT_EQ(good.plot.Y.size(), 300u);
    EXPECT_GT(good.plot.Y[150], 0.0);

    struct Case {
        const char* dist;
        std::array<const char*, 3> texts;
        ViewerBox box;
        const char* message;
    };
    const Case cases[] = {
        {"Normal",
         {"1e300", "1", ""},
         ViewerBox::Param1,
         "Mean: must be a number for which the curve and its display range can be computed."},
        {"LogNormal",
         {"0", "30", "0"},
         ViewerBox::Param2,
         "Std. Deviation: must be a number for which the curve and its display range can be computed."},
        {"Weibull",
         {"1e300", "10", "0"},
         ViewerBox::Param1,
         "Shape: must be a number for which the curve and its display range can be computed."},
        {"Exponential",
         {"1", "1e300", ""},
         ViewerBox::Param2,
         "Minimum: must be a number for which the curve and its display range can be computed."},
        {"Weibull", {"abc", "10", "0"}, ViewerBox::Param1, "Shape: must be a number."},
        {"Weibull",
         {"0", "10", "0"},
         ViewerBox::Param1,
         "Shape parameter for a Weibull distribution must be greater than zero."},
    };
    for (const Case& c : cases) {
        const NamedPlan plan = named(c.dist, c.texts);
        ASSERT_TRUE(plan.refusal) << c.dist << " " << c.texts[0] << " " << c.texts[1];
        EXPECT_EQ(plan.refusal->box, c.box) << c.message;
        EXPECT_EQ(plan.refusal->message, c.message);
        EXPECT_EQ(plan.refusal->title, "Shapeview");
    }

    // By moments: a spread of 0 leaves no width to draw over; a failed fit is the fit's to report.
    MomentPlan flat = PlanMomentPlot({"0", "0", "0", "3"}, {}, ViewerSettings{});
    ASSERT_TRUE(flat.refusal);
    EXPECT_EQ(flat.refusal->box, ViewerBox::StDev);
    EXPECT_EQ(flat.refusal->title, "Shapeview Warning");
    // A negative kurtosis is no kurtosis; the fit would fit the curve without it.
    MomentPlan negative = PlanMomentPlot({"0", "1", "0", "-5"}, {}, ViewerSettings{});
    ASSERT_TRUE(negative.refusal);
    EXPECT_EQ(negative.refusal->box, ViewerBox::Kurtosis);
    EXPECT_EQ(negative.refusal->message, "Kurtosis must be a positive number greater than or equal to 1.");
    MomentPlan impossible = PlanMomentPlot({"0", "1", "0", "0.5"}, {}, ViewerSettings{});
    EXPECT_FALSE(impossible.refusal);
    EXPECT_TRUE(impossible.fitFailed);
    EXPECT_EQ(impossible.plot.curve.message, "Error: Kurtosis < Skewness^2 + 1");

    // Fixed end points of no width are no box's doing: no refusal and no curve.
    ViewerSettings fixed;
    fixed.AppXRange = 1;
    fixed.AppXMin = fixed.AppXMax = 5;
    const NamedPlan none = PlanNamedPlot(
        "Normal", {ParamBox{"Mean:", "0", true}, {"Std. Deviation:", "1", true}, {}}, {}, fixed);
    EXPECT_FALSE(none.refusal);
    EXPECT_TRUE(none.plot.Y.empty());
}

} // namespace
