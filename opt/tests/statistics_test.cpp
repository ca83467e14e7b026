/*
 * Checks the normal distribution functions: the cumulative tails against a reference table, the
 * inverse search, the density and the integral for units that pass a test although they are bad.
 * Ordinary values are compared with tolerances, while limits and error cases are matched exactly.
 * Error numbers, sources and descriptions are part of the contract, because callers see the
 * arguments inside the message.
 */
#include "qelopt3/c_Statistics.h"
#include "test_util.h"

#include "qel/error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using qelopt3::c_Statistics;

namespace {

// Each table row holds z, the lower tail and the upper tail. Errors are measured relative to the
// expected value, since an absolute tolerance would say nothing about tails near 1e-300.
TEST(Statistics, NormCdfAgainstReferenceTails) {
    c_Statistics st;
    auto rows = qelopt3::testing::ReadTable("normal_tails.csv", ',');
    ASSERT_GT(rows.size(), 100u);
    double worst = 0, sum = 0;
    std::string worstRow;
    int count = 0;
    for (const auto& r : rows) {
        double z = std::stod(r[0]);
        for (size_t tail = 0; tail < 2; ++tail) {
            // strtod returns a tiny or zero result when a number underflows, where std::stod may
            // throw.
            double expected = std::strtod(r[1 + tail].c_str(), nullptr);
            double got = st.normCDF(z, tail == 1);
            // Below the smallest normal double normCDF gives exactly 0. Such rows are left out of
            // the relative error, which would otherwise divide by almost nothing or by zero.
            if (expected < 2.2250738585072e-308) {
                EXPECT_EQ(got, 0.0) << z;
                continue;
            }
            double rel = std::fabs(got - expected) / expected;
            sum += rel;
            ++count;
            if (rel > worst) {
                worst = rel;
                worstRow = r[0] + (tail ? " upper" : " lower");
            }
        }
    }
    std::cout << "normCDF max rel err " << worst << " at z = " << worstRow << ", mean " << sum / count
              << "\n";
    EXPECT_LT(worst, 1e-13) << worstRow;
}

TEST(Statistics, NormCdfEdges) {
    c_Statistics st;
    EXPECT_EQ(st.normCDF(0), 0.5);
    EXPECT_EQ(st.normCDF(0, true), 0.5);
    EXPECT_NEAR(st.normCDF(1.96, true), 0.0249979, 1e-7);
    EXPECT_EQ(st.normCDF(-40), 0.0);
    EXPECT_EQ(st.normCDF(40), 1.0);
    EXPECT_EQ(st.normCDF(-40, true), 1.0);
    // The value at -37.5 is only about twice the smallest normal double, so the ratio to the
    // reference is compared instead of the difference.
    EXPECT_NEAR(st.normCDF(-37.5) / 4.605353009581955e-308, 1.0, 1e-12);
}

// The target is an upper tail, so 0.025 gives +1.96 and 0.999 gives a negative z. The result is
// not simply rounded to the nearest: for 0.05 the exact z is 1.6449, yet two digits give 1.65.
// Targets 0 and 1 end at the search bounds, 37.5 and -8.
TEST(Statistics, FindZTable) {
    c_Statistics st;
    struct Row {
        double target;
        short digits;
        double expected;
    } rows[] = {{0.025, 4, 1.96}, {0.001, 3, 3.09}, {0.999, 3, -3.09}, {0.5, 3, 0.0},
                {0.05, 0, 1.6},   {0.05, 2, 1.65},  {0.0, 0, 37.5},    {1.0, 0, -8.0}};
    for (auto r : rows) {
        // findZ may change the digits it is given, so it gets a copy and the row keeps the
        // original for the failure message.
        short d = r.digits;
        EXPECT_NEAR(st.findZ(r.target, d), r.expected, 1e-12) << r.target << " digits " << r.digits;
    }
    short d = 0;
    st.findZ(0.05, d);
    EXPECT_EQ(d, 1); // raised to 1 and written back
    // Text that is not a number gives 0 and raises nothing.
    EXPECT_EQ(st.findZ(qel::Variant("abc")), 0.0);
    EXPECT_EQ(st.FINDZ_MAX(), 37.5);
    EXPECT_EQ(st.FINDZ_MIN(), -8.0);
}

TEST(Statistics, FindZOutsideZeroOneRaisesDivisionByZeroWithArguments) {
    c_Statistics st;
    try {
        st.findZ(1.5);
        FAIL();
    } catch (const qel::Error& e) {
        EXPECT_EQ(e.Number(), qel::vb::DivisionByZero);
        EXPECT_EQ(e.Source(), "qelstat findZ");
        EXPECT_EQ(e.Description(), "Division by zero. tailTarget = 1.5, digits = 0");
    }
}

// A target that is not a number would keep the search stepping for ever; it is
// refused like one outside 0..1.
TEST(Statistics, FindZRefusesATargetThatIsNotANumber) {
    c_Statistics st;
    try {
        st.findZ(std::nan(""));
        FAIL();
    } catch (const qel::Error& e) {
        EXPECT_EQ(e.Number(), qel::vb::DivisionByZero);
        EXPECT_EQ(e.Source(), "qelstat findZ");
    }
}

// The density at the mean is 1 / sqrt(2 * pi) = 0.3989 divided by the spread, so a spread of 2
// halves it. A negative spread has an error of its own, while zero is reported as a division by
// zero.
TEST(Statistics, NormPdf) {
    c_Statistics st;
    EXPECT_NEAR(st.NormPDF(0), 0.398942280401433, 1e-15);
    EXPECT_NEAR(st.NormPDF(1, 1, 2.0), 0.398942280401433 / 2, 1e-15);
    try {
        st.NormPDF(1, 0, -1.0);
        FAIL();
    } catch (const qel::Error& e) {
        EXPECT_EQ(e.Number(), -2147221124);
        EXPECT_EQ(e.Source(), "qelstat NormPDF");
        EXPECT_EQ(e.Description(), "Standard deviation can't be negative. x = 1, mean = 0, stdev = -1");
    }
    try {
        st.NormPDF(1, 0, 0.0);
        FAIL();
    } catch (const qel::Error& e) {
        EXPECT_EQ(e.Number(), qel::vb::DivisionByZero);
    }
}

// The arguments are mean, stdev, sl and testsd, as the error text shows. If either spread is zero
// the result is 0 without an error; a negative testsd is refused.
TEST(Statistics, PassBad) {
    c_Statistics st;
    EXPECT_EQ(st.PassBad(0, 1, 2, 0), 0.0);
    EXPECT_EQ(st.PassBad(0, 0, 2, 1), 0.0);
    try {
        st.PassBad(0, 1, 2, -1);
        FAIL();
    } catch (const qel::Error& e) {
        EXPECT_EQ(e.Number(), qel::vb::DivisionByZero);
        EXPECT_EQ(e.Source(), "qelstat PassBad");
        EXPECT_EQ(e.Description(), "Division by zero. mean = 0, stdev = 1, sl = 2, testsd = -1");
    }
    // With the limit at the mean and equal spreads, P(X > 0, X + E < 0) = 1/8
    // for independent standard normals X and E; the integration stops after the
    // block that adds under a tenth of its total, so it falls somewhat short.
    double p = st.PassBad(0, 1, 0, 1);
    // The upper bound is the exact 1/8, and the lower one leaves room for the part the integration
    // omits.
    EXPECT_GT(p, 0.10);
    EXPECT_LT(p, 0.125);
}

} // namespace
