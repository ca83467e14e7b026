// The refined inverses of the incomplete gamma and beta ratios: each root put
// back into the ratio gives the probability asked for, in both tails, across
// the regions of gratio and bratio; bad arguments are refused.
#include <qeldist/m_Beta.h>
#include <qeldist/m_Gamma.h>
#include <qeldist/m_Inverse.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace qeldist;

namespace {

struct Case {
    double a, b, p;
};
std::string Name(const ::testing::TestParamInfo<Case>& info) {
    auto part = [](double v) {
        std::string s = ::testing::PrintToString(v);
        for (char& ch : s)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return s;
    };
    return "a" + part(info.param.a) + "_b" + part(info.param.b) + "_p" + part(info.param.p);
}

// Shapes from below 1 to the asymptotic regions; probabilities from far tails to near 1.
const Case kCases[] = {
    {0.3, 0.7, 0.2}, {0.5, 0.5, 1e-12}, {2, 3, 0.5},   {8, 10, 0.685},    {40, 2, 0.99},
    {0.05, 4, 0.3},  {150, 200, 1e-6},  {1, 1, 0.999}, {2.5, 0.5, 1e-30}, {1000, 1000, 0.5},
};

class RatioInverse : public ::testing::TestWithParam<Case> {};

TEST_P(RatioInverse, BetaRootGivesTheProbabilityInEitherTail) {
    const Case& k = GetParam();
    double x = -1, y = -1;
    ASSERT_TRUE(m_Inverse::BetaRatioInverse(k.a, k.b, k.p, 1 - k.p, x, y));
    EXPECT_NEAR(x + y, 1.0, 1e-15);
    double w = 0, w1 = 0;
    int ierr = -1;
    m_Beta::bratio(k.a, k.b, x, y, w, w1, ierr);
    ASSERT_EQ(ierr, 0);
    // The smaller tail carries the digits.
    if (k.p <= 0.5)
        EXPECT_NEAR(w, k.p, 1e-13 * k.p);
    else
        EXPECT_NEAR(w1, 1 - k.p, 1e-13 * (1 - k.p));
}

TEST_P(RatioInverse, GammaRootGivesTheProbabilityInEitherTail) {
    const Case& k = GetParam();
    // The probability asked for lies in the lower tail, then in the upper one.
    for (bool upper : {false, true}) {
        double p = upper ? 1 - k.p : k.p, q = upper ? k.p : 1 - k.p, x = -1;
        ASSERT_TRUE(m_Inverse::GammaRatioInverse(k.a, p, q, x)) << upper;
        double P = 0, Q = 0;
        m_Gamma::gratio(k.a, x, P, Q, 0);
        if (upper)
            EXPECT_NEAR(Q, k.p, 1e-13 * k.p);
        else
            EXPECT_NEAR(P, k.p, 1e-13 * k.p);
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, RatioInverse, ::testing::ValuesIn(kCases), Name);

TEST(RatioInverse, RefusesWhatHasNoRoot) {
    double x = 0, y = 0;
    EXPECT_FALSE(m_Inverse::BetaRatioInverse(0, 1, 0.5, 0.5, x, y));
    EXPECT_FALSE(m_Inverse::BetaRatioInverse(1, 1, 1.5, -0.5, x, y));
    EXPECT_FALSE(m_Inverse::GammaRatioInverse(-1, 0.5, 0.5, x));
    EXPECT_FALSE(m_Inverse::GammaRatioInverse(2, 1, 0, x)) << "no finite x has P = 1";
    ASSERT_TRUE(m_Inverse::GammaRatioInverse(2, 0, 1, x));
    EXPECT_EQ(x, 0);
    ASSERT_TRUE(m_Inverse::BetaRatioInverse(2, 3, 1, 0, x, y));
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 0);
}

} // namespace
