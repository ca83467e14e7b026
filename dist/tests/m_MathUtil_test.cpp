// Machine constants and elementary functions: the table values, the split
// points of each approximation, and the errors that replace inf and NaN.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include <qel/error.h>
#include <qeldist/m_MathUtil.h>

#include "RefTable.h"

using namespace qeldist::m_MathUtil;
namespace m_MathUtil = qeldist::m_MathUtil;

namespace {
long ErrorNumber(void (*f)()) {
    try {
        f();
    } catch (const qel::Error& e) {
        return e.Number();
    }
    return 0;
}
} // namespace

TEST(MachineConstants, Tables) {
    const std::int32_t want[10] = {2, 31, 2147483647, 2, 24, -125, 128, 53, -1021, 1024};
    for (int i = 1; i <= 10; ++i)
        EXPECT_EQ(ipmpar(i), want[i - 1]) << i;
    EXPECT_EQ(spmpar(0), 2.220446049250313e-16);
    EXPECT_EQ(spmpar(1), 2.220446049250313e-16);
    EXPECT_EQ(spmpar(2), 2.2250738585072014e-308);
    EXPECT_EQ(spmpar(3), 1.7976931348623157e+308);
    EXPECT_EQ(spmpar(7), 1.7976931348623157e+308);
    EXPECT_NEAR(exparg(0), 709.7756150662599, 1e-12);
    EXPECT_NEAR(exparg(5), -708.3893345680835, 1e-12);
}

TEST(MachineConstants, IndexOutsideTheTableRaises9) {
    EXPECT_EQ(ErrorNumber([] { ipmpar(0); }), qel::vb::SubscriptOutOfRange);
    EXPECT_EQ(ErrorNumber([] { ipmpar(11); }), qel::vb::SubscriptOutOfRange);
}

TEST(SmallHelpers, SignMinMax) {
    EXPECT_EQ(sign(3, 0), 3.0);
    EXPECT_EQ(sign(-3, 0), 3.0);
    EXPECT_EQ(sign(3, -2), -3.0);
    EXPECT_EQ(sign(-3, 2), 3.0);
    EXPECT_EQ(dmin1(2, 2), 2.0);
    EXPECT_EQ(dmax1(2, 2), 2.0);
    EXPECT_EQ(dmin1(1, 2), 1.0);
    EXPECT_EQ(dmax1(1, 2), 2.0);
}

TEST(ElementaryFunctions, AcrossTheirSplitPoints) {
    // rlog: series on [0.61, 1.57] in three pieces, the direct form outside.
    for (double x : {0.3, 0.61, 0.7, 0.82, 1.0, 1.1, 1.18, 1.3, 1.57, 2.0, 50.0}) {
        SCOPED_TRACE(x);
        double want = x - 1 - std::log(x);
        EXPECT_NEAR(rlog(x), want, 3e-15 * want); // the reference itself cancels near 1
    }
    EXPECT_EQ(rlog(1), 0.0);
    EXPECT_NEAR(rlog(0.5), -0.5 - std::log(0.5), 1e-16);
    for (double x : {-0.5, -0.15, -1e-10, 0.0, 1e-10, 0.1, 0.15, 0.2, 3.0, -30.0}) {
        SCOPED_TRACE(x);
        EXPECT_NEAR(rexp(x), std::expm1(x), 3e-16 * std::fabs(std::expm1(x)));
    }
    for (double a : {-0.9, -0.375, -0.1, -1e-12, 0.0, 1e-12, 0.2, 0.375, 0.5, 100.0}) {
        SCOPED_TRACE(a);
        EXPECT_NEAR(alnrel(a), std::log1p(a), 3e-16 * std::fabs(std::log1p(a)));
    }
    // rlog1(v) = v - ln(1 + v) across rlog's pieces (long double keeps the
    // reference's cancellation small); for tiny v, whose 1 + v would round,
    // its series v^2/2 - v^3/3 + v^4/4 - v^5/5.
    for (double v : {-0.75, -0.39, -0.3, -0.18, -0.125, 0.125, 0.18, 0.25, 0.57, 1.0, 49.0}) {
        SCOPED_TRACE(v);
        const double want =
            static_cast<double>(static_cast<long double>(v) - std::log1p(static_cast<long double>(v)));
        EXPECT_NEAR(m_MathUtil::rlog1(v), want, 1e-15 * want);
    }
    EXPECT_EQ(m_MathUtil::rlog1(0), 0.0);
    for (double v : {-1e-5, -3e-9, -2e-14, 2e-14, 3e-9, 1e-5}) {
        SCOPED_TRACE(v);
        const double want = v * v * (0.5 - v / 3 + v * v / 4 - v * v * v / 5);
        EXPECT_NEAR(m_MathUtil::rlog1(v), want, 3e-16 * want);
    }
}

// v - ln(1 + v) from -0.39 to 3 (tests/data/rlog1_ref.csv, 40 digits): the
// value is a fair part of its terms there, so rlog1 should lose no more than
// the final subtraction's rounding, not also that of forming 1 + v.
TEST(ElementaryFunctions, Rlog1WithinOneSubtraction) {
    const auto rows = qeldist::testing::ReadTable("rlog1_ref.csv");
    ASSERT_GE(rows.size(), 180u);
    for (const auto& r : rows) {
        const double v = r[0], want = r[1];
        SCOPED_TRACE(v);
        const double unit =
            0.5 * std::numeric_limits<double>::epsilon() * (std::fabs(v) + std::fabs(std::log1p(v)));
        EXPECT_NEAR(m_MathUtil::rlog1(v), want, 0.6 * unit + 0.5 * std::numeric_limits<double>::epsilon() * want);
    }
}

TEST(ElementaryFunctions, ErrorFunctions) {
    EXPECT_EQ(m_MathUtil::erf(0), 0.0);
    EXPECT_EQ(m_MathUtil::erf(5.8), 1.0);
    EXPECT_EQ(m_MathUtil::erf(-7), -1.0);
    for (double x : {-5.0, -3.0, -0.7, -0.5, 0.1, 0.5, 0.51, 2.0, 4.0, 4.5, 5.7}) {
        SCOPED_TRACE(x);
        EXPECT_NEAR(m_MathUtil::erf(x), std::erf(x), 1e-15 * std::fabs(std::erf(x)));
        EXPECT_NEAR(erfc1(0, x) / std::erfc(x), 1.0, 1e-14);
        EXPECT_NEAR(erfc1(1, x) / (std::exp(x * x) * std::erfc(x)), 1.0, 1e-14);
    }
    EXPECT_EQ(erfc1(0, -5.6), 2.0);
    EXPECT_EQ(erfc1(0, 27), 0.0); // 27^2 exceeds 708.389
    EXPECT_NEAR(erfc1(1, 27), 0.0208816, 1e-7);
    // Asymptotic series: x sqrt(pi) e^(x^2) erfc(x) = 1 - 1/(2x^2) + 3/(4x^4) - ...
    EXPECT_NEAR(erfc1(1, 27) * 27 * std::sqrt(M_PI), 1 - 1.0 / (2 * 27 * 27) + 3.0 / (4 * std::pow(27, 4)),
                1e-8);
}

TEST(ElementaryFunctions, ArithmeticFailuresRaise) {
    EXPECT_EQ(ErrorNumber([] { rlog(0); }), qel::vb::InvalidProcedureCall);
    EXPECT_EQ(ErrorNumber([] { rlog(-1); }), qel::vb::InvalidProcedureCall);
    EXPECT_EQ(ErrorNumber([] { alnrel(-1); }), qel::vb::InvalidProcedureCall);
    EXPECT_EQ(ErrorNumber([] { rexp(710); }), qel::vb::Overflow);
    EXPECT_EQ(ErrorNumber([] { erfc1(1, -30); }), qel::vb::Overflow);
}

TEST(ElementaryFunctions, ErrorCarriesTheTrail) {
    try {
        alnrel(-2);
        FAIL() << "no error";
    } catch (const qel::Error& e) {
        EXPECT_EQ(e.Source().rfind("\r\nin qeldist.m_MathUtil.alnrel at line ", 0), 0u) << e.Source();
    }
}
