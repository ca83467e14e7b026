// Tail fractions and curve data through the distribution library, against
// scipy.stats (data/gen_tails.py).
#include "qelShapeview/tail_fractions.h"

#include "csv.h"

#include "qel/variant.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace qelShapeview;
using qelShapeviewTest::Num;

PercentInputs Inputs(const std::vector<std::string>& r) {
    PercentInputs in;
    in.dd_Distribution = r[0];
    // The same texts fill the parameter and the moment boxes, so a row supplies its figures
    // whichever set is read. A test that needs the two to differ overwrites one set afterwards.
    in.tb_Param1 = in.tb_Mean = r[1];
    in.tb_Param2 = in.tb_StDev = r[2];
    in.tb_Param3 = in.tb_Skewness = r[3];
    in.tb_Param4 = in.tb_Kurtosis = r[4];
    in.cb_LSL = in.cb_USL = true;
    in.tb_LSL = r[5];
    in.tb_USL = r[6];
    in.decPlaces = 6;
    return in;
}

TEST(TailFractions, MatchScipyIncludingLimitsBeyondTheSupport) {
    const auto rows = qelShapeviewTest::ReadCsv("tails_ref.csv");
    ASSERT_EQ(rows.size(), 15u);
    for (const auto& r : rows) {
        m_PercentCertainty::Block block;
        const PercentBoxes b = CalcPercent(Inputs(r), block);
        const std::string label = r[0] + " " + r[5] + " " + r[6];
        ASSERT_TRUE(b.written) << label;
        EXPECT_EQ(b.status, "") << label;
        // The library fits its own Johnson curve to the moments.
        const double tol = r[0].rfind("Johnson", 0) == 0 ? 1e-5 : 1e-12;
        EXPECT_NEAR(b.lower, Num(r[7]), tol) << label;
        EXPECT_NEAR(b.upper, Num(r[8]), tol) << label;
        // The total is read back from text with six decimals, which adds a rounding error of up to
        // 5e-7.
        EXPECT_NEAR(std::stod(b.tb_PNC), Num(r[7]) + Num(r[8]), 5.1e-7 + tol) << label;
    }
}

TEST(TailFractions, UniformWithLowerLimitBeyondItsMaximumIsAllBelow) {
    PercentInputs in = Inputs({"Uniform", "0", "1", "0", "0", "2", "3"});
    // The 3 still in the upper box must not count once its tick is cleared. All of 0..1 lies below
    // the lower limit 2, so the lower fraction is 1.
    in.cb_USL = false;
    in.decPlaces = 2;
    m_PercentCertainty::Block block;
    const PercentBoxes b = CalcPercent(in, block);
    EXPECT_EQ(b.tb_LowerPNC, "1.00");
    EXPECT_EQ(b.tb_UpperPNC, "0.00");
    EXPECT_EQ(b.tb_PNC, "1.00");
    EXPECT_EQ(b.status, "");
}

TEST(TailFractions, NamedNormalUsesItsMomentBoxesAsShown) {
    // A named normal is evaluated with the mean and standard deviation its
    // moment boxes show (here rounded to two decimals), not with the
    // parameter boxes, which drawing by moments fills with the fit's delta and gamma.
    struct Case {
        const char *param1, *param2, *mean, *sd;
        double lsl, usl, below, above; // scipy.stats.norm.cdf((lsl - mean) / sd) and .sf((usl - mean) / sd)
    };
    // With the parameter boxes the first row would give z = -1.964 / 1.0049 = -1.954 and about
    // 0.0253 below, and the second a negative sd. The third has equal values in both sets and
    // checks that exponent notation is read: (6 - 7) / 0.5 = -2 gives 0.0228.
    const Case cases[] = {
        {"0.004", "1.0049", "0.00", "1.00", -1.96, 1.96, 0.024997895148220435, 0.024997895148220435},
        {"0.500000", "-5.000000", "10", "2", 8, 12, 0.15865525393145707, 0.15865525393145707},
        {"7", "0.5", "7.00E+00", "5.00E-01", 6, 8.5, 0.022750131948179195, 0.0013498980316300933},
    };
    for (const Case& c : cases) {
        PercentInputs in = Inputs({"Normal", c.param1, c.param2, "0", "0", "", ""});
        in.tb_Mean = c.mean;
        in.tb_StDev = c.sd;
        in.tb_LSL = qel::NumberToString(c.lsl);
        in.tb_USL = qel::NumberToString(c.usl);
        m_PercentCertainty::Block block;
        const PercentBoxes b = CalcPercent(in, block);
        EXPECT_EQ(b.status, "") << c.mean;
        EXPECT_NEAR(b.lower, c.below, 1e-15) << c.mean;
        EXPECT_NEAR(b.upper, c.above, 1e-15) << c.mean;
        EXPECT_EQ(block.PNCParam1, std::stod(c.mean));
    }
}

TEST(TailFractions, UntickedLimitsGiveZeroAndRefusalsReachTheStatusBar) {
    PercentInputs in = Inputs({"Normal", "0", "1", "0", "0", "-1", "1"});
    // The limit texts stay at -1 and 1, so the zeros come from the cleared ticks alone.
    in.cb_LSL = in.cb_USL = false;
    in.decPlaces = 3;
    m_PercentCertainty::Block block;
    PercentBoxes b = CalcPercent(in, block);
    EXPECT_EQ(b.tb_LowerPNC, "0.000");
    EXPECT_EQ(b.tb_PNC, "0.000");

    in = Inputs({"Normal", "0", "-1", "0", "0", "-1", "1"}); // the library refuses a negative sd
    b = CalcPercent(in, block);
    EXPECT_NE(b.status, "");
    // These are not tail areas: limits at -1 and 1 around a mean of 0 would give equal tails. The
    // status text is what marks the refusal.
    EXPECT_EQ(b.lower, 0.0);
    EXPECT_EQ(b.upper, 1.0);

    in = Inputs({"Normal", "zero", "1", "0", "0", "-1", "1"});
    b = CalcPercent(in, block);
    EXPECT_FALSE(b.written);
    ASSERT_EQ(b.errors.size(), 1u);
    // Text that is no number ends differently from a refusal: error 13, a type mismatch, is
    // recorded and written stays false.
    EXPECT_EQ(b.errors[0].error.Number(), 13);
}

TEST(TailFractions, ScientificDisplay) {
    PercentInputs in = Inputs({"Exponential", "1", "0", "0", "0", "0.1", "1"});
    in.decPlaces = 3;
    in.AppDisplay = 1;
    m_PercentCertainty::Block block;
    const PercentBoxes b = CalcPercent(in, block);
    // 1 - e^-0.1 = 0.09516 and e^-1 = 0.3679; the three decimals apply to the mantissa.
    EXPECT_EQ(b.tb_LowerPNC, "9.516E-02");
    EXPECT_EQ(b.tb_UpperPNC, "3.679E-01");
}

TEST(CurveData, EvenlySpacedDensitiesBothEndsIncluded) {
    // Four points on 1..4 lie (4 - 1) / (4 - 1) = 1 apart, at x = 1, 2, 3 and 4. The curve itself
    // starts at 1, so the first point falls on its edge. The loop below begins at the second point
    // to keep ln 0 out of the expected value.
    const std::vector<double> y = m_Distributions::GetPDFData("LogNormal", 1.0, 4.0, 4, 0.0, 0.5, 1.0, 0.0);
    ASSERT_EQ(y.size(), 4u);
    EXPECT_EQ(y[0], 0.0); // at the minimum
    for (int i = 1; i < 4; ++i) {
        const double x = 1.0 + i, z = std::log(x - 1.0) / 0.5;
        EXPECT_NEAR(y[static_cast<std::size_t>(i)],
                    std::exp(-0.5 * z * z) / ((x - 1.0) * 0.5 * std::sqrt(2 * M_PI)), 1e-13)
            << i;
    }
    const std::vector<double> u = m_Distributions::GetPDFData("Uniform", 0.0, 1.0, 300, 0.0, 2.0, 0.0, 0.0);
    ASSERT_EQ(u.size(), 300u);
    // Point 150 lies at 150 / 299, about 0.502, inside 0..2, where the density is 1 / 2.
    EXPECT_NEAR(u[150], 0.5, 1e-15);
}

} // namespace
