// The incomplete beta ratio against the 60-digit table, the region examples
// of bratio, the entry checks of cdfbet, and the beta family.
#include <algorithm>
#include <cmath>
#include <iostream>

#include <gtest/gtest.h>

#include <qel/error.h>
#include <qeldist/m_Beta.h>

#include "RefTable.h"
#include "NoLimit.h"

using namespace qeldist::m_Beta;
using qeldist::testing::ErrorStats;
using qeldist::testing::ReadTable;

namespace {
} // namespace

TEST(bratio, MatchesReferenceTable) {
    // The callback reads a, b and x from the first three columns. It forms y as 1 - x in double
    // arithmetic, because bratio answers code 5 when x + y is not 1.
    qeldist::testing::ExpectRatioTable(
        "beta_ref.csv", 3800, 3,
        [](const std::vector<double>& r) {
            // Neither -1 is a possible ratio or an expected code, so an output that bratio fails
            // to write cannot pass as a result.
            double w = -1, w1 = -1;
            int ierr = -1;
            bratio(r[0], r[1], r[2], 1.0 - r[2], w, w1, ierr);
            EXPECT_EQ(ierr, 0);
            return std::make_pair(w, w1);
        },
        "bratio");
}

// With a = b and x = 1/2 the distribution is symmetric about x, so the ratio is 1/2 for every
// shape. That gives an exact target in each region without a table.
TEST(bratio, HalfAtTheMiddleThroughEveryRegion) {
    // a = 0.5 bpser; 2 and 39.5 split off whole terms with bup; 60 bfrac; 200 basym.
    for (double a : {0.5, 2.0, 39.5, 60.0, 200.0, 1e-20}) {
        double w, w1;
        int ierr;
        bratio(a, a, 0.5, 0.5, w, w1, ierr);
        SCOPED_TRACE(a);
        EXPECT_EQ(ierr, 0);
        EXPECT_NEAR(w, 0.5, 2e-15);
        EXPECT_NEAR(w + w1, 1.0, 1e-15);
    }
}

// Uses the identity I_x(a, b) = 1 - I_(1-x)(b, a): exchanging the shapes together with x and y
// must exchange w and w1.
TEST(bratio, SplitAndSwapGiveComplements) {
    double w, w1, v, v1;
    int ierr;
    bratio(2.5, 5.6, 0.3, 0.7, w, w1, ierr);
    EXPECT_NEAR(w, 0.518678, 1e-6);
    EXPECT_NEAR(w, 0.518677517137529, 1e-14);
    bratio(5.6, 2.5, 0.7, 0.3, v, v1, ierr);
    EXPECT_NEAR(v, 1 - 0.518677517137529, 1e-14);
    // v1 and w are the same quantity reached from opposite argument orders, hence the tighter
    // bound than against the printed constant.
    EXPECT_NEAR(v1, w, 1e-15);
}

TEST(bratio, ExtremeShapes) {
    double w, w1;
    int ierr;
    // With both shapes near 0 the mass sits at the two ends in the proportion b : a, so any x well
    // inside the range has a / (a + b) above it and b / (a + b) = 0.5 below it.
    bratio(1e-20, 1e-20, 0.3, 0.7, w, w1, ierr);
    EXPECT_EQ(w, 0.5);
    EXPECT_EQ(w1, 0.5);
    // apser: the complement is tiny and computed directly.
    bratio(1e-20, 3, 0.2, 0.8, w, w1, ierr);
    // 1 - 4.9e-21 rounds to exactly 1.0 in a double, so w1 could not be recovered as 1 - w.
    EXPECT_EQ(w, 1.0);
    // For tiny a the complement is close to a times the integral of (1 - t)^2 / t from 0.2 to 1,
    // which is 0.48944, giving 4.8944e-21. Dividing by the reference makes the tolerance relative;
    // an absolute 1e-13 would accept 0.
    EXPECT_NEAR(w1 / 4.894379124340977e-21, 1.0, 1e-13);
    // fpser: b tiny.
    bratio(3, 1e-20, 0.2, 0.8, w, w1, ierr);
    // Here w is close to b times the integral of t^2 / (1 - t) from 0 to 0.2, that is -ln 0.8 -
    // 0.2 - 0.02 = 0.0031436, times 1e-20.
    EXPECT_NEAR(w / 3.14355131420975615e-23, 1.0, 1e-13);
}

TEST(bratio, ErrorCodes) {
    // The last three fields are the expected code and ratios. Rejected input gives 0 for both w
    // and w1, so they do not add up to 1 there. A zero shape or a zero x alone is a valid limit
    // with code 0; only the pairs x = a = 0 and y = b = 0 are undefined.
    struct Row {
        const char* name;
        double a, b, x, y;
        int ierr;
        double w, w1;
    } rows[] = {
        {"negative shape", -1, 2, 0.5, 0.5, 1, 0, 0},
        {"both shapes zero", 0, 0, 0.5, 0.5, 2, 0, 0},
        {"x outside", 1, 2, 1.5, -0.5, 3, 0, 0},
        {"y outside", 1, 2, 0.5, 1.5, 4, 0, 0},
        {"x + y not 1", 1, 2, 0.3, 0.6, 5, 0, 0},
        {"x = 0 with a = 0", 0, 2, 0, 1, 6, 0, 0},
        {"y = 0 with b = 0", 2, 0, 1, 0, 7, 0, 0},
        {"x = 0", 2, 2, 0, 1, 0, 0, 1},
        {"y = 0", 2, 2, 1, 0, 0, 1, 0},
        {"a = 0", 0, 2, 0.5, 0.5, 0, 1, 0},
        {"b = 0", 2, 0, 0.5, 0.5, 0, 0, 1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // No row expects 9 or 99, so these starting values expose any output left unset.
        double w = 9, w1 = 9;
        int ierr = 99;
        bratio(r.a, r.b, r.x, r.y, w, w1, ierr);
        EXPECT_EQ(ierr, r.ierr);
        EXPECT_EQ(w, r.w);
        EXPECT_EQ(w1, r.w1);
    }
}

TEST(cdfbet, StatusCodesAndShortcuts) {
    // A negative status names the offending argument and bound holds the limit it broke: -4 with
    // bound 0 means x fell below 0. A sum x + y that is off gives the positive status 4 instead.
    // An expected -9 means that cdfbet must leave that output as it was.
    struct Row {
        const char* name;
        int which;
        double x, y, a, b;
        int status;
        double bound, p, q;
    } rows[] = {
        {"which 0", 0, 0.5, 0.5, 1, 1, -1, 1, -9, -9},
        {"which 5", 5, 0.5, 0.5, 1, 1, -1, 4, -9, -9},
        {"x below 0", 1, -0.5, 0.5, 1, 1, -4, 0, -9, -9},
        {"x above 1", 1, 1.5, 0.5, 1, 1, -4, 1, -9, -9},
        {"y above 1", 1, 0.5, 1.5, 1, 1, -5, 1, -9, -9},
        {"a zero", 1, 0.5, 0.5, 0, 1, -6, 0, -9, -9},
        {"b negative", 1, 0.5, 0.5, 1, -1, -7, 0, -9, -9},
        {"x + y off", 1, 0.3, 0.7000001, 2, 3, 4, 1, -9, -9},
        {"x = 0", 1, 0, 1, 2, 3, 0, -9, 0, 1},
        {"x = 1", 1, 1, 0, 2, 3, 0, -9, 1, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        double p = -9, q = -9, x = r.x, y = r.y, a = r.a, b = r.b, bound = -9;
        int status = 99;
        cdfbet(r.which, p, q, x, y, a, b, status, bound);
        EXPECT_EQ(status, r.status);
        EXPECT_EQ(bound, r.bound);
        EXPECT_EQ(p, r.p);
        EXPECT_EQ(q, r.q);
    }
    // A sum off by less than three machine epsilons passes.
    double p, q, x = 0.3, y = 0.7 + 4.4e-16, a = 2, b = 3, bound;
    int status;
    // 4.4e-16 is about two machine epsilons of 2.2e-16 each. The table row with a sum of 1.0000001
    // is far beyond that allowance and gets status 4.
    cdfbet(1, p, q, x, y, a, b, status, bound);
    EXPECT_EQ(status, 0);
}

TEST(betaHelpers, AgainstLibraryValues) {
    EXPECT_NEAR(betaln(2.5, 5.6), std::lgamma(2.5) + std::lgamma(5.6) - std::lgamma(8.1), 1e-14);
    // The library terms for 1500 and 1530 are near 9500 and mostly cancel, leaving about -148. The
    // rounding of those large terms limits the comparison, so the bound is looser than in the
    // neighbouring checks.
    EXPECT_NEAR(betaln(30, 1500), std::lgamma(30) + std::lgamma(1500) - std::lgamma(1530), 1e-10);
    EXPECT_NEAR(betaln(0.3, 12), std::lgamma(0.3) + std::lgamma(12) - std::lgamma(12.3), 1e-13);
    // The published rational approximations give about 15 digits.
    EXPECT_NEAR(psi(1.0), -0.5772156649015329, 5e-15);
    EXPECT_NEAR(psi(10.0), 2.251752589066721, 5e-15);
    EXPECT_NEAR(psi(-0.5), 0.03648997397857652, 5e-15); // reflection: psi(1.5) - pi cot(-pi/2)
    EXPECT_NEAR(psi(-1.25), 3.7141391202135278, 5e-14);
    EXPECT_EQ(psi(0.0), 0.0); // the singular points answer 0
    EXPECT_EQ(psi(-2.0), 0.0);
    EXPECT_NEAR(rlog1(0.1), 0.1 - std::log1p(0.1), 1e-17);
    EXPECT_NEAR(rlog1(-0.5), -0.5 - std::log1p(-0.5), 1e-16);
    EXPECT_NEAR(esum(700, -100) / std::exp(600.0), 1.0, 1e-14);
    // exp(750) alone is beyond the double range, while the result exp(50) is not, so the two
    // exponents have to be combined before the exponential is taken.
    EXPECT_NEAR(esum(-700, 750) / std::exp(50.0), 1.0, 1e-14);
    EXPECT_EQ(esum(-800, -800), 0.0); // underflow is 0
    EXPECT_NEAR(gsumln(1.5, 1.7), std::lgamma(3.2), 1e-15);
    // algdiv(a, b) is ln(Gamma(b) / Gamma(a + b)), so 3 and 10 give lgamma(10) - lgamma(13).
    EXPECT_NEAR(algdiv(3, 10), std::lgamma(10) - std::lgamma(13), 1e-14);
    // Each bracket is what lgamma leaves after the leading Stirling terms (x - 0.5) ln x - x +
    // constant. bcorr adds these remainders for 8 and 9 and subtracts the one for 17.
    EXPECT_NEAR(bcorr(8, 9) + 0,
                (std::lgamma(8) - (7.5 * std::log(8.0) - 8 + 0.918938533204673)) +
                    (std::lgamma(9) - (8.5 * std::log(9.0) - 9 + 0.918938533204673)) -
                    (std::lgamma(17) - (16.5 * std::log(17.0) - 17 + 0.918938533204673)),
                1e-13);
}

TEST(betaHelpers, OverflowRaisesWithTrail) {
    try {
        esum(800, 800);
        FAIL() << "no error";
    } catch (const qel::Error& e) {
        EXPECT_EQ(e.Number(), qel::vb::Overflow);
        // The search text stops before the line number, so the test holds when that number
        // changes.
        EXPECT_NE(e.Source().find("in qeldist.m_Beta.esum at line "), std::string::npos) << e.Source();
    }
}

// ---- the family ----

TEST(BetaPDF, ChecksEndsAndTruncation) {
    // ltl < utl keeps the closed interval between them, while ltl > utl removes the open interval
    // between utl and ltl. The surviving density is not rescaled for the mass cut off: on ltl =
    // 0.25 the value is still the plain 6x(1 - x) = 1.125.
    struct Row {
        const char* name;
        double x, alpha, beta, mn, mx;
        qel::Variant ltl, utl;
        double want;
    } rows[] = {
        {"alpha < 1 at the minimum", 0, 0.5, 2, 0, 1, none, none, 0.0},
        {"alpha = 1 at the minimum", 0, 1, 3, 0, 1, none, none, 3.0},
        {"outside the range", 1.5, 2, 2, 0, 1, none, none, 0.0},
        {"bad shape", 0.5, 0, 2, 0, 1, none, none, 0.0},
        {"maximum below minimum", 0.5, 2, 2, 1, 0, none, none, 0.0},
        {"on ltl", 0.25, 2, 2, 0, 1, 0.25, 0.75, 6 * 0.25 * 0.75},
        {"on utl", 0.75, 2, 2, 0, 1, 0.25, 0.75, 6 * 0.25 * 0.75},
        {"cut below ltl", 0.2, 2, 2, 0, 1, 0.25, 0.75, 0.0},
        {"ltl = utl cuts nothing", 0.2, 2, 2, 0, 1, 0.5, 0.5, 6 * 0.2 * 0.8},
        {"inside excluded (0.25, 0.75)", 0.5, 2, 2, 0, 1, 0.75, 0.25, 0.0},
        {"outside excluded", 0.8, 2, 2, 0, 1, 0.75, 0.25, 6 * 0.8 * 0.2},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_NEAR(BetaPDF(r.x, r.alpha, r.beta, r.mn, r.mx, r.ltl, r.utl), r.want, 1e-14);
    }
}

TEST(BetaPDF, ScaledRangeIntegratesToOne) {
    // Midpoint sum with 100,000 steps. Starting at h / 2 keeps the points off the two ends of the
    // range.
    double sum = 0, h = 1e-4;
    for (double x = h / 2; x < 10; x += h)
        sum += BetaPDF(x, 2.5, 3.5, 0, 10, none, none) * h;
    EXPECT_NEAR(sum, 1.0, 1e-7);
    // x = 4 on a range of width 10 is t = 0.4, and the change of variable divides the density by
    // that width.
    EXPECT_NEAR(BetaPDF(4, 2.5, 3.5, 0, 10, none, none), BetaStdPDF(0.4, 2.5, 3.5) / 10, 1e-15);
}

TEST(BetaCDF, ClosedFormsAndMessages) {
    // Shapes (2, 1) give the closed form x^2 = 0.09 and shapes (1, 2) give 1 - (1 - x)^2 = 0.51. A
    // final argument of true selects the upper tail, 0.49.
    EXPECT_NEAR(BetaCDF(0.3, 2, 1, false).AsDouble(), 0.09, 1e-16);
    EXPECT_NEAR(BetaCDF(0.3, 1, 2, false).AsDouble(), 1 - 0.49, 1e-16);
    EXPECT_NEAR(BetaCDF(0.3, 1, 2, true).AsDouble(), 0.49, 1e-16);
    EXPECT_NEAR(BetaCDF(0.3, 2.5, 5.6, false).AsDouble(), 0.518677517137529, 1e-14);
    EXPECT_NEAR(BetaCDF(0.3, 2.5, 5.6, true).AsDouble(), 1 - 0.518677517137529, 1e-14);
    EXPECT_EQ(BetaCDF(1.5, 2, 3, false), qel::Variant(1.0)); // above the range: everything lies below
    // Bad input comes back as text in the Variant rather than as an error, so a caller must be
    // ready for both kinds of result. The -6 agrees with the cdfbet status for a bad first shape.
    EXPECT_EQ(BetaCDF(0.5, -2, 3, false), qel::Variant("input parameter -6 is out of range"));
}

TEST(BetaINV, ClosedFormsAndBrent) {
    EXPECT_NEAR(BetaINV(0.25, 2, 1, false).AsDouble(), 0.5, 1e-15);
    EXPECT_NEAR(BetaINV(0.75, 1, 2, false).AsDouble(), 0.5, 1e-15);
    EXPECT_NEAR(BetaINV(0.5, 2, 3, false).AsDouble(), 0.3857276, 1e-7);
    // Reflecting x to 1 - x exchanges the shapes, so the median for (3, 2) is one minus the median
    // for (2, 3).
    EXPECT_NEAR(BetaINV(0.5, 3, 2, true).AsDouble(), 1 - 0.3857276, 1e-7);
    EXPECT_EQ(BetaINV(1.5, 2, 3, false), qel::Variant("input error, p<0 OR p>1"));
}

TEST(BetaINV, MatchesReferenceTableToItsTolerance) {
    auto rows = ReadTable("beta_inv_ref.csv");
    // An empty table would let the loop below pass without checking anything.
    ASSERT_GT(rows.size(), 50u);
    double worst = 0;
    for (const auto& r : rows) {
        double x = qel::CDbl(BetaINV(r[2], r[0], r[1], false));
        worst = std::max(worst, std::fabs(x - r[3]));
        // The bound is absolute, so for very small quantiles it says little about the relative
        // error.
        EXPECT_NEAR(x, r[3], 1e-8) << "a=" << r[0] << " b=" << r[1] << " p=" << r[2];
    }
    std::cout << "BetaINV: max abs error " << worst << "\n";
}

TEST(PPFBET, FaultsAndEnds) {
    int fault = -1;
    double x = -1;
    PPFBET(0, 2, 3, 1e-8, fault, x);
    EXPECT_EQ(fault, 0);
    EXPECT_EQ(x, 0.0);
    PPFBET(1, 2, 3, 1e-8, fault, x);
    EXPECT_EQ(fault, 0);
    EXPECT_EQ(x, 1.0);
    PPFBET(-0.1, 2, 3, 1e-8, fault, x);
    EXPECT_EQ(fault, 3);
    PPFBET(0.5, 0, 3, 1e-8, fault, x);
    EXPECT_EQ(fault, 4);
    // p and the shapes are valid here, so the tolerance of 1e-9, tighter than in the calls above,
    // is what gives fault 5.
    PPFBET(0.5, 2, 3, 1e-9, fault, x);
    EXPECT_EQ(fault, 5);
}

TEST(BetaVAL, MappingAndLimits) {
    // Taking the median from BetaINV confines the checks below to the mapping: minimum + width *
    // t, here 10 + 10 * 0.3857 = 13.857.
    const double median = BetaINV(0.5, 2, 3, false).AsDouble();
    EXPECT_NEAR(BetaVAL(0.5, 2, 3, 10, 20, none, none), 10 + 10 * median, 1e-12);
    EXPECT_EQ(BetaVAL(0, 2, 3, 10, 20, none, none), 10.0);
    EXPECT_EQ(BetaVAL(0.5, 2, 3, 20, 10, none, none), 20.0); // maximum not above minimum
    // Limits beyond minimum and maximum cut nothing off.
    EXPECT_NEAR(BetaVAL(0.5, 2, 3, 10, 20, 5.0, 25.0), 10 + 10 * median, 1e-12);
    // Two outer pieces: p just above s lands just above ltl.
    double lowP = BetaCDF(0.6, 2, 3, false).AsDouble(), highP = BetaCDF(0.2, 2, 3, false).AsDouble();
    // s is the share of the kept mass that lies in the lower piece. F(0.6) = 0.8208 and F(0.2) =
    // 0.1808, so the pieces hold 0.1808 and 0.1792, and s = 0.1808 / 0.36 = 0.5022. At that p the
    // value jumps from 0.2 to 0.6.
    double s = highP / (1 - lowP + highP);
    double v = BetaVAL(s + 1e-9, 2, 3, 0, 1, 0.6, 0.2);
    EXPECT_GT(v, 0.6);
    EXPECT_NEAR(v, 0.6, 1e-6);
    // Just below s the value stays in the lower piece. The extra 1e-8 leaves room for the
    // tolerance of the inverse.
    EXPECT_LT(BetaVAL(s - 1e-9, 2, 3, 0, 1, 0.6, 0.2), 0.2 + 1e-8);
}

TEST(BetaVAL, ProbabilityAboveOneIsATypeMismatchWithThreeTrailLines) {
    try {
        BetaVAL(1.5, 2, 3, 0, 1, none, none);
        FAIL() << "no error";
    } catch (const qel::Error& e) {
        EXPECT_EQ(e.Number(), qel::vb::TypeMismatch);
        const std::string& s = e.Source();
        size_t inv = s.find("qeldist.m_Beta.BetaINV"), val = s.find("qeldist.m_Beta.BetaVAL");
        EXPECT_EQ(s.find("PPFBET"), std::string::npos) << s; // the message, not an error, left PPFBET
        ASSERT_NE(val, std::string::npos) << s;
        EXPECT_EQ(inv, std::string::npos) << s; // BetaINV returned the text; BetaVAL's conversion failed
    }
}
