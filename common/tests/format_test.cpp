/*
 * Checks the number patterns chosen by decimal places, and the Max, Min and Pi helpers, including
 * ties and NaN.
 */
#include "common/format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using namespace qelcommon::m_Interface;

// Only 0 to 6 places have a pattern. The neighbours -1 and 7 and the limits of a 16-bit integer
// give an empty string, not an error.
TEST(FormatDec, PatternPerDecimalPlaces) {
    struct Case {
        int places;
        const char* pattern;
    };
    const Case cases[] = {{0, "0"},      {1, "0.0"},     {2, "0.00"},     {3, "0.000"},
                          {4, "0.0000"}, {5, "0.00000"}, {6, "0.000000"}, {7, ""},
                          {-1, ""},      {32767, ""},    {-32768, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(FormatDec(c.places), c.pattern) << c.places;
}

TEST(FormatHelpers, MaxMinAndPi) {
    EXPECT_EQ(Max(2, 2), 2);
    EXPECT_EQ(Min(2, 2), 2);
    EXPECT_EQ(Max(-1, 3), 3);
    EXPECT_EQ(Max(3, -1), 3);
    EXPECT_EQ(Min(-1, 3), -1);
    EXPECT_EQ(Min(3, -1), -1);
    // NaN: the comparison fails, so the second argument comes back
    EXPECT_EQ(Max(std::nan(""), 1), 1);
    // With the NaN second it is the result, so the order of the arguments decides.
    EXPECT_TRUE(std::isnan(Max(1, std::nan(""))));
    EXPECT_DOUBLE_EQ(Pi(), std::numbers::pi);
}

} // namespace
