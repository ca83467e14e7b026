// The ends of each family's support: the distribution function is 0 below the
// lower end and 1 above the upper one, the density 0 outside; a truncation
// limit beyond an end cuts nothing off, and the value routines stay inside the
// support whatever the limits. Values at a probability inside limits on and
// beyond the ends are checked against the mpmath table truncated_values_ref.csv
// (made by gen_truncated_values.py).
#include "Described.h"
#include "RefTable.h"
#include "qeldist/c_Distribution.h"
#include "qeldist/m_Beta.h"
#include "qeldist/m_Gamma.h"

#include "qel/variant.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

using namespace qeldist;
using qeldist::testing::Described;

namespace {

// One side of a support.
struct End {
    enum Kind { Open, At, DisplayBound } kind;
    double x = 0.0;       // At: the end; Open: a point far out on that side
    double density = NAN; // the density on the end; NaN: not checked
};
End Open(double far) {
    return {End::Open, far};
}
End At(double x, double density) {
    return {End::At, x, density};
}
// The end is the display bound (XMin or XMax): the Johnson curves and the histogram.
End Bound(double density = NAN) {
    return {End::DisplayBound, 0.0, density};
}

struct SupportCase {
    std::string name, type;
    std::vector<ParamValue> params;
    End lo, hi;
};

void PrintTo(const SupportCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<SupportCase> Cases() {
    auto bins = std::make_shared<ArrayRange>(
        ArrayRange::Block{{0.0, 10.0, 100.0}, {10.0, 15.0, 300.0}, {20.0, 30.0, 600.0}});
    return {
        {"Normal", "Normal", {10.0, 2.0}, Open(-70), Open(90)},
        {"Uniform", "Uniform", {2.0, 5.0}, At(2, 1.0 / 3), At(5, 1.0 / 3)},
        {"Triangular", "Triangular", {0.0, 1.0, 4.0}, At(0, 0), At(4, 0)},
        {"TriangularModeAtMin", "Triangular", {0.0, 0.0, 3.0}, At(0, 2.0 / 3), At(3, 0)},
        {"Lognormal", "Lognormal", {0.5, 0.4, 1.0}, At(1, 0), Open(1e6)},
        {"ExponentialFromFive", "Exponential", {1.0, 5.0}, At(5, 1), Open(1005)},
        {"Exponential", "Exponential", {0.5, 2.0}, At(2, 0.5), Open(2002)},
        {"Weibull", "Weibull", {2.0, 1.5, 1.0}, At(1, 0), Open(46)},
        {"WeibullSkewedLeft", "Weibull", {3.5, 2.0, -1.0}, At(-1, 0), Open(100)},
        {"BetaOneTwo", "Beta", {1.0, 2.0, 0.0, 1.0}, At(0, 2), At(1, 0)},
        {"BetaThreeOne", "Beta", {3.0, 1.0, 0.0, 1.0}, At(0, 0), At(1, 3)},
        {"BetaTwoThree", "Beta", {2.0, 3.0, 0.0, 1.0}, At(0, 0), At(1, 0)},
        {"BetaOnOneToFour", "Beta", {2.0, 3.0, 1.0, 4.0}, At(1, 0), At(4, 0)},
        {"GammaFromOne", "Gamma", {2.0, 3.0, 1.0}, At(1, 0), Open(3001)},
        {"Gamma", "Gamma", {2.5, 1.5, 1.0}, At(1, 0), Open(1501)},
        {"JohnsonNormal", "Johnson", {5.0, 2.0, 0.0, 3.0}, Open(-75), Open(85)},
        {"JohnsonSU", "Johnson", {0.0, 1.0, 0.5, 5.0}, Open(-1e6), Open(1e6)},
        {"JohnsonSB", "Johnson", {10.0, 2.0, 0.5, 2.8}, Bound(0), Bound(0)},
        {"JohnsonSL", "Johnson", {0.0, 1.0, 1.0, 4.829308725020978}, Bound(0), Open(1e3)},
        {"JohnsonSLNegative", "Johnson", {0.0, 1.0, -1.0, 4.829308725020978}, Open(-1e3), Bound(0)},
        {"HistogramBins", "Histogram", {bins, "Bins and Counts (3 cols)"}, Bound(), Bound()},
    };
}

c_Distribution Prepared(const SupportCase& c, ParamValue ltl = "-Infinity", ParamValue utl = "+Infinity") {
    c_Distribution d = Described(c.type, c.params, std::move(ltl), std::move(utl));
    std::string cause;
    EXPECT_TRUE(d.ParamsOK(cause)) << cause;
    return d;
}

// The end of a bounded side; nothing for an open one.
std::optional<double> EndOf(const End& e, c_Distribution& d, bool lower) {
    switch (e.kind) {
    case End::At:
        return e.x;
    case End::DisplayBound:
        return lower ? d.XMin() : d.XMax();
    case End::Open:
        break;
    }
    return std::nullopt;
}

// Points beyond an end, from just past it to far away, on the side away from the support.
std::vector<double> Beyond(double end, double away) {
    return {end + away * 1e-9 * std::max(1.0, std::fabs(end)), end + away, end + away * 1e3};
}

// The cases with at least one end.
std::vector<SupportCase> BoundedCases() {
    auto all = Cases();
    all.erase(
        std::remove_if(all.begin(), all.end(),
                       [](const SupportCase& c) { return c.lo.kind == End::Open && c.hi.kind == End::Open; }),
        all.end());
    return all;
}

class SupportEnds : public ::testing::TestWithParam<SupportCase> {};
class BoundedSupport : public ::testing::TestWithParam<SupportCase> {};

const std::vector<double> kProbabilities = {0.1, 0.5, 0.9};

} // namespace

TEST_P(SupportEnds, NothingBelowTheLowerEndAndEverythingBelowTheUpper) {
    const SupportCase& c = GetParam();
    c_Distribution d = Prepared(c);
    if (const auto lo = EndOf(c.lo, d, true)) {
        EXPECT_EQ(d.cdf(*lo), 0.0) << "on the lower end " << *lo;
        if (!std::isnan(c.lo.density)) {
            EXPECT_NEAR(d.pdf(*lo), c.lo.density, 1e-13) << "on " << *lo;
        }
        for (double x : Beyond(*lo, -1)) {
            EXPECT_EQ(d.cdf(x), 0.0) << "below, at " << x;
            EXPECT_EQ(d.pdf(x), 0.0) << "below, at " << x;
        }
    } else {
        EXPECT_NEAR(d.cdf(c.lo.x), 0.0, 1e-15) << "far out at " << c.lo.x;
        EXPECT_NEAR(d.pdf(c.lo.x), 0.0, 1e-15) << "far out at " << c.lo.x;
    }
    if (const auto hi = EndOf(c.hi, d, false)) {
        EXPECT_EQ(d.cdf(*hi), 1.0) << "on the upper end " << *hi;
        if (!std::isnan(c.hi.density)) {
            EXPECT_NEAR(d.pdf(*hi), c.hi.density, 1e-13) << "on " << *hi;
        }
        for (double x : Beyond(*hi, 1)) {
            EXPECT_EQ(d.cdf(x), 1.0) << "above, at " << x;
            EXPECT_EQ(d.pdf(x), 0.0) << "above, at " << x;
        }
    } else {
        EXPECT_NEAR(d.cdf(c.hi.x), 1.0, 1e-15) << "far out at " << c.hi.x;
        EXPECT_NEAR(d.pdf(c.hi.x), 0.0, 1e-15) << "far out at " << c.hi.x;
    }
}

TEST_P(BoundedSupport, ALimitBeyondAnEndCutsNothingAndValuesStayInside) {
    const SupportCase& c = GetParam();
    c_Distribution open = Prepared(c);
    const auto lo = EndOf(c.lo, open, true);
    const auto hi = EndOf(c.hi, open, false);
    ASSERT_TRUE(lo || hi);
    const double below = lo.value_or(-INFINITY), above = hi.value_or(INFINITY);
    std::vector<c_Distribution> cutNothing;
    if (lo) cutNothing.push_back(Prepared(c, *lo - 1.0, "+Infinity"));
    if (hi) cutNothing.push_back(Prepared(c, "-Infinity", *hi + 1.0));
    if (lo && hi) cutNothing.push_back(Prepared(c, *lo - 1.0, *hi + 1.0));
    for (double p : kProbabilities) {
        SCOPED_TRACE(p);
        const double whole = open.RandVal(p);
        for (c_Distribution& d : cutNothing)
            EXPECT_DOUBLE_EQ(d.RandVal(p), whole);
    }
    // Limits on an end or beyond it, however the check takes them: every value
    // drawn lies in the support.
    std::vector<std::pair<ParamValue, ParamValue>> limits;
    if (lo) limits.insert(limits.end(), {{"-Infinity", *lo}, {*lo - 1.0, *lo}, {*lo + 1e-3, *lo - 1.0}});
    if (hi) limits.insert(limits.end(), {{*hi, "+Infinity"}, {*hi, *hi + 1.0}, {*hi + 1.0, *hi - 1e-3}});
    for (const auto& [ltl, utl] : limits) {
        c_Distribution d = Described(c.type, c.params, ltl, utl);
        std::string cause;
        d.ParamsOK(cause);
        for (double p : kProbabilities) {
            const double v = d.RandVal(p);
            EXPECT_GE(v, below) << "p " << p << ", limits " << qel::CStr(ltl.Value()) << ", "
                                << qel::CStr(utl.Value());
            EXPECT_LE(v, above) << "p " << p << ", limits " << qel::CStr(ltl.Value()) << ", "
                                << qel::CStr(utl.Value());
        }
    }
}

const auto kCaseName = [](const ::testing::TestParamInfo<SupportCase>& row) { return row.param.name; };
INSTANTIATE_TEST_SUITE_P(Families, SupportEnds, ::testing::ValuesIn(Cases()), kCaseName);
INSTANTIATE_TEST_SUITE_P(Families, BoundedSupport, ::testing::ValuesIn(BoundedCases()), kCaseName);

// The family routines themselves, both tails, at standardised values beyond
// their range (the beta on [0, 1], the gamma from 0).
TEST(FamilyEnds, BetaAndGammaTailsBeyondTheirRange) {
    const struct {
        const char* name;
        qel::Variant lower, upper;
        double wantLower;
    } rows[] = {
        {"beta 1,2 below", m_Beta::BetaCDF(-1, 1, 2, false), m_Beta::BetaCDF(-1, 1, 2, true), 0},
        {"beta 1,2 above", m_Beta::BetaCDF(2, 1, 2, false), m_Beta::BetaCDF(2, 1, 2, true), 1},
        {"beta 3,1 above", m_Beta::BetaCDF(2, 3, 1, false), m_Beta::BetaCDF(2, 3, 1, true), 1},
        {"beta 3,1 below", m_Beta::BetaCDF(-0.5, 3, 1, false), m_Beta::BetaCDF(-0.5, 3, 1, true), 0},
        {"beta 2,3 above", m_Beta::BetaCDF(1.5, 2, 3, false), m_Beta::BetaCDF(1.5, 2, 3, true), 1},
        {"beta 2,3 below", m_Beta::BetaCDF(-1e-300, 2, 3, false), m_Beta::BetaCDF(-1e-300, 2, 3, true), 0},
        {"gamma below", m_Gamma::GammaCDF(-1, 2, 1, false), m_Gamma::GammaCDF(-1, 2, 1, true), 0},
        {"gamma far below", m_Gamma::GammaCDF(-1e300, 0.5, 3, false), m_Gamma::GammaCDF(-1e300, 0.5, 3, true),
         0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.lower, qel::Variant(r.wantLower));
        EXPECT_EQ(r.upper, qel::Variant(1.0 - r.wantLower));
    }
    // Bad shapes are still refused with their messages, wherever x lies.
    EXPECT_EQ(m_Beta::BetaCDF(2, -2, 3, false), qel::Variant("input parameter -6 is out of range"));
    EXPECT_EQ(m_Gamma::GammaCDF(-1, 0, 1, false), qel::Variant("deg_freedom is out of range"));
}

// A gamma with a lower limit below its minimum passes the check and samples
// the whole distribution (it used to stop every draw with error 13).
TEST(FamilyEnds, GammaWithItsLowerLimitBelowTheMinimumSamples) {
    c_Distribution d = Described("Gamma", {2.0, 3.0, 1.0}, 0.0, "+Infinity");
    std::string cause;
    ASSERT_TRUE(d.ParamsOK(cause)) << cause;
    EXPECT_NEAR(d.RandVal(0.5), 6.035040970049981960, 1e-9);
}

TEST(TruncatedValues, MatchTheReferenceTable) {
    const auto rows = qeldist::testing::ReadTextTable("truncated_values_ref.csv");
    ASSERT_GE(rows.size(), 60u);
    // The beta inverse is a root search to 1e-8 of the standardised value, the
    // gamma inverse an iteration to about 1e-10; the others are closed forms.
    const std::map<std::string, double> bound = {{"Beta", 5e-8}, {"Gamma", 1e-9}};
    std::map<std::string, qeldist::testing::ErrorStats> stats;
    for (const auto& r : rows) {
        ASSERT_EQ(r.size(), 9u);
        const std::string& type = r[0];
        const auto number = [](const std::string& cell) { return std::stod(cell); };
        const auto limit = [&](const std::string& cell) {
            return cell == "-Infinity" || cell == "+Infinity" ? ParamValue(cell) : ParamValue(number(cell));
        };
        std::vector<ParamValue> params = {number(r[1]), number(r[2]), number(r[3]), number(r[4])};
        c_Distribution d = Described(type, params, limit(r[5]), limit(r[6]));
        std::string cause;
        std::ostringstream where;
        where << type << "(" << r[1] << "," << r[2] << "," << r[3] << "," << r[4] << ") limits " << r[5]
              << ", " << r[6] << ", p " << r[7];
        EXPECT_TRUE(d.ParamsOK(cause)) << where.str() << ": " << cause;
        const double got = d.RandVal(number(r[7])), want = number(r[8]);
        stats[type].Add(got, want, where.str());
    }
    for (const auto& [type, s] : stats) {
        const auto b = bound.find(type);
        EXPECT_LE(s.max, b == bound.end() ? 1e-13 : b->second) << type << ": " << s.Summary();
        std::cout << "truncated values, " << type << ": " << s.Summary() << "\n";
    }
}
