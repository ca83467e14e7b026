// Johnson fits by moments against independently solved curves
// (data/gen_johnson.py), and the fitted curves' moments by quadrature.
#include "qelShapeview/JohnsonDist.h"

#include "csv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using namespace qelShapeview;
using qelShapeviewTest::Num;

// Mean, sd, skewness, kurtosis of T(Z), Z standard normal, by the trapezoid
// rule on [-12, 12] (spectrally accurate for these smooth integrands).
void MomentsOf(const std::function<double(double)>& T, double out[4]) {
    const int n = 24000;
    const double h = 24.0 / n;
    double m[5] = {0, 0, 0, 0, 0};
    for (int i = 0; i <= n; ++i) {
        const double z = -12.0 + i * h;
        const double w =
            std::exp(-0.5 * z * z) / std::sqrt(2.0 * std::acos(-1.0)) * h * (i == 0 || i == n ? 0.5 : 1.0);
        const double x = T(z);
        double p = w;
        for (int k = 0; k <= 4; ++k, p *= x)
            m[k] += p;
    }
    const double mean = m[1] / m[0];
    const double c2 = m[2] - mean * mean;
    const double c3 = m[3] - 3 * mean * m[2] + 2 * mean * mean * mean;
    const double c4 = m[4] - 4 * mean * m[3] + 6 * mean * mean * m[2] - 3 * mean * mean * mean * mean;
    out[0] = mean;
    out[1] = std::sqrt(c2);
    out[2] = c3 / std::pow(c2, 1.5);
    out[3] = c4 / (c2 * c2);
}

// The value of a fitted curve at the normal variate z, written out from the
// type conventions rather than through the class's own transform.
std::function<double(double)> CurveOf(const JohnsonDist& j) {
    const double g = j.Gamma(), d = j.Delta(), l = j.Lamda(), x = j.Xi();
    const std::string& type = j.JDistribution();
    if (type == "SU") return [=](double z) { return x + l * std::sinh((z - g) / d); };
    if (type == "SB") return [=](double z) { return x + l / (1.0 + std::exp(-(z - g) / d)); };
    if (type == "SL") return [=](double z) { return x + l * std::exp((l * z - g) / d); };
    return [=](double z) { return (z - g) / d; };
}

TEST(JohnsonFit, MatchesIndependentlySolvedCurves) {
    const auto rows = qelShapeviewTest::ReadCsv("johnson_ref.csv");
    ASSERT_EQ(rows.size(), 15u);
    for (const auto& r : rows) {
        const double mean = Num(r[0]), sd = Num(r[1]), skew = Num(r[2]), kurt = Num(r[3]);
        JohnsonDist j;
        j.Calculate(mean, sd, skew, kurt);
        const std::string label = r[0] + "," + r[1] + "," + r[2] + "," + r[3];
        ASSERT_EQ(j.JDistribution(), r[4]) << label;
        EXPECT_EQ(j.CalcError().AsString(), "Success") << label;
        // SU stops when the squared skewness is within 1e-4; SB and the closed
        // forms are far tighter.
        const double tol = r[4] == "SU" && skew != 0.0 ? 2e-3 : 1e-6;
        const auto near = [&](double got, const std::string& want, const char* what) {
            EXPECT_NEAR(got, Num(want), tol * (1.0 + std::fabs(Num(want)))) << label << " " << what;
        };
        near(j.Gamma(), r[5], "gamma");
        near(j.Delta(), r[6], "delta");
        near(j.Lamda(), r[7], "lambda");
        near(j.Xi(), r[8], "xi");

        double m[4];
        MomentsOf(CurveOf(j), m);
        const double mtol = r[4] == "SU" ? 2e-3 : 1e-6;
        EXPECT_NEAR(m[0], mean, 1e-7 * sd + 1e-9) << label << " mean";
        EXPECT_NEAR(m[1], sd, 1e-7 * sd) << label << " sd";
        EXPECT_NEAR(m[2], skew, mtol) << label << " skewness";
        EXPECT_NEAR(m[3], kurt, mtol * kurt) << label << " kurtosis";
    }
}

TEST(JohnsonFit, ClosedFormSU) {
    JohnsonDist j;
    j.Calculate(0, 1, 0, 4);
    EXPECT_EQ(j.JDistribution(), "SU");
    EXPECT_EQ(j.Gamma(), 0.0);
    EXPECT_NEAR(j.Delta(), 2.3211555, 5e-8);
    EXPECT_NEAR(j.Lamda(), 2.1093814, 5e-8);
    EXPECT_NEAR(j.Xi(), 0.0, 1e-15);
}

TEST(JohnsonFit, SpecialRegionsAndFaults) {
    struct Case {
        double mean, sd, skew, kurt;
        const char* type;
        const char* message;
    };
    const Case cases[] = {
        {5, 0, 1, 4, "ST", "Success"},
        {0, -1, 0, 3, "Error", "Error: standard deviation less than zero."},
        {0, 1, 1, 1.5, "Error", "Error: Kurtosis < Skewness^2 + 1"},
        {0, 1, 1, 2.00005, "ST", "Success"},
        {0, 1, 0.00005, 3.00005, "Normal", "Success"},
        {0, 1, 1, -1, "SL", "Success"},
        {0, 1, 0, -1, "Normal", "Success"},
        {0, 1, 0, 2.5, "SB", "Success"},
    };
    for (const auto& c : cases) {
        JohnsonDist j;
        j.Calculate(c.mean, c.sd, c.skew, c.kurt);
        EXPECT_EQ(j.JDistribution(), c.type) << c.sd << " " << c.skew << " " << c.kurt;
        EXPECT_EQ(j.CalcError().AsString(), c.message) << c.sd << " " << c.skew << " " << c.kurt;
        EXPECT_EQ(j.Alpha(), 0.0);
        EXPECT_FALSE(j.Reflected());
    }
    JohnsonDist st;
    st.Calculate(5, 0, 1, 4);
    EXPECT_EQ(st.Xi(), 5.0);
    EXPECT_EQ(st.Lamda(), 0.0);
    EXPECT_EQ(st.Delta(), 0.0);

    // Two points: xi with probability 1 - delta and lambda with delta reproduce mean and sd.
    JohnsonDist two;
    two.Calculate(1, 2, 1, 2.00005);
    const double p = two.Delta(), lo = two.Xi(), hi = two.Lamda();
    EXPECT_NEAR((1 - p) * lo + p * hi, 1.0, 1e-12);
    EXPECT_NEAR(std::sqrt(p * (1 - p)) * (hi - lo), 2.0, 1e-12);
}

TEST(JohnsonFit, LognormalLineGivesSLOfTheSkewnessSign) {
    JohnsonDist j;
    j.Calculate(0, 1, 1, 4.82931);
    EXPECT_EQ(j.JDistribution(), "SL");
    EXPECT_EQ(j.Lamda(), 1.0);
    j.Calculate(0, 1, -1, 4.82931);
    EXPECT_EQ(j.JDistribution(), "SL");
    EXPECT_EQ(j.Lamda(), -1.0);
}

TEST(JohnsonFit, FailedFitLeavesZerosNotThePreviousFit) {
    JohnsonDist j;
    j.Calculate(0, 1, 0, 4);
    j.Calculate(0, 1, 1, 1.5);
    EXPECT_EQ(j.JDistribution(), "Error");
    EXPECT_EQ(j.Gamma(), 0.0);
    EXPECT_EQ(j.Delta(), 0.0);
    EXPECT_EQ(j.Lamda(), 0.0);
    EXPECT_EQ(j.Xi(), 0.0);
}

TEST(JohnsonFit, NonConvergingSUFitEndsWithAFault) {
    // A kurtosis so large that the SU iteration overflows into NaN, which the
    // published loop would chase for ever.
    JohnsonDist j;
    j.Calculate(0, 1, 1, 1e308);
    EXPECT_EQ(j.JDistribution(), "Error");
    EXPECT_EQ(j.CalcError().AsString(), "Error: indicates a failure to converge in 1000 iterations.");
}

TEST(JohnsonTransforms, RoundTripAndEdges) {
    JohnsonDist j;
    struct Curve {
        long type;
        double delta, gamma, lambda, xi;
    };
    for (const Curve c : {Curve{1, 1.3, 0.2, 1, 2}, Curve{1, 1.3, 0.2, -1, 2}, Curve{2, 1.7, -0.4, 2.5, 1},
                          Curve{3, 0.9, 0.3, 4, -1}, Curve{4, 0.5, -5, 0, 0}}) {
        for (double z : {-2.0, -0.3, 0.0, 1.1, 2.5}) {
            const double x = j.NormaltoJohnson(z, c.delta, c.gamma, c.lambda, c.xi, c.type);
            EXPECT_NEAR(j.JohnsontoNormal(x, c.delta, c.gamma, c.lambda, c.xi, c.type, 0), z, 1e-9)
                << c.type << " " << z;
        }
    }
    EXPECT_EQ(j.JohnsontoNormal(3, 1, 0, 1, 0, 5, 0), 0.0);
    EXPECT_EQ(j.JohnsontoNormal(1.5, 1, 0, 1, 2, 1, 0), 0.0); // SL below xi
    EXPECT_EQ(j.JohnsontoNormal(3.5, 1, 0, 1, 2, 3, 0), 0.0); // SB beyond xi + lambda
    EXPECT_EQ(j.NormaltoJohnson(0.5, 1, 0, 1, 2, 5), 0.0);
    EXPECT_EQ(j.NormaltoJohnson(0.5, 1, 0, 1, 2, 6), 0.0);
    // Far in the SU lower tail the leading term keeps the logarithm finite.
    const double z = j.JohnsontoNormal(-1e6, 1, 0, 1, 0, 2, 0);
    EXPECT_NEAR(z, std::log(0.5e-6), 1e-9);
}

TEST(JohnsonTransforms, NormalQuantile) {
    int fault = 0;
    EXPECT_NEAR(johnson_detail::PPND(0.975, fault), 1.959963985, 2e-7);
    EXPECT_NEAR(johnson_detail::PPND(0.3, fault), -0.524400513, 2e-7);
    // The tail rational function is good to a few parts in 1e6.
    EXPECT_NEAR(johnson_detail::PPND(1e-6, fault), -4.753424309, 5e-5);
    EXPECT_EQ(fault, 0);
    EXPECT_EQ(johnson_detail::PPND(0.0, fault), 0.0);
    EXPECT_EQ(fault, 1);
}

} // namespace
