// Binomial solvers and design formulas against the committed mpmath table
// (data/gen_binomial.py).
#include "qelProofwell/binomial.h"

#include "qel/error.h"

#include "ref_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace qelProofwell;
using namespace qelProofwell::m_Interface;

using qelProofwellTest::LoadTable;

long L(double v) {
    return static_cast<long>(v);
}

// The tests below filter rows by kind and assert nothing when no row matches, so an empty table
// would let them pass unnoticed. This check catches that.
TEST(BinomialReference, TableIsThere) {
    EXPECT_GT(LoadTable().size(), 30u);
}

TEST(BinomialReference, ConfidenceMatches) {
    for (const auto& r : LoadTable()) {
        if (r.kind == "CL") {
            EXPECT_NEAR(BinomialTest_GetCL(L(r.a), L(r.b), r.c), r.expected, 1e-12) << r.a << " " << r.b;
        }
    }
}

TEST(BinomialReference, TestUnitsMatch) {
    for (const auto& r : LoadTable()) {
        if (r.kind == "Units") {
            // The solver answers with text, so the match is exact. Going through L first makes the
            // expected text "22"; std::to_string on the double itself would give "22.000000".
            EXPECT_EQ(BinomialTest_GetTestUnits(r.a, r.b, L(r.c)), std::to_string(L(r.expected)));
        }
    }
}

TEST(BinomialReference, AllowableFailuresMatch) {
    for (const auto& r : LoadTable()) {
        if (r.kind != "Fails") continue;
        // A negative expected value marks a row where not even zero failures reach the goal, which
        // the solver reports with its own text instead of a number.
        const std::string expected = r.expected < 0 ? kNoFailuresReachGoal : std::to_string(L(r.expected));
        EXPECT_EQ(BinomialTest_GetFails(r.a, L(r.b), r.c), expected) << r.a << " " << r.b << " " << r.c;
    }
}

TEST(BinomialReference, DemonstratedReliabilityMatches) {
    for (const auto& r : LoadTable()) {
        if (r.kind == "Rtest") {
            EXPECT_NEAR(BinomialTest_GetRtest(r.a, L(r.b), L(r.c)), r.expected, 1e-13) << r.b;
        }
    }
}

TEST(BinomialReference, WeibullScaleMatches) {
    for (const auto& r : LoadTable()) {
        if (r.kind == "EtaMTBF") {
            // A Weibull mean is eta times Gamma(1 + 1/beta), so dividing the MTBF by that gamma
            // value gives eta: 1000 with beta 2 gives 1000 / 0.8862 = 1128.38. The tolerance is
            // scaled by the expected value because the scale's size follows the MTBF.
            EXPECT_NEAR(r.b / std::exp(m_NumRecipes::gammaln(1.0 / r.a + 1.0)), r.expected,
                        r.expected * 1e-9);
        }
    }
}

// Gamma is 1 at both 1 and 2, hence a logarithm of 0. Gamma(0.5) is the square root of pi, with pi
// taken from acos(-1). Zero is a pole, so it must throw instead of returning a number.
TEST(NumRecipes, LogGammaAtOneAndTwoIsZero) {
    EXPECT_NEAR(m_NumRecipes::gammaln(1.0), 0.0, 1e-10);
    EXPECT_NEAR(m_NumRecipes::gammaln(2.0), 0.0, 1e-10);
    EXPECT_NEAR(m_NumRecipes::gammaln(0.5), std::log(std::sqrt(std::acos(-1.0))), 1e-10);
    EXPECT_THROW(m_NumRecipes::gammaln(0.0), qel::Error);
}

TEST(NumRecipes, IncompleteBetaEndsAndBinomialTail) {
    EXPECT_EQ(m_NumRecipes::betai(2.5, 7.0, 0.0), 0.0);
    EXPECT_EQ(m_NumRecipes::betai(2.5, 7.0, 1.0), 1.0);
    // P(X >= 2) for 3 trials at p = 0.5 is 4/8.
    EXPECT_NEAR(m_NumRecipes::cumBinomial(3, 2, 0.5), 0.5, 1e-15);
}

TEST(BinomialSolvers, ConfidenceLimits) {
    // Without failures the binomial sum shrinks to one term, so the confidence is 1 - R^n: 1 -
    // 0.8^7 = 0.7902848.
    EXPECT_NEAR(BinomialTest_GetCL(7, 0, 0.8), 1.0 - std::pow(0.8, 7), 1e-15);
    // At reliability 0 all seven units would fail, so seeing three failures rules that reliability
    // out completely. At reliability 1 nothing can be ruled out and the confidence is 0.
    EXPECT_EQ(BinomialTest_GetCL(7, 3, 0.0), 1.0);
    EXPECT_EQ(BinomialTest_GetCL(7, 3, 1.0), 0.0);
    EXPECT_EQ(BinomialTest_GetCL(5, 5, 0.9), kNoSuchTest);
    EXPECT_EQ(BinomialTest_GetCL(3, 5, 0.9), kNoSuchTest);
}

TEST(BinomialSolvers, SearchesEndAtTheLargestCountInsteadOfOverflowing) {
    // With R = 1 no number of units gives any confidence.
    EXPECT_EQ(BinomialTest_GetTestUnits(0.9, 1.0, 0), kNoTestUnitsReachGoal);
    // More than f + 10000 units: ceil(ln 0.1 / ln 0.99999).
    EXPECT_EQ(BinomialTest_GetTestUnits(0.9, 0.99999, 0), "230258");
    // Failures that would leave fewer than one unit: no test.
    EXPECT_EQ(BinomialTest_GetTestUnits(0.9, 0.9, kMaxTestUnits), kNoTestUnitsReachGoal);
    // Every failure count below the units still meets the confidence: n - 1.
    EXPECT_EQ(BinomialTest_GetFails(0.9, 5, 0.01), "4");
    // No units, no test.
    EXPECT_EQ(BinomialTest_GetFails(0.9, 0, 0.9), kNoFailuresReachGoal);
}

// The boundary lies between 21 and 22 units: 1 - 0.9^21 is 89.06 % and 1 - 0.9^22 is 90.15 %.
TEST(BinomialSolvers, NoFailureCountReachesAnUnreachableGoal) {
    // 20 units without failures reach only 87.84 %: not "0" (zero failures allowed).
    EXPECT_EQ(BinomialTest_GetFails(0.9, 20, 0.9), kNoFailuresReachGoal);
    EXPECT_EQ(BinomialTest_GetFails(0.9, 22, 0.9), "0");
}

TEST(BinomialSolvers, DemonstratedReliabilityNeedsMoreUnitsThanFailures) {
    EXPECT_EQ(BinomialTest_GetRtest(0.9, 5, 5), kNoSuchTest);
    // A round trip: the reliability demonstrated at 80 % confidence, put back into the confidence
    // formula with the same 50 units and 4 failures, must return 0.8. Note that the two functions
    // take their arguments in different orders.
    EXPECT_NEAR(BinomialTest_GetCL(50, 4, BinomialTest_GetRtest(0.8, 50, 4)), 0.8, 1e-13);
}

} // namespace
