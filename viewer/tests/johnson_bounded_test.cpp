// Bounded five-parameter fit and the fit from data.
#include "qelShapeview/JohnsonDist.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace qelShapeview;

// Mean, sd and skewness of xi + lambda * V^alpha (mirrored: xi + lambda * (1 - V^alpha)),
// V = 1 / (1 + exp(-(Z - gamma) / delta)), by the trapezoid rule over z.
void BoundedMoments(const JohnsonDist& j, double out[3]) {
    const int n = 24000;
    const double h = 24.0 / n;
    double m[4] = {0, 0, 0, 0};
    for (int i = 0; i <= n; ++i) {
        const double z = -12.0 + i * h;
        const double w =
            std::exp(-0.5 * z * z) / std::sqrt(2.0 * std::acos(-1.0)) * h * (i == 0 || i == n ? 0.5 : 1.0);
        const double v = std::pow(1.0 / (1.0 + std::exp(-(z - j.Gamma()) / j.Delta())), j.Alpha());
        // Reflection flips V^alpha inside the unit interval, so both orientations stay between xi
        // and xi + lambda. That is why the tests can check Xi and Lamda without regard to the
        // orientation.
        const double x = j.Xi() + j.Lamda() * (j.Reflected() ? 1.0 - v : v);
        // p starts as the quadrature weight and gains one factor x per pass, so m[k] sums weight
        // times x^k.
        double p = w;
        for (int k = 0; k <= 3; ++k, p *= x)
            m[k] += p;
    }
    const double mean = m[1] / m[0];
    const double c2 = m[2] - mean * mean;
    out[0] = mean;
    out[1] = std::sqrt(c2);
    out[2] = (m[3] - 3 * mean * m[2] + 2 * mean * mean * mean) / std::pow(c2, 1.5);
}

TEST(BoundedFit, ConvergedFitsReproduceTheMoments) {
    struct Case {
        double lower, upper, mean, sd, skew;
        bool mirrored;
    };
    // The orientation does not follow the sign of the skewness alone: 0.3 is plain at mean 0.5 but
    // mirrored at mean 0.4. The last two rows rescale unit-range rows, since (18 - 10) / 20 = 0.4
    // with sd 4 / 20 = 0.2, and (1 + 5) / 10 = 0.6 with sd 0.2, so they must keep the same
    // orientation.
    const Case cases[] = {
        {0, 1, 0.5, 0.2, 0.0, false}, {0, 1, 0.5, 0.3, 0.0, false}, {0, 1, 0.5, 0.2, 0.3, false},
        {0, 1, 0.4, 0.2, 0.3, true},  {0, 1, 0.3, 0.15, 0.6, true}, {0, 1, 0.6, 0.2, -0.3, false},
        {10, 30, 18, 4, 0.3, true},   {-5, 5, 1, 2, -0.3, false},
    };
    for (const auto& c : cases) {
        JohnsonDist j;
        // The kurtosis 99 must play no part. On 0..1 with mean 0.5 and sd 0.2 no curve can exceed
        // 0.25 / 0.04 = 6.25.
        j.Calculate(c.mean, c.sd, c.skew, 99.0, qel::Variant(c.lower), qel::Variant(c.upper));
        // A failed fit reports delta 0, and BoundedMoments divides by delta, so a wrong type ends
        // the test before the quadrature.
        ASSERT_EQ(j.JDistribution(), "SB3") << c.mean << " " << c.sd << " " << c.skew;
        EXPECT_EQ(j.CalcError().AsString(), "Success");
        EXPECT_EQ(j.Xi(), c.lower);
        EXPECT_EQ(j.Lamda(), c.upper - c.lower);
        EXPECT_EQ(j.Reflected(), c.mirrored) << c.mean << " " << c.sd << " " << c.skew;
        double m[3];
        BoundedMoments(j, m);
        // The fit matches the moments of its 20-point Gauss-Hermite rule to
        // 1e-10; the rule itself is good to a few parts in 1e5 here.
        const double range = c.upper - c.lower;
        EXPECT_NEAR(m[0], c.mean, 5e-5 * range) << c.mean << " " << c.sd << " " << c.skew;
        EXPECT_NEAR(m[1], c.sd, 5e-5 * range) << c.mean << " " << c.sd << " " << c.skew;
        EXPECT_NEAR(m[2], c.skew, 5e-5) << c.mean << " " << c.sd << " " << c.skew;
    }
}

TEST(BoundedFit, InputFaults) {
    struct Case {
        qel::Variant lower, upper;
        double mean, sd, skew;
        const char* message;
    };
    // With sd 0.5 the second raw moment is 0.25 + 0.25 = 0.5, which leaves mass only at the two
    // ends. Skewness 5 with sd 0.3 gives a third raw moment of 0.135 + 0.51 - 0.25 = 0.395, above
    // the second, 0.34, although x^3 cannot exceed x^2 on 0..1.
    const Case cases[] = {
        {10.0, 10.0, 10, 1, 0, "Error: Input error in Xlower or XUpper or number of moments."},
        {10.0, 5.0, 7, 1, 0, "Error: Input error in Xlower or XUpper or number of moments."},
        {0.0, 1.0, 0.5, 0, 0, "Error: Input error in moments."},
        {0.0, 1.0, 0.5, 0.5, 0, "Error: Input error in moments."}, // m2 = m1
        {0.0, 1.0, 1.5, 0.1, 0, "Error: Input error in moments."}, // mean beyond the upper end
        {0.0, 1.0, 0.5, 0.3, 5, "Error: Input error in moments."}, // third moment impossible
        {"0", "1", 0.5, 0.3, 0, "Success"},                        // numeric texts count
    };
    for (const auto& c : cases) {
        JohnsonDist j;
        j.Calculate(0, 1, 0, 4); // a previous fit must not survive a failed one
        j.Calculate(c.mean, c.sd, c.skew, 3, c.lower, c.upper);
        EXPECT_EQ(j.CalcError().AsString(), c.message) << c.mean << " " << c.sd << " " << c.skew;
        if (std::string(c.message) != "Success") {
            EXPECT_EQ(j.JDistribution(), "Error");
            EXPECT_EQ(j.Delta(), 0.0);
            EXPECT_EQ(j.Gamma(), 0.0);
            EXPECT_EQ(j.Alpha(), 0.0);
            EXPECT_EQ(j.Lamda(), 0.0);
            EXPECT_EQ(j.Xi(), 0.0);
            EXPECT_FALSE(j.Reflected());
        }
    }
}

TEST(BoundedFit, OneOrNonNumericEndPointChangesNothing) {
    JohnsonDist j;
    j.Calculate(0, 1, 0, 4);
    // A four-moment fit of these values would be Normal, so SU surviving shows that a single end
    // point starts neither a bounded fit nor an unbounded one.
    j.Calculate(0.5, 0.2, 0, 3, qel::Variant(0.0));
    EXPECT_EQ(j.JDistribution(), "SU");
    j.Calculate(0.5, 0.2, 0, 3, std::nullopt, qel::Variant(1.0));
    EXPECT_EQ(j.JDistribution(), "SU");
    j.Calculate(0.5, 0.2, 0, 3, qel::Variant("low"), qel::Variant(1.0));
    EXPECT_EQ(j.JDistribution(), "SU");
    EXPECT_EQ(j.CalcError().AsString(), "Success");
    // The Success above is left over from the first fit. On a new object the status stays empty,
    // so the skipped call reports nothing itself.
    JohnsonDist fresh;
    fresh.Calculate(0.5, 0.2, 0, 3, qel::Variant(0.0));
    EXPECT_TRUE(fresh.CalcError().IsEmpty());
}

TEST(BoundedFit, NewtonStopsAtItsBound) {
    // A target the iteration circles without settling; it must end, with fault 5.
    const auto fit = johnson_detail::SBFIT1(3, 0, 1, 0.3, 0.26, 0.5, 1e-20);
    EXPECT_EQ(fit.fault, 5);
    EXPECT_EQ(fit.iterations, 1000);
    JohnsonDist j;
    j.Calculate(0.3, 0.26, 0.5, 3, qel::Variant(0.0), qel::Variant(1.0));
    EXPECT_EQ(j.CalcError().AsString(), "Error: indicates a failure to converge in 1000 iterations.");
    EXPECT_EQ(j.JDistribution(), "Error");
}

TEST(BoundedFit, TwoMomentsKeepAlphaAtItsStart) {
    const auto fit = johnson_detail::SBFIT1(2, 0, 1, 0.4, 0.2, 0, 1e-20);
    EXPECT_EQ(fit.fault, 0);
    // With two moments alpha is not solved for, so its start value comes back exactly. At 1 the
    // curve is the plain SB form.
    EXPECT_EQ(fit.X[2], 1.0);
    EXPECT_EQ(johnson_detail::SBFIT1(4, 0, 1, 0.4, 0.2, 0, 1e-20).fault, 1);
}

TEST(FitFromData, SampleMomentsThenTheFit) {
    JohnsonDist j;
    j.CalculateFromData({999.0, 1, 2, 3, 4, 10}, false); // element 0 is ignored
    EXPECT_DOUBLE_EQ(j.Mean(), 4.0);
    // The squared deviations 9 + 4 + 1 + 0 + 36 = 50 are divided by n = 5, not by n - 1.
    EXPECT_DOUBLE_EQ(j.StDev(), std::sqrt(12.5));
    // Deviations -3, -2, -1, 0, 6: cubes sum to 180, fourth powers to 1394.
    EXPECT_NEAR(j.Skewness(), 180.0 / (5 * std::pow(12.5, 1.5)), 1e-14);
    EXPECT_NEAR(j.Kurtosis(), 1394.0 / (5 * 12.5 * 12.5), 1e-14);
    JohnsonDist direct;
    direct.Calculate(j.Mean(), j.StDev(), j.Skewness(), j.Kurtosis());
    EXPECT_EQ(j.JDistribution(), direct.JDistribution());
    EXPECT_EQ(j.Delta(), direct.Delta());

    JohnsonDist fixed;
    fixed.CalculateFromData({0, 1, 2, 3, 4, 10}, true);
    JohnsonDist bounded;
    // The fixed ends are the smallest and largest values; the 0 in element 0 would lower the first
    // end if it counted. Comparing type and message makes both routes agree even where the fit
    // fails.
    bounded.Calculate(4, std::sqrt(12.5), fixed.Skewness(), 0, qel::Variant(1.0), qel::Variant(10.0));
    EXPECT_EQ(fixed.JDistribution(), bounded.JDistribution());
    EXPECT_EQ(fixed.CalcError().AsString(), bounded.CalcError().AsString());
}

TEST(FitFromData, TooFewOrEqualValuesChangeNothing) {
    // One value, three equal values, and an array without even an element 0. Calculate reports ST
    // for an sd of 0, so the empty type shows that no fit is attempted.
    for (const std::vector<double>& data :
         {std::vector<double>{0, 5}, std::vector<double>{0, 5, 5, 5}, std::vector<double>{}}) {
        JohnsonDist j;
        j.CalculateFromData(data, false);
        EXPECT_EQ(j.Mean(), 0.0);
        EXPECT_EQ(j.JDistribution(), "");
        EXPECT_TRUE(j.CalcError().IsEmpty());
    }
}

} // namespace
