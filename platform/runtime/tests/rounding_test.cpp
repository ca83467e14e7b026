/*
 * Checks rounding to a number of digits with halves going to the even neighbour or away from zero.
 */
#include "qel/rounding.h"

#include <gtest/gtest.h>

namespace {

struct RoundCase {
    double x;
    int digits;
    double even;
    double away;
};

TEST(Rounding, HalvesToEvenAndAway) {
    // Halves are judged by the decimal number as written: 1.005 is stored slightly below that, yet
    // counts as a half and gives 1.0 to even and 1.01 away.
    const RoundCase cases[] = {
        {2.5, 0, 2.0, 3.0},
        {3.5, 0, 4.0, 4.0},
        {-2.5, 0, -2.0, -3.0},
        {0.125, 2, 0.12, 0.13},
        {0.135, 2, 0.14, 0.14},
        {2.675, 2, 2.68, 2.68},
        {1.005, 2, 1.0, 1.01},
        {1234.5678, 2, 1234.57, 1234.57},
        {0.0, 3, 0.0, 0.0},
        {9.995, 2, 10.0, 10.0},
        {0.0449, 1, 0.0, 0.0},
        {-0.05, 1, -0.0, -0.1},
        {65.125, 2, 65.12, 65.13},
        {1e-20, 2, 0.0, 0.0},
        {123456.5, 0, 123456.0, 123457.0},
    };
    for (const auto& c : cases) {
        // EXPECT_DOUBLE_EQ takes -0.0 and 0.0 as equal, so the sign of a zero is not checked.
        EXPECT_DOUBLE_EQ(qel::RoundHalfEven(c.x, c.digits), c.even) << c.x << " to " << c.digits;
        EXPECT_DOUBLE_EQ(qel::RoundHalfAway(c.x, c.digits), c.away) << c.x << " to " << c.digits;
    }
}

TEST(Rounding, WholeNumberHalvesToEven) {
    EXPECT_EQ(qel::RoundHalfEven(0.5), 0.0);
    EXPECT_EQ(qel::RoundHalfEven(1.5), 2.0);
    EXPECT_EQ(qel::RoundHalfEven(-1.5), -2.0);
    EXPECT_EQ(qel::RoundHalfEven(2.4999), 2.0);
}

} // namespace
