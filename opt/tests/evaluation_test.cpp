// What a member yields: deterministic values with the limit test, Taylor
// moments through the derivatives of every response, a Monte Carlo run, and
// the derivative routines with their error paths.
#include "mc_fixture.h"
#include "opt_fixture.h"
#include "qelopt3/alg_m_Evaluation.h"
#include "qelopt3/alg_m_Util.h"
#include "qelopt3/c_MonteCarlo.h"
#include "test_util.h"

#include "qel/error.h"
#include "qel/msgbox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

using namespace qelopt3;
using namespace qelopt3::testing;
namespace ev = qelopt3::alg_m_Evaluation;

namespace {

// A record over the model as a run's start leaves it.
GAData Record(OptModel& m, long rows = 1) {
    GAData d;
    // A plain pointer into the model: the record does not own it, so the model must outlive the
    // record.
    d.f = m.f.get();
    d.xl = m.book;
    // The library object is shared by all tests. Setting the workbook and both macro names here
    // replaces whatever an earlier test left behind, so options must be changed before the record
    // is built.
    Library().xl = m.book;
    Library().beforeMacro = m.Options().beforeMacro;
    Library().afterMacro = m.Options().afterMacro;
    d.genX.Resize(rows, m.f->CountX());
    // Each response takes three columns: value, standard deviation and PNC. One row is enough when
    // the responses are not stored per member.
    d.genY.Resize(m.Options().StoreYs == "Yes" ? rows : 1, 3 * m.f->CountY());
    return d;
}

// The probability that a standard normal value exceeds z. By symmetry it also gives the lower tail
// at distance z.
double UpperTail(double z) {
    return 0.5 * std::erfc(z / std::sqrt(2.0));
}

// ---- deterministic ----

struct LimitCase {
    const char* name;
    double y;
    // Both a default Field and an empty text stand for "no limit".
    Field lsl, usl;
    double pnc;
};

// GoogleTest finds this overload through the argument's namespace and uses it in failure messages;
// without it the struct would be printed as raw bytes.
void PrintTo(const LimitCase& c, std::ostream* os) {
    *os << c.name;
}

class Deterministic : public ::testing::TestWithParam<LimitCase> {};

TEST_P(Deterministic, LimitTestGivesThePnc) {
    const LimitCase& c = GetParam();
    OptModel m;
    // The response equals this input. Two cases lie far outside the input's range of -100 to 100,
    // which plays no part in evaluating a member.
    m.AddInput("x", "Continuous", c.y, -100, 100);
    m.AddResponse(
        "y", [](FakeBook& b) { return qel::Variant(b.Num("$A$1")); }, c.lsl, c.usl);
    GAData d = Record(m);
    ev::Deterministic_Ys(d, 1);
    EXPECT_EQ(d.genY(1, 1), c.y);
    // A deterministic value has no spread, so the second column is 0.
    EXPECT_EQ(d.genY(1, 2), 0.0);
    EXPECT_EQ(d.genY(1, 3), c.pnc);
}

// Limits are inclusive: 1 and 9 both pass a range of 1 to 9. The cases with large negative values
// show that an empty lower limit is not read as 0, since they would then fail.
INSTANTIATE_TEST_SUITE_P(Evaluation, Deterministic,
                         ::testing::Values(LimitCase{"Inside", 5, 1.0, 9.0, 0},
                                           LimitCase{"OnTheLowerLimit", 1, 1.0, 9.0, 0},
                                           LimitCase{"OnTheUpperLimit", 9, 1.0, 9.0, 0},
                                           LimitCase{"BelowTheLowerLimit", 0.5, 1.0, 9.0, 1},
                                           LimitCase{"AboveTheUpperLimit", 9.5, 1.0, 9.0, 1},
                                           LimitCase{"BothLimitsEmpty", 1e9, {}, {}, 0},
                                           LimitCase{"EmptyTextLimits", -1e9, "", "", 0},
                                           LimitCase{"OnlyAnUpperLimit", -50, {}, 0.0, 0}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(Evaluation, DeterministicLimitCellWithTextStopsWith515) {
    OptModel m;
    m.AddInput("x", "Continuous", 3, 0, 10);
    // The limit is given as a cell, so its content is not known to be text until the member is
    // evaluated.
    auto limit = m.book->Cell("$D$1", "abc");
    m.AddResponse(
        "y", [](FakeBook& b) { return qel::Variant(b.Num("$A$1")); }, {}, Field(RangePtr(limit)));
    GAData d = Record(m);
    const qel::Error e = ErrorOf([&] { ev::Deterministic_Ys(d, 1); });
    EXPECT_EQ(e.Number(), 515);
    EXPECT_EQ(
        e.Source().rfind("Deterministic_Ys\r\nin qelopt3.alg_m_Evaluation.Deterministic_Ys at line ", 0), 0u)
        << e.Source();
    // Besides raising the error, the routine shows the user the offending cell, once.
    EXPECT_EQ(limit->shown, 1);
}

TEST(Evaluation, WithoutStoredResponsesEachMemberOverwritesRowOne) {
    for (const char* store : {"No", "Yes"}) {
        OptModel m;
        m.Options().StoreYs = store;
        auto x = m.AddInput("x", "Continuous", 0, 0, 10);
        m.AddResponse("y", [](FakeBook& b) { return qel::Variant(10 * b.Num("$A$1")); });
        GAData d = Record(m, 5);
        x->SetValue(3.0);
        m.book->Calculate();
        ev::Deterministic_Ys(d, 3);
        x->SetValue(4.0);
        m.book->Calculate();
        ev::Deterministic_Ys(d, 5);
        if (std::string(store) == "No") {
            // Members 3 and 5 both wrote to row 1, so what remains is the last result, 10 * 4 =
            // 40.
            ASSERT_EQ(d.genY.Rows(), 1);
            EXPECT_EQ(d.genY(1, 1), 40.0);
        } else {
            // Row 1 stays at 0 because member 1 was not evaluated; members 3 and 5 each have their
            // own row.
            EXPECT_EQ(d.genY(1, 1), 0.0);
            EXPECT_EQ(d.genY(3, 1), 30.0);
            EXPECT_EQ(d.genY(5, 1), 40.0);
        }
    }
}

// ---- sensitivity analysis ----

struct TaylorCase {
    // Text of the option that selects the derivative method. Both methods must meet the same
    // expectations.
    const char* name;
    const char* derivs;
};

void PrintTo(const TaylorCase& c, std::ostream* os) {
    *os << c.name;
}

class Taylor : public ::testing::TestWithParam<TaylorCase> {};

// y = 3a + 4b with sd(a) = 1 and sd(b) = 2: the cell's value and sqrt(9 + 64).
TEST_P(Taylor, LinearModelGivesTheCellValueAndRootOfSeventyThree) {
    OptModel m;
    m.Options().Derivs = GetParam().derivs;
    m.AddInput("a", "Continuous", 2, 0, 10, 1.0);
    // One spread is given as a number and the other as a cell, so both forms of the field are read
    // in a single run.
    auto sdb = m.book->Cell("$D$2", 2.0);
    m.AddInput("b", "Continuous", 5, 0, 10, Field(RangePtr(sdb)));
    m.AddResponse("y", [](FakeBook& b) { return qel::Variant(3 * b.Num("$A$1") + 4 * b.Num("$A$2")); });
    GAData d = Record(m);
    ev::SensAnalysis_Ys(d, 1, 1);
    // 3 * 2 + 4 * 5 = 26. It is the cell's own value, hence the tight tolerance; the deviation
    // below rests on numerical slopes and is allowed more.
    EXPECT_NEAR(d.genY(1, 1), 26.0, 1e-12);
    EXPECT_NEAR(d.genY(1, 2), std::sqrt(73.0), 1e-7);
    // Both inputs must be back at their starting values, or the next member would be evaluated
    // from a perturbed model.
    EXPECT_EQ(m.Num("$A$1"), 2.0);
    EXPECT_EQ(m.Num("$A$2"), 5.0);
}

// y = a^2: order 2 shifts the mean by sd(a)^2 (half the second derivative 2
// times the variance); order 1 does not.
TEST_P(Taylor, SquareShiftsTheMeanAtOrderTwo) {
    OptModel m;
    m.Options().Derivs = GetParam().derivs;
    m.AddInput("a", "Continuous", 3, 0, 10, 0.5);
    m.AddResponse("y", [](FakeBook& b) { return qel::Variant(b.Num("$A$1") * b.Num("$A$1")); });
    GAData d = Record(m);
    ev::SensAnalysis_Ys(d, 1, 2);
    // The shift is 0.5 * 2 * 0.5^2 = 0.25, added to 3^2 = 9.
    EXPECT_NEAR(d.genY(1, 1), 9.0 + 0.25, 1e-6);
    // The deviation uses the slope alone even at order 2: 6 * 0.5 = 3. A second-order variance
    // term would add 0.125 to the variance of 9 and give about 3.02.
    EXPECT_NEAR(d.genY(1, 2), 6 * 0.5, 1e-6);
    ev::SensAnalysis_Ys(d, 1, 1);
    // The same record is evaluated again at order 1, and the row is overwritten without the shift.
    EXPECT_NEAR(d.genY(1, 1), 9.0, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Evaluation, Taylor,
                         ::testing::Values(TaylorCase{"Quick", "Quick"}, TaylorCase{"Accurate", "Accurate"}),
                         [](const auto& p) { return std::string(p.param.name); });

struct PncCase {
    const char* name;
    double sd; // of the one input, y = x at 10
    Field lsl, usl;
    double pnc;
};

void PrintTo(const PncCase& c, std::ostream* os) {
    *os << c.name;
}

class TaylorPnc : public ::testing::TestWithParam<PncCase> {};

TEST_P(TaylorPnc, NormalTailsCappedAtOne) {
    const PncCase& c = GetParam();
    OptModel m;
    m.AddInput("x", "Continuous", 10, 0, 20, c.sd);
    m.AddResponse(
        "y", [](FakeBook& b) { return qel::Variant(b.Num("$A$1")); }, c.lsl, c.usl);
    GAData d = Record(m);
    ev::SensAnalysis_Ys(d, 1, 1);
    EXPECT_NEAR(d.genY(1, 3), c.pnc, 1e-12);
    // The slope of y = x is 1, so the input's spread passes through unchanged.
    EXPECT_NEAR(d.genY(1, 2), c.sd, 1e-9);
}

// The distance to a limit is divided by the spread: (13 - 10) / 2 = 1.5 and (10 - 5) / 2 = 2.5. In
// the crossed case each tail is about 0.69, so the sum of 1.38 is cut to 1. Without spread that
// division is impossible, and the value is compared with the limits directly, which are again
// inclusive.
INSTANTIATE_TEST_SUITE_P(Evaluation, TaylorPnc,
                         ::testing::Values(PncCase{"UpperTail", 2, {}, 13.0, UpperTail(1.5)},
                                           PncCase{"LowerTail", 2, 5.0, {}, UpperTail(2.5)},
                                           PncCase{"BothTails", 1, 8.0, 11.0, UpperTail(2) + UpperTail(1)},
                                           // Both limits crossed (lsl above usl): the tails sum past 1.
                                           PncCase{"CappedAtOne", 1, 10.5, 9.5, 1.0},
                                           PncCase{"NoSpreadInside", 0, 5.0, 15.0, 0.0},
                                           PncCase{"NoSpreadOnTheLimit", 0, 10.0, {}, 0.0},
                                           PncCase{"NoSpreadBelowTheLowerLimit", 0, 10.5, {}, 1.0},
                                           PncCase{"NoSpreadAboveTheUpperLimit", 0, {}, 9.5, 1.0}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(Evaluation, AllSpreadsZeroGiveZeroAndAPncOfZeroOrOne) {
    OptModel m;
    // A constant has no spread in the analysis, even though 3 is entered for it here. Together
    // with the zero spread of x this leaves no variance at all.
    m.AddInput("k", "Constant", 4, 0, 0, 3.0);
    m.AddInput("x", "Continuous", 2, 0, 10, 0.0);
    m.AddResponse(
        "y", [](FakeBook& b) { return qel::Variant(b.Num("$A$1") * b.Num("$A$2")); }, {}, 7.0);
    GAData d = Record(m);
    ev::SensAnalysis_Ys(d, 1, 2);
    EXPECT_EQ(d.genY(1, 1), 8.0);
    EXPECT_EQ(d.genY(1, 2), 0.0);
    // The fixed value 4 * 2 = 8 lies above the upper limit of 7, so the PNC is 1.
    EXPECT_EQ(d.genY(1, 3), 1.0);
}

TEST(Evaluation, NegativeSpreadCellStopsWith517) {
    OptModel m;
    // The sign can be judged only when the cell is read, so the error appears during evaluation
    // and the cell is shown to the user.
    auto sd = m.book->Cell("$D$1", -1.0);
    m.AddInput("x", "Continuous", 2, 0, 10, Field(RangePtr(sd)));
    m.AddResponse("y", [](FakeBook& b) { return qel::Variant(b.Num("$A$1")); });
    GAData d = Record(m);
    const qel::Error e = ErrorOf([&] { ev::SensAnalysis_Ys(d, 1, 1); });
    EXPECT_EQ(e.Number(), 517);
    EXPECT_EQ(e.Source().rfind("SensAnalysis_Ys\r\nin qelopt3.alg_m_Evaluation.SensAnalysis_Ys at line 2", 0),
              0u)
        << e.Source();
    EXPECT_EQ(sd->shown, 1);
}

// ---- Monte Carlo ----

TEST(Evaluation, MonteCarloWritesTheRunsMomentsAndTheUpperPncBound) {
    McModel mc;
    auto input = mc.AddInput("x", Normal(10, 1));
    mc.AddResponse(
        "y", [](FakeBook& b) { return qel::Variant(2 * b.Num("$A$1") + 1); }, 0.0, 1000.0);
    mc.Load(200, 50);
    mc.mc.refreshRate(10);
    mc.mc.alpha(0.05);
    c_Options& o = *mc.f->Options;
    o.StoreYs = "Yes";
    GAData d;
    d.f = mc.f.get();
    // The record borrows the simulation object; MonteCarlo_Ys runs it and then copies its
    // statistics.
    d.mc = &mc.mc;
    d.xl = mc.book;
    d.genX.Resize(2, 1);
    d.genY.Resize(2, 3);
    ev::MonteCarlo_Ys(d, 2);
    // Member 2 writes to row 2 because storing is on. The values must be exactly those of the run,
    // since they are copied and not computed again.
    EXPECT_EQ(d.genY(2, 1), mc.mc.yStats(1, 1));
    EXPECT_EQ(d.genY(2, 2), mc.mc.yStats(1, 2));
    // The expected mean is 2 * 10 + 1 = 21 with a deviation of 2. The tolerance is three standard
    // errors for 200 trials, about 0.42.
    EXPECT_NEAR(d.genY(2, 1), 21, 3 * 2 / std::sqrt(200.0));
    // No trial falls outside 0 to 1000, so the plain estimate would be 0. The stored value is the
    // upper bound p that solves (1 - p)^200 = 0.05, about 0.0149.
    EXPECT_NEAR(d.genY(2, 3), 1 - std::pow(0.05, 1.0 / 200), 1e-12);
    EXPECT_EQ(input->Formula(), "=C1") << "the noise input keeps its formula";
}

TEST(Evaluation, MonteCarloRunThatFailsRaises519) {
    McModel mc;
    auto bad = std::make_shared<TestDist>([](double u) { return u; });
    // Makes the distribution refuse while the run is going on. MonteCarlo_Ys must turn a failed
    // run into an error of its own, so that the caller does not take the row for a result.
    bad->refuseAt = 3;
    mc.AddInput("x", bad);
    mc.AddResponse("y", [](FakeBook& b) { return qel::Variant(b.Num("$A$1")); });
    mc.Load(100, 50);
    mc.mc.refreshRate(10);
    GAData d;
    d.f = mc.f.get();
    d.mc = &mc.mc;
    d.xl = mc.book;
    d.genX.Resize(1, 1);
    d.genY.Resize(1, 3);
    const qel::Error e = ErrorOf([&] { ev::MonteCarlo_Ys(d, 1); });
    EXPECT_EQ(e.Number(), 519);
    EXPECT_EQ(e.Source().rfind("MonteCarlo_Ys\r\nin qelopt3.alg_m_Evaluation.MonteCarlo_Ys at line 5", 0), 0u)
        << e.Source();
}

// ---- derivatives of every response ----

using DerivRoutine = void (*)(GAData&, Matrix&, Matrix&, const Array1<double>&, long);

// Couples a derivative routine with a name for the test output. The two routines share one
// signature, which lets the same tests run against both.
struct Method {
    const char* name;
    DerivRoutine run;
};
void PrintTo(const Method& m, std::ostream* os) {
    *os << m.name;
}
const Method kQuick{"Quick", &ev::CalcAllDerivsQuick};
const Method kAccurate{"Accurate", &ev::CalcAllDerivsAccurate};

// Runs the chosen routine on a model and keeps both result matrices for the test to examine, with
// a row per response and a column per input.
class Derivs : public ::testing::TestWithParam<Method> {
protected:
    // The spreads must be given in the order in which the inputs were added, one for each input.
    // They are copied from a zero-based vector to a one-based array.
    void Run(OptModel& m, const std::vector<double>& sds, long order) {
        GAData d = Record(m);
        Array1<double> s(static_cast<long>(sds.size()));
        for (std::size_t j = 0; j < sds.size(); ++j)
            s(static_cast<long>(j) + 1) = sds[j];
        // The matrices are sized here, before the call, from the model's counts.
        first.Resize(m.f->CountY(), m.f->CountX());
        second.Resize(m.f->CountY(), m.f->CountX());
        GetParam().run(d, first, second, s, order);
    }
    Matrix first, second;
};

// The values the input took while a derivative was taken.
struct Seen {
    std::vector<double> xs;
    // The returned function keeps a pointer to this object, so the object must neither move nor go
    // out of scope while the model can still recalculate.
    FakeBook::Fn Square(const std::string& cell) {
        return [this, cell](FakeBook& b) {
            const double x = b.Num(cell);
            xs.push_back(x);
            return qel::Variant(x * x + 1);
        };
    }
    // The distance of the farthest recorded value from x0, which is the first step for a method
    // that then shrinks its steps.
    double LargestStep(double x0) const {
        double h = 0;
        for (double x : xs)
            h = std::max(h, std::fabs(x - x0));
        return h;
    }
};

TEST_P(Derivs, InputAtZeroTakesItsOwnFirstStep) {
    OptModel m;
    Seen seen;
    m.AddInput("x", "Continuous", 0, -1, 1, 1.0);
    m.AddResponse("y", seen.Square("$A$1"));
    // Drops values recorded while the model was built, so that the list holds the routine's own
    // evaluations.
    seen.xs.clear();
    Run(m, {1.0}, 2);
    // A step relative to the value would be 0 at x = 0 and the quotient would divide by it. Each
    // method therefore has a fixed step for this case.
    const double step = GetParam().run == kQuick.run ? 0.0001 : 0.2;
    EXPECT_DOUBLE_EQ(seen.LargestStep(0), step);
    EXPECT_NEAR(first(1, 1), 0.0, 1e-9);
    // The quick method divides by the square of 0.0001, so a rounding error of 1e-16 grows to
    // about 1e-8; hence the wider tolerance.
    EXPECT_NEAR(second(1, 1), 2.0, 1e-5);
    EXPECT_EQ(m.Num("$A$1"), 0.0);
}

// y is an error value where the input is above (or away from) its value x0 = 2.
TEST_P(Derivs, ErrorValuesRuleOutOnlyTheDifferencesThatNeedThem) {
    for (bool bothSides : {false, true}) {
        OptModel m;
        m.AddInput("x", "Continuous", 2, 0, 10, 1.0);
        m.AddResponse("y", [bothSides](FakeBook& b) {
            const double x = b.Num("$A$1");
            // In the first pass the model fails above 2 only, which leaves the lower neighbour
            // usable. In the second it fails on both sides and just the centre remains.
            const bool bad = bothSides ? x != 2 : x > 2;
            return bad ? qel::Variant(qel::CellError{2007}) : qel::Variant(x * x);
        });
        m.AddResponse("z", [](FakeBook& b) { return qel::Variant(5 * b.Num("$A$1")); });
        Run(m, {1.0}, 2);
        const double h = 2 * 0.0001;
        if (bothSides) {
            // With no valid neighbour there is no difference to form, and the slope is reported as
            // 0.
            EXPECT_EQ(first(1, 1), 0.0);
        } else if (GetParam().run == kQuick.run) {
            // The backward difference of x^2 is 4 - h = 3.9998 with h = 0.0002.
            EXPECT_DOUBLE_EQ(first(1, 1), (4 - (2 - h) * (2 - h)) / h);
        } else {
            // One-sided differences: the extrapolation, made for central
            // ones, only gets near the slope.
            EXPECT_NEAR(first(1, 1), 4.0, 0.02);
        }
        // A second difference needs both neighbours and the centre, so it is 0 in both passes.
        EXPECT_EQ(second(1, 1), 0.0);
        EXPECT_NEAR(first(2, 1), 5.0, 1e-9) << "the other response keeps its central difference";
        EXPECT_EQ(m.Num("$A$1"), 2.0);
    }
}

TEST(Evaluation, QuickStepIsNegativeForANegativeValue) {
    OptModel m;
    Seen seen;
    m.AddInput("x", "Continuous", -2, -5, 5, 1.0);
    m.AddResponse("y", seen.Square("$A$1"));
    seen.xs.clear();
    GAData d = Record(m);
    Matrix first(1, 1), second(1, 1);
    Array1<double> s(1);
    s(1) = 1;
    ev::CalcAllDerivsQuick(d, first, second, s, 2);
    // Three evaluations are enough for one input. The first is already at x0 + h, so the centre
    // value is read without recalculating the model.
    ASSERT_EQ(seen.xs.size(), 3u);
    EXPECT_DOUBLE_EQ(seen.xs[0], -2 + -2 * 0.0001) << "x0 + h with h = x0 / 10000";
    // The negative step changes the sign of numerator and denominator alike, so the slope keeps
    // its sign.
    EXPECT_NEAR(first(1, 1), -4.0, 1e-9);
    EXPECT_NEAR(second(1, 1), 2.0, 1e-4);
}

TEST_P(Derivs, OrderOneLeavesSecondDerivativesZero) {
    OptModel m;
    Seen seen;
    m.AddInput("x", "Continuous", 3, 0, 10, 1.0);
    m.AddResponse("y", seen.Square("$A$1"));
    Run(m, {1.0}, 1);
    EXPECT_NEAR(first(1, 1), 6.0, 1e-6);
    // The true second derivative is 2; at order 1 it is not computed and the 0 from sizing
    // remains.
    EXPECT_EQ(second(1, 1), 0.0);
}

TEST_P(Derivs, ConstantAndZeroSpreadInputsAreNotTouched) {
    OptModel m;
    auto k = m.AddInput("k", "Constant", 4, 0, 0, 1.0);
    auto z = m.AddInput("z", "Continuous", 2, 0, 10, 0.0);
    m.AddInput("x", "Continuous", 3, 0, 10, 1.0);
    // The true slopes for k and z are 2 * 3 = 6 and 4 * 3 = 12. They are reported as 0 because an
    // input without spread adds nothing to the variance, which saves the recalculations.
    m.AddResponse("y",
                  [](FakeBook& b) { return qel::Variant(b.Num("$A$1") * b.Num("$A$2") * b.Num("$A$3")); });
    // Counting writes is stricter than comparing values: writing the old value back would go
    // unnoticed otherwise, but would still cost a recalculation.
    const int kBefore = k->writes, zBefore = z->writes;
    Run(m, {1.0, 0.0, 1.0}, 2);
    EXPECT_EQ(k->writes, kBefore);
    EXPECT_EQ(z->writes, zBefore);
    EXPECT_EQ(first(1, 1), 0.0);
    EXPECT_EQ(first(1, 2), 0.0);
    EXPECT_NEAR(first(1, 3), 8.0, 1e-6);
}

TEST_P(Derivs, NoiseInputKeepsItsFormula) {
    OptModel m;
    m.book->Cell("$C$1", 3.0);
    auto noise = m.book->FormulaCell("$A$1", "=C1", [](FakeBook& b) { return qel::Variant(b.Num("$C$1")); });
    m.f->AddX("n");
    // The input is built by hand because its mean has to be a formula cell, not a plain number.
    auto x = m.f->ItemX("n");
    x->xType = "Noise";
    x->mean = noise;
    m.f->CalcSequence(1, 1);
    m.AddResponse("y", [](FakeBook& b) { return qel::Variant(2 * b.Num("$A$1")); });
    Run(m, {0.5}, 1);
    EXPECT_NEAR(first(1, 1), 2.0, 1e-6);
    // Perturbing the input replaces the formula by a number, so the routine has to restore the
    // formula and not just the value.
    EXPECT_EQ(noise->Formula(), "=C1");
}

INSTANTIATE_TEST_SUITE_P(Evaluation, Derivs, ::testing::Values(kQuick, kAccurate),
                         [](const auto& p) { return std::string(p.param.name); });

// A response cell that raises on its nth read.
class BrokenCell : public FakeCell {
public:
    BrokenCell(FakeBook& book, int failAt) : FakeCell(book, "$B$9"), failAt_(failAt) {}
    qel::Variant Value() override {
        // Tests for equality, so exactly one read fails and later reads work again. This lets the
        // clean-up after the error be observed.
        if (++reads_ == failAt_) qel::Raise(1004, "Book1", "Cell refused");
        return 1.0;
    }

private:
    int failAt_;
    int reads_ = 0;
};

TEST(Evaluation, QuickDerivativesFailingPutEveryInputBackAndRenumber) {
    OptModel m;
    m.book->Cell("$C$1", 3.0);
    auto noise = m.book->FormulaCell("$A$1", "=C1", [](FakeBook& b) { return qel::Variant(b.Num("$C$1")); });
    m.f->AddX("n");
    m.f->ItemX("n")->xType = "Noise";
    m.f->ItemX("n")->mean = noise;
    m.f->CalcSequence(1, 1);
    auto x = m.AddInput("x", "Continuous", 2, 0, 10, 1.0);
    m.AddResponse("y", [](FakeBook& b) { return qel::Variant(b.Num("$A$1") + b.Num("$A$2")); });
    // The second response fails on its fifth read: input 2, at x0 - h.
    m.f->AddY("broken");
    // The count is one read for the centre, two for input 1 and two for input 2; the fifth is the
    // last of these.
    m.f->ItemY("broken")->Formula = std::make_shared<BrokenCell>(*m.book, 5);
    GAData d = Record(m);
    Matrix first(2, 2), second(2, 2);
    Array1<double> s(2);
    s(1) = 0.5;
    s(2) = 1.0;
    const qel::Error e = ErrorOf([&] { ev::CalcAllDerivsQuick(d, first, second, s, 1); });
    // A fixed offset is added to the original number: 1004 - 2147221504 = -2147220500. Callers
    // that look for 1004 itself would not find it.
    EXPECT_EQ(e.Number(), 1004 - 2147221504);
    EXPECT_EQ(e.Source(), "CalcAllDerivsQuick");
    // Response and input are named by position, both counted from 1.
    EXPECT_EQ(e.Description(), "Cell refused while computing the derivative of Y2 with respect to X2");
    EXPECT_EQ(noise->Formula(), "=C1");
    EXPECT_EQ(x->Value(), qel::Variant(2.0)) << "x0, not x0 - h";
}

TEST(Evaluation, QuickDerivativesFailingRecalculationKeepNoiseFormula) {
    OptModel m;
    m.book->Cell("$C$1", 3.0);
    auto noise = m.book->FormulaCell("$A$1", "=C1", [](FakeBook& b) { return qel::Variant(b.Num("$C$1")); });
    m.f->AddX("n");
    m.f->ItemX("n")->xType = "Noise";
    m.f->ItemX("n")->mean = noise;
    m.f->CalcSequence(1, 1);
    m.AddResponse("y", [](FakeBook& b) { return qel::Variant(b.Num("$A$1")); });
    GAData d = Record(m);
    // Relative to the calculations already made while the model was built, so the failure falls
    // inside the derivative routine.
    m.book->failCalculationAfter = m.book->calculations + 1;
    Matrix first(1, 1), second(1, 1);
    Array1<double> s(1);
    s(1) = 0.5;
    const qel::Error e = ErrorOf([&] { ev::CalcAllDerivsQuick(d, first, second, s, 1); });
    EXPECT_EQ(e.Number(), 1004 - 2147221504);
    // A failing recalculation belongs to no single response, so no response or input is added to
    // the text.
    EXPECT_EQ(e.Description(), "Calculation failed");
    EXPECT_EQ(noise->Formula(), "=C1");
}

TEST(Evaluation, AccurateMethodWithAMissingAfterMacroEndsWithTheQuickMethodsError) {
    OptModel m;
    m.Options().Derivs = "Accurate";
    // Must be set before Record, which copies the name to the library. The accurate method fails
    // on the missing macro, the quick method is tried instead and fails on it too, so the error
    // that comes out names the quick routine.
    m.Options().afterMacro = "Missing.Macro";
    m.AddInput("x", "Continuous", 2, 0, 10, 1.0);
    m.AddResponse("y", [](FakeBook& b) { return qel::Variant(b.Num("$A$1")); });
    GAData d = Record(m);
    const qel::Error e = ErrorOf([&] { ev::SensAnalysis_Ys(d, 1, 1); });
    EXPECT_EQ(e.Number(), 1004 - 2147221504);
    EXPECT_EQ(
        e.Source().rfind("CalcAllDerivsQuick\r\nin qelopt3.alg_m_Evaluation.SensAnalysis_Ys at line 3", 0),
        0u)
        << e.Source();
    EXPECT_NE(e.Description().find("Missing.Macro"), std::string::npos) << e.Description();
    EXPECT_EQ(m.Num("$A$1"), 2.0);
}

TEST(Evaluation, AccurateMethodFallsBackToQuickForTheWholeMember) {
    OptModel m;
    m.Options().Derivs = "Accurate";
    m.AddInput("x", "Continuous", 2, 0, 10, 1.0);
    m.AddInput("z", "Continuous", 3, 0, 10, 1.0);
    m.AddResponse("y", [](FakeBook& b) {
        const double x = b.Num("$A$1");
        return qel::Variant(x * x * x + 2 * b.Num("$A$2"));
    });
    GAData d = Record(m);
    Matrix first(1, 2), second(1, 2);
    Array1<double> s(2);
    s(1) = s(2) = 1.0;
    // The after-macro refuses once, while the second input is perturbed: the
    // error is dropped and the quick method computes both columns.
    Library().afterMacro = "Flaky";
    // Lets the macro fail a single time; if it kept failing, the quick method would fail as well
    // and there would be no result to examine.
    bool failed = false;
    FakeBook& book = *m.book;
    m.book->macros["Flaky"] = [&] {
        // $A$2 differs from 3 only when the second input is being perturbed. The first column has
        // then been finished by the accurate method, and the test shows that it is computed again
        // rather than kept.
        if (!failed && book.Num("$A$2") != 3) {
            failed = true;
            qel::Raise(1004, "Book1", "refused once");
        }
    };
    const int before = m.book->calculations;
    ev::CalcAllDerivsAccurate(d, first, second, s, 1);
    EXPECT_TRUE(failed);
    // A central difference of x^3 is 3 x^2 + h^2 (h = 0.0002); the
    // extrapolation would give 12 to about 1e-10.
    EXPECT_NEAR(first(1, 1), 12 + 4e-8, 5e-9) << "a quick column";
    EXPECT_NEAR(first(1, 2), 2.0, 1e-9);
    // The quick method alone needs three recalculations for each of the two inputs.
    EXPECT_GE(m.book->calculations - before, 6);
    EXPECT_EQ(m.Num("$A$1"), 2.0);
    EXPECT_EQ(m.Num("$A$2"), 3.0);
    // The library object outlives this test, while the macro exists in this test's workbook alone.
    Library().afterMacro.clear();
}

// ---- the Monte Carlo moments about the mean ----

class Moments : public ::testing::TestWithParam<double> {};

// Y = X + c with X ~ Normal(10, 2): the moments must not depend on c.
TEST_P(Moments, AgreeWithATwoPassReference) {
    const double c = GetParam();
    McModel mc;
    mc.AddInput("x", Normal(10, 2));
    mc.AddResponse("y", [c](FakeBook& b) { return qel::Variant(b.Num("$A$1") + c); });
    mc.Load(2000, 500);
    mc.mc.refreshRate(1000);
    mc.mc.alpha(0.05);
    ASSERT_TRUE(mc.mc.RunMC(false, true));
    // The number of trials is taken from the run and not assumed to be the 2000 that were loaded.
    const long n = mc.mc.LastTrial();
    const double dn = static_cast<double>(n);
    // The first pass finds the mean and the second sums powers of the deviations. Raw powers would
    // not do as a reference: at c = 1e7 the fourth power is near 1e28, and a double's 16 digits
    // would lose the deviations completely.
    double mean = 0;
    for (long t = 1; t <= n; ++t)
        mean += mc.mc.yUnsorted(1, t);
    mean /= dn;
    double s2 = 0, s3 = 0, s4 = 0;
    for (long t = 1; t <= n; ++t) {
        const double e = mc.mc.yUnsorted(1, t) - mean;
        s2 += e * e;
        s3 += e * e * e;
        s4 += e * e * e * e;
    }
    // The deviation divides by n - 1, while the third and fourth moments below divide by n. The
    // run's statistics must follow the same mixture to agree within 1e-9.
    const double sd = std::sqrt(s2 / (dn - 1));
    const double skew = s3 / dn / (sd * sd * sd), kurt = s4 / dn / (sd * sd * sd * sd);
    EXPECT_NEAR(mc.mc.yStats(1, 2), sd, 1e-9 * sd);
    // The skewness of a normal sample is close to 0, where a purely relative tolerance would
    // shrink to nothing; the floor of 1 prevents that.
    EXPECT_NEAR(mc.mc.yStats(1, 3), skew, 1e-9 * std::max(1.0, std::fabs(skew)));
    EXPECT_NEAR(mc.mc.yStats(1, 4), kurt, 1e-9 * kurt);
    EXPECT_NEAR(mc.mc.yStats(1, 2), 2.0, 0.2);
    // This is the plain kurtosis, 3 for a normal distribution, and not the excess over 3. The
    // tolerance leaves room for sampling error.
    EXPECT_NEAR(mc.mc.yStats(1, 4), 3.0, 0.5);
}

// GoogleTest accepts only letters, digits and underscores in these names, so the shift is
// converted to an integer before it becomes text.
INSTANTIATE_TEST_SUITE_P(Evaluation, Moments, ::testing::Values(0.0, 1e4, 1e7), [](const auto& p) {
    return p.param == 0 ? std::string("MeanTen") : "Shifted" + std::to_string(static_cast<long>(p.param));
});

} // namespace
