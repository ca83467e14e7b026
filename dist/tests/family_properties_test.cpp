// Properties every family must have through c_Distribution: the density
// integrates to the probability its limits keep (1 without limits), the
// distribution function inverts the value routine, and a large fixed-seed sample
// drawn through RandVal has the family's mean and variance within sampling error.
#include "Described.h"
#include "qeldist/c_Distribution.h"

#include <boost/math/quadrature/gauss_kronrod.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

using namespace qeldist;

namespace {

struct Family {
    std::string name, type;
    std::vector<ParamValue> params;
    double inverseTol = 1e-9; // the beta inverse is a root search to 1e-8
};

// A failing case names its family.
void PrintTo(const Family& f, std::ostream* os) {
    *os << f.name;
}

std::vector<Family> Families() {
    auto bins = std::make_shared<ArrayRange>(
        ArrayRange::Block{{0.0, 10.0, 100.0}, {10.0, 15.0, 300.0}, {20.0, 30.0, 600.0}});
    return {
        {"Normal", "Normal", {10.0, 2.0}},
        {"Uniform", "Uniform", {2.0, 5.0}},
        {"Triangular", "Triangular", {0.0, 1.0, 4.0}},
        {"TriangularModeAtMin", "Triangular", {0.0, 0.0, 3.0}},
        {"Lognormal", "Lognormal", {0.5, 0.4, 1.0}},
        {"Exponential", "Exponential", {0.5, 2.0}},
        {"Weibull", "Weibull", {2.0, 1.5, 1.0}},
        {"WeibullSkewedLeft", "Weibull", {3.5, 2.0, -1.0}},
        {"Beta", "Beta", {2.0, 3.0, 1.0, 4.0}, 1e-7},
        {"Gamma", "Gamma", {2.5, 1.5, 1.0}},
        {"JohnsonNormal", "Johnson", {5.0, 2.0, 0.0, 3.0}},
        {"JohnsonSU", "Johnson", {0.0, 1.0, 0.5, 5.0}},
        {"JohnsonSB", "Johnson", {10.0, 2.0, 0.5, 2.8}},
        {"JohnsonSL", "Johnson", {0.0, 1.0, 1.0, 4.829308725020978}},
        {"JohnsonSLNegative", "Johnson", {0.0, 1.0, -1.0, 4.829308725020978}},
        {"HistogramBins", "Histogram", {bins, "Bins and Counts (3 cols)"}},
    };
}

c_Distribution Prepare(const Family& f, ParamValue ltl = "-Infinity", ParamValue utl = "+Infinity") {
    c_Distribution d = qeldist::testing::Described(f.type, f.params, std::move(ltl), std::move(utl));
    std::string cause;
    EXPECT_TRUE(d.ParamsOK(cause)) << cause;
    return d;
}

// Integral of the density over [a, b], split at the given points (kinks and jumps).
double Integrate(c_Distribution& d, double a, double b, std::vector<double> cuts) {
    cuts.push_back(a);
    cuts.push_back(b);
    std::sort(cuts.begin(), cuts.end());
    double sum = 0;
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
        const double lo = std::max(a, cuts[i]), hi = std::min(b, cuts[i + 1]);
        if (hi <= lo) continue;
        sum += boost::math::quadrature::gauss_kronrod<double, 61>::integrate(
            [&](double x) { return d.pdf(x); }, lo, hi, 20, 1e-12);
    }
    return sum;
}

// Families with a density (a histogram's heights are bin probabilities).
std::vector<Family> DensityFamilies() {
    auto all = Families();
    all.erase(std::remove_if(all.begin(), all.end(), [](const Family& f) { return f.type == "Histogram"; }),
              all.end());
    return all;
}

class FamilyProperties : public ::testing::TestWithParam<Family> {};
class DensityFamily : public ::testing::TestWithParam<Family> {};

} // namespace

TEST_P(DensityFamily, IntegratesToTheKeptProbability) {
    const Family& f = GetParam();
    c_Distribution d = Prepare(f);
    // Far tails are taken from the distribution function, so the check also ties pdf to cdf.
    const double a = d.RandVal(1e-10), b = d.RandVal(1 - 1e-10);
    const std::vector<double> kinks = {d.XMin(), d.mean()};
    const double outside = d.cdf(a) + (1 - d.cdf(b));
    EXPECT_NEAR(Integrate(d, a, b, kinks) + outside, 1.0, 1e-8);

    // One interval kept, then the two tails outside it: not rescaled.
    const double lo = d.RandVal(0.2), hi = d.RandVal(0.7);
    const double kept = d.cdf(hi) - d.cdf(lo);
    c_Distribution in = Prepare(f, lo, hi);
    EXPECT_NEAR(Integrate(in, a, b, {lo, hi, d.XMin()}), kept, 1e-8);
    c_Distribution tails = Prepare(f, hi, lo);
    EXPECT_NEAR(Integrate(tails, a, b, {lo, hi, d.XMin()}) + outside, 1 - kept, 1e-8);
}

TEST_P(FamilyProperties, DistributionFunctionInvertsTheValueRoutine) {
    const Family& f = GetParam();
    c_Distribution d = Prepare(f);
    for (double p : {1e-6, 0.01, 0.1, 0.3, 0.5, 0.7, 0.9, 0.99, 1 - 1e-6}) {
        SCOPED_TRACE(p);
        EXPECT_NEAR(d.cdf(d.RandVal(p)), p, f.inverseTol);
    }
    // Within limits the value routine covers exactly the kept probabilities
    // (u = 0 itself is left out: the exponential and beta routines answer their
    // Minimum there, before any mapping).
    const double lo = d.RandVal(0.25), hi = d.RandVal(0.6);
    const double L = d.cdf(lo), H = d.cdf(hi);
    c_Distribution t = Prepare(f, lo, hi);
    for (double u : {1e-9, 0.2, 0.5, 0.8, 1.0}) {
        SCOPED_TRACE(u);
        EXPECT_NEAR(d.cdf(t.RandVal(u)), L + (H - L) * u, f.inverseTol);
    }
}

TEST_P(FamilyProperties, LargeSampleHasTheFamilysMeanAndVariance) {
    const Family& f = GetParam();
    c_Distribution d = Prepare(f);
    std::mt19937_64 gen(20261213);
    std::uniform_real_distribution<double> uni(0.0, 1.0);
    const int n = 40000;
    std::vector<double> x(n);
    for (auto& v : x)
        v = d.RandVal(uni(gen));
    double m = 0;
    for (double v : x)
        m += v;
    m /= n;
    double m2 = 0, m4 = 0;
    for (double v : x) {
        m2 += (v - m) * (v - m);
        m4 += std::pow(v - m, 4);
    }
    m2 /= n;
    m4 /= n;
    double sd = d.StDev();
    // The histogram's StDev is the sample standard deviation of its data (n - 1).
    if (f.type == "Histogram") sd *= std::sqrt(999.0 / 1000.0);
    const double mean = d.mean();
    // Five standard errors, from the sample's own fourth moment for the variance.
    EXPECT_NEAR(m, mean, 5 * sd / std::sqrt(double(n)));
    EXPECT_NEAR(m2, sd * sd, 5 * std::sqrt((m4 - m2 * m2) / n));
}

const auto kName = [](const ::testing::TestParamInfo<Family>& info) { return info.param.name; };
INSTANTIATE_TEST_SUITE_P(Families, FamilyProperties, ::testing::ValuesIn(Families()), kName);
INSTANTIATE_TEST_SUITE_P(Families, DensityFamily, ::testing::ValuesIn(DensityFamilies()), kName);
