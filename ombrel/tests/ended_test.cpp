// Runs that end before they are done, by a Cancel or by an error: the input
// cells as the user chose or as they were, and no results written, or those of
// the run before kept.
#include "ombrel_fixture.h"

#include "qelopt3/forms.h"

#include "qel/msgbox.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using namespace ombreltest;

namespace {

struct CancelCase {
    const char* name;
    int answer;
};

void PrintTo(const CancelCase& c, std::ostream* os) {
    *os << c.name;
}

class Cancel : public ::testing::TestWithParam<CancelCase> {};

TEST_P(Cancel, AtGenerationThreeLeavesWhatTheUserChose) {
    Front f;
    Parabola(f, 100);
    // x starts at a value that a formula gives: No must give back the formula.
    f.model->Range("W9").SetValue(15.0);
    f.model->Range("W1").SetFormula("=W9");
    f.Put("Goals", 1, "Target", -1.0); // never met
    f.Option("MaxGens", 30.0);
    f.desktop.onYield = [] {
        if (qelopt3::Headless().status.statusLabel() == "Creating Generation 3")
            qelopt3::Headless().status.CancelButton_Click();
    };
    qel::msgbox::Script script;
    script.Answer(GetParam().answer);
    f.session->Optimise(*f.model);
    EXPECT_EQ(script.Shown()[0].request.prompt, "Keep best solution found so far?");
    qelxl::Worksheet& r = f.Sheet("Ombrel Results");
    EXPECT_EQ(f.Num(r, "A5"), 2.0) << "generations 0 to 2 reported";
    EXPECT_TRUE(r.Range("A6").Value().IsEmpty()) << "no final population";
    EXPECT_EQ(f.Num(*f.model, "W1"), GetParam().answer == qel::vbYes ? f.Num(r, "B5") : 15.0);
    if (GetParam().answer == qel::vbNo) {
        EXPECT_EQ(f.model->Range("W1").Formula(), "=W9");
    }
}

INSTANTIATE_TEST_SUITE_P(Front, Cancel,
                         ::testing::Values(CancelCase{"Yes", qel::vbYes}, CancelCase{"No", qel::vbNo}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(Front, OptimiseStoppedByAnErrorPutsTheInputsBack) {
    Front f;
    Parabola(f);
    // A weight the model computes: text for the members below 10.
    f.model->Range("W9").SetFormula("=IF(W1<10,\"heavy\",1)");
    f.Put("Goals", 1, "Weight", "W9");
    f.app.Calculate();
    qel::msgbox::Script script;
    qelopt3::testing::ErrorFormWatch errors;
    f.session->Optimise(*f.model);
    ASSERT_EQ(errors.Count(), 1);
    EXPECT_EQ(errors.Text().rfind("Error 515:  ", 0), 0u) << errors.Text();
    EXPECT_EQ(f.Num(*f.model, "W1"), 15.0);
}

struct CommandCase {
    const char* name;
    Member member;
};

void PrintTo(const CommandCase& c, std::ostream* os) {
    *os << c.name;
}

class EndedByAnError : public ::testing::TestWithParam<CommandCase> {};

// y = 2x with a goal on its mean, recalculated between the user's macros, of
// which the first does not exist: the first recalculation fails, the error
// form says so, and nothing is written.
TEST_P(EndedByAnError, WritesNothing) {
    Front f;
    f.model->Range("W1").SetValue(1.0);
    f.model->Range("W2").SetFormula("=2*W1");
    f.Continuous(1, "x", "W1", 0.01, 2);
    f.Put("Parameters", 1, "xKeeps", "Dont Keep");
    f.Put("Responses", 1, "id", "y");
    f.Put("Responses", 1, "Formula", "W2");
    f.Put("Responses", 1, "DesiredRespStDev", 1.0);
    f.Put("Goals", 1, "id", "g");
    f.Put("Goals", 1, "y", "W2");
    f.Put("Goals", 1, "Aspect", "Mean");
    f.Put("Goals", 1, "Oper", "<=");
    f.Put("Goals", 1, "Target", 0.0);
    f.Option("beforeMacro", "NoSuchMacro");
    f.app.Calculate();
    qel::msgbox::Script script;
    qelopt3::testing::ErrorFormWatch errors;
    ((*f.session).*GetParam().member)(*f.model);
    EXPECT_EQ(errors.Count(), 1);
    EXPECT_FALSE(f.AnyResults());
    EXPECT_EQ(&f.app.ActiveSheet(), f.model);
    EXPECT_EQ(f.Num(*f.model, "W1"), 1.0);
}

INSTANTIATE_TEST_SUITE_P(
    Front, EndedByAnError,
    ::testing::Values(CommandCase{"Optimise", &ombrel::Session::Optimise},
                      CommandCase{"MonteCarlo", &ombrel::Session::MonteCarlo},
                      CommandCase{"SensitivityAnalysis", &ombrel::Session::SensitivityAnalysis},
                      CommandCase{"ToleranceAllocation", &ombrel::Session::ToleranceAllocation}),
    [](const auto& p) { return std::string(p.param.name); });

// A Monte Carlo run that an error ends keeps the results of the run before:
// y = sqrt(x), and x drawn below 0 the second time.
TEST(Front, MonteCarloEndedByAnErrorKeepsTheResultsBefore) {
    Front f;
    f.model->Range("W1").SetValue(10.0);
    f.model->Range("W2").SetFormula("=SQRT(W1)");
    f.NormalNoise(1, "x", "W1", 10, 1);
    f.Put("Responses", 1, "id", "y");
    f.Put("Responses", 1, "Formula", "W2");
    f.Option("numTrials", 200.0);
    f.Option("randSeed", 4537.0);
    f.app.Calculate();
    qel::msgbox::Script script;
    qelopt3::testing::ErrorFormWatch errors;
    f.session->MonteCarlo(*f.model);
    ASSERT_EQ(errors.Count(), 0) << errors.Text();
    qelxl::Worksheet& r = f.Sheet("MC Results");
    const double mean = f.Num(r, "C2");
    f.model->Activate();
    f.Put("Parameters", 1, "DistParam1", 0.0);
    f.session->MonteCarlo(*f.model);
    EXPECT_EQ(errors.Count(), 1);
    EXPECT_EQ(f.Text(r, "C1"), "Mean");
    EXPECT_EQ(f.Num(r, "C2"), mean);
    EXPECT_EQ(&f.app.ActiveSheet(), f.model);
    EXPECT_EQ(f.Num(*f.model, "W1"), 10.0);
}

} // namespace
