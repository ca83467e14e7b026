// Triangular and uniform families: the stated values at the edges of each
// formula, the degenerate ranges and the truncation modes of the value routine.
#include "qeldist/m_Triangular.h"
#include "qeldist/m_Uniform.h"

#include "qel/error.h"

#include "ExpectError.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include "NoLimit.h"

using namespace qeldist::m_Triangular;
using namespace qeldist::m_Uniform;
using qel::Variant;

namespace {

// One table row. The call sits in a lambda so that it runs inside RunTable's loop, after the row's
// name is on the trace.
struct FormulaCase {
    const char* name;
    std::function<double()> f;
    double expected;
};

void RunTable(const std::vector<FormulaCase>& cases) {
    for (const auto& c : cases) {
        // The rows share one assertion line, so only this trace tells which of them failed.
        SCOPED_TRACE(c.name);
        // The tolerance is absolute, which suits expected values between 0 and 9. A mismatch lets
        // the next row run, but an error raised by f leaves the loop and ends the test.
        EXPECT_NEAR(c.f(), c.expected, 1e-13);
    }
}

} // namespace

// Arguments run value, minimum, mode, maximum, then the limits where taken. For 0, 1, 4 the peak
// is 2 / 4 = 0.5, the density at 2.5 is 2 * 1.5 / (4 * 3) = 0.25, and the distribution at 2 is 1 -
// 2 * 2 / 12.
TEST(TriangularFamily, ValuesOfTheFormulas) {
    // A mode on an end leaves one side without width, so the other side's formula must answer.
    // Parameters out of order give 0 instead of an error. Equal ends are decided before the mode
    // and the limits are looked at: a mode of 9 still gives 2, and a lower limit of 3 does not
    // remove the spike at 2.
    RunTable({
        {"pdf at mode", [] { return TriangularPDF(1, 0, 1, 4, none, none); }, 0.5},
        {"pdf at min", [] { return TriangularPDF(0, 0, 1, 4, none, none); }, 0},
        {"pdf at max", [] { return TriangularPDF(4, 0, 1, 4, none, none); }, 0},
        {"pdf below", [] { return TriangularPDF(-1, 0, 1, 4, none, none); }, 0},
        {"pdf falling side", [] { return TriangularPDF(2.5, 0, 1, 4, none, none); }, 0.25},
        {"cdf at mode", [] { return TriangularCDF(1, 0, 1, 4); }, 0.25},
        {"cdf falling side", [] { return TriangularCDF(2, 0, 1, 4); }, 1 - 4.0 / 12},
        {"inv at mode prob", [] { return TriangularINV(0.25, 0, 1, 4); }, 1},
        {"inv upper", [] { return TriangularINV(1 - 4.0 / 12, 0, 1, 4); }, 2},
        {"val no limits", [] { return TriangularVAL(0.25, 0, 1, 4, none, none); }, 1},
        {"mode at min: falling piece", [] { return TriangularPDF(0, 0, 0, 2, none, none); }, 1},
        {"mode at max: rising piece", [] { return TriangularPDF(2, 0, 2, 2, none, none); }, 1},
        {"likely outside: pdf", [] { return TriangularPDF(1, 0, 5, 4, none, none); }, 0},
        {"likely outside: cdf", [] { return TriangularCDF(1, 0, 5, 4); }, 0},
        {"likely outside: inv", [] { return TriangularINV(0.5, 0, 5, 4); }, 0},
        {"min above max: val", [] { return TriangularVAL(0.5, 4, 2, 0, none, none); }, 0},
        {"zero width: pdf spike", [] { return TriangularPDF(2, 2, 2, 2, none, none); }, 1},
        {"zero width: pdf off spike", [] { return TriangularPDF(2.5, 2, 2, 2, none, none); }, 0},
        {"zero width: cdf at point", [] { return TriangularCDF(2, 2, 2, 2); }, 0},
        {"zero width: cdf above", [] { return TriangularCDF(2.1, 2, 2, 2); }, 1},
        {"zero width: val", [] { return TriangularVAL(0.7, 2, 2, 2, none, none); }, 2},
        {"zero width, likely off: val", [] { return TriangularVAL(0.7, 2, 9, 2, none, none); }, 2},
        {"zero width beats truncation", [] { return TriangularPDF(2, 2, 2, 2, 3.0, "+Infinity"); }, 1},
        {"truncated below ltl", [] { return TriangularPDF(0.5, 0, 1, 4, 1.0, none); }, 0},
        {"limit belongs to range", [] { return TriangularPDF(1, 0, 1, 4, 1.0, none); }, 0.5},
        {"val with ltl at mode", [] { return TriangularVAL(0, 0, 1, 4, 1.0, none); }, 1},
    });
}

// Limits select where a value may fall but leave the density at 1 / 10. The value routine does
// rescale: limits 2 and 4 hold probabilities 0.2 to 0.4, so 0.5 maps to 0.3 and returns 3.
TEST(UniformFamily, ValuesAndTruncationModes) {
    // A lower limit above the upper one keeps the two tails. With 8 and 2 they hold 0.2 each, so
    // 0.25 of 0.4 is 0.1 and gives 1, while 0.75 is 0.3, skips the cut 0.6 and gives 9. Equal
    // limits leave the density alone, yet the value routine returns the limit itself. Reversed
    // ends still work in the plain formulas, but density and value answer 0.
    RunTable({
        {"pdf", [] { return UniformPDF(5, 0, 10, none, none); }, 0.1},
        {"pdf outside limits", [] { return UniformPDF(5, 0, 10, 2.0, 4.0); }, 0},
        {"pdf inside limits not rescaled", [] { return UniformPDF(3, 0, 10, 2.0, 4.0); }, 0.1},
        {"val 0 in limits", [] { return UniformVAL(0, 0, 10, 2.0, 4.0); }, 2},
        {"val 0.5 in limits", [] { return UniformVAL(0.5, 0, 10, 2.0, 4.0); }, 3},
        {"val 1 in limits", [] { return UniformVAL(1, 0, 10, 2.0, 4.0); }, 4},
        {"two tails: middle cut", [] { return UniformPDF(5, 0, 10, 8.0, 2.0); }, 0},
        {"two tails: lower kept", [] { return UniformPDF(1, 0, 10, 8.0, 2.0); }, 0.1},
        {"two tails: upper kept", [] { return UniformPDF(9, 0, 10, 8.0, 2.0); }, 0.1},
        {"two tails: val lower", [] { return UniformVAL(0.25, 0, 10, 8.0, 2.0); }, 1},
        {"two tails: val at split", [] { return UniformVAL(0.5, 0, 10, 8.0, 2.0); }, 2},
        {"two tails: val upper", [] { return UniformVAL(0.75, 0, 10, 8.0, 2.0); }, 9},
        {"equal limits: no truncation", [] { return UniformPDF(1, 0, 10, 5.0, 5.0); }, 0.1},
        {"equal limits: val", [] { return UniformVAL(0.3, 0, 10, 5.0, 5.0); }, 5},
        {"reversed: cdf", [] { return UniformCDF(5, 10, 0); }, 0.5},
        {"reversed: inv", [] { return UniformINV(0.5, 10, 0); }, 5},
        {"reversed: pdf", [] { return UniformPDF(5, 10, 0, none, none); }, 0},
        {"reversed: val", [] { return UniformVAL(0.5, 10, 0, none, none); }, 0},
        {"zero width: pdf", [] { return UniformPDF(3, 3, 3, none, none); }, 1},
        {"zero width: cdf", [] { return UniformCDF(3, 3, 3); }, 0},
        {"zero width: val", [] { return UniformVAL(0.9, 3, 3, none, none); }, 3},
        {"limit as number text", [] { return UniformVAL(0, 0, 10, "2", none); }, 2},
    });
}

TEST(UniformFamily, OpenLimitTextsActLikeNoLimit) {
    // Each text stands on both sides, so "+Infinity" as lower limit and "-Infinity" as upper limit
    // must also count as open and not shut out the range.
    for (const char* open : {"none", "-Infinity", "+Infinity"}) {
        SCOPED_TRACE(open);
        // Exact comparison is deliberate here and below: a limit that took part in the arithmetic
        // could shift the last digit.
        EXPECT_EQ(UniformPDF(9, 0, 10, open, open), 0.1);
        EXPECT_EQ(UniformVAL(0.25, 0, 10, open, open), 2.5);
        EXPECT_EQ(TriangularVAL(0.25, 0, 1, 4, open, open), 1);
    }
}

TEST(TriangularFamily, ErrorsCarryTheTrail) {
    // The inverse divides by the width; its only caller answers zero width first.
    try {
        // Minimum, mode and maximum coincide, so there is no width to divide by. TriangularVAL
        // answers the same shape with its single point.
        TriangularINV(0.5, 1, 1, 1);
        // Without this a plain return value would pass unnoticed, since the check on the trail
        // runs only in the handler.
        FAIL() << "expected an error";
    } catch (const qel::Error& e) {
        // Searching for the name, not comparing the whole text, allows other entries in the trail.
        EXPECT_NE(e.Source().find("qeldist.m_Triangular.TriangularINV"), std::string::npos) << e.Source();
    }
}

// A result beyond the double range is the runtime's overflow, never an infinity
// handed back to the caller.
TEST(TriangularUniformFamilies, ResultsBeyondTheDoubleRangeRaiseOverflow) {
    // An intermediate that overflows is enough. On the rising side the product of the spans, 1e308
    // * 5e307, does not fit, although the exact answer would be near 7e302. The uniform inverse
    // would be 0, but its width of 2e308 is already too large.
    const struct {
        const char* name;
        std::function<double()> f;
    } cases[] = {
        {"triangular inv: width", [] { return TriangularINV(0.5, -1e308, 0, 1e308); }},
        {"triangular inv: rising side", [] { return TriangularINV(1e-10, 0.5, 5e307, 1e308); }},
        {"triangular inv: falling side", [] { return TriangularINV(0.9, 0, 1, 1e308); }},
        {"triangular val", [] { return TriangularVAL(0.5, 0.5, 5e307, 1e308, none, none); }},
        {"uniform inv", [] { return UniformINV(0.5, -1e308, 1e308); }},
        {"uniform val", [] { return UniformVAL(0.25, -1e308, 1e308, none, none); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The function is handed over uncalled, so the error arises inside the helper and the loop
        // can go on.
        qeldist::testing::ExpectRaises(qel::vb::Overflow, c.f);
    }
    // Wide but representable ranges still answer.
    EXPECT_DOUBLE_EQ(UniformINV(0.5, -4e307, 4e307), 0.0);
    // The spans multiply to 2e150 * 1e150 = 2e300, which still fits; half of it has the root
    // 1e150, cancelling the minimum. Near zero this comparison leaves practically no tolerance.
    EXPECT_DOUBLE_EQ(TriangularINV(0.5, -1e150, 0, 1e150), 0.0);
}
