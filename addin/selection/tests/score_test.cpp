// The Qel score of one value: the six methods' edge cases through GetScore,
// and the normal distribution function against an independent table.
#include "qelTavrin3/m_QELscore.h"

#include "common/ErrorReporting.h"

#include "qel/errorhandler.h"
#include "qel/msgbox.h"

#include "test_home.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace seltest {
namespace {

using qel::Variant;
using qelTavrin3::m_QELscore::GetScore;
using qelTavrin3::m_QELscore::normCDF;

// An empty Variant is not a double, so ScoresByTheCriterionsMethod passes it on with its presence
// flag false.
const Variant kNone; // an empty cell

// One row of the table. The limits stand here as LSL, Target, USL, while GetScore takes Target
// before LSL; ScoresByTheCriterionsMethod does the reordering, so a new row must keep to the order
// of this struct.
struct ScoreCase {
    const char* name;
    const char* method;
    Variant x, LSL, Target, USL, Minimum, Maximum;
    double importance;
    Variant s; // "1-PNC": the standard deviation, empty: not valid
    // Includes the importance. LinearBelowTarget is (5 - 0) / (10 - 0) = 0.5, and ImportanceWeighs
    // is 3 * 0.5 = 1.5. QuadraticAboveTarget squares the ratio on the USL side: (20 - 17.5) / (20
    // - 10) = 0.25, squared 0.0625.
    double expect;
};

// gtest finds this by argument-dependent lookup and prints the row's name on a failure instead of
// its raw bytes.
void PrintTo(const ScoreCase& c, std::ostream* os) {
    *os << c.name;
}

// A value is present when it holds a number; x is valid when it does.
const ScoreCase kScores[] = {
    {"LinearBelowTarget", "linear inspec", 5.0, 0.0, 10.0, 20.0, kNone, kNone, 1, kNone, 0.5},
    {"LinearAtTarget", "linear inspec", 10.0, 0.0, 10.0, 20.0, kNone, kNone, 1, kNone, 1},
    {"LinearAboveTarget", "linear inspec", 15.0, 0.0, 10.0, 20.0, kNone, kNone, 1, kNone, 0.5},
    {"LinearAtUSL", "linear inspec", 20.0, 0.0, 10.0, 20.0, kNone, kNone, 1, kNone, 0},
    {"LinearBeyondUSL", "linear inspec", 25.0, 0.0, 10.0, 20.0, kNone, kNone, 1, kNone, 0},
    {"QuadraticBelowTarget", "quad inspec", 5.0, 0.0, 10.0, 20.0, kNone, kNone, 1, kNone, 0.25},
    {"QuadraticAboveTarget", "quad inspec", 17.5, 0.0, 10.0, 20.0, kNone, kNone, 1, kNone, 0.0625},
    {"NoLSLIsFlatBelowTarget", "linear inspec", -100.0, kNone, 10.0, 20.0, kNone, kNone, 1, kNone, 1},
    {"NoUSLIsFlatAboveTarget", "linear inspec", 300.0, 0.0, 10.0, kNone, kNone, kNone, 1, kNone, 1},
    {"LSLAboveTargetHoldsNothing", "linear inspec", 7.0, 10.0, 5.0, kNone, kNone, kNone, 1, kNone, 1},
    {"LSLAboveTargetBelowIt", "linear inspec", 3.0, 10.0, 5.0, kNone, kNone, kNone, 1, kNone, 0},
    {"LimitsOnlyInside", "linear inspec", 3.0, 1.0, kNone, 4.0, kNone, kNone, 1, kNone, 1},
    {"TargetOnlyExactly", "linear inspec", 10.0, kNone, 10.0, kNone, kNone, kNone, 1, kNone, 1},
    {"TargetOnlyMissed", "linear inspec", 10.5, kNone, 10.0, kNone, kNone, kNone, 1, kNone, 0},
    {"NoLimitsScoreNothing", "linear inspec", 10.0, kNone, kNone, kNone, kNone, kNone, 1, kNone, 0},
    {"InOutInside", "in/out spec", 19.0, 0.0, 10.0, 20.0, kNone, kNone, 1, kNone, 1},
    {"InOutOutside", "in/out spec", 21.0, 0.0, 10.0, 20.0, kNone, kNone, 1, kNone, 0},
    {"InOutLSLOnly", "in/out spec", 0.0, 0.0, kNone, kNone, kNone, kNone, 1, kNone, 1},
    {"MaximizeInRange", "maximize", 25.0, kNone, kNone, kNone, 0.0, 100.0, 1, kNone, 0.25},
    {"MaximizeAboveRange", "maximize", 120.0, kNone, kNone, kNone, 0.0, 100.0, 1, kNone, 0},
    {"MinimizeInRange", "minimize", 25.0, kNone, kNone, kNone, 0.0, 100.0, 1, kNone, 0.75},
    {"MinimizeBelowRange", "minimize", -5.0, kNone, kNone, kNone, 0.0, 100.0, 1, kNone, 0},
    {"MaximizeEmptyRange", "maximize", 5.0, kNone, kNone, kNone, 5.0, 5.0, 1, kNone, 0},
    {"MaximizeBlankMaximum", "maximize", 5.0, kNone, kNone, kNone, 0.0, kNone, 1, kNone, 0},
    {"OnePNCHalfBelowLSL", "1-PNC", 0.0, 0.0, kNone, kNone, kNone, kNone, 1, 1.0, 0.5},
    {"OnePNCNoLimits", "1-PNC", 0.0, kNone, kNone, kNone, kNone, kNone, 1, 1.0, 1},
    {"OnePNCInvalidDeviation", "1-PNC", 0.0, -1.0, kNone, 1.0, kNone, kNone, 1, kNone, 0},
    {"CaseOfTheMethodMatters", "Maximize", 25.0, kNone, kNone, kNone, 0.0, 100.0, 1, kNone, 0},
    {"UnknownMethod", "median", 10.0, 0.0, 10.0, 20.0, kNone, kNone, 1, kNone, 0},
    {"WordInTargetScoresNothing", "linear inspec", 5.0, 0.0, "ten", 20.0, kNone, kNone, 1, kNone, 0},
    {"WordInTargetAlsoForMaximize", "maximize", 25.0, kNone, "ten", kNone, 0.0, 100.0, 1, kNone, 0},
    {"ValueIsNoNumber", "linear inspec", "abc", 0.0, 10.0, 20.0, kNone, kNone, 1, kNone, 0},
    {"ImportanceWeighs", "linear inspec", 5.0, 0.0, 10.0, 20.0, kNone, kNone, 3, kNone, 1.5},
    {"ImportanceZero", "linear inspec", 5.0, 0.0, 10.0, 20.0, kNone, kNone, 0, kNone, 0},
};

// Both members are built anew for each row, so the count of boxes checked at the end belongs to
// that row alone.
class ScoreTest : public ::testing::TestWithParam<ScoreCase> {
protected:
    addintest::TestHome home{"qel_score_"};
    qel::msgbox::Script boxes;
};

TEST_P(ScoreTest, ScoresByTheCriterionsMethod) {
    const ScoreCase& c = GetParam();
    // Text counts as absent, like an empty cell, but the text itself still reaches GetScore. The
    // two must score differently: 5 between 0 and 20 with "ten" as Target gives 0, while
    // LimitsOnlyInside, whose Target is empty, gives 1.
    auto present = [](const Variant& v) { return v.IsDouble(); };
    // Mind the order of the flags: the one for Maximum comes before the one for Minimum, although
    // the values go in as Minimum, Maximum. An empty s is replaced by 1.0 with its flag false, so
    // OnePNCInvalidDeviation can reach 0 only if the flag is obeyed; a deviation of 1 with limits
    // -1 and 1 would give about 0.68.
    const double score =
        GetScore(c.x, c.Target, c.LSL, c.USL, c.x.IsDouble(), present(c.Target), present(c.LSL),
                 present(c.USL), c.method, c.Minimum, c.Maximum, c.importance, present(c.Maximum),
                 present(c.Minimum), c.s.IsEmpty() ? Variant(1.0) : c.s, !c.s.IsEmpty());
    // The tolerance can be this tight because the expected values are binary fractions such as
    // 0.0625, which a double holds exactly.
    EXPECT_NEAR(score, c.expect, 1e-15);
    EXPECT_EQ(boxes.Count(), 0u) << "nothing to report";
}

INSTANTIATE_TEST_SUITE_P(Methods, ScoreTest, ::testing::ValuesIn(kScores),
                         [](const ::testing::TestParamInfo<ScoreCase>& p) {
                             // Becomes the suffix of the test's name, so names in the table must
                             // be unique and made of letters, digits or underscores.
                             return std::string(p.param.name);
                         });

// With mean 0 and deviation 1, each tail beyond 1.96 holds about 0.0249979, which leaves 1 - 2 *
// 0.0249979 = 0.9500042 between the limits.
TEST(ScoreEdges, OnePNCWithinPlusMinus196IsNinetyFivePercent) {
    const double score = GetScore(0.0, kNone, -1.96, 1.96, true, false, true, true, "1-PNC", kNone, kNone, 1,
                                  false, false, 1.0, true);
    EXPECT_NEAR(score, 0.950004209703559, 1e-13);
}

// A Target equal to the LSL with the value on both: the division by zero is
// reported, and the cell scores 0 instead of infinity or NaN.
TEST(ScoreEdges, ZeroDivisorIsReportedAndScoresZero) {
    addintest::TestHome home("qel_score_");
    qel::msgbox::Script boxes;
    // Has to come before the first score: the error is read back further down from the handler
    // that this call installs in the shared reporter.
    qelcommon::m_Interface::SetupErrorHandling(qel::AppIdentity{"qelTavrin3", "qelTavrin3", "", 3, 10, 395});
    // The value 5 equals both Target and LSL, so the ratio on the LSL side is (5 - 5) / (5 - 5).
    // The USL of 9 is valid and plays no part in it.
    for (const char* method : {"linear inspec", "quad inspec"}) {
        const double score = GetScore(5.0, 5.0, 5.0, 9.0, true, true, true, true, method, kNone, kNone, 2,
                                      false, false, kNone, false);
        EXPECT_EQ(score, 0.0) << method;
        EXPECT_FALSE(std::isnan(score));
    }
    // One box for each of the two methods. ASSERT stops the test on another count, because the
    // first box is read next.
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_NE(boxes.Shown()[0].request.prompt.find("Division by zero"), std::string::npos)
        << boxes.Shown()[0].request.prompt;
    // The cast gives null when no handler or one of another type is installed; the ASSERT below
    // catches that before Procedure() is read.
    auto handler =
        std::dynamic_pointer_cast<qel::ErrorHandler>(qelcommon::m_Interface::Reporter().ErrHandler());
    ASSERT_TRUE(handler && handler->Held());
    EXPECT_EQ(handler->Procedure(), "qelTavrin3.m_QELscore.GetScoreType2");
    // The reporter is shared by the whole program, so the handler is taken out again for the tests
    // that follow.
    qelcommon::m_Interface::Reporter().SetupErrorHandling(nullptr, {});
}

// The same zero divisor through the raising form, for a calculation that
// stops at its first such cell and names it: raised, nothing shown.
TEST(ScoreEdges, ScoreOfRaisesTheZeroDivisor) {
    qel::msgbox::Script boxes;
    for (const char* method : {"linear inspec", "quad inspec"})
        EXPECT_THROW(qelTavrin3::m_QELscore::ScoreOf(5.0, 5.0, 5.0, 9.0, true, true, true, true, method, kNone,
                                                     kNone, 2, false, false, kNone, false),
                     qel::Error)
            << method;
    // The same limits do no harm above the Target, where the USL side counts: (9 - 7) / (9 - 5) =
    // 0.5, times the importance 2 gives 1.
    EXPECT_EQ(qelTavrin3::m_QELscore::ScoreOf(7.0, 5.0, 5.0, 9.0, true, true, true, true, "linear inspec", kNone,
                                              kNone, 2, false, false, kNone, false),
              1.0);
    EXPECT_EQ(boxes.Count(), 0u);
}

// ---- normCDF against mpmath.

struct Row {
    // Both tails are stored because one can't be had from the other: at z = 10 the upper tail is
    // about 7.6E-24, and 1 - lower would round it away to 0.
    double z, lower, upper;
};

// The included text is the body of this initializer, so its rows must follow the order z, lower,
// upper.
const Row kTable[] = {
#include "data/normcdf_table.inc"
};

// An absolute difference would accept 0 for a far tail of 1E-300; the relative one is then 1 and
// fails. Where 0 is wanted there is nothing to divide by, so the absolute value is returned.
double Relative(double got, double want) {
    return want == 0 ? std::abs(got) : std::abs(got - want) / std::abs(want);
}

TEST(NormCDF, MatchesTheIndependentTableFromMinus37To37) {
    double worst = 0;
    for (const Row& r : kTable) {
        EXPECT_LE(Relative(normCDF(r.z, false), r.lower), 1e-13) << "z = " << r.z << " lower";
        EXPECT_LE(Relative(normCDF(r.z, true), r.upper), 1e-13) << "z = " << r.z << " upper";
        // Keeps the largest error of either tail over the whole table, which goes into the test
        // report even when each row passes.
        worst =
            std::max({worst, Relative(normCDF(r.z, false), r.lower), Relative(normCDF(r.z, true), r.upper)});
    }
    RecordProperty("worst_relative_error", std::to_string(worst));
}

TEST(NormCDF, FixedPoints) {
    EXPECT_EQ(normCDF(0, false), 0.5);
    EXPECT_EQ(normCDF(0, true), 0.5);
    // The expected value is rounded to seven decimals, hence a tolerance of half a unit in the
    // last one.
    EXPECT_NEAR(normCDF(1.96, true), 0.0249979, 5e-8);
    EXPECT_EQ(normCDF(-70000000, false), 0.0);
    EXPECT_EQ(normCDF(-70000000, true), 1.0);
    EXPECT_EQ(normCDF(70000000, false), 1.0);
    EXPECT_EQ(normCDF(70000000, true), 0.0);
    // Past the smallest normal double the tail is 0, never a denormal.
    EXPECT_EQ(normCDF(-37.6, false), 0.0); // about 1.07E-309
    EXPECT_EQ(normCDF(37.6, true), 0.0);
    // Still above the smallest normal double, about 2.2E-308, so it must not be cut off. With the
    // checks at 37.6 this pins the cut between the two points.
    EXPECT_GT(normCDF(-37.5, false), 0.0); // about 4.6E-308
}

} // namespace
} // namespace seltest
