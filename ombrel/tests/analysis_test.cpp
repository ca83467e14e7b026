// Sensitivity analysis and tolerance allocation: their figures on "SA
// Results" and "Allocation Results", and an allocation that is refused.
#include "ombrel_fixture.h"

#include "qel/msgbox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

using namespace ombreltest;

namespace {

// y = 3a - 2b with sd(a) = 0.5 and sd(b) = 1: mean 3 * 2 - 2 * 4, sd sqrt(2.25 + 4).
TEST(Front, SensitivityAnalysisGivesTheExactMoments) {
    Front f;
    f.model->Range("W1").SetValue(2.0);
    f.model->Range("W2").SetValue(4.0);
    f.model->Range("W3").SetFormula("=3*W1-2*W2");
    f.Continuous(1, "a", "W1", 0.5);
    f.Continuous(2, "b", "W2", 1.0);
    f.Put("Responses", 1, "id", "y");
    f.Put("Responses", 1, "Formula", "W3");
    f.Put("Responses", 1, "usl", 0.0);
    f.app.Calculate();
    qel::msgbox::Script script;
    qelopt3::testing::ErrorFormWatch errors;
    f.session->SensitivityAnalysis(*f.model);
    ASSERT_EQ(errors.Count(), 0) << errors.Text();
    qelxl::Worksheet& r = f.Sheet("SA Results");
    EXPECT_EQ(&f.app.ActiveSheet(), &r);
    EXPECT_EQ(f.Text(r, "B1"), "y");
    EXPECT_EQ(f.Num(r, "B2"), -2.0) << "equation value";
    EXPECT_NEAR(f.Num(r, "B3"), -2.0, 1e-9) << "mean";
    EXPECT_NEAR(f.Num(r, "B5"), std::sqrt(6.25), 1e-9) << "standard deviation";
    EXPECT_NEAR(f.Num(r, "B7"), 0.5 * std::erfc(2 / 2.5 / std::sqrt(2.0)), 1e-9) << "PNC above the USL";
    EXPECT_EQ(f.Text(r, "A10"), "Input");
    EXPECT_NEAR(f.Num(r, "D11"), 3.0, 1e-9);
    EXPECT_NEAR(f.Num(r, "D12"), -2.0, 1e-9);
    EXPECT_NEAR(f.Num(r, "F11"), 2.25 / 6.25, 1e-9);
    EXPECT_NEAR(f.Num(r, "F12"), 4 / 6.25, 1e-9);
    EXPECT_EQ(f.Num(*f.model, "W1"), 2.0);
    EXPECT_EQ(f.Num(*f.model, "W2"), 4.0);
}

// Two inputs not kept, derivatives 1 and 2, drivers 1 and 2 as costs,
// disparity 0.5, desired 1: kappa = sqrt(1/17), the inputs kappa and 2 kappa.
TEST(Front, ToleranceAllocationReproducesTheWorkedCase) {
    Front f;
    f.model->Range("W1").SetValue(1.0);
    f.model->Range("W2").SetValue(1.0);
    f.model->Range("W3").SetFormula("=W1+2*W2");
    for (long i : {1L, 2L}) {
        f.Continuous(i, i == 1 ? "a" : "b", i == 1 ? "W1" : "W2", 0.1);
        f.Put("Parameters", i, "Drivers", static_cast<double>(i));
    }
    f.Put("Responses", 1, "id", "y");
    f.Put("Responses", 1, "Formula", "W3");
    f.Put("Responses", 1, "DesiredRespStDev", 1.0);
    f.Option("useCostDrivers", true);
    f.app.Calculate();
    qel::msgbox::Script script;
    f.session->ToleranceAllocation(*f.model);
    qelxl::Worksheet& r = f.Sheet("Allocation Results");
    EXPECT_EQ(&f.app.ActiveSheet(), &r);
    EXPECT_EQ(f.Text(r, "A3"), "Input");
    EXPECT_EQ(f.Text(r, "D4"), "Dont Keep");
    const double kappa = std::sqrt(1.0 / 17);
    EXPECT_NEAR(f.Num(r, "G4"), kappa, 1e-9);
    EXPECT_NEAR(f.Num(r, "G5"), 2 * kappa, 1e-9);
    EXPECT_EQ(f.Num(*f.model, "W1"), 1.0);
}

// y = a + b in W3, a kept at a standard deviation of 0.05, b (not kept) at
// 0.1: the kept input alone gives y a standard deviation of 0.05.
void KeptAndFree(Front& f) {
    f.model->Range("W1").SetValue(1.0);
    f.model->Range("W2").SetValue(1.0);
    f.model->Range("W3").SetFormula("=W1+W2");
    f.Continuous(1, "a", "W1", 0.05);
    f.Put("Parameters", 1, "xKeeps", "Keep");
    f.Continuous(2, "b", "W2", 0.1);
    f.Put("Parameters", 2, "xKeeps", "Dont Keep");
    f.Put("Responses", 1, "id", "y");
    f.Put("Responses", 1, "Formula", "W3");
    f.app.Calculate();
}

struct AllocationRefusalCase {
    const char* name;
    double desired;
    std::string message; // after "Responses row <row> (y): "
};

void PrintTo(const AllocationRefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class AllocationRefusal : public ::testing::TestWithParam<AllocationRefusalCase> {};

// A refused allocation writes nothing: the results of the run before stay as
// they were, behind the model sheet.
TEST_P(AllocationRefusal, WritesNothingAndLeavesTheModelInFront) {
    const AllocationRefusalCase& c = GetParam();
    Front f;
    KeptAndFree(f);
    f.Put("Responses", 1, "DesiredRespStDev", 0.25);
    qel::msgbox::Script script;
    f.session->ToleranceAllocation(*f.model);
    qelxl::Worksheet& r = f.Sheet("Allocation Results");
    EXPECT_EQ(f.Num(r, "G4"), 0.05) << "the kept input keeps its spread";
    const double before = f.Num(r, "G5");
    ASSERT_NEAR(before, std::sqrt(0.25 * 0.25 - 0.05 * 0.05), 1e-6) << "b takes what the kept a leaves";
    f.model->Activate();
    f.Put("Responses", 1, "DesiredRespStDev", c.desired);
    qel::msgbox::Script refused;
    qelopt3::testing::ErrorFormWatch errors;
    f.session->ToleranceAllocation(*f.model);
    ASSERT_EQ(refused.Count(), 1u) << Prompts(refused);
    EXPECT_EQ(refused.Last().request.prompt, At(f, "Responses", 1, "y") + c.message);
    EXPECT_EQ(errors.Count(), 0) << errors.Text();
    EXPECT_EQ(&f.app.ActiveSheet(), f.model);
    EXPECT_EQ(f.Num(r, "B2"), 0.25) << "the run before";
    EXPECT_EQ(f.Num(r, "G4"), 0.05);
    EXPECT_EQ(f.Num(r, "G5"), before);
    EXPECT_EQ(f.Num(*f.model, "W1"), 1.0);
    EXPECT_EQ(f.Num(*f.model, "W2"), 1.0);
}

INSTANTIATE_TEST_SUITE_P(
    Front, AllocationRefusal,
    ::testing::Values(
        AllocationRefusalCase{"NegativeTarget", -0.06, "DesiredRespStDev can't be a negative number."},
        AllocationRefusalCase{"TargetBelowWhatTheKeptInputsGive", 0.04,
                              "the inputs kept (xKeeps Keep) alone give a standard deviation of "
                              "0.05, more than the DesiredRespStDev of 0.04: nothing is left to "
                              "allocate to the others."},
        AllocationRefusalCase{"TargetZero", 0.0,
                              "the inputs kept (xKeeps Keep) alone give a standard deviation of "
                              "0.05, more than the DesiredRespStDev of 0: nothing is left to "
                              "allocate to the others."}),
    [](const auto& p) { return std::string(p.param.name); });

// y = a + b with a and b normal (0, 1), correlated 0.9: sensitivity analysis
// propagates them as independent, sd sqrt(2) where Monte Carlo gives about
// 1.95, and says so beside the standard deviation. x2 = a follows one of
// them only, and says nothing.
TEST(Front, SensitivityAnalysisSaysItLeavesTheCorrelationsOut) {
    Front f;
    f.model->Range("W1").SetValue(0.0);
    f.model->Range("W2").SetValue(0.0);
    f.model->Range("W3").SetFormula("=W1+W2");
    f.model->Range("W4").SetFormula("=W1");
    f.NormalNoise(1, "a", "W1", 0, 1);
    f.NormalNoise(2, "b", "W2", 0, 1);
    f.Put("Responses", 1, "id", "y");
    f.Put("Responses", 1, "Formula", "W3");
    f.Put("Responses", 2, "id", "x2");
    f.Put("Responses", 2, "Formula", "W4");
    f.Put("Correlations", 1, "X1", "a");
    f.Put("Correlations", 1, "X2", "b");
    f.Put("Correlations", 1, "Coefficient", 0.9);
    f.app.Calculate();
    qel::msgbox::Script script;
    qelopt3::testing::ErrorFormWatch errors;
    f.session->SensitivityAnalysis(*f.model);
    ASSERT_EQ(errors.Count(), 0) << errors.Text();
    qelxl::Worksheet& r = f.Sheet("SA Results");
    EXPECT_EQ(f.Text(r, "A5"), "StDev");
    EXPECT_NEAR(f.Num(r, "B5"), std::sqrt(2.0), 1e-3);
    EXPECT_EQ(f.Text(r, "C5"),
              "Correlations not included (a with b): sensitivity analysis takes the inputs as independent. "
              "Monte Carlo includes them.");
    EXPECT_EQ(f.Text(r, "B14"), "x2");
    EXPECT_EQ(f.Text(r, "A18"), "StDev");
    EXPECT_TRUE(r.Range("C18").Value().IsEmpty());
}

} // namespace
