// The normal family: Cody's distribution function and AS 241 against a
// 60-digit table, the special ends, truncation and the value routine.
#include <cmath>

#include <gtest/gtest.h>

#include <qel/error.h>
#include <qeldist/m_Normal.h>

#include "RefTable.h"
#include "NoLimit.h"

using namespace qeldist::m_Normal;
using qeldist::testing::ErrorStats;
using qeldist::testing::ReadTable;

namespace {
const double kDbl_min = 2.2250738585072014e-308;
} // namespace

TEST(NormalCDF, MatchesReferenceTableInBothTails) {
    auto rows = ReadTable("normal_cdf_ref.csv");
    ASSERT_GT(rows.size(), 600u);
    ErrorStats stats;
    for (const auto& r : rows) {
        double z = r[0];
        // Below the normalised range the result is subnormal and only absolutely accurate.
        if (r[1] >= kDbl_min) stats.Add(NormalCDF(z, false), r[1], "lower z=" + std::to_string(z));
        if (r[2] >= kDbl_min) stats.Add(NormalCDF(z, true), r[2], "upper z=" + std::to_string(z));
    }
    SCOPED_TRACE(stats.Summary());
    EXPECT_LE(stats.max, 1e-13) << stats.Summary();
}

TEST(NormINV16, MatchesReferenceTableDownTo1e300) {
    auto rows = ReadTable("normal_inv_ref.csv");
    ASSERT_GT(rows.size(), 120u);
    ErrorStats stats;
    for (const auto& r : rows) {
        if (r[1] == 0.0) {
            EXPECT_EQ(NormINV16(r[0]), 0.0);
            continue;
        }
        stats.Add(NormINV16(r[0]), r[1], "p=" + std::to_string(r[0]));
        // The upper-tail form is the mirror image.
        stats.Add(NormalINV(r[0], true), -r[1], "upper p=" + std::to_string(r[0]));
    }
    EXPECT_LE(stats.max, 1e-13) << stats.Summary();
}

TEST(NormalCDF, SpecialValuesAndEnds) {
    EXPECT_EQ(NormalCDF(0, false), 0.5);
    EXPECT_EQ(NormalCDF(0, true), 0.5);
    EXPECT_NEAR(NormalCDF(-1.96, false), 0.0249979, 1e-7);
    EXPECT_EQ(NormalCDF(1.96, true), NormalCDF(-1.96, false));
    EXPECT_EQ(NormalCDF(40, false), 1.0);
    EXPECT_EQ(NormalCDF(-40, false), 0.0);
    EXPECT_EQ(NormalCDF(40, true), 0.0);
    EXPECT_EQ(NormalCDF(-40, true), 1.0);
    EXPECT_EQ(NormalCDF(1e300, false), 1.0);
}

TEST(NormalCDF, TailsSumToOne) {
    for (double z = -8.0; z <= 8.0; z += 0.37) {
        SCOPED_TRACE(z);
        EXPECT_NEAR(NormalCDF(z, false) + NormalCDF(z, true), 1.0, 2e-16);
    }
}

TEST(NormalINV, EndsAndRoundTrip) {
    EXPECT_EQ(NormalINV(0, false), -38.5);
    EXPECT_EQ(NormalINV(1, false), 8.3);
    EXPECT_EQ(NormalINV(0, true), 38.5);
    EXPECT_EQ(NormalINV(1, true), -8.3);
    EXPECT_NEAR(NormalINV(0.975, false), 1.959964, 1e-6);
    EXPECT_EQ(NormINV16(1.5), 0.0);
    EXPECT_EQ(NormINV16(-0.2), 0.0);
    for (double p : {1e-200, 1e-20, 1e-5, 0.01, 0.3, 0.5, 0.8, 0.999}) {
        SCOPED_TRACE(p);
        // A relative error e in z moves the tail by about z^2 e.
        double z = NormalINV(p, false);
        double tol = 1e-14 * (1 + z * z);
        EXPECT_NEAR(NormalCDF(z, false) / p, 1.0, tol);
        EXPECT_NEAR(NormalCDF(NormalINV(p, true), true) / p, 1.0, tol);
    }
}

TEST(NormalPDF, TruncationTable) {
    const double phi0 = 0.398942280401433;
    const double phi1 = std::exp(-0.5) * phi0, phi3 = std::exp(-4.5) * phi0;
    struct Row {
        const char* name;
        double x;
        qel::Variant ltl, utl;
        double want;
    } rows[] = {
        {"no limits", 0, none, none, phi0},
        {"inside [2,5]", 3, 2.0, 5.0, phi3},
        {"below [2,5]", 1, 2.0, 5.0, 0.0},
        {"outside excluded (2,5)", 1, 5.0, 2.0, phi1},
        {"inside excluded (2,5)", 3, 5.0, 2.0, 0.0},
        {"on the lower limit", 2, 2.0, 5.0, std::exp(-2.0) * phi0},
        {"equal limits cut nothing", 1, 3.0, 3.0, phi1},
        {"only ltl", -1, 0.0, "+Infinity", 0.0},
        {"only utl", 1, "-Infinity", 0.0, 0.0},
        {"numeric text limit", 1, "2", none, 0.0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_NEAR(NormalPDF(r.x, 0, 1, r.ltl, r.utl), r.want, 1e-15);
    }
}

TEST(NormalPDF, ZeroSigmaIsASpikeAtTheMean) {
    EXPECT_EQ(NormalPDF(3, 3, 0, none, none), 1.0);
    EXPECT_EQ(NormalPDF(3.1, 3, 0, none, none), 0.0);
    EXPECT_EQ(NormalPDF(3, 3, -1, none, none), 1.0);
}

TEST(NormalVAL, MapsIntoTheKeptRange) {
    EXPECT_EQ(NormalVAL(0.5, 10, 2, none, none), 10.0);
    EXPECT_EQ(NormalVAL(0.3, 10, 0, none, none), 10.0);
    EXPECT_NEAR(NormalVAL(0, 10, 2, 10.0, none), 10.0, 1e-12);
    EXPECT_NEAR(NormalVAL(0.5, 10, 2, 10.0, none), 10 + 2 * NormINV16(0.75), 1e-12);
    // Two outer tails: below 8 and above 12.
    double lo = NormalVAL(0.25, 10, 2, 12.0, 8.0);
    double hi = NormalVAL(0.75, 10, 2, 12.0, 8.0);
    EXPECT_LT(lo, 8.0);
    EXPECT_GT(hi, 12.0);
    // The tails are equal, so 0.25 is the middle of the lower one.
    EXPECT_NEAR(lo, 10 + 2 * NormINV16(0.5 * NormalCDF(-1, false)), 1e-12);
    // The two pieces meet at u = 0.5: just below it lands just below 8, just above it just above 12.
    EXPECT_NEAR(NormalVAL(0.5 - 1e-9, 10, 2, 12.0, 8.0), 8.0, 1e-7);
    EXPECT_LT(NormalVAL(0.5 - 1e-9, 10, 2, 12.0, 8.0), 8.0);
    EXPECT_NEAR(NormalVAL(0.5 + 1e-9, 10, 2, 12.0, 8.0), 12.0, 1e-7);
    EXPECT_GT(NormalVAL(0.5 + 1e-9, 10, 2, 12.0, 8.0), 12.0);
}

TEST(NormalPDF, OverflowRaisesWithTrail) {
    try {
        // At the mean of a spread of 1e-310 the density is 4e309, beyond the doubles.
        NormalPDF(0, 0, 1e-310, none, none);
        FAIL() << "no error";
    } catch (const qel::Error& e) {
        EXPECT_EQ(e.Number(), qel::vb::Overflow);
        EXPECT_NE(e.Source().find("qeldist.m_Normal.NormalPDF"), std::string::npos);
    }
}

TEST(NormalCDF, NaNArgumentRaisesInsteadOfReturningNaN) {
    for (double z : {std::nan(""), -std::nan("")}) {
        EXPECT_THROW(NormalCDF(z, false), qel::Error);
        EXPECT_THROW(NormINV16(z), qel::Error);
    }
}
