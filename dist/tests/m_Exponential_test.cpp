// The exponential family in closed form.
#include <cmath>

#include <gtest/gtest.h>

#include <qel/error.h>
#include <qeldist/m_Exponential.h>
#include "NoLimit.h"

using namespace qeldist::m_Exponential;

TEST(ExponentialPDF, Values) {
    // The arguments are x, rate, minimum and the two limits. At the minimum the exponential factor
    // is exactly 1, so the density equals the rate.
    EXPECT_EQ(ExponentialPDF(1, 2, 1, none, none), 2.0);
    EXPECT_EQ(ExponentialPDF(0.999, 2, 1, none, none), 0.0);
    EXPECT_EQ(ExponentialPDF(2, 0, 1, none, none), 0.0);
    EXPECT_NEAR(ExponentialPDF(2, 2, 1, none, none), 2 * std::exp(-2.0), 1e-16);
    // A lower limit alone cuts off everything beneath it, and x = 2 is below 3.
    EXPECT_EQ(ExponentialPDF(2, 2, 1, 3.0, none), 0.0);
    EXPECT_EQ(ExponentialPDF(2, 2, 1, 3.0, 1.5), 0.0);                         // inside the excluded (1.5, 3)
    EXPECT_NEAR(ExponentialPDF(3, 2, 1, 3.0, 1.5), 2 * std::exp(-4.0), 1e-16); // on ltl
    EXPECT_EQ(ExponentialPDF(1e6, 2, 0, none, none), 0.0);                     // underflow is 0
}

TEST(ExponentialCDFandINV, Values) {
    EXPECT_EQ(ExponentialCDF(1, 2, 1), 0.0);
    EXPECT_EQ(ExponentialCDF(0, 2, 1), 0.0);
    EXPECT_NEAR(ExponentialCDF(2, 2, 1), 1 - std::exp(-2.0), 1e-16);
    // The median is minimum + ln 2 / rate = 1 + 0.3466.
    EXPECT_NEAR(ExponentialINV(0.5, 2, 1), 1 + std::log(2.0) / 2, 1e-15);
    EXPECT_EQ(ExponentialINV(0, 2, 5), 5.0); // the minimum, the lowest value there is
    // A rate that is not positive makes the inverse answer 0, whereas ExponentialVAL falls back to
    // the minimum.
    EXPECT_EQ(ExponentialINV(0.5, 0, 5), 0.0);
}

TEST(ExponentialVAL, MappingAndLimits) {
    EXPECT_EQ(ExponentialVAL(0, 2, 5, none, none), 5.0);
    EXPECT_EQ(ExponentialVAL(0.5, -1, 5, none, none), 5.0);
    // The median of the piece between 1 and 2 has an upper tail halfway between the tails at the
    // limits: (0.3679 + 0.1353) / 2 = 0.2516, so x = 1.380.
    EXPECT_NEAR(ExponentialVAL(0.5, 1, 0, 1.0, 2.0), -std::log((std::exp(-1.0) + std::exp(-2.0)) / 2), 1e-14);
    // Both limits below the minimum: lowP = highP = 0, and the inverse of 0 is the minimum.
    EXPECT_EQ(ExponentialVAL(0.5, 1, 10, 1.0, 2.0), 10.0);
}

TEST(ExponentialINV, ProbabilityOneRaisesWithBothTrails) {
    try {
        ExponentialVAL(1.0, 1, 0, none, none);
        FAIL() << "no error";
    } catch (const qel::Error& e) {
        EXPECT_EQ(e.Number(), qel::vb::InvalidProcedureCall);
        const std::string& s = e.Source();
        size_t inv = s.find("qeldist.m_Exponential.ExponentialINV");
        size_t val = s.find("qeldist.m_Exponential.ExponentialVAL");
        ASSERT_NE(inv, std::string::npos) << s;
        ASSERT_NE(val, std::string::npos) << s;
        // The trail grows as the error travels outward, so the inner procedure stands before its
        // caller.
        EXPECT_LT(inv, val);
    }
}
