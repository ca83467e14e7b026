// Weibull and lognormal families: the stated values, parameter guards and the
// lognormal's error description.
#include "qeldist/m_Lognormal.h"
#include "qeldist/m_Weibull.h"

#include "qel/error.h"

#include "ExpectError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include "NoLimit.h"

using namespace qeldist::m_Weibull;
using namespace qeldist::m_Lognormal;
using qel::Variant;

namespace {
// A named, deferred call with its expected result; nothing is computed until the loop below
// reaches the row.
struct FamilyCase {
    const char* name;
    std::function<double()> f;
    double expected;
};
} // namespace

// Weibull arguments run value, shape, scale, minimum; lognormal ones value, log mean, log
// deviation, minimum. The shifted exponential row is 0.5 * e^-((3 - 1) / 2), about 0.184.
TEST(WeibullLognormalFamilies, StatedValues) {
    // A shape or scale that is not positive gives 0 for density and distribution, and the minimum
    // for inverse and value. Probability 1 must give a finite Weibull inverse. The lognormal value
    // at 0 likewise stops just short of the minimum: e^(-38.5 * 0.2 + 0.5) + 1 is about 1.0007. A
    // lower limit of 1 under a minimum of 2 changes nothing, so the median stays 2 + e^0 = 3.
    const std::vector<FamilyCase> cases = {
        {"weibull pdf(1)", [] { return WeibullPDF(1, 2, 1, 0, none, none); }, 0.7357588823428847},
        {"weibull pdf at min", [] { return WeibullPDF(0, 2, 1, 0, none, none); }, 0},
        {"weibull cdf(0)", [] { return WeibullCDF(0, 2, 1, 0); }, 0},
        {"weibull cdf(1)", [] { return WeibullCDF(1, 2, 1, 0); }, 0.6321205588285577},
        {"weibull inv", [] { return WeibullINV(0.6321205588285577, 2, 1, 0); }, 1},
        {"weibull inv(0)", [] { return WeibullINV(0, 2, 1, 0); }, 0},
        {"weibull inv(1) finite", [] { return WeibullINV(1, 2, 1, 0); }, 26.28260884878466},
        {"weibull shape 0 pdf", [] { return WeibullPDF(1, 0, 1, 0, none, none); }, 0},
        {"weibull scale -1 cdf", [] { return WeibullCDF(1, 2, -1, 0); }, 0},
        {"weibull shape 0 inv", [] { return WeibullINV(0.5, 0, 1, 3); }, 3},
        {"weibull scale 0 val", [] { return WeibullVAL(0.5, 2, 0, 3, none, none); }, 3},
        {"weibull exponential shifted", [] { return WeibullPDF(3, 1, 2, 1, none, none); },
         0.18393972058572117},
        {"weibull truncated", [] { return WeibullPDF(1, 2, 1, 0, 1.5, none); }, 0},
        {"weibull val in limits", [] { return WeibullVAL(0, 2, 1, 0, 1.0, none); }, 1},
        {"lognormal pdf(1)", [] { return LognormalPDF(1, 0, 1, 0, none, none); }, 0.39894228040143287},
        {"lognormal pdf(e)", [] { return LognormalPDF(std::exp(1.0), 0, 1, 0, none, none); },
         0.08901605491595152},
        {"lognormal cdf(1)", [] { return LognormalCDF(1, 0, 1, 0, false); }, 0.5},
        {"lognormal cdf(0)", [] { return LognormalCDF(0, 0, 1, 0, false); }, 0},
        {"lognormal cdf(0) upper", [] { return LognormalCDF(0, 0, 1, 0, true); }, 1},
        {"lognormal inv(0.5)", [] { return LognormalINV(0.5, 0, 1, 0, false); }, 1},
        {"lognormal sigma 0 pdf", [] { return LognormalPDF(1, 0, 0, 0, none, none); }, 0},
        {"lognormal sigma 0 val", [] { return LognormalVAL(0.5, 0, 0, 2, none, none); }, 2},
        {"lognormal val(0) just above min", [] { return LognormalVAL(0, 0.5, 0.2, 1, none, none); },
         std::exp(-38.5 * 0.2 + 0.5) + 1},
        {"lognormal val, ltl below min ignored", [] { return LognormalVAL(0.5, 0, 1, 2, 1.0, none); }, 3},
        {"lognormal val, ltl at median", [] { return LognormalVAL(0, 0, 1, 0, 1.0, none); }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The tolerance is absolute up to 1 and relative beyond it, so the expected 26.28 is
        // allowed about 2.6e-12.
        EXPECT_NEAR(c.f(), c.expected, 1e-13 * std::max(1.0, std::fabs(c.expected)));
    }
}

TEST(WeibullLognormalFamilies, LognormalCdfAddsItsInputsToTheDescription) {
    try {
        // Density and value answer a deviation of 0 quietly, but the distribution function has no
        // such guard and must raise.
        LognormalCDF(2, 0.5, 0, 1, false);
        FAIL() << "sigma 0 divides by zero";
    } catch (const qel::Error& e) {
        // Adding the inputs to the description must leave the error number as it was.
        EXPECT_EQ(e.Number(), qel::vb::DivisionByZero);
        // The inputs follow the runtime's own text on a new line, in argument order, with the flag
        // spelled False. A search keeps the test independent of the text before them.
        EXPECT_NE(e.Description().find("\r\nlnCDF: (2,0.5,0,1,False)"), std::string::npos) << e.Description();
        EXPECT_NE(e.Source().find("qeldist.m_Lognormal.LognormalCDF"), std::string::npos) << e.Source();
    }
}

TEST(WeibullLognormalFamilies, WeibullInverseAboveOneIsAnInvalidArgument) {
    try {
        // 1 - 1.5 is negative and has no logarithm. Exactly 1 is a different case, which the table
        // above expects to succeed.
        WeibullINV(1.5, 2, 1, 0);
        FAIL();
    } catch (const qel::Error& e) {
        EXPECT_EQ(e.Number(), qel::vb::InvalidProcedureCall);
        EXPECT_NE(e.Source().find("qeldist.m_Weibull.WeibullINV"), std::string::npos);
    }
}

// A result beyond the double range is the runtime's overflow, never an infinity
// handed back to the caller.
TEST(WeibullLognormalFamilies, ResultsBeyondTheDoubleRangeRaiseOverflow) {
    // Shape 1 makes the Weibull inverse linear in the scale. At probability 1 the table's 26.28,
    // squared to undo shape 2, is about 690.8, so a scale of 1e306 gives 6.9e308. In the rows with
    // a large minimum both terms fit and only their sum overflows.
    const struct {
        const char* name;
        std::function<double()> f;
    } cases[] = {
        // -ln(0.1) * 1e308 is about 2.3e308
        {"weibull inv: scale", [] { return WeibullINV(0.9, 1, 1e308, 0); }},
        // ln 2 * 1e308 + 1.5e308 is about 2.2e308
        {"weibull inv: minimum", [] { return WeibullINV(0.5, 1, 1e308, 1.5e308); }},
        {"weibull inv at 1", [] { return WeibullINV(1, 1, 1e306, 0); }},
        {"weibull val", [] { return WeibullVAL(0.9, 1, 1e308, 0, none, none); }},
        // e^709 (about 8.2e307) + 1e308
        {"lognormal inv: minimum", [] { return LognormalINV(0.5, 709, 1, 1e308, false); }},
        {"lognormal val: minimum", [] { return LognormalVAL(0.5, 709, 1, 1e308, none, none); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The error number is checked as well, so a division by zero or an invalid argument would
        // not pass for overflow.
        qeldist::testing::ExpectRaises(qel::vb::Overflow, c.f);
    }
}
