// The result boxes' number formats.
#include "common/number_format.h"

#include "qel/error.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using qelcommon::FormatNumber;

// The rows pin the edges: 0.125 and 2.5 are halves that must go away from zero, -0.001 must lose
// its sign, 9.999 must carry into the next exponent, and 1e-120 needs three exponent digits.
TEST(NumberFormat, FixedAndScientificPatterns) {
    struct Case {
        double value;
        const char* pattern;
        const char* text;
    };
    const Case cases[] = {
        {65.1321559, "0.00", "65.13"},
        {0.125, "0.00", "0.13"},
        {2.5, "0", "3"},
        {-0.001, "0.00", "0.00"},
        {996.684169, "0.00", "996.68"},
        {0.001, "0.000", "0.001"},
        {1e20, "0", "100000000000000000000"},
        {8.86226925, "0.000000E+00", "8.862269E+00"},
        {0.05, "0.00E+00", "5.00E-02"},
        {9.999, "0.00E+00", "1.00E+01"},
        {0.0, "0.0E+00", "0.0E+00"},
        {-1234.5, "0.0E+00", "-1.2E+03"},
        {1e-120, "0.00E+00", "1.00E-120"},
        // no pattern: the general number form, up to 15 significant digits
        {65.1321559, "", "65.1321559"},
        {1.0 / 3.0, "", "0.333333333333333"},
        {-0.125, "", "-0.125"},
        {0.0, "", "0"},
        {1e20, "", "1E+20"},
        {-2.5e-7, "", "-2.5E-07"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatNumber(c.value, c.pattern), c.text) << c.value << " " << c.pattern;
}

// Checks that the call throws, not which error number it carries. The infinity is paired with an
// empty pattern to show that the finite test comes before the shortcut to the general form.
TEST(NumberFormat, RefusesOtherPatternsAndNonFiniteValues) {
    EXPECT_THROW(FormatNumber(1.0, "E+00"), qel::Error);
    EXPECT_THROW(FormatNumber(1.0, "#,##0"), qel::Error);
    EXPECT_THROW(FormatNumber(std::nan(""), "0.00"), qel::Error);
    EXPECT_THROW(FormatNumber(HUGE_VAL, ""), qel::Error);
}

} // namespace
