// Moment formulas, densities and parameter checks of the named families.
#include "qelShapeview/distributions.h"
#include "qelShapeview/shapeview_model.h"

#include "csv.h"

#include "qel/error.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace qelShapeview;
using namespace qelShapeview::m_Distributions;
using qelShapeviewTest::Num;

TEST(Moments, MatchNumericalIntegration) {
    const auto rows = qelShapeviewTest::ReadCsv("moments_ref.csv");
    ASSERT_EQ(rows.size(), 11u);
    for (const auto& r : rows) {
        const long code = std::stol(r[0]);
        const double p1 = Num(r[1]), p2 = Num(r[2]), p3 = Num(r[3]);
        // The log-gamma series is good to about 2e-10; the rest is closed form.
        const double tol = 1e-8;
        // A purely relative tolerance would be zero for a mean of 0, hence the absolute 1e-12.
        // Skewness has a fixed part for the same reason; sd and kurtosis are positive and do
        // without.
        EXPECT_NEAR(mean(code, p1, p2, p3), Num(r[4]), tol * std::fabs(Num(r[4])) + 1e-12)
            << r[0] << " " << r[1];
        EXPECT_NEAR(StDev(code, p1, p2, p3), Num(r[5]), tol * Num(r[5])) << r[0] << " " << r[1];
        EXPECT_NEAR(Skewness(code, p1, p2, p3), Num(r[6]), tol + 1e-8 * std::fabs(Num(r[6])))
            << r[0] << " " << r[1];
        EXPECT_NEAR(Kurtosis(code, p1, p2, p3), Num(r[7]), 1e-7 * Num(r[7])) << r[0] << " " << r[1];
    }
}

TEST(Moments, SimpleFamiliesAndOtherCodes) {
    EXPECT_EQ(mean(1, 10, 2, 0), 10);
    EXPECT_EQ(StDev(1, 10, 2, 0), 2);
    EXPECT_EQ(Skewness(1, 10, 2, 0), 0);
    EXPECT_EQ(Kurtosis(1, 10, 2, 0), 3);
    // Lognormal with sigma 0 is a point at e^mu + m.
    EXPECT_DOUBLE_EQ(mean(4, 0, 0, 2), 3.0);
    EXPECT_EQ(StDev(4, 0, 0, 2), 0.0);
    EXPECT_EQ(Skewness(4, 0, 0, 2), 0.0);
    // The lognormal formula e^(4s^2) + 2e^(3s^2) + 3e^(2s^2) - 3 gives 1 + 2 + 3 - 3 = 3 at s = 0,
    // so the kurtosis stays finite although the sd is 0.
    EXPECT_EQ(Kurtosis(4, 0, 0, 2), 3.0);
    // A code that selects no family is not an error: all four functions return 0.
    for (long code : {0L, 10L}) {
        EXPECT_EQ(mean(code, 1, 2, 3), 0);
        EXPECT_EQ(StDev(code, 1, 2, 3), 0);
        EXPECT_EQ(Skewness(code, 1, 2, 3), 0);
        EXPECT_EQ(Kurtosis(code, 1, 2, 3), 0);
    }
}

TEST(Moments, InvalidOperationsRaiseWithTheFormulasName) {
    // EXPECT_THROW cannot look inside the exception, so this case catches it by hand to read
    // Source. FAIL reports a call that returns normally.
    try {
        mean(5, 0, 1, 0); // Weibull shape 0
        FAIL();
    } catch (const qel::Error& e) {
        EXPECT_EQ(e.Source(), "Shapeview.m_Distributions.mean");
    }
    EXPECT_THROW(mean(3, 0, 0, 0), qel::Error);     // exponential rate 0
    EXPECT_THROW(Skewness(2, 1, 1, 1), qel::Error); // triangular 0/0
    EXPECT_THROW(Kurtosis(5, 0, 1, 0), qel::Error);
}

TEST(Moments, BoxesShowFormattedValuesAndKeepTheExactOnes) {
    MomentBoxes b = CalcMomentsforDistribution("Weibull", "2", "10", "0", 2, 0);
    EXPECT_EQ(b.tb_Mean, "8.86");
    EXPECT_EQ(b.tb_StDev, "4.63");
    EXPECT_EQ(b.tb_Skewness, "0.63");
    EXPECT_EQ(b.tb_Kurtosis, "3.25");
    // The box text is rounded, but the number keeps 10 * Gamma(1.5) in full, so work done with it
    // does not inherit the display's rounding.
    EXPECT_NEAR(b.mean, 8.8622692545, 1e-9);
    // The last two arguments are the decimals and the display mode. In mode 1 the decimals count
    // digits of the mantissa.
    b = CalcMomentsforDistribution("Weibull", "2", "10", "0", 6, 1);
    EXPECT_EQ(b.tb_Mean, "8.862269E+00");
    EXPECT_EQ(b.tb_Kurtosis, "3.245089E+00");
    // A moment that fails shows as zero while the others are still computed. The texts "abc" and
    // "" add no errors of their own, so the list holds exactly two.
    b = CalcMomentsforDistribution("Exponential", "0", "abc", "", 2, 0);
    EXPECT_EQ(b.tb_Mean, "0.00");
    ASSERT_EQ(b.errors.size(), 2u); // mean and sd divide by the rate; skewness and kurtosis are constants
    EXPECT_EQ(b.errors[0].procedure, "Shapeview.m_Distributions.mean");
    EXPECT_EQ(b.tb_Skewness, "2.00");
    b = CalcMomentsforDistribution("Gumbel", "1", "2", "3", 2, 0);
    EXPECT_EQ(b.tb_Mean, "0.00");
    EXPECT_EQ(b.tb_Kurtosis, "0.00");
    EXPECT_TRUE(b.errors.empty());
}

TEST(Densities, JohnsonCurvesAtTheirEdges) {
    // The support runs from xi = 2 to xi + lambda = 7. Both ends must give 0, since ln((x - 2) /
    // (7 - x)) has no finite value there. With lambda 0 the support is empty.
    EXPECT_EQ(JohnsonSB_PDF(2.0, 1.2, 0.3, 5.0, 2.0), 0.0);
    EXPECT_EQ(JohnsonSB_PDF(7.0, 1.2, 0.3, 5.0, 2.0), 0.0);
    EXPECT_GT(JohnsonSB_PDF(4.0, 1.2, 0.3, 5.0, 2.0), 0.0);
    EXPECT_EQ(JohnsonSB_PDF(4.0, 1.2, 0.3, 0.0, 2.0), 0.0);
    EXPECT_EQ(JohnsonSL_PDF(1.0, 1.0, 0.0, 1.0, 1.0), 0.0);
    EXPECT_EQ(JohnsonSL_PDF(2.0, 0.0, 0.0, 1.0, 1.0), 0.0);
    // SU has no end points, so the density must stay above 0 even at 1e6. There z is about 0.2 +
    // 0.5 * asinh(1e6) = 7.45, where the exponential is still far from underflow.
    for (double x : {-1e6, -30.0, 0.0, 5.0, 1e6})
        EXPECT_GT(JohnsonSU_PDF(x, 0.5, 0.2, 1.0, 0.0), 0.0) << x;
    EXPECT_EQ(JohnsonSU_PDF(0.0, 0.5, 0.2, -1.0, 0.0), 0.0);
}

TEST(Densities, LognormalCurveOfANegativeSkewnessIsTheMirrorImage) {
    // The moment fit gives lambda -1 for a negative skewness: the curve lies
    // below xi, the mirror image of lambda +1 (it was drawn as nothing at all).
    for (double x : {-3.0, -0.5, 0.5}) {
        // 2 - x reflects x about xi = 1: -3 maps to 5, where the curve with lambda +1 has its
        // support.
        const double mirrored = JohnsonSL_PDF(2.0 - x, 3.18, -3.45, 1.0, 1.0);
        EXPECT_GT(mirrored, 0.0) << x;
        EXPECT_NEAR(JohnsonSL_PDF(x, 3.18, -3.45, -1.0, 1.0), mirrored, 1e-15 * mirrored) << x;
    }
    EXPECT_GT(JohnsonSL_PDF(0.5, 3.18, -3.45, -1.0, 1.0), 0.0);
    EXPECT_EQ(JohnsonSL_PDF(1.5, 3.18, -3.45, -1.0, 1.0), 0.0);
}

TEST(Densities, AgreeWithTheNormalTheyTransform) {
    // SL with gamma 0, delta 1, lambda 1, xi 0 is the standard lognormal:
    // its density at x is the normal density at ln x divided by x.
    for (double x : {0.2, 1.0, 3.5})
        EXPECT_NEAR(JohnsonSL_PDF(x, 1.0, 0.0, 1.0, 0.0), Normal_PDF(std::log(x), 0.0, 1.0) / x, 1e-15);
    EXPECT_NEAR(Normal_PDF(1.0, 0.0, 1.0), 0.24197072451914337, 1e-16);
    // Here y = (1 - (-1)) / 3 = 2/3 and z = 0.5 + 2 asinh(y). The density is the normal one at z
    // times dz/dx = (delta / lambda) / sqrt(y^2 + 1), which gives the factors 2/3 and 4/9 + 1.
    EXPECT_NEAR(JohnsonSU_PDF(1.0, 2.0, 0.5, 3.0, -1.0),
                2.0 / 3.0 * Normal_PDF(0.5 + 2.0 * std::asinh(2.0 / 3.0), 0, 1) / std::sqrt(4.0 / 9.0 + 1.0),
                1e-15);
}

TEST(ParameterChecks, EveryMessage) {
    struct Case {
        int which;
        const char* dist;
        double p1, p2, p3;
        const char* message; // "" passes
    };
    // NaN fails every ordered comparison, so only a check that demands p1 > 0 refuses it. One that
    // rejects p1 <= 0 would let it pass.
    const double nan = std::nan("");
    // Triangular parameters run minimum, likeliest, maximum, and equal ends pass despite the
    // strict wording of the messages. One passing check does not make a set valid: a normal sd of
    // -5 passes CheckParam1, and a uniform from 1 to 0 passes CheckParam3.
    const Case cases[] = {
        {1, "Exponential", 0, 0, 0,
         "Scale parameter for an Exponential distribution must be greater than zero."},
        {1, "Exponential", nan, 0, 0,
         "Scale parameter for an Exponential distribution must be greater than zero."},
        {1, "Exponential", 0.1, 0, 0, ""},
        {1, "Weibull", -1, 1, 0, "Shape parameter for a Weibull distribution must be greater than zero."},
        {1, "Triangular", 2, 1.5, 1, "Minimum must be less than Maximum for a Triangular distribution."},
        {1, "Triangular", 1, 1, 1, ""},
        {1, "Uniform", 2, 1, 0, "Minimum must be less than Maximum for a Uniform distribution."},
        {1, "Uniform", 1, 1, 0, ""},
        {1, "Normal", -5, -5, -5, ""},
        {2, "Normal", 0, 0, 0, "Standard deviation must be greater than zero."},
        {2, "LogNormal", 0, -1, 0, "Standard deviation must be greater than zero."},
        {2, "Lognormal", 0, -1, 0, ""}, // names compare exactly
        {2, "Weibull", 1, 0, 0, "Scale parameter for a Weibull distribution must be greater than zero."},
        {2, "Triangular", 0, -1, 2,
         "Likeliest value must be between Minimum and Maximum for a Triangular distribution."},
        {2, "Triangular", 0, 3, 2,
         "Likeliest value must be between Minimum and Maximum for a Triangular distribution."},
        {2, "Triangular", 0, 2, 2, ""},
        {2, "Uniform", 1, 0, 0, "Minimum must be less than Maximum for a Uniform distribution."},
        {3, "Triangular", 1, 1, 0, "Maximum must be greater than Minimum for a Triangular distribution."},
        {3, "Triangular", 1, 1, 1, ""},
        {3, "Uniform", 1, 0, -5, ""},
    };
    for (const auto& c : cases) {
        // Declared inside the loop so that text from a refused case cannot reach the next one; a
        // passing check must leave it empty.
        std::string message;
        bool ok = false;
        switch (c.which) {
        case 1:
            ok = CheckParam1(c.dist, c.p1, c.p2, c.p3, message);
            break;
        case 2:
            ok = CheckParam2(c.dist, c.p1, c.p2, c.p3, message);
            break;
        default:
            ok = CheckParam3(c.dist, c.p1, c.p2, c.p3, message);
            break;
        }
        EXPECT_EQ(ok, *c.message == '\0') << c.which << " " << c.dist;
        EXPECT_EQ(message, c.message) << c.which << " " << c.dist;
    }
}

} // namespace
