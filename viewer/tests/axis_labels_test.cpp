// The axis labels of the density plot: fixed point while it says enough,
// scientific notation where it would not, and printed only where they fit.
#include "qelShapeview/axis_labels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using qelShapeview::AxisLabels;
using qelShapeview::LabelStride;
using Texts = std::vector<std::string>;

// One axis and its labels. ticks counts the intervals, so expected holds one text more: 5 ticks
// from -2.6 to 2.6 are steps of 1.04 and give six labels.
struct LabelCase {
    const char* name;
    double first, last;
    int ticks;
    Texts expected;
};

// The cases lie on both sides of each switch: 0.26 stays fixed and 0.004 does not, 9e6 stays fixed
// and 5e10 does not. From 1000 to 1000.004, two decimals would print 1000.00 five times, so the
// mantissa grows until neighbours differ.
TEST(AxisLabels, FixedWhileItSaysEnoughScientificOtherwise) {
    const LabelCase cases[] = {
        {"a standard normal's range", -2.6, 2.6, 5, {"-2.60", "-1.56", "-0.52", "0.52", "1.56", "2.60"}},
        {"a narrow range whose largest label keeps two digits",
         -0.26,
         0.26,
         5,
         {"-0.26", "-0.16", "-0.05", "0.05", "0.16", "0.26"}},
        {"densities below 0.1, all 0.00 before",
         0,
         0.004,
         5,
         {"0.0E+00", "8.0E-04", "1.6E-03", "2.4E-03", "3.2E-03", "4.0E-03"}},
        {"a wide lognormal's range, eleven digits before",
         0,
         5e10,
         5,
         {"0.0E+00", "1.0E+10", "2.0E+10", "3.0E+10", "4.0E+10", "5.0E+10"}},
        {"neighbours fixed point cannot tell apart",
         1000,
         1000.004,
         4,
         {"1.000000E+03", "1.000001E+03", "1.000002E+03", "1.000003E+03", "1.000004E+03"}},
        {"seven digits before the point stay fixed",
         0,
         9e6,
         3,
         {"0.00", "3000000.00", "6000000.00", "9000000.00"}},
        // The second tick misses zero by 2.7E-20.
        {"a rounding error is zero", -0.00023, 0.00046, 3, {"-2.3E-04", "0.0E+00", "2.3E-04", "4.6E-04"}},
    };
    for (const LabelCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AxisLabels(c.first, c.last, c.ticks), c.expected);
    }
}

// The stride is the smallest number of ticks whose spacing holds the widest label and the gap. 54
// + 6 just fits into 60, 55 + 6 needs every second tick, and 50 + 6 at a spacing of 20 needs every
// third. A spacing of 0 gives 1.
TEST(AxisLabels, LabelsArePrintedOnlyWhereTheyFit) {
    const struct {
        double spacing, widest, gap;
        int stride;
    } cases[] = {{60, 30, 6, 1}, {60, 54, 6, 1}, {60, 55, 6, 2}, {20, 50, 6, 3}, {0, 50, 6, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(LabelStride(c.spacing, c.widest, c.gap), c.stride)
            << c.spacing << " " << c.widest << " " << c.gap;
}

} // namespace
