// Incomplete gamma ratios, their inverse, the gamma function and the gamma
// family, against the 60-digit tables and the documented special returns.
#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include <qel/error.h>
#include <qeldist/m_Gamma.h>

#include "NoLimit.h"
#include "RefTable.h"

using namespace qeldist::m_Gamma;
namespace m_Gamma = qeldist::m_Gamma;
using qeldist::testing::ErrorStats;
using qeldist::testing::ReadTable;

namespace {
const double kMin = std::numeric_limits<double>::min();
const double kMax = std::numeric_limits<double>::max();
} // namespace

TEST(gratio, MatchesReferenceTable) {
    // The first two columns are the shape and x. The final 0 passed to gratio asks for the most
    // accurate of its levels.
    qeldist::testing::ExpectRatioTable(
        "gamma_ref.csv", 500, 2,
        [](const std::vector<double>& r) {
            double ans = -1, qans = -1;
            gratio(r[0], r[1], ans, qans, 0);
            return std::make_pair(ans, qans);
        },
        "gratio");
}

// Shapes from 2^40 to 1e30, x within 37 standard deviations of the mean
// (tests/data/gamma_large_ref.csv, quadrature at 80 digits). The ratio
// exp(-y) carries the rounding of y, up to about 450 there: 1e-13 plus four
// roundings of |ln value|.
TEST(gratio, KeepsItsDigitsAtVeryLargeShapes) {
    auto rows = ReadTable("gamma_large_ref.csv");
    ASSERT_GE(rows.size(), 100u);
    // plain gathers the raw relative errors for the printed report. scaled gathers each error
    // measured against its own allowance, and it alone decides the test.
    ErrorStats plain, scaled;
    for (const auto& r : rows) {
        double ans = -1, qans = -1;
        gratio(r[0], r[1], ans, qans, 0);
        std::ostringstream where;
        where.precision(17);
        where << "a " << r[0] << ", x " << r[1];
        // k is both the table column and the choice of ratio: 2 is P and 3 is Q.
        for (int k : {2, 3}) {
            const double got = k == 2 ? ans : qans, want = r[static_cast<size_t>(k)];
            const std::string at = (k == 2 ? "P at " : "Q at ") + where.str();
            // So close to the bottom of the double range a relative error is not a fair measure.
            // The result only has to be equally tiny, and 0 is accepted.
            if (want < 1e-280) {
                EXPECT_LE(got, 1e-280) << at;
                continue;
            }
            plain.Add(got, want, at);
            // For want = 1e-100, |ln want| is 230.3, so the allowance is 1e-13 + 2.03e-13 =
            // 3.03e-13.
            const double allowed = 1e-13 + 4 * 2.2e-16 * std::fabs(std::log(want));
            // Places error / allowance, shrunk by 1e-13, next to a target of 1. An error equal to
            // its allowance then counts as 1e-13 and one of half the allowance as 5e-14, so a
            // single limit serves all rows.
            scaled.Add(1.0 + std::fabs(got - want) / want / allowed * 1e-13, 1.0, at);
        }
    }
    EXPECT_LE(scaled.max, 1e-13) << "error / bound * 1e-13: " << scaled.Summary()
                                 << "\nplain: " << plain.Summary();
    std::cout << "gratio, large shapes: " << plain.Summary() << "\n";
}

TEST(gratio, PublishedBranchExamples) {
    // want is the ratio selected by upper, and tol is relative to it. The small tails are tested
    // through Q itself: taking 4.4e-11 as 1 - P would leave only about five correct digits.
    struct Row {
        const char* branch;
        double a, x, want;
        bool upper;
        double tol;
    } rows[] = {
        {"finite sum after erfc", 1.5, 2, 0.738535870050889, false, 1e-14},
        {"finite sum, half-integer", 3.5, 5, 0.81142653248655, false, 1e-13},
        // 60-digit value; an older quoted 0.00254819230361825 is off in the 12th digit.
        {"asymptotic expansion", 40, 60, 0.00254819230361332, true, 1e-13},
        {"finite sum, far tail", 5, 35, 4.43378174992321e-11, true, 1e-13},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.branch);
        double ans, qans;
        gratio(r.a, r.x, ans, qans, 0);
        EXPECT_NEAR((r.upper ? qans : ans) / r.want, 1.0, r.tol);
    }
}

TEST(gratio, ErrorAndLimitReturns) {
    // An ans of 2 is the error signal, as no probability can reach it. The 7 in qans shows that
    // the error return does not write there, so callers must test ans before using qans.
    double ans = 0, qans = 7;
    gratio(0, 0, ans, qans, 0);
    EXPECT_EQ(ans, 2.0);
    EXPECT_EQ(qans, 7.0); // left alone
    gratio(-1, 2, ans, qans, 0);
    EXPECT_EQ(ans, 2.0);
    gratio(2, -1, ans, qans, 0);
    EXPECT_EQ(ans, 2.0);
    // x = 0 with a positive shape has nothing below it, and shape 0 with a positive x has
    // everything below it. Only when both are 0 is the ratio undefined.
    gratio(2, 0, ans, qans, 0);
    EXPECT_EQ(ans, 0.0);
    EXPECT_EQ(qans, 1.0);
    gratio(0, 2, ans, qans, 0);
    EXPECT_EQ(ans, 1.0);
    EXPECT_EQ(qans, 0.0);
    // Far beyond the mean for a large shape: exactly 1.
    gratio(1e6, 2e6, ans, qans, 0);
    // The standard deviation is sqrt(1e6) = 1000, so x lies 1000 of them above the mean.
    EXPECT_EQ(ans, 1.0);
    EXPECT_EQ(qans, 0.0);
}

TEST(gratio, LowerAccuracyRequestsStayClose) {
    for (int ind : {1, 2}) {
        for (double a : {0.7, 3.0, 30.0, 300.0}) {
            double p0, q0, p1, q1;
            // x = 1.05 a stays near the mean, where neither ratio is close to 0 or 1, and level 0
            // serves as the reference for the coarser levels.
            gratio(a, 1.05 * a, p0, q0, 0);
            gratio(a, 1.05 * a, p1, q1, ind);
            SCOPED_TRACE(a);
            // The bounds are absolute: 1e-6 for level 1 and 1e-3 for level 2.
            EXPECT_NEAR(p1, p0, ind == 1 ? 1e-6 : 1e-3);
        }
    }
}

TEST(cumgam, NonPositiveXSkipsTheRatio) {
    double cum = -1, ccum = -1;
    cumgam(0, 3, cum, ccum);
    EXPECT_EQ(cum, 0.0);
    EXPECT_EQ(ccum, 1.0);
    cumgam(-2, -3, cum, ccum); // the shape is not looked at
    EXPECT_EQ(cum, 0.0);
}

TEST(cdfgam, StatusCodes) {
    // A negative status identifies the bad argument and bound gives the limit it broke; p + q =
    // 0.9 yields the positive status 3. The rows with which = 1 pass q = 0 and still expect the
    // codes for x, shape or scale, because p and q are outputs in that mode.
    struct Row {
        const char* name;
        int which;
        double p, q, x, shape, scale;
        int status;
        double bound;
    } rows[] = {
        {"which 0", 0, 0.5, 0.5, 1, 1, 1, -1, 1},    {"which 5", 5, 0.5, 0.5, 1, 1, 1, -1, 4},
        {"p below 0", 2, -0.1, 0.5, 1, 1, 1, -2, 0}, {"p above 1", 2, 1.1, 0.5, 1, 1, 1, -2, 1},
        {"q zero", 2, 0.5, 0, 1, 1, 1, -3, 0},       {"q above 1", 2, 0.5, 1.5, 1, 1, 1, -3, 1},
        {"x negative", 1, 0, 0, -1, 1, 1, -4, 0},    {"shape zero", 1, 0, 0, 1, 0, 1, -5, 0},
        {"scale zero", 1, 0, 0, 1, 1, 0, -6, 0},     {"p + q not 1", 2, 0.3, 0.6, 1, 2, 1, 3, 1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // cdfgam writes its answer into whichever argument is the unknown, so the row is copied
        // into variables it may change.
        double p = r.p, q = r.q, x = r.x, shape = r.shape, scale = r.scale, bound = -99;
        int status = 99;
        cdfgam(r.which, p, q, x, shape, scale, status, bound);
        EXPECT_EQ(status, r.status);
        EXPECT_EQ(bound, r.bound);
    }
}

TEST(cdfgam, SolvesEachUnknown) {
    // P(3, 2 * 1.5) is the reference point for all four modes.
    double p, q, x = 2, shape = 3, scale = 1.5, bound;
    int status;
    cdfgam(1, p, q, x, shape, scale, status, bound);
    // The later modes start from this p and q, so going on after a failure would only produce
    // misleading messages.
    ASSERT_EQ(status, 0);
    double p0 = p, q0 = q;
    // cdfgam multiplies x by scale, so the point is 2 * 1.5 = 3, and 1 - 8.5 e^-3 = 0.57681.
    EXPECT_NEAR(p0, 0.57680991887315, 1e-13); // 1 - e^-3 (1 + 3 + 4.5)

    double x2 = -1;
    cdfgam(2, p, q, x2, shape, scale, status, bound);
    EXPECT_EQ(status, 0);
    EXPECT_NEAR(x2, 2.0, 1e-9);

    // Shape 0 is rejected when it is an input, but here it is the unknown and is replaced by the
    // answer.
    double shape3 = 0;
    cdfgam(3, p, q, x, shape3, scale, status, bound);
    EXPECT_EQ(status, 0);
    EXPECT_NEAR(shape3, 3.0, 1e-7);

    double scale4 = 0;
    cdfgam(4, p, q, x, shape, scale4, status, bound);
    EXPECT_EQ(status, 0);
    EXPECT_NEAR(scale4, 1.5, 1e-9);
    // p and q are inputs in modes 2 to 4, and the three solves must leave them unchanged.
    EXPECT_EQ(p, p0);
    EXPECT_EQ(q, q0);
}

TEST(cdfgam, ShapeSearchOutsideItsInterval) {
    // Q(1e-100, 1) is about 2e-101, already above q = 1e-200: the shape would lie below 1e-100.
    double p = 1.0, q = 1e-200, x = 1, shape = 0, scale = 1, bound = 0;
    int status = 0;
    cdfgam(3, p, q, x, shape, scale, status, bound);
    // Q(a, 1) is about 0.219 a for tiny a, so q = 1e-200 would need a shape near 4.6e-200. Status
    // 1 reports an answer below the search interval, and bound returns its lower end.
    EXPECT_EQ(status, 1);
    EXPECT_EQ(bound, 1e-100);
}

TEST(gaminv, MatchesReferenceTable) {
    auto rows = ReadTable("gamma_inv_ref.csv");
    ASSERT_GT(rows.size(), 80u);
    ErrorStats stats;
    for (const auto& r : rows) {
        double x = -1;
        int ierr = -99;
        // The columns are shape, p and the expected x. The -1 supplies no starting value, which
        // leaves gaminv to make its own first approximation.
        gaminv(r[0], x, -1, r[1], 0.5 + (0.5 - r[1]), ierr);
        std::string where = "a=" + std::to_string(r[0]) + " p=" + std::to_string(r[1]);
        // Negative codes are failures. Both 0, a result without iteration, and positive codes, a
        // result after iterating, are acceptable.
        EXPECT_GE(ierr, 0) << where;
        stats.Add(x, r[2], where);
    }
    // The iteration stops at a relative step of 1e-10 (its published tolerance).
    EXPECT_LE(stats.max, 1e-9) << stats.Summary();
}

TEST(gaminv, SpecialReturns) {
    double x = -1;
    int ierr = 99;
    gaminv(1, x, -1, 0.5, 0.5, ierr);
    // Shape 1 is the exponential distribution, whose inverse is -ln(1 - p).
    EXPECT_NEAR(x, std::log(2.0), 1e-15);
    EXPECT_EQ(ierr, 0);
    gaminv(2, x, -1, 0, 1, ierr);
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(ierr, 0);
    gaminv(2, x, -1, 1, 0, ierr);
    // At p = 1 the true quantile is infinite, and the largest finite double stands in for it with
    // a success code.
    EXPECT_EQ(x, 1.7976931348623157e+308);
    EXPECT_EQ(ierr, 0);
    gaminv(0, x, -1, 0.5, 0.5, ierr);
    EXPECT_EQ(ierr, -2);
    EXPECT_EQ(x, 0.0);
    gaminv(2, x, -1, 0.5, 0.6, ierr);
    // p + q = 1.1 is refused, so both tails must be passed consistently.
    EXPECT_EQ(ierr, -4);
    // The first approximation underflows: no solution.
    gaminv(0.5, x, -1, 1e-300, 1.0, ierr);
    // For small x, P is close to x^a / Gamma(a + 1). With a = 0.5 that puts x near 8e-601, far
    // below the smallest double.
    EXPECT_EQ(ierr, -3);
    // A lower tail below 1e10 * smallest normal cannot be iterated on.
    gaminv(0.999, x, -1, 1e-300, 1.0, ierr);
    // Here x would be about 5e-301 and still representable, but p = 1e-300 is under the limit of
    // roughly 2.2e-298.
    EXPECT_EQ(ierr, -8);
    // Small a, tiny p: the approximation is returned without iteration.
    gaminv(3, x, -1, 1e-300, 1.0, ierr);
    EXPECT_EQ(ierr, 0);
    // With a = 3 the approximation is the cube root of 6e-300, about 1.8e-100, comfortably inside
    // the range.
    EXPECT_GT(x, 0.0);
}

TEST(gaminv, StartingValueIsUsed) {
    double x = 0;
    int ierr = 0;
    gaminv(4.5, x, 4.0, 0.4, 0.6, ierr);
    EXPECT_GT(ierr, 0);
    double p, q;
    gratio(4.5, x, p, q, 0);
    // Feeding x back through gratio checks the inverse without needing a tabulated quantile.
    EXPECT_NEAR(p, 0.4, 1e-9);
}

TEST(gammaFunction, Values) {
    // The namespace is spelled out because math.h on some platforms declares a global gamma as
    // well, which would make the bare name ambiguous.
    EXPECT_NEAR(m_Gamma::gamma(5), 24.0, 1e-13);
    // The published rational approximation of Gamma(1 + x) is good to about 14 digits.
    EXPECT_NEAR(m_Gamma::gamma(0.5) / std::sqrt(M_PI), 1.0, 1e-14);
    EXPECT_NEAR(m_Gamma::gamma(-0.5) / (-2 * std::sqrt(M_PI)), 1.0, 1e-14);
    EXPECT_NEAR(m_Gamma::gamma(20.5) / std::tgamma(20.5), 1.0, 1e-13);
    EXPECT_NEAR(m_Gamma::gamma(7.25) / std::tgamma(7.25), 1.0, 1e-14);
    // ln Gamma(170.5) is about 704, and exp turns the rounding of that logarithm into a relative
    // error, hence the looser bound.
    EXPECT_NEAR(m_Gamma::gamma(170.5) / std::exp(std::lgamma(170.5)), 1.0, 1e-12);
    // 0 marks an argument without a usable result, either a pole or a value too large for a
    // double. Gamma itself is never 0, so the signal is unambiguous.
    EXPECT_EQ(m_Gamma::gamma(0), 0.0);
    EXPECT_EQ(m_Gamma::gamma(200), 0.0);
    EXPECT_EQ(m_Gamma::gamma(-3), 0.0);
    EXPECT_EQ(m_Gamma::gamma(-20), 0.0);
    EXPECT_EQ(m_Gamma::gamma(1000), 0.0);
    EXPECT_NEAR(m_Gamma::gamma(-15.5) / std::tgamma(-15.5), 1.0, 1e-12);
}

TEST(gammaFunction, LogarithmsAndHelpers) {
    EXPECT_NEAR(gamln(3), std::log(2.0), 1e-15);
    EXPECT_NEAR(gamln(10), 12.8018274800815, 1e-13);
    EXPECT_NEAR(gamln(0.3), std::lgamma(0.3), 1e-14);
    // The value is about 1.05 million, where neighbouring doubles are 2.3e-10 apart, so 1e-9
    // allows only a few of those steps.
    EXPECT_NEAR(gamln(1e5), std::lgamma(1e5), 1e-9);
    EXPECT_EQ(gam1(0), 0.0);
    // gam1(x) is 1 / Gamma(1 + x) - 1, which explains both the 1.7 here and the exact 0 at x = 0.
    EXPECT_NEAR(gam1(0.7), 1 / std::tgamma(1.7) - 1, 1e-15);
    EXPECT_NEAR(gam1(-0.3), 1 / std::tgamma(0.7) - 1, 1e-15);
    EXPECT_NEAR(gamln1(0.9), std::lgamma(1.9), 1e-15);
    // rcomp(a, x) is e^-x x^a / Gamma(a); for 3 and 2 that is e^-2 * 8 / 2!.
    EXPECT_NEAR(rcomp(3, 2), std::exp(-2.0) * 8 / 2, 1e-15);
    EXPECT_NEAR(rcomp(30, 25) / (std::exp(-25 + 30 * std::log(25.0) - std::lgamma(30))), 1.0, 1e-12);
}

TEST(gammaFunction, LogOfNonPositiveRaisesWithTrail) {
    try {
        gamln(-1);
        FAIL() << "no error";
    } catch (const qel::Error& e) {
        EXPECT_EQ(e.Number(), qel::vb::InvalidProcedureCall);
        EXPECT_NE(e.Source().find("in qeldist.m_Gamma.gamln at line "), std::string::npos) << e.Source();
    }
}

// ---- the family ----

TEST(GammaPDF, DensityChecksAndTruncation) {
    EXPECT_EQ(GammaPDF(1, 2, 1, 1, none, none), 0.0); // at the minimum
    EXPECT_NEAR(GammaPDF(1e-9, 1, 2, 0, none, none), 0.5, 1e-9);
    EXPECT_EQ(GammaPDF(3, 0, 1, 0, none, none), 0.0);
    EXPECT_EQ(GammaPDF(3, 2, -1, 0, none, none), 0.0);
    EXPECT_NEAR(GammaPDF(3, 2, 1, 0, none, none), 3 * std::exp(-3.0), 1e-15);
    EXPECT_EQ(GammaPDF(3, 2, 1, 0, 4.0, none), 0.0);
    // A tolerance of 0 demands exactly zero.
    EXPECT_NEAR(GammaPDF(3, 2, 1, 0, 5.0, 2.0), 0.0, 0.0); // inside the excluded (2, 5)
    // Scale 3 is a third of the standard density at the matching t.
    EXPECT_NEAR(GammaPDF(7.5, 2.5, 3, 1.5, none, none), GammaPDF(2, 2.5, 1, 0, none, none) / 3, 1e-15);
}

TEST(GammaPDF, FarUpperTailUnderflowsToZero) {
    // t^(k-1) e^-t underflows here; the density is 0, not an error.
    EXPECT_EQ(GammaPDF(800, 1, 1, 0, none, none), 0.0);
    // e^-700 is about 1e-304 and still a normal double, so it must keep full relative precision
    // instead of being flushed to 0.
    EXPECT_NEAR(GammaPDF(700, 1, 1, 0, none, none) / std::exp(-700.0), 1.0, 1e-12);
    // A large shape near its mode: the power alone would overflow.
    EXPECT_NEAR(GammaPDF(400, 401, 1, 0, none, none),
                std::exp(400 * std::log(400.0) - 400 - std::lgamma(401.0)), 1e-15);
}

TEST(GammaPDF, IntegratesToOne) {
    // Midpoint sum starting half a step above the minimum of 1. At x = 80 the scaled distance is
    // 79 / 3 = 26.3, and the tail beyond it is far below the 1e-6 allowed.
    double sum = 0, h = 0.001;
    for (double x = 1 + h / 2; x < 80; x += h)
        sum += GammaPDF(x, 2.5, 3, 1, none, none) * h;
    EXPECT_NEAR(sum, 1.0, 1e-6);
}

TEST(GammaCDF, ResultsAndMessages) {
    EXPECT_NEAR(GammaCDF(2 * 1.5, 3, 1, false).AsDouble(), 0.57680991887315, 1e-13);
    // The third argument multiplies x, so it acts as a rate: 2 at 1.5 equals 3 at 1. In GammaPDF
    // and GammaVAL the scale stretches the distribution instead, so the two must not be
    // interchanged.
    EXPECT_NEAR(GammaCDF(2, 3, 1.5, false).AsDouble(), 0.57680991887315, 1e-13);
    EXPECT_NEAR(GammaCDF(2, 3, 1.5, true).AsDouble(), 1 - 0.57680991887315, 1e-13);
    EXPECT_EQ(GammaCDF(-1, 3, 1, false), qel::Variant(0.0)); // below 0 there is nothing
    EXPECT_EQ(GammaCDF(1, 0, 1, false), qel::Variant("deg_freedom is out of range"));
    // A zero third argument gives an empty Variant, a third kind of result beside the number and
    // the message text.
    EXPECT_TRUE(GammaCDF(1, 2, 0, false).IsEmpty());
}

TEST(GammaINV, InvertsAndExchangesTails) {
    double x = qel::CDbl(GammaINV(0.3, 2.5, 1, false));
    EXPECT_NEAR(GammaCDF(x, 2.5, 1, false).AsDouble(), 0.3, 1e-10);
    double xr = qel::CDbl(GammaINV(0.3, 2.5, 4, false));
    // Since the third argument is a rate, 4 in place of 1 shrinks the quantile to a quarter.
    EXPECT_NEAR(xr, x / 4, 1e-15);
    EXPECT_NEAR(qel::CDbl(GammaINV(0.1, 2.5, 1, true)), qel::CDbl(GammaINV(0.9, 2.5, 1, false)), 1e-12);
}

TEST(GammaINV, FailureRaises13WithMessageAndTwoTrailLines) {
    try {
        GammaINV(0.5, 0, 1, false);
        FAIL() << "no error";
    } catch (const qel::Error& e) {
        EXPECT_EQ(e.Number(), 13);
        // Unlike BetaINV, which returns its message as a value, GammaINV raises it as the
        // description of a type mismatch.
        EXPECT_EQ(e.Description(), "input error, dShape <=0");
        const std::string& s = e.Source();
        size_t first = s.find("qeldist.m_Gamma.GammaINV");
        ASSERT_NE(first, std::string::npos);
        // The second search starts one character past the first hit, so it succeeds only if
        // GammaINV appears in the trail twice.
        EXPECT_NE(s.find("qeldist.m_Gamma.GammaINV", first + 1), std::string::npos) << s;
    }
}

TEST(GammaVAL, ValuesAndLimits) {
    EXPECT_NEAR(GammaVAL(0.5, 1, 1, 0, none, none), std::log(2.0), 1e-12);
    // p = 0, a zero shape and a zero scale all answer with the minimum, 3, and raise no error.
    EXPECT_EQ(GammaVAL(0, 2, 1, 3, none, none), 3.0);
    EXPECT_EQ(GammaVAL(0.5, 0, 1, 3, none, none), 3.0);
    EXPECT_EQ(GammaVAL(0.5, 2, 0, 3, none, none), 3.0);
    // ltl equal to the minimum: lowP = 0, nothing changes.
    EXPECT_NEAR(GammaVAL(0.5, 1, 1, 0, 0.0, none), std::log(2.0), 1e-12);
    // Exponential piece between 1 and 2: the median of the truncated piece.
    EXPECT_NEAR(GammaVAL(0.5, 1, 1, 0, 1.0, 2.0), -std::log((std::exp(-1.0) + std::exp(-2.0)) / 2), 1e-10);
    // Scale and minimum move the value.
    EXPECT_NEAR(GammaVAL(0.5, 1, 2, 10, none, none), 10 + 2 * std::log(2.0), 1e-11);
}

TEST(GammaVAL, LimitBelowMinimumCutsNothing) {
    // The limit 4 lies under the minimum 5, so the probability below it is 0 and p is not
    // remapped; the two results must be identical, not merely close.
    EXPECT_EQ(GammaVAL(0.5, 2, 1, 5, 4.0, none), GammaVAL(0.5, 2, 1, 5, none, none));
    // An upper limit below the minimum keeps nothing of the lower piece.
    EXPECT_EQ(GammaVAL(0.5, 2, 1, 5, 6.0, 4.0), GammaVAL(0.5, 2, 1, 5, 6.0, none));
}
