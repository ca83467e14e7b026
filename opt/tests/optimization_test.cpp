// Whole optimisations on the in-memory spreadsheet: how runs stop, the
// enumeration of small search spaces, the user's Cancel, bad input stopped
// through the error form with the input cells back, and the trace texts.
#include "mc_fixture.h"
#include "opt_fixture.h"
#include "qelopt3/alg_m_Util.h"
#include "qelopt3/c_MonteCarlo.h"
#include "test_util.h"

#include "qel/msgbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

using namespace qelopt3;
using namespace qelopt3::testing;

namespace {

// y = (x - 7)^2 + z + 1 with x an integer from 0 to 20 starting at 15 and z
// from 0 to 2 starting at 1, and a goal y <= 0 that no member meets, so that
// runs go their full length.
struct Parabola : OptModel {
    // The cells of x and y are kept for constraints and goals; z is reached through its address
    // A2.
    std::shared_ptr<FakeCell> x, y;
    Parabola() {
        x = AddInput("x", "Integer", 15, 0, 20);
        AddInput("z", "Continuous", 1, 0, 2);
        // At the start y is (15 - 7)^2 + 1 + 1 = 66. The least value, at x = 7 and z = 0, is 0 + 0
        // + 1 = 1, which still misses the goal of 0.
        y = AddResponse("y", [](FakeBook& b) {
            const double d = b.Num("$A$1") - 7;
            return qel::Variant(d * d + b.Num("$A$2") + 1);
        });
        AddGoal("g", y, "Mean", "<=", 0.0);
    }
};

// One stop rule with its limit and the generation numbers its reports must carry, the starting
// generation 0 included.
struct StopCase {
    const char* name;
    const char* rule;
    long maxGens;
    std::vector<long> generations;
};

// GoogleTest finds this overload by the argument's type and prints the case's name instead of the
// bytes of the struct.
void PrintTo(const StopCase& c, std::ostream* os) {
    *os << c.name;
}

class Stopping : public ::testing::TestWithParam<StopCase> {};

TEST_P(Stopping, FixedNumberOfGenerations) {
    const StopCase& c = GetParam();
    TestDesktop desktop;
    Parabola m;
    // Replaces the rule and the limit set by the OptModel constructor; this has to happen before
    // Optimize reads them.
    m.Options().StopRule = c.rule;
    m.Options().MaxGens = c.maxGens;
    qel::msgbox::Script script;
    // Collects the text of the error form, so that a run that fails shows its cause in the
    // assertion message.
    ErrorFormWatch errors;
    ASSERT_TRUE(m.Optimize()) << errors.Text();
    EXPECT_EQ(m.Generations(), c.generations);
    ASSERT_EQ(m.finals.size(), 1u);
    // The closing message must be the last box of the run.
    EXPECT_EQ(script.Last().request.prompt, "Optimization run is complete.");
    EXPECT_EQ(script.Last().request.title, "Ombrel");
    // In Excel, setting the status bar to False hands it back to the application, so False and not
    // an empty text is expected.
    EXPECT_EQ(m.book->statusBar, qel::Variant(false)) << "the bar given back";
    EXPECT_FALSE(Headless().status.Visible());
    EXPECT_TRUE(m.book->screenUpdating);
}

// The last argument builds the test names from the case names, which may therefore hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Optimization, Stopping,
                         ::testing::Values(StopCase{"FixedOne", "Stop after fixed #", 1, {0, 1}},
                                           StopCase{"FixedThree", "Stop after fixed #", 3, {0, 1, 2, 3}}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(Optimization, AllLevelsMetEndTheRunAtOnce) {
    TestDesktop desktop;
    OptModel m;
    // Far more generations than needed: if meeting the goal did not end the run, the list of
    // reports would show it at once.
    m.Options().MaxGens = 500;
    auto x = m.AddInput("x", "Integer", 3, 0, 30);
    // The response is x itself, at most 30, so each member meets the goal of 100 and the run ends
    // after generation 1.
    auto y = m.AddResponse("y", [](FakeBook& b) { return qel::Variant(b.Num("$A$1")); });
    m.AddGoal("g", y, "Mean", "<=", 100.0);
    qel::msgbox::Script script;
    ASSERT_TRUE(m.Optimize());
    EXPECT_EQ(m.Generations(), (std::vector<long>{0, 1}));
    ASSERT_EQ(m.finals.size(), 1u);
    // Argument 2 of the final report holds the levels by member and column. With the goal met, the
    // first four columns of member 1 are all zero.
    const qel::DoubleArray& genP = m.finals[0].at(2).Array();
    for (long k = 1; k <= 4; ++k)
        EXPECT_EQ(genP(1, k), 0.0);
}

// Two integer inputs of 3 and 4 values: 12 alternatives, fewer than two
// populations of 20, so one generation holds them all.
TEST(Optimization, SmallSearchSpaceIsEnumeratedInOneGeneration) {
    TestDesktop desktop;
    OptModel m;
    // Rule and limit are chosen to differ from what the enumeration needs, so the checks below can
    // tell that the run replaced them.
    m.Options().StopRule = "Stop after no change";
    m.Options().MaxGens = 10;
    m.AddInput("a", "Integer", 1, 1, 3);
    m.AddInput("b", "Integer", 1, 1, 4);
    auto y = m.AddResponse("y", [](FakeBook& b) { return qel::Variant(b.Num("$A$1") + b.Num("$A$2")); });
    // The largest sum is 3 + 4 = 7, so the goal stays out of reach and cannot be what ends the
    // run.
    m.AddGoal("g", y, "Mean", ">=", 100.0);
    qel::msgbox::Script script;
    ASSERT_TRUE(m.Optimize());
    EXPECT_EQ(script.Shown().front().request.prompt,
              "There are not enough X values to explore.  A simple enumerative search will be performed.");
    // The run writes its changed settings back into the caller's options: 3 * 4 = 12 members, a
    // fixed number of generations, and one of them.
    EXPECT_EQ(m.Options().GenSize, 12);
    EXPECT_EQ(m.Options().StopRule, "Stop after fixed #");
    EXPECT_EQ(m.Options().MaxGens, 1);
    EXPECT_EQ(m.Generations(), (std::vector<long>{0, 1}));
    ASSERT_EQ(m.finals.size(), 1u);
    const qel::DoubleArray& genX = m.finals[0].at(0).Array();
    ASSERT_EQ(genX.Rows(), 12);
    // A set drops duplicates, so 12 entries from 12 rows mean that no pair of values occurs twice.
    std::set<std::pair<double, double>> members;
    for (long r = 1; r <= 12; ++r)
        members.insert({genX(r, 1), genX(r, 2)});
    EXPECT_EQ(members.size(), 12u);
    EXPECT_EQ(genX(1, 1) + genX(1, 2), 7.0) << "the best of them ranks first";
}

// The button the user presses when asked whether to keep the best solution.
struct CancelCase {
    const char* name;
    int answer;
};

void PrintTo(const CancelCase& c, std::ostream* os) {
    *os << c.name;
}

class Cancel : public ::testing::TestWithParam<CancelCase> {};

// Cancels while generation 3 is being created, then checks the cells for each answer. Yes leaves
// the best member in the input cells; No brings back the start, formulas included.
TEST_P(Cancel, AtGenerationThreeLetsTheUserChoose) {
    TestDesktop desktop;
    Parabola m;
    // Leaves room after generation 3, so that it is the cancel that ends the run.
    m.Options().MaxGens = 20;
    // z's start value comes from a formula, which No must give back as a formula.
    m.book->Cell("$C$2", 1.0);
    // Puts the formula into A2, the cell that the response function reads for z, and makes it the
    // input's mean.
    m.f->ItemX("z")->mean =
        m.book->FormulaCell("$A$2", "=C2", [](FakeBook& b) { return qel::Variant(b.Num("$C$2")); });
    m.book->Cell("$C$3", 2.0);
    // A noise input in A3, also fed by a formula. It is not searched, so its formula must come
    // back whichever button is pressed.
    auto noise = m.book->FormulaCell("$A$3", "=C3", [](FakeBook& b) { return qel::Variant(b.Num("$C$3")); });
    m.f->AddX("n");
    m.f->ItemX("n")->xType = "Noise";
    m.f->ItemX("n")->mean = noise;
    m.f->CalcSequence(3, 3);
    // The click is made from inside the run, when it yields to the desktop. Waiting for this label
    // fixes the moment: generations 0, 1 and 2 have been reported by then, and 3 has not.
    desktop.onYield = [] {
        if (Headless().status.statusLabel() == "Creating Generation 3")
            Headless().status.CancelButton_Click();
    };
    qel::msgbox::Script script;
    // The answer has to be queued before the run starts, since the question comes up inside
    // Optimize.
    script.Answer(GetParam().answer);
    ErrorFormWatch errors;
    ASSERT_TRUE(m.Optimize()) << "a cancelled run is no failure";
    EXPECT_EQ(errors.Count(), 0);
    EXPECT_EQ(desktop.beeps, 1);
    EXPECT_EQ(script.Shown().front().request.prompt, "Keep best solution found so far?");
    EXPECT_EQ(script.Shown().front().request.buttons, qel::vbYesNo);
    EXPECT_EQ(m.Generations(), (std::vector<long>{0, 1, 2})) << "no report after the cancel";
    EXPECT_TRUE(m.finals.empty());
    // Argument 0 of the last report is the best member so far, counted from 1 in the order of the
    // inputs: x, then z.
    const qel::DoubleArray& best = m.reports.back().at(0).Array();
    if (GetParam().answer == qel::vbYes) {
        EXPECT_EQ(m.Num("$A$1"), best(1));
        EXPECT_EQ(m.Num("$A$2"), best(2));
    } else {
        EXPECT_EQ(m.Num("$A$1"), 15.0);
        EXPECT_EQ(m.Num("$A$2"), 1.0);
        // The value 1 alone would not show whether the formula or merely its result was put back.
        EXPECT_EQ(m.f->ItemX("z")->mean->Formula(), "=C2");
        // The reverse case: x started as a plain number and must not turn into a formula.
        EXPECT_FALSE(m.f->ItemX("x")->mean->HasFormula());
    }
    // Holds for both answers.
    EXPECT_EQ(noise->Formula(), "=C3");
    EXPECT_EQ(m.book->statusBar, qel::Variant(false));
    EXPECT_TRUE(m.book->screenUpdating);
}

INSTANTIATE_TEST_SUITE_P(Optimization, Cancel,
                         ::testing::Values(CancelCase{"KeepTheBest", qel::vbYes},
                                           CancelCase{"BackToTheStart", qel::vbNo}),
                         [](const auto& p) { return std::string(p.param.name); });

// ---- bad input: stopped through the error form, the inputs back ----

struct BadCase {
    // A way to damage a sound model, and how the error form's text must then begin.
    const char* name;
    std::function<void(Parabola&)> spoil;
    std::string shown; // the start of the error form's text
};

void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}

class BadInput : public ::testing::TestWithParam<BadCase> {};

// Each case breaks one thing in a model with a decision input, a real-valued input and a noise
// input. Whatever the error and wherever it arises, the run must return false, show the form once
// and leave the input cells as they were.
TEST_P(BadInput, StopsTheRunWithTheInputsBack) {
    TestDesktop desktop;
    Parabola m;
    m.Options().MaxGens = 5;
    m.book->Cell("$C$3", 2.0);
    auto noise = m.book->FormulaCell("$A$3", "=C3", [](FakeBook& b) { return qel::Variant(b.Num("$C$3")); });
    m.f->AddX("n");
    auto n = m.f->ItemX("n");
    n->xType = "Noise";
    n->mean = noise;
    n->dist = {Normal(2, 1)};
    n->needsRecalc = true;
    m.f->CalcSequence(3, 3);
    // Comes last in the set-up, so that a case can also replace parts of the noise input or remove
    // a report macro.
    GetParam().spoil(m);
    qel::msgbox::Script script;
    ErrorFormWatch errors;
    EXPECT_FALSE(m.Optimize());
    ASSERT_EQ(errors.Count(), 1);
    // Searching backwards from position 0 can match only at the start, so this is a test of the
    // prefix; the trail after it is left open.
    EXPECT_EQ(errors.Text().rfind(GetParam().shown, 0), 0u) << errors.Text();
    // The line number itself is not compared; only the procedure has to appear in the trail.
    EXPECT_NE(errors.Text().find("\r\nin qelopt3.c_Optimization.Optimize at line "), std::string::npos);
    EXPECT_EQ(m.Num("$A$1"), 15.0);
    EXPECT_EQ(m.Num("$A$2"), 1.0);
    // The formula has to be back, not just the value 2 that it gives.
    EXPECT_EQ(noise->Formula(), "=C3");
    EXPECT_FALSE(Headless().status.Visible());
    EXPECT_TRUE(m.book->screenUpdating);
}

// Puts the bad value into D9, a cell apart from inputs and responses, so that it reaches the model
// through a cell reference.
std::shared_ptr<FakeCell> Spoilt(Parabola& m, qel::Variant v) {
    return m.book->Cell("$D$9", std::move(v));
}

INSTANTIATE_TEST_SUITE_P(
    Optimization, BadInput,
    ::testing::Values(BadCase{"RequirementWithText",
                              [](Parabola& m) {
                                  // A requirement that refers to a cell holding text; the error
                                  // must name the step that reads the levels.
                                  m.AddConstraint("c", m.y, "Mean", "<=", Field(RangePtr(Spoilt(m, "ten"))));
                              },
                              "Error 515:  Non-numeric cell value\r\nComputePLevels\r\n"},
                      BadCase{"TargetWithAnErrorValue",
                              [](Parabola& m) {
                                  m.f->ItemG("g")->Target = Field(RangePtr(Spoilt(m, qel::CellError{2007})));
                              },
                              "Error 513:  Error in cell value\r\nComputePLevels\r\n"},
                      BadCase{"NegativeWeight",
                              [](Parabola& m) { m.f->ItemG("g")->Weight = Field(RangePtr(Spoilt(m, -2.0))); },
                              "Error 517:  Negative cell value\r\nComputePLevels\r\n"},
                      BadCase{"NoiseWithBadParameters",
                              [](Parabola& m) {
                                  // The second parameter of this Normal is negative. The expected
                                  // text ends after the error number, so the wording that follows
                                  // is not checked.
                                  DistributionPtr bad = MakeDistribution();
                                  bad->distType("Normal");
                                  bad->param1(2);
                                  bad->param2(-1);
                                  m.f->ItemX("n")->dist = {bad};
                              },
                              "Error 519:  "},
                      BadCase{"ConstraintOnNoResponsesCell",
                [](Parabola& m) { m.AddConstraint("c", m.x, "Mean", ">=", 0.0); },
                "Error 1004:  Constraint 1 (Name c) is on Sheet1!$A$1, which is the cell of no response\r\nInitVars\r\n"},
        BadCase{"GoalOnNoResponsesCell",
                              [](Parabola& m) { m.AddGoal("g2", m.x, "Mean", "<=", 0.0); },
                              "Error 1004:  Goal 2 (Name g2) is on Sheet1!$A$1, which is the cell of no "
                              "response\r\nInitVars\r\n"},
                      BadCase{"MissingReportMacro",
                              [](Parabola& m) { m.book->macrosWithArgs.erase(kPrintGen); },
                              "Error 1004:  Macro not found: qelTavrin.xla!m_Ombrel.PrintGen\r\n"},
                      BadCase{"FailingUserMacro",
                              [](Parabola& m) {
                                  m.Options().beforeMacro = "Before";
                                  int runs = 0;
                                  // The count is captured by value, because the local variable is
                                  // gone when spoil returns, and mutable lets the copy go up.
                                  // Calls 1 to 30 pass and call 31 raises, so the error comes
                                  // during the run and not at the first macro call.
                                  m.book->macros["Before"] = [runs]() mutable {
                                      if (++runs > 30) qel::Raise(1004, "Book1", "Before refused");
                                  };
                              },
                              "Error 1004:  Before refused\r\n"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(Optimization, AfterClearTheRunStopsForWantOfTheApplication) {
    TestDesktop desktop;
    Parabola m;
    // Takes the application away from an optimiser that was ready to run.
    m.opt.Clear();
    qel::msgbox::Script script;
    ErrorFormWatch errors;
    EXPECT_FALSE(m.Optimize());
    ASSERT_EQ(errors.Count(), 1);
    EXPECT_EQ(errors.Text().rfind("Error 91:  ", 0), 0u) << errors.Text();
    // The trail shows that the want of the application is noticed when members are evaluated.
    EXPECT_NE(errors.Text().find("in qelopt3.alg_m_GeneticAlgorithm.EvaluateGen"), std::string::npos);
    // Setting the application alone is enough for the next run to succeed; the file name and the
    // macro names need not be given again.
    m.opt.XLApplication(m.book);
    EXPECT_TRUE(m.Optimize());
}

// The report macros' names are the library's: the last object to set them wins.
TEST(Optimization, TheNamesSetLastOnAnyObjectAreTheReports) {
    TestDesktop desktop;
    Parabola m;
    m.Options().MaxGens = 1;
    c_Optimization other;
    // Set on an object that never runs, after the model has set its own name. The file name is not
    // touched, so the key still begins with qelTavrin.xla.
    other.PrintGenMacro("m_Other.PrintGen");
    int calls = 0;
    m.book->macrosWithArgs["qelTavrin.xla!m_Other.PrintGen"] = [&calls](const qel::MacroArgs&) {
        ++calls;
        return qel::Variant();
    };
    qel::msgbox::Script script;
    ASSERT_TRUE(m.Optimize());
    // One generation gives two reports, for generations 0 and 1, and both go to the name set last.
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(m.reports.empty());
    // The name outlives both objects, so it is put back for whatever runs next.
    m.opt.PrintGenMacro("m_Ombrel.PrintGen");
}

TEST(Optimization, NoiseInputsAreBackAfterANormalRun) {
    TestDesktop desktop;
    Parabola m;
    m.Options().MaxGens = 2;
    m.book->Cell("$C$3", 2.0);
    auto noise = m.book->FormulaCell("$A$3", "=C3", [](FakeBook& b) { return qel::Variant(b.Num("$C$3")); });
    m.f->AddX("n");
    auto n = m.f->ItemX("n");
    n->xType = "Noise";
    n->mean = noise;
    // The mean of 5 differs on purpose from the 2 in the cell, so the last check can tell which of
    // them the member carried.
    n->dist = {Normal(5, 1)};
    n->needsRecalc = true;
    m.f->CalcSequence(3, 3);
    qel::msgbox::Script script;
    ASSERT_TRUE(m.Optimize());
    EXPECT_EQ(noise->Formula(), "=C3");
    // Index 3 is the noise input, added after x and z.
    EXPECT_EQ(m.reports.back().at(0).Array()(3), 5.0) << "the member carried the noise mean";
}

TEST(Optimization, MembersCanBeEvaluatedByMonteCarlo) {
    TestDesktop desktop;
    Parabola m;
    m.Options().Stats = "Monte Carlo Analysis";
    m.Options().MaxGens = 2;
    // Without a spread in the inputs the response would have none either, and the check on y(2)
    // could not hold.
    m.f->ItemX("x")->stdev = 0.5;
    m.f->ItemX("z")->stdev = 0.1;
    c_MonteCarlo mc;
    // The Monte Carlo object needs the same book and the same formulation as the optimiser, since
    // it evaluates the members on those cells.
    mc.XLApplication(m.book);
    mc.LoadFormulation(m.f);
    mc.numTrials = 60;
    mc.sampleSize = 60;
    // A fixed seed makes the samples repeatable.
    mc.randSeed = 4537;
    mc.refreshRate(10);
    mc.alpha(0.05);
    qel::msgbox::Script script;
    ErrorFormWatch errors;
    ASSERT_TRUE(m.opt.Optimize(*m.f, &mc)) << errors.Text();
    // Argument 1 of a report holds the statistics of the response; entry 2 is the spread and entry
    // 3 the upper PNC bound.
    const qel::DoubleArray& y = m.reports.back().at(1).Array();
    EXPECT_GT(y(2), 0.0) << "a spread from the run";
    EXPECT_GT(y(3), 0.0) << "the upper PNC bound";
}

// ---- the trace texts ----

struct TraceCase {
    // A trace setting and the texts it must bring up. Other boxes may come between them, but the
    // order has to hold.
    const char* name;
    const char* dbg;
    std::vector<std::string> boxes; // shown in this order, among others
};

void PrintTo(const TraceCase& c, std::ostream* os) {
    *os << c.name;
}

class Traces : public ::testing::TestWithParam<TraceCase> {};

TEST_P(Traces, NameTheirSteps) {
    TestDesktop desktop;
    Parabola m;
    m.Options().MaxGens = 3;
    // The text in dbg selects which steps announce themselves in message boxes.
    m.Options().dbg = GetParam().dbg;
    // Gives the run a constraint to work through without steering the search: y is at most (20 -
    // 7)^2 + 2 + 1 = 172, well below the 1000 required.
    m.f->AddC("c");
    auto c = m.f->ItemC("c");
    c->y = m.y;
    c->Aspect = "Mean";
    c->Oper = "<=";
    c->Reqt = 1000.0;
    qel::msgbox::Script script;
    ErrorFormWatch errors;
    ASSERT_TRUE(m.Optimize()) << errors.Text();
    // The position only moves forward, which is what makes the order count.
    std::size_t at = 0;
    for (const std::string& want : GetParam().boxes) {
        while (at < script.Count() && script.Shown()[at].request.prompt != want)
            ++at;
        // If a text is not found, the position has reached the end of the boxes and the message
        // names the text that is absent.
        ASSERT_LT(at, script.Count()) << "no box '" << want << "' in its place";
        // Steps past the match, so a text listed twice, such as saving start values, needs two
        // boxes.
        ++at;
    }
}

// In RunSteps, the 42021 alternatives are the 21 whole values of x from 0 to 20 times 2001 for z.
INSTANTIATE_TEST_SUITE_P(
    Optimization, Traces,
    ::testing::Values(
        TraceCase{"InitVars",
                  "InitVars",
                  {"InitVars", "d.f created", "d.f copied", "setting alg paramters", "sizing genX array",
                   "sizing tabu array", "sizing genY array", "sizing genP array", "sizing kids array",
                   "creating alg matrices", "saving start values", "saving start values",
                   "saving constraint sources", "saving goal sources", "InitVars complete", "RunOmbrel"}},
        TraceCase{"RunSteps",
                  "numAlternatives",
                  {"RunOmbrel", "numAlternatives", "Number of alternatives = 42021", "EvaluateGen",
                   "PrintGen", "CreateGen", "EvaluateGen", "PrintGen",
                   "OptimizationComplete for Generation 1", "NewGen"}},
        // Generation 2: every try of the operators gives a new child; no trend yet.
        TraceCase{"NewGen",
                  "NewGen",
                  {"NewGen", "1 Tries by numSmallOne", "i = 2. 1 Tries by numSmallAll",
                   "i = 3.  2 Tries by trend operator", "i = 3. 1 Tries by MinMax",
                   "i = 4. 2 Tries by numRandom", "i = 6.  starting xover & mutation."}},
        TraceCase{"EvaluateGen",
                  "EvaluateGen",
                  {"EvaluateGen", "writing X's for member 1", "Recalculating for member 1",
                   "Calculating Y's; No Statistics", "EvaluateGen", "writing X's for member 1"}},
        TraceCase{"OptimizationComplete",
                  "OptimizationComplete",
                  {"OptimizationComplete for Generation 1", "OptimizationComplete for Generation 2"}},
        TraceCase{"PrintGen", "PrintGen", {"PrintGen", "Calling qelTavrin.xla!m_Ombrel.PrintGen"}},
        TraceCase{"PrintFinalGen",
                  "PrintFinalGen",
                  {"PrintFinalGen", "Calling qelTavrin.xla!m_Ombrel.PrintFinalGen"}},
        TraceCase{"Deterministic", "Deterministic_Ys", {"Deterministic_Ys for member 1"}}),
    [](const auto& p) { return std::string(p.param.name); });

} // namespace
