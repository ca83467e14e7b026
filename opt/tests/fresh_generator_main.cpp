// A generator that was never seeded seeds itself with 4537 on its first draw.
// Its own executable, so that no other test has drawn before it.
#include "qelopt3/alg_m_MersenneTwister.h"

#include <gtest/gtest.h>

TEST(MersenneTwisterUnseeded, FirstDrawsUseTheDefaultSeed) {
    namespace mt = qelopt3::alg_m_MersenneTwister;
    EXPECT_EQ(mt::NextInt31(), 910418117);
    EXPECT_EQ(mt::NextInt31(), 686117931);
    EXPECT_EQ(mt::NextInt31(), 701838516);
}
