// The genetic algorithm's pieces on their own: the run constants, the
// deviations and fitness, parent choice, uniqueness, mutation with scripted
// draws, the stopping rules and the report arguments.
#include "opt_fixture.h"
#include "qelopt3/alg_m_GeneticAlgorithm.h"
#include "qelopt3/alg_m_XLinterface.h"
#include "qelopt3/c_Formulation.h"
#include "qelopt3/c_Optimization.h"
#include "test_util.h"

#include "qel/error.h"
#include "qel/msgbox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <functional>
#include <tuple>

using namespace qelopt3;
using namespace qelopt3::testing;
namespace ga = qelopt3::alg_m_GeneticAlgorithm;

namespace {

// Draws the operators take from a list, in order, while it lives.
class ScriptedDraws {
public:
    // The callback keeps a pointer to this object, so the object must stay at one address for as
    // long as it is installed. SetUniformSource hands back the source that was active before, and
    // that is kept for the destructor.
    explicit ScriptedDraws(std::deque<double> draws) : draws_(std::move(draws)) {
        before_ = ga::SetUniformSource([this] {
            // front() on an empty deque is undefined behaviour, so running out of numbers becomes
            // an exception, which fails the test that drew too often.
            if (draws_.empty()) throw std::logic_error("more draws than scripted");
            const double u = draws_.front();
            draws_.pop_front();
            return u;
        });
    }
    // Puts the earlier source back before the members are destroyed, so the callback is no longer
    // installed once draws_ is gone. Later tests then draw from the source they would have had
    // without this object.
    ~ScriptedDraws() { ga::SetUniformSource(std::move(before_)); }
    // Zero at the end of a test, together with the exception on overdraw, proves that the code
    // took exactly the scripted number of draws.
    std::size_t Left() const { return draws_.size(); }

private:
    std::deque<double> draws_;
    ga::UniformSource before_;
};

// ---- the run record ----

struct ConstantsCase {
    // Also serves as the suffix of the test's name, so it must be unique within the suite and hold
    // only letters, digits or underscores.
    const char* name;
    long genSize;
    // Expected values after InitVars. In the cases below they are fixed shares of runSize: 80%
    // kids, 5% for each of the next three and 10% random, so 100 gives 80, 5, 5, 5, 10 and 20
    // gives 16, 1, 1, 1, 2.
    long numKids, numSmallOne, numSmallAll, numMinMax, numRandom, runSize;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case by name;
// otherwise it would dump the bytes of the struct. The other case types below have one for the
// same reason.
void PrintTo(const ConstantsCase& c, std::ostream* os) {
    *os << c.name;
}

class RunConstants : public ::testing::TestWithParam<ConstantsCase> {};

TEST_P(RunConstants, FollowTheGenerationSize) {
    const ConstantsCase& c = GetParam();
    OptModel m;
    // Must be set before InitVars, which derives the counts, the matrix sizes and the resolution
    // from it.
    m.Options().GenSize = c.genSize;
    m.AddInput("x", "Continuous", 5, 0, 10);
    auto y = m.AddResponse("y", [](FakeBook& b) { return qel::Variant(b.Num("$A$1")); });
    m.AddGoal("g", y, "Mean", "<=", 0.0);
    GAData d;
    m.opt.InitVars(d, *m.f, nullptr);
    EXPECT_EQ(m.Options().GenSize, c.runSize) << "written into the caller's options";
    EXPECT_EQ(d.numKids, c.numKids);
    EXPECT_EQ(d.numSmallOne, c.numSmallOne);
    EXPECT_EQ(d.numSmallAll, c.numSmallAll);
    EXPECT_EQ(d.numMinMax, c.numMinMax);
    EXPECT_EQ(d.numRandom, c.numRandom);
    EXPECT_EQ(d.mutFrac, 0.25);
    EXPECT_EQ(d.xoverRate, 0.5);
    EXPECT_EQ(d.minFit, 0.01);
    EXPECT_EQ(d.genX.Rows(), c.runSize);
    EXPECT_EQ(d.kids.Rows(), c.numKids);
    EXPECT_EQ(d.genY.Rows(), 1) << "responses not stored per member";
    // The resolution is precision times range over the size actually run: 0.01 * 10 / 20 = 0.005
    // for the first two cases and 0.001 for 100. A requested size of 10 must therefore be raised
    // to 20 before this is computed.
    EXPECT_DOUBLE_EQ(d.xRes(1), 0.01 * 10 / static_cast<double>(c.runSize));
    EXPECT_EQ(d.xStart(1), 5.0);
}

// A GenSize of 10 must give the same counts as 20, which shows that the shares are taken from the
// raised size and not from the requested one.
INSTANTIATE_TEST_SUITE_P(Genetic, RunConstants,
                         ::testing::Values(ConstantsCase{"GenSizeTenRunsWithTwenty", 10, 16, 1, 1, 1, 2, 20},
                                           ConstantsCase{"GenSizeTwenty", 20, 16, 1, 1, 1, 2, 20},
                                           ConstantsCase{"GenSizeHundred", 100, 80, 5, 5, 5, 10, 100}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(Genetic, FeasibleValuesSetTheSearchBounds) {
    OptModel m;
    // The feasible values are given out of order on purpose, so that both the sorting and the
    // choice of smallest and largest are exercised.
    m.AddDiscrete("x", 12, {5, 20, 12});
    auto x = m.f->ItemX("x");
    // Bounds much wider than the list; InitVars has to replace 0 and 100 with 5 and 20.
    x->SearchMin = 0;
    x->SearchMax = 100;
    auto y = m.AddResponse("y", [](FakeBook& b) { return qel::Variant(b.Num("$A$1")); });
    m.AddGoal("g", y, "Mean", "<=", 0.0);
    GAData d;
    m.opt.InitVars(d, *m.f, nullptr);
    EXPECT_EQ(x->SearchMin, 5.0);
    EXPECT_EQ(x->SearchMax, 20.0);
    EXPECT_EQ(x->FeasVals(2), 12.0) << "sorted";
    // A discrete input has no continuous resolution, so two different feasible values are at least
    // this far apart however close they lie.
    EXPECT_EQ(d.xRes(1), 0.0);
}

TEST(Genetic, ConstraintAndGoalFindTheFirstResponseOnTheirCell) {
    OptModel m;
    m.AddInput("x", "Continuous", 5, 0, 10);
    m.AddResponse("a", [](FakeBook& b) { return qel::Variant(b.Num("$A$1")); });
    auto y = m.AddResponse("b", [](FakeBook& b) { return qel::Variant(2 * b.Num("$A$1")); });
    m.f->AddY("c");
    m.f->ItemY("c")->Formula = y; // a second response on the same cell
    m.AddConstraint("c1", y, "Mean", "<=", 3.0);
    m.AddGoal("g1", y, "Mean", "<=", 0.0);
    GAData d;
    m.opt.InitVars(d, *m.f, nullptr);
    // Sources are 1-based response numbers. Responses 2 and 3 both sit on the cell of "b", and the
    // lower number must win for the constraint and for the goal alike.
    EXPECT_EQ(d.cSource(1), 2);
    EXPECT_EQ(d.gSource(1), 2);
}

TEST(Genetic, SameRangeComparesWorkbookSheetAndAddress) {
    FakeBook book;
    // A cell whose workbook and sheet names can be chosen. Its address is fixed at $A$1, so the
    // four cells below can differ in nothing but those names.
    struct Named : FakeCell {
        Named(FakeBook& b, std::string wb, std::string ws) : FakeCell(b, "$A$1"), wb_(wb), ws_(ws) {}
        std::string WorkbookName() override { return wb_; }
        std::string WorksheetName() override { return ws_; }
        std::string wb_, ws_;
    };
    Named a(book, "Book1", "Model"), b(book, "Book1", "Model"), otherSheet(book, "Book1", "Sheet2"),
        otherBook(book, "Book2", "Model");
    // Two separate objects with equal names, so the match has to come from comparing the names and
    // not from object identity.
    EXPECT_TRUE(c_Optimization::SameRange(a, b));
    EXPECT_FALSE(c_Optimization::SameRange(a, otherSheet));
    EXPECT_FALSE(c_Optimization::SameRange(a, otherBook));
}

// ---- ranking ----

struct DeviationCase {
    const char* name;
    double value;
    const char* oper;
    // The requirement. When it is not zero, the deviation is divided by it.
    double reqt;
    double deviation;
};

void PrintTo(const DeviationCase& c, std::ostream* os) {
    *os << c.name;
}

class Deviation : public ::testing::TestWithParam<DeviationCase> {};

// A missed requirement gives the distance over the requirement: (12 - 10) / 10 = 0.2 and (5.5 - 5)
// / 5 = 0.1. With a requirement of zero that division is impossible, so the plain distance counts:
// -3 against >= 0 gives 3. A requirement that is met gives 0, by whatever margin.
TEST_P(Deviation, IsRelativeUnlessTheRequirementIsZero) {
    const DeviationCase& c = GetParam();
    EXPECT_NEAR(ga::computeDeviation(c.value, c.oper, c.reqt), c.deviation, 1e-15);
}

// An operator other than the three known ones yields 0 and so counts as met, even for 99 against
// 0.
INSTANTIATE_TEST_SUITE_P(Genetic, Deviation,
                         ::testing::Values(DeviationCase{"AtMostTenOnTwelve", 12, "<=", 10, 0.2},
                                           DeviationCase{"AtMostTenOnEight", 8, "<=", 10, 0},
                                           DeviationCase{"AtLeastZeroOnMinusThree", -3, ">=", 0, 3},
                                           DeviationCase{"AtLeastTenOnTwelve", 12, ">=", 10, 0},
                                           DeviationCase{"EqualFiveOnFiveAndAHalf", 5.5, "=", 5, 0.1},
                                           DeviationCase{"EqualZeroOnFourTenths", 0.4, "=", 0, 0.4},
                                           DeviationCase{"EqualMet", 5, "=", 5, 0},
                                           DeviationCase{"UnknownOperatorAlwaysMet", 99, "<", 0, 0}),
                         [](const auto& p) { return std::string(p.param.name); });

// Levels of one member: a constraint <= 10 on a mean of 12 (0.2) and one >= 0
// on a standard deviation (met); goals = 5 on 5.5 weighted 2 at priority 2
// (0.2) and = 0 on a standard deviation of 0.4 at priority 2 (0.4); two goals
// of priority 1 add up.
TEST(Genetic, PriorityLevelsAddWeightedDeviations) {
    OptModel m;
    // Gives genY a row for each member; without it there would be no row 3 to fill below.
    m.Options().StoreYs = "Yes";
    m.AddInput("x", "Continuous", 5, 0, 10);
    auto a = m.AddResponse("a", [](FakeBook&) { return qel::Variant(0.0); });
    auto b = m.AddResponse("b", [](FakeBook&) { return qel::Variant(0.0); });
    // Passed to the goal as a range and not as the number 2, so that a later change of the cell
    // reaches the evaluation.
    auto weight = m.book->Cell("$D$1", 2.0);
    m.AddConstraint("c1", a, "Mean", "<=", 10.0);
    m.AddConstraint("c2", b, "StDev", ">=", 0.0);
    m.AddGoal("g1", b, "Mean", "=", 5.0, 2, Field(RangePtr(weight)));
    m.AddGoal("g2", a, "StDev", "=", 0.0, 2);
    m.AddGoal("g3", a, "Mean", "<=", 10.0, 1, 1.0);
    m.AddGoal("g4", a, "pnc", "<=", 0.1, 1, 3.0);
    GAData d;
    m.opt.InitVars(d, *m.f, nullptr);
    // Row 3 of genY: means 12 and 5.5, standard deviations 0.4 and 0, pnc 0.2 and 0.
    const double row[] = {12, 5.5, 0.4, 0, 0.2, 0};
    // genY columns are 1-based and grouped by statistic: the means of a and b, then their standard
    // deviations, then their pnc values.
    for (int c = 0; c < 6; ++c)
        d.genY(3, c + 1) = row[c];
    ga::ComputePLevels(d, 3);
    // Column 1 of genP holds the constraints, and goals of priority k add up in column k + 1.
    EXPECT_NEAR(d.genP(3, 1), 0.2, 1e-12);
    // g3 misses by (12 - 10) / 10 = 0.2 at weight 1, and g4 by (0.2 - 0.1) / 0.1 = 1.0 at weight
    // 3.
    EXPECT_NEAR(d.genP(3, 2), 0.2 + 3 * 1.0, 1e-12);
    EXPECT_NEAR(d.genP(3, 3), 0.2 + 0.4, 1e-12);
    // No goal has priority 3, so its level stays at zero.
    EXPECT_EQ(d.genP(3, 4), 0.0);
    // A weight that the model computes is read afresh for every member.
    weight->SetValue(4.0);
    // With no new InitVars, g1 now weighs 4 * 0.1 = 0.4 instead of 2 * 0.1, while g2 keeps its
    // 0.4.
    ga::ComputePLevels(d, 3);
    EXPECT_NEAR(d.genP(3, 3), 0.4 + 0.4, 1e-12);
}

struct SettingCase {
    const char* name;
    // Content of the one cell that stands in for the setting picked by which.
    qel::Variant cell;
    int which; // 0 requirement, 1 target, 2 weight
    long number;
};

void PrintTo(const SettingCase& c, std::ostream* os) {
    *os << c.name;
}

class BadSetting : public ::testing::TestWithParam<SettingCase> {};

TEST_P(BadSetting, StopsWithTheCellCheck) {
    const SettingCase& c = GetParam();
    OptModel m;
    m.AddInput("x", "Continuous", 5, 0, 10);
    auto y = m.AddResponse("y", [](FakeBook& b) { return qel::Variant(b.Num("$A$1")); });
    auto cell = m.book->Cell("$D$1", c.cell);
    // Returns the bad cell for the setting under test and the plain number for the other two, so
    // that each case has exactly one faulty setting.
    auto asField = [&](int k, Field plain) { return c.which == k ? Field(RangePtr(cell)) : plain; };
    m.AddConstraint("c", y, "Mean", "<=", asField(0, 10.0));
    m.AddGoal("g", y, "Mean", "<=", asField(1, 0.0), 1, asField(2, 1.0));
    GAData d;
    // Runs outside ErrorOf: a bad setting must pass InitVars unnoticed and be reported when the
    // levels are computed.
    m.opt.InitVars(d, *m.f, nullptr);
    const qel::Error e = ErrorOf([&] { ga::ComputePLevels(d, 1); });
    EXPECT_EQ(e.Number(), c.number);
    // rfind with position 0 matches at the very start or not at all, so this is a prefix test. The
    // prefix stops before the line number, which may change.
    EXPECT_EQ(
        e.Source().rfind("ComputePLevels\r\nin qelopt3.alg_m_GeneticAlgorithm.ComputePLevels at line ", 0),
        0u)
        << e.Source();
    EXPECT_EQ(cell->shown, 1) << "the cell is shown to the user";
}

// The error number depends on the content and not on which setting holds it: text gives 515 for a
// requirement and for a weight alike, an error value 513. A negative weight is a valid number but
// still stops, with 517.
INSTANTIATE_TEST_SUITE_P(Genetic, BadSetting,
                         ::testing::Values(SettingCase{"RequirementWithText", "ten", 0, 515},
                                           SettingCase{"TargetWithAnErrorValue", qel::CellError{2007}, 1,
                                                       513},
                                           SettingCase{"WeightWithText", "heavy", 2, 515},
                                           SettingCase{"NegativeWeight", -1.0, 2, 517}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(Genetic, FitnessFallsInEqualStepsFromOneToTheMinimum) {
    OptModel m;
    GAData d;
    // calcFitness needs just the formulation and minFit here, so these are set by hand instead of
    // through InitVars.
    d.f = m.f.get();
    d.minFit = 0.01;
    EXPECT_EQ(ga::calcFitness(d, 1), 1.0);
    // With 20 ranks there are 19 steps of (1 - 0.01) / 19 = 0.0521 each, so rank 2 gets 1 - 0.0521
    // = 0.9479.
    EXPECT_NEAR(ga::calcFitness(d, 2), 0.9479, 5e-5);
    EXPECT_DOUBLE_EQ(ga::calcFitness(d, 20), 0.01);
}

TEST(Genetic, ChooseParentNeverReturnsItsExclusionAndFavoursTheBest) {
    OptModel m;
    GAData d;
    d.f = m.f.get();
    d.minFit = 0.01;
    // One entry more than there are ranks, so that ranks 1 to 20 index it directly; entry 0 stays
    // unused.
    std::vector<long> counts(21, 0);
    for (int t = 0; t < 4000; ++t) {
        const long p = ga::ChooseParent(3, 20, d);
        // The ASSERT checks stop the test before a rank outside 1 to 20 could index past the
        // vector.
        ASSERT_NE(p, 3);
        ASSERT_GE(p, 1);
        ASSERT_LE(p, 20);
        ++counts[static_cast<std::size_t>(p)];
    }
    // Rank 1 has fitness 1.0 and rank 19 about 0.062, so it should be chosen some 16 times as
    // often. Asking for a factor of 3 leaves ample room for chance.
    EXPECT_GT(counts[1], 3 * counts[19]);
}

// A rank is accepted only when its fitness exceeds the draw: rank 20 of 20
// (fitness 0.01) against a draw of 0.01 is drawn again.
TEST(Genetic, ChooseParentAcceptsOnlyAFitnessAboveTheDraw) {
    OptModel m;
    GAData d;
    d.f = m.f.get();
    d.minFit = 0.01;
    // Draws go in pairs: first the threshold, then the rank. 0.96 of 20 ranks is 19.2, which gives
    // rank 20 both times. Its fitness of 0.01 does not exceed the first threshold of 0.01, but it
    // does exceed 0.0 in the second pair.
    ScriptedDraws draws({0.01, 0.96, 0.0, 0.96});
    // Ranks start at 1, so an exclusion of 0 excludes none.
    EXPECT_EQ(ga::ChooseParent(0, 20, d), 20);
    EXPECT_EQ(draws.Left(), 0u);
}

struct AlternativesCase {
    const char* name;
    std::vector<std::tuple<const char*, double, double>> inputs; // type, SearchMin, SearchMax
    double alternatives;
};

void PrintTo(const AlternativesCase& c, std::ostream* os) {
    *os << c.name;
}

class Alternatives : public ::testing::TestWithParam<AlternativesCase> {};

// The result is the product of the number of values each input can take, held as a double because
// it soon outgrows an integer.
TEST_P(Alternatives, CountTheSearchSpace) {
    OptModel m;
    int n = 0;
    for (const auto& [type, lo, hi] : GetParam().inputs) {
        // A running number keeps the ids distinct, also for the case with a hundred inputs.
        const std::string id = "x" + std::to_string(++n);
        // A discrete input gets three feasible values made from the pair, so 1 and 2 become {1, 2,
        // 3} and count as 3.
        if (std::string(type) == "Discrete")
            m.AddDiscrete(id, lo, {lo, hi, hi + 1});
        else
            m.AddInput(id, type, lo, lo, hi);
    }
    GAData d;
    d.f = m.f.get();
    EXPECT_EQ(ga::numAlternatives(d), GetParam().alternatives);
}

// Integers count both ends: 1 to 3 and 1 to 4 give 3 * 4 = 12. A continuous range counts its
// resolution steps plus one, GenSize / precision + 1 = 2001, and noise and constant inputs count
// as 1. A hundred continuous inputs would make 2001 to the power 100, about 10 to the 330, which
// is beyond a double, so the result is held at 1e308.
INSTANTIATE_TEST_SUITE_P(
    Genetic, Alternatives,
    ::testing::Values(
        AlternativesCase{"TwoIntegers", {{"Integer", 1, 3}, {"Integer", 1, 4}}, 12},
        AlternativesCase{"ContinuousByPrecision", {{"Continuous", 0, 1}}, 20 / 0.01 + 1},
        // An empty range holds one value, whatever the precision.
        AlternativesCase{"ContinuousWithAnEmptyRange", {{"Continuous", 2, 2}, {"Integer", 0, 4}}, 5},
        AlternativesCase{"DiscreteAndNoise", {{"Discrete", 1, 2}, {"Noise", 0, 0}, {"Constant", 0, 0}}, 3},
        AlternativesCase{"OverflowCountsAsTenToThe308",
                         std::vector<std::tuple<const char*, double, double>>(100, {"Continuous", 0, 1}), 1e308}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(Genetic, DrawsOfExactlyOneStayInRange) {
    OptModel m;
    m.AddInput("i", "Integer", 3, 0, 10);
    m.AddDiscrete("d", 2, {1, 2, 4});
    // One draw for each of the three calls. Scaling a draw of 1.0 by the number of choices and
    // adding one would land just past the last choice, for example on 8 of 7, so the result has to
    // be held to the last one.
    ScriptedDraws draws({1.0, 1.0, 1.0});
    EXPECT_EQ(ga::RandomIndex(7), 7);
    EXPECT_EQ(ga::CreateFeasible(*m.f->ItemX("i")), 10.0);
    EXPECT_EQ(ga::CreateFeasible(*m.f->ItemX("d")), 4.0);
}

// ---- creating members ----

TEST(Genetic, UniquenessCountsDifferencesOfAtLeastTheResolution) {
    OptModel m;
    m.AddInput("c", "Continuous", 0, 0, 10);
    m.AddInput("n", "Noise", 0, 0, 0);
    m.AddInput("k", "Constant", 0, 0, 0);
    GAData d;
    d.f = m.f.get();
    d.genX.Resize(20, 3);
    d.xRes.Resize(3);
    // 0.125 and 1.125 are exact in binary, so the difference from 1.0 equals the resolution
    // without rounding error and the boundary itself can be tested.
    d.xRes(1) = 0.125;
    const std::vector<std::string> types{"Continuous", "Noise", "Constant"};
    // Writes the continuous value of member 1 and the whole of member 2, then asks whether member
    // 2 differs from the members before it.
    auto rows = [&](double c2, double n2, double k2) {
        d.genX(1, 1) = 1.0;
        d.genX(2, 1) = c2;
        d.genX(2, 2) = n2;
        d.genX(2, 3) = k2;
        return ga::IsUnique(d, types, 2, "New");
    };
    EXPECT_TRUE(rows(1.125, 0, 0)) << "exactly the resolution apart";
    EXPECT_FALSE(rows(1.1, 0, 0));
    // The continuous values are equal here, so the differences of 7 and 9 in the other two columns
    // are all that could make the member look distinct.
    EXPECT_FALSE(rows(1.0, 7, 9)) << "noise and constant inputs do not count";
}

struct MutationCase {
    const char* name;
    const char* type;
    double v;
    // Chooses the small step over the large one. The discrete cases move to a neighbouring value
    // with either setting.
    bool small;
    // Must list each draw of the path taken, including those whose value has no effect, because
    // the test also checks that none is left.
    std::deque<double> draws;
    double expected;
};

void PrintTo(const MutationCase& c, std::ostream* os) {
    *os << c.name;
}

class Mutation : public ::testing::TestWithParam<MutationCase> {};

TEST_P(Mutation, StaysFeasible) {
    const MutationCase& c = GetParam();
    OptModel m;
    if (std::string(c.type) == "Discrete")
        m.AddDiscrete("x", c.v, {1, 2, 4, 8});
    else
        m.AddInput("x", c.type, c.v, 0, 10);
    ScriptedDraws draws(c.draws);
    // 0.25 scales the large step: range * (2 * draw - 1) * 0.25, so draws of 0 and 1 move by -2.5
    // and +2.5 on a range of 10.
    EXPECT_DOUBLE_EQ(ga::CreateByMutation(*m.f->ItemX("x"), m.Options(), c.v, 0.25, c.small), c.expected);
    EXPECT_EQ(draws.Left(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Genetic, Mutation,
    ::testing::Values(
        // Range 10, precision 0.01, GenSize 20: a small step is 0.005.
        MutationCase{"ContinuousSmallStepUp", "Continuous", 5, true, {0.5, 0, 0}, 5.005},
        MutationCase{"ContinuousSmallStepDown", "Continuous", 5, true, {0.49, 0, 0}, 4.995},
        // A large step of -2.5 from 1 lands below 0: the bound when its draw exceeds 0.5 ...
        MutationCase{"ContinuousBelowTheRangeTakesTheBound", "Continuous", 1, false, {0, 0.6, 0}, 0},
        // ... else a random feasible value (the fourth draw).
        MutationCase{"ContinuousBelowTheRangeTakesARandomValue", "Continuous", 1, false, {0, 0.5, 0, 0.3}, 3},
        MutationCase{"ContinuousAboveTheRangeTakesTheBound", "Continuous", 9, false, {1, 0, 0.7}, 10},
        MutationCase{"IntegerSmallStepDown", "Integer", 4, true, {0.2}, 3},
        // A large step floors: 10 * (2 * 0.45 - 1) * 0.25 = -0.25 gives -1.
        MutationCase{"IntegerLargeStepFloors", "Integer", 4, false, {0.45}, 3},
        MutationCase{"IntegerOutsideTakesARandomValue", "Integer", 0, true, {0.1, 0.55}, 6},
        MutationCase{"DiscreteInnerValueStepsUp", "Discrete", 2, false, {0.7}, 4},
        MutationCase{"DiscreteInnerValueStepsDown", "Discrete", 4, true, {0.1}, 2},
        MutationCase{"DiscreteFirstValueSteppingDownTakesARandomValue", "Discrete", 1, false, {0.2, 0.8}, 8}),
    [](const auto& p) { return std::string(p.param.name); });

// A population that holds no further distinct member stops with an error
// instead of searching for ever.
TEST(Genetic, AllDuplicatePopulationEndsWithAnError) {
    OptModel m;
    // Neither a constant nor a noise input counts towards uniqueness, so any second member is a
    // duplicate of the first.
    m.AddInput("k", "Constant", 3, 0, 0);
    m.AddInput("n", "Noise", 4, 0, 0);
    auto y = m.AddResponse("y", [](FakeBook& b) { return qel::Variant(b.Num("$A$1")); });
    m.AddGoal("g", y, "Mean", "<=", 0.0);
    GAData d;
    m.opt.InitVars(d, *m.f, nullptr);
    TestDesktop desktop;
    Headless().status.Initialize();
    // Both routines run on the same data, so NewGen starts from whatever the failed CreateGen left
    // behind. The routine's name also forms the expected start of the error source.
    for (const char* routine : {"CreateGen", "NewGen"}) {
        const qel::Error e = ErrorOf([&] {
            if (std::string(routine) == "CreateGen")
                ga::CreateGen(d);
            else
                ga::NewGen(d);
        });
        EXPECT_EQ(e.Number(), 1004) << routine;
        EXPECT_EQ(
            e.Source().rfind(std::string(routine) + "\r\nin qelopt3.alg_m_GeneticAlgorithm." + routine, 0),
            0u)
            << e.Source();
        EXPECT_NE(e.Description().find("No further distinct member"), std::string::npos) << e.Description();
    }
}

TEST(Genetic, StartSolutionEqualToTheMinimumMakesRowTwoTheMaximum) {
    OptModel m;
    m.AddInput("x", "Integer", 0, 0, 10);
    // Starts on its own minimum of 1, as x does on 0, so the start solution is the member with
    // each input at its minimum.
    m.AddInput("z", "Continuous", 1, 1, 3);
    auto y = m.AddResponse("y", [](FakeBook& b) { return qel::Variant(b.Num("$A$1")); });
    m.AddGoal("g", y, "Mean", "<=", 0.0);
    GAData d;
    m.opt.InitVars(d, *m.f, nullptr);
    TestDesktop desktop;
    Headless().status.Initialize();
    // Has to come before CreateGen: it puts the start values into row 1, against which the further
    // members are compared.
    ga::LoadInitialSolution(d);
    ga::CreateGen(d);
    // A member with both inputs at their minimum would repeat row 1, so the one with both at their
    // maximum, 10 and 3, takes row 2.
    EXPECT_EQ(d.genX(2, 1), 10.0);
    EXPECT_EQ(d.genX(2, 2), 3.0);
    // The remaining rows depend on random draws, so they are checked for bounds and distinctness
    // and not for fixed values.
    for (long r = 3; r <= 20; ++r) {
        EXPECT_TRUE(ga::inBounds(*m.f->ItemX("x"), d.genX(r, 1)));
        EXPECT_TRUE(ga::IsUnique(d, {"Integer", "Continuous"}, r, "New"));
    }
}

TEST(Genetic, InfeasibleStartValueIsReplacedWithANotice) {
    OptModel m;
    // 7.5 lies within the bounds but is not an integer, which alone makes it infeasible.
    m.AddInput("x", "Integer", 7.5, 0, 10);
    m.AddInput("z", "Integer", 10, 0, 10);
    GAData d;
    d.f = m.f.get();
    d.genX.Resize(20, 2);
    // Records the message boxes and must exist before the call that raises one. A count of exactly
    // 1 also shows that the second input raised none.
    qel::msgbox::Script script;
    ga::LoadInitialSolution(d);
    ASSERT_EQ(script.Count(), 1u);
    EXPECT_EQ(script.Last().request.prompt, "Infeasible starting value for variable 1 will be replaced.");
    EXPECT_EQ(script.Last().request.title, "Ombrel");
    // The replacement goes to the model's cell as well as to row 1 of genX, and the two must
    // agree. Its value is random, so only its being whole is checked.
    const double x = m.Num("$A$1");
    EXPECT_EQ(x, std::floor(x));
    EXPECT_EQ(d.genX(1, 1), x);
    EXPECT_EQ(d.genX(1, 2), 10.0) << "a start value on SearchMax is feasible";
}

// ---- stopping ----

// The best member by generation; the run ends at the first generation whose
// best is unchanged and at least genOfBest + MaxGens.
TEST(Genetic, StopAfterNoChangeEndsSixGenerationsIn) {
    OptModel m;
    m.Options().StopRule = "Stop after no change";
    m.Options().MaxGens = 3;
    m.AddInput("x", "Continuous", 5, 0, 10);
    auto y = m.AddResponse("y", [](FakeBook& b) { return qel::Variant(b.Num("$A$1")); });
    m.AddGoal("g", y, "Mean", "<=", 0.0);
    GAData d;
    m.opt.InitVars(d, *m.f, nullptr);
    d.genP(1, 2) = 1; // never all met
    TestDesktop desktop;
    Headless().status.Initialize();
    // The best member changes in every generation up to 4, then stays.
    const double best[] = {5, 4.9, 4.8, 4.7, 4.6, 4.6, 4.6, 4.6, 4.6};
    // Stays negative until a generation ends the run, which also stops the loop.
    long ended = -1;
    for (long g = 0; g <= 8 && ended < 0; ++g) {
        d.genCount = g;
        d.genX(1, 1) = best[g];
        alg_m_XLinterface::PrintGen(d);
        // Generation 0 is reported but not tested for stopping, as there is no earlier best to
        // compare it with.
        if (g >= 1 && ga::OptimizationComplete(d)) ended = g;
    }
    // The last new best, 4.6, arrives in generation 4 and leaves genOfBest at 3. Generation 5 is
    // unchanged but below 3 + 3, so generation 6 is the first to meet both conditions.
    EXPECT_EQ(ended, 6);
    EXPECT_EQ(d.genOfBest, 3);
}

TEST(Genetic, ReportArgumentsCarryTheBestMember) {
    OptModel m;
    m.Options().StoreYs = "Yes";
    m.AddInput("x", "Continuous", 2, 0, 10);
    m.AddInput("z", "Continuous", 3, 0, 10);
    auto a = m.AddResponse("a", [](FakeBook&) { return qel::Variant(0.0); });
    auto b = m.AddResponse("b", [](FakeBook&) { return qel::Variant(0.0); });
    m.AddConstraint("c1", b, "StDev", "<=", 0.5);
    m.AddConstraint("c2", a, "pnc", "<=", 0.0);
    m.AddGoal("g1", a, "Mean", ">=", 1.0);
    GAData d;
    m.opt.InitVars(d, *m.f, nullptr);
    TestDesktop desktop;
    Headless().status.Initialize();
    // Means of a and b, then standard deviations, then pnc: b has a standard deviation of 1 and a
    // has a pnc of 0.3.
    const double y[] = {1.5, 7, 0.25, 1, 0.3, 0.2};
    for (int c = 0; c < 6; ++c)
        d.genY(1, c + 1) = y[c];
    d.genX(1, 1) = 2;
    d.genX(1, 2) = 3;
    // Set by hand, since ComputePLevels is not called here; it equals the sum of the two
    // constraint deviations, 1 and 0.3.
    d.genP(1, 1) = 1.3;
    d.genCount = 4;
    d.genOfBest = 2;
    alg_m_XLinterface::PrintGen(d);
    // ASSERT, because the lines below index into the report and its arguments.
    ASSERT_EQ(m.reports.size(), 1u);
    const qel::MacroArgs& r = m.reports[0];
    ASSERT_EQ(r.size(), 7u);
    EXPECT_EQ(r[0].Array().Data(), (std::vector<double>{2, 3}));
    EXPECT_EQ(r[1].Array().Data(), (std::vector<double>(y, y + 6)));
    EXPECT_EQ(r[2].Array().Data(), (std::vector<double>{1, 0.3})) << "StDev of b, pnc of a";
    // c1 misses by (1 - 0.5) / 0.5 = 1; c2 has a requirement of zero, so its distance of 0.3
    // counts as it is.
    EXPECT_EQ(r[3].Array().Data(), (std::vector<double>{1, std::fabs(0.3 - 0)}));
    EXPECT_EQ(r[4].Array().Data(), (std::vector<double>{1.5}));
    // The whole genP row of the best member: the constraints first, then three priority levels, of
    // which none was filled.
    EXPECT_EQ(r[5].Array().Data(), (std::vector<double>{1.3, 0, 0, 0}));
    EXPECT_EQ(r[6].Value(), qel::Variant(4L));
    EXPECT_EQ(Headless().status.statusLabel(), "Printing Generation 4 ");
    EXPECT_EQ(d.xBest(1), 2.0);
}

TEST(Genetic, ReportWithoutConstraintsOrGoalsPassesTheSixteenBitZero) {
    // Each pass leaves out one kind: the first has a constraint and no goal, the second a goal and
    // no constraint.
    for (bool goals : {false, true}) {
        OptModel m;
        m.AddInput("x", "Continuous", 2, 0, 10);
        auto a = m.AddResponse("a", [](FakeBook&) { return qel::Variant(0.0); });
        if (goals)
            m.AddGoal("g", a, "Mean", "<=", 0.0);
        else
            m.AddConstraint("c", a, "Mean", "<=", 0.0);
        GAData d;
        m.opt.InitVars(d, *m.f, nullptr);
        TestDesktop desktop;
        Headless().status.Initialize();
        alg_m_XLinterface::PrintGen(d);
        const qel::MacroArgs& r = m.reports.at(0);
        // Arguments 2 and 3 carry the constraints' values and deviations, argument 4 the goals'
        // values. Whichever kind is missing is passed as a 16-bit integer instead of an array.
        EXPECT_EQ(r[2].IsInt16(), goals);
        EXPECT_EQ(r[3].IsInt16(), goals);
        EXPECT_EQ(r[4].IsInt16(), !goals);
        for (int k : {2, 3, 4}) {
            // The arguments of the kind that is present hold arrays, so their integer value is not
            // asked for.
            if (r[static_cast<std::size_t>(k)].IsInt16()) {
                EXPECT_EQ(r[static_cast<std::size_t>(k)].Int16Value(), 0);
            }
        }
    }
}

} // namespace
