// The reverse-communication searches: bracketing, narrowing, the failure
// flags and the evaluation counts.
#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include <qel/error.h>
#include <qeldist/m_RootFinding.h>

using namespace qeldist::m_RootFinding;

namespace {
struct Outcome {
    int status;
    double x;
    bool qleft, qhi;
    int evaluations;
};

Outcome Invert(const std::function<double(double)>& f, double start, double small = 1e-100,
               double big = 1e100) {
    dstinv(small, big, 0.5, 0.5, 5, 1e-50, 1e-8);
    Outcome o{0, start, false, false, 0};
    double fx = 0;
    dinvr(o.status, o.x, fx, o.qleft, o.qhi);
    while (o.status == 1) {
        fx = f(o.x);
        ++o.evaluations;
        dinvr(o.status, o.x, fx, o.qleft, o.qhi);
    }
    return o;
}

Outcome Zero(const std::function<double(double)>& f, double lo, double hi) {
    dstzr(lo, hi, 1e-50, 1e-8);
    Outcome o{0, 0, false, false, 0};
    double fx = 0, xlo = 0, xhi = 0;
    dzror(o.status, o.x, fx, xlo, xhi, o.qleft, o.qhi);
    while (o.status == 1) {
        fx = f(o.x);
        ++o.evaluations;
        dzror(o.status, o.x, fx, xlo, xhi, o.qleft, o.qhi);
    }
    o.x = xlo;
    return o;
}
} // namespace

TEST(dinvr, FindsTheRootOfAnIncreasingFunction) {
    auto o = Invert([](double x) { return std::log(x) - std::log(37.25); }, 5);
    EXPECT_EQ(o.status, 0);
    EXPECT_NEAR(o.x, 37.25, 37.25 * 1e-8);
}

TEST(dinvr, DecreasingFunctionSearchesDownwards) {
    auto o = Invert([](double x) { return 1.0 / x - 1.0 / 0.013; }, 5);
    EXPECT_EQ(o.status, 0);
    EXPECT_NEAR(o.x, 0.013, 0.013 * 1e-8);
}

TEST(dinvr, RootAtTheStartTakesThreeEvaluations) {
    auto o = Invert([](double x) { return x - 5; }, 5);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.x, 5.0);
    EXPECT_EQ(o.evaluations, 3);
}

TEST(dinvr, NotBracketedReportsTheSide) {
    auto low = Invert([](double x) { return x + 1; }, 5, 1e-100, 1e100); // increasing, f(small) > 0
    EXPECT_EQ(low.status, -1);
    EXPECT_TRUE(low.qleft);
    EXPECT_TRUE(low.qhi);
    EXPECT_EQ(low.evaluations, 2);
    auto high = Invert([](double x) { return 2e100 - x; }, 5, 1e-100, 1e100); // decreasing, f(big) > 0
    EXPECT_EQ(high.status, -1);
    EXPECT_FALSE(high.qleft);
    EXPECT_TRUE(high.qhi);
    EXPECT_EQ(high.evaluations, 2);
}

TEST(dinvr, StartOutsideTheIntervalChangesNothing) {
    dstinv(1, 10, 0.5, 0.5, 5, 1e-50, 1e-8);
    int status = 0;
    double x = 20;
    bool ql = false, qh = false;
    dinvr(status, x, 0, ql, qh);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(x, 20.0);
}

TEST(dzror, NarrowsABracket) {
    auto o = Zero([](double x) { return x * x * x - 0.3; }, 0, 1);
    EXPECT_EQ(o.status, 0);
    EXPECT_NEAR(o.x, std::cbrt(0.3), 1e-8);
}

TEST(dzror, SameSignEndsFail) {
    auto o = Zero([](double x) { return -1 - x; }, 0, 1); // f(0) = -1, f(1) = -2
    EXPECT_EQ(o.status, -1);
    EXPECT_FALSE(o.qhi);
    EXPECT_TRUE(o.qleft); // f(xhi) < f(xlo)
    EXPECT_EQ(o.evaluations, 2);
}

TEST(dzror, BisectsAfterSlowSteps) {
    // A function flat near one end makes interpolation crawl; bisection must still finish it.
    auto o = Zero([](double x) { return x < 0.999 ? -1e-30 : 1.0; }, 0, 1);
    EXPECT_EQ(o.status, 0);
    EXPECT_NEAR(o.x, 0.999, 1e-8);
    // At most four steps per halving of the bracket: about 4 * log2(1e8) plus the two ends.
    EXPECT_LT(o.evaluations, 4 * 27 + 6);
}

TEST(Tolerances, FtolAndQxmon) {
    dstzr(0, 1, 1e-3, 1e-2);
    EXPECT_EQ(ftol(1), 0.5 * 1e-2);
    EXPECT_EQ(ftol(0.01), 0.5 * 1e-3);
    EXPECT_TRUE(qxmon(1, 1, 2));
    EXPECT_FALSE(qxmon(1, 3, 2));
}
