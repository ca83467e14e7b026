/*
 * Checks a generator of 31-bit integers and uniforms against a reference table and against fixed
 * values. The generator is reached through free functions that share one state, so each test seeds
 * it before drawing, and seeding again replays the stream from its first draw. No test depends on
 * what another has drawn.
 */
#include "qelopt3/alg_m_MersenneTwister.h"
#include "test_util.h"

#include "qel/error.h"

#include <gtest/gtest.h>

#include <map>

namespace mt = qelopt3::alg_m_MersenneTwister;

namespace {

struct Ref {
    long draw;
    std::int32_t int31;
    double uniform;
};

std::map<long, std::vector<Ref>> LoadReference() {
    std::map<long, std::vector<Ref>> bySeed;
    for (const auto& row : qelopt3::testing::ReadTable("mt19937_reference.tsv", '\t')) {
        // The header and rows too short to hold column 4 are passed over.
        if (row.size() < 5 || row[0] == "seed") continue;
        bySeed[std::stol(row[0])].push_back(
            {std::stol(row[1]), static_cast<std::int32_t>(std::stol(row[3])), std::stod(row[4])});
    }
    return bySeed;
}

TEST(MersenneTwister, MatchesReferenceStreams) {
    auto bySeed = LoadReference();
    ASSERT_GE(bySeed.size(), 4u);
    for (const auto& [seed, refs] : bySeed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        mt::SeedRandom(static_cast<std::int32_t>(seed));
        long drawn = 0;
        std::int32_t last = -1;
        for (const auto& r : refs) {
            // Draws up to the next listed one: rows for draws 1 and 4 take one draw, then three
            // more. Rows must rise within a seed, as the stream cannot go back.
            while (drawn < r.draw) {
                last = mt::NextInt31();
                ++drawn;
            }
            EXPECT_EQ(last, r.int31) << "draw " << r.draw;
        }
        // The uniform output of the same draws, divisor 2^31 - 1.
        mt::SeedRandom(static_cast<std::int32_t>(seed));
        drawn = 0;
        double u = -1;
        for (const auto& r : refs) {
            while (drawn < r.draw) {
                u = mt::NextUniform();
                ++drawn;
            }
            EXPECT_DOUBLE_EQ(u, r.uniform) << "draw " << r.draw;
        }
    }
}

TEST(MersenneTwister, DefaultSeedAndDraw625) {
    mt::SeedRandom(4537);
    EXPECT_EQ(mt::NextInt31(), 910418117);
    EXPECT_EQ(mt::NextInt31(), 686117931);
    EXPECT_EQ(mt::NextInt31(), 701838516);
    mt::SeedRandom(4537);
    std::int32_t v = 0;
    // The Mersenne Twister state holds 624 words, so draw 625 is the first after a renewal.
    for (int i = 0; i < 625; ++i)
        v = mt::NextInt31();
    EXPECT_EQ(v, 1715137934);
}

TEST(MersenneTwister, NegativeSeedGivesTheSameStreamAndReseedRestarts) {
    mt::SeedRandom(-123456789);
    std::vector<std::int32_t> a;
    for (int i = 0; i < 700; ++i)
        a.push_back(mt::NextInt31());
    mt::SeedRandom(123456789);
    for (size_t i = 0; i < 700; ++i)
        ASSERT_EQ(mt::NextInt31(), a[i]) << i;
    mt::SeedRandom(-123456789);
    EXPECT_EQ(mt::NextInt31(), a[0]);
}

TEST(MersenneTwister, SeedZeroGivesZeros) {
    mt::SeedRandom(0);
    for (int i = 0; i < 1300; ++i)
        ASSERT_EQ(mt::NextUniform(), 0.0);
}

TEST(MersenneTwister, MostNegativeSeedIsRefusedWithOverflow) {
    try {
        // This seed has no positive counterpart in 32 bits.
        mt::SeedRandom(std::numeric_limits<std::int32_t>::min());
        FAIL() << "no error";
    } catch (const qel::Error& e) {
        EXPECT_EQ(e.Number(), qel::vb::Overflow);
    }
}

} // namespace
