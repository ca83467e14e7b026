/*
 * Tests how c_al_Allocation divides a desired response variance among inputs, and how
 * EstimRespStDev finds the response deviation that matches a given PNC. Most tests start from two
 * free inputs and alter one thing. Message boxes are captured by a Script and error forms by an
 * ErrorFormWatch, so refusals can be checked by their text.
 */
#include "qelopt3/c_al_Allocation.h"
#include "test_util.h"

#include "qel/msgbox.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace qelopt3;

namespace {

// The derivatives are 1 and 2 and the desired variance is 1. The deviations of 9 are far from any
// expected result, so one that leaked through from a free input would show.
c_al_Input TwoFreeInputs(double driver2, bool useCostDrivers) {
    c_al_Input in;
    in.DesiredRespStDev = 1;
    in.Disparity = 0.5;
    in.useCostDrivers = useCostDrivers;
    for (long i = 1; i <= 2; ++i) {
        in.xKeeps(i, c_al_Input::KEEP_NO);
        in.Derivs1(i, static_cast<double>(i));
        in.xStDevs(i, 9);
    }
    in.Drivers(1, 1);
    in.Drivers(2, driver2);
    return in;
}

// Sums the squares of derivative times allocated deviation. For free inputs alone this must give
// back the square of DesiredRespStDev.
double ResponseVariance(const c_al_Input& in, const c_al_Output& out) {
    double v = 0;
    for (long i = 1; i <= in.CountX(); ++i)
        v += std::pow(in.Derivs1(i) * out.xStDevs(i), 2);
    return v;
}

TEST(Allocation, WorkedCases) {
    c_al_Allocation al;
    {
        c_al_Input in = TwoFreeInputs(1, false);
        c_al_Output out;
        al.Allocate(in, out);
        // With equal drivers both inputs get the same deviation s, and s² * (1 + 4) = 1.
        EXPECT_NEAR(out.xStDevs(1), std::sqrt(1.0 / 5), 1e-15);
        EXPECT_NEAR(out.xStDevs(2), std::sqrt(1.0 / 5), 1e-15);
        EXPECT_NEAR(ResponseVariance(in, out), 1.0, 1e-14);
    }
    {
        c_al_Input in = TwoFreeInputs(2, true);
        c_al_Output out;
        al.Allocate(in, out);
        // The second deviation is twice the first, so s² + (2 * 2s)² = 17s² = 1.
        EXPECT_NEAR(out.xStDevs(1), std::sqrt(1.0 / 17), 1e-15);
        EXPECT_NEAR(out.xStDevs(2), 2 * std::sqrt(1.0 / 17), 1e-15);
        EXPECT_NEAR(ResponseVariance(in, out), 1.0, 1e-14);
    }
}

// Input 3 is kept at 0.6 and uses 0.36 of the variance. Input 2 has driver 0 and gets nothing, so
// input 1, with derivative 1, takes the remaining 0.64 and ends at 0.8.
TEST(Allocation, KeptInputsDriverZeroAndResizing) {
    c_al_Allocation al;
    c_al_Input in = TwoFreeInputs(0, false); // input 2: driver 0
    in.xKeeps(3, c_al_Input::KEEP_YES);
    in.Derivs1(3, 1);
    in.xStDevs(3, 0.6);
    // No derivative is set for this input, and the 0.8 expected for input 1 leaves no share of the
    // variance for it.
    in.xKeeps(4, "Maybe"); // neither: kept as it is
    in.xStDevs(4, 0.25);
    // Five inputs against three output items check that Allocate resizes the output itself.
    in.resizeArrays(5);
    c_al_Output out;
    out.resizeArrays(3);
    al.Allocate(in, out);
    ASSERT_EQ(out.CountX(), 5);
    EXPECT_NEAR(out.xStDevs(1), 0.8, 1e-15); // all of the free variance 1 - 0.36
    EXPECT_EQ(out.xStDevs(2), 0.0);
    EXPECT_EQ(out.xStDevs(3), 0.6);
    EXPECT_EQ(out.xStDevs(4), 0.25);

    // A kept deviation of 2 uses a variance of 4 where 1 is wanted. The free inputs must drop to
    // 0, not to the root of a negative number.
    in.xStDevs(3, 2.0); // the kept input alone exceeds the desired variance
    al.Allocate(in, out);
    EXPECT_EQ(out.xStDevs(1), 0.0);
    EXPECT_EQ(out.xStDevs(2), 0.0);
    EXPECT_EQ(out.xStDevs(3), 2.0);
}

// The traced d shows the limits on Disparity: 5 is cut to 1, while 0 and -3 are raised to 1E-06.
TEST(Allocation, DisparityClampedAndTraces) {
    c_al_Allocation al;
    struct Row {
        double disparity;
        const char* shown;
    } rows[] = {{5, "d = 1"}, {0, "d = 1E-06"}, {-3, "d = 1E-06"}, {0.5, "d = 0.5"}};
    for (auto r : rows) {
        // A new script for each row, so the count of six covers a single Allocate call.
        qel::msgbox::Script script;
        c_al_Input in = TwoFreeInputs(1, false);
        in.Disparity = r.disparity;
        in.dbg = "Allocate";
        c_al_Output out;
        al.Allocate(in, out);
        ASSERT_EQ(script.Count(), 6u);
        EXPECT_EQ(script.Shown()[0].request.prompt, "Allocate");
        EXPECT_EQ(script.Shown()[1].request.prompt, "var assigned = 0");
        EXPECT_EQ(script.Shown()[2].request.prompt, "var allocated = 1");
        EXPECT_EQ(script.Shown()[3].request.prompt, r.shown);
        EXPECT_EQ(script.Shown()[3].request.title, "Ombrel");
    }
}

TEST(Allocation, NegativeDesiredStDevLeavesOutputs) {
    qel::msgbox::Script script;
    c_al_Allocation al;
    c_al_Input in = TwoFreeInputs(1, false);
    in.DesiredRespStDev = -1;
    c_al_Output out;
    // A marker value, to prove that the refused call writes nothing to the output.
    out.xStDevs(1, 42);
    al.Allocate(in, out);
    EXPECT_EQ(script.Last().request.prompt,
              "Desired response standard deviation can't be a negative number.");
    EXPECT_EQ(out.xStDevs(1), 42.0);
}

// About 0.00135 of a normal distribution lies beyond three deviations. Limits 3 away from the mean
// of 7 therefore give a deviation near 1, and with both limits the PNC is doubled to reach the
// same result.
TEST(EstimRespStDev, SearchResults) {
    qel::msgbox::Script script;
    c_al_Allocation al;
    // Reference values: mpmath erfinv at 30 digits.
    EXPECT_NEAR(al.EstimRespStDev(7, 0.0013499, "", "10"), 1.000000148047248, 1e-9);
    EXPECT_NEAR(al.EstimRespStDev(7, 0.0013499, "4", ""), 1.000000148047248, 1e-9);
    EXPECT_NEAR(al.EstimRespStDev(7, 0.0026998, "4", "10"), 1.000000148047248, 1e-9);
    // The mean is outside the limit, so a PNC above 0.5 is valid here.
    EXPECT_NEAR(al.EstimRespStDev(12, 0.7, "", "10"), 3.81387880357298, 1e-9);
    EXPECT_EQ(script.Count(), 0u);
}

// Each refusal must return 0 and show its own message. The nonempty last argument adds a box with
// the method's name, so two boxes are expected, in that order.
TEST(EstimRespStDev, RefusalsTable) {
    struct Row {
        double mean, pnc;
        const char *lsl, *usl, *message;
    } rows[] = {
        {7, -0.1, "", "10", "Please enter a real number between 0 and 1 for the desired PNC."},
        {7, 1, "", "10", "Please enter a real number between 0 and 1 for the desired PNC."},
        {7, 1e-12, "", "10",
         "Can't calculate to this precision.  Please enter a larger value for the desired PNC."},
        {7, 0.01, "", "", "Can't estimate if both LSL and USL are empty."},
        {7, 0.5, "", "10", "Can't estimate; PNC can't be 0.5 or greater when the mean is in spec."},
        {12, 0.3, "", "10", "Can't estimate; PNC can't less than 0.5 when the mean is out of spec."},
        {7, 0.01, "10", "4", "Can't estimate if the LSL is greater than the USL."},
        {7, 0.01, "5", "5", "Can't estimate if the LSL is greater than the USL."},
    };
    c_al_Allocation al;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.message);
        qel::msgbox::Script script;
        EXPECT_EQ(al.EstimRespStDev(r.mean, r.pnc, r.lsl, r.usl, "x"), 0.0);
        ASSERT_EQ(script.Count(), 2u);
        EXPECT_EQ(script.Shown()[0].request.prompt, "EstimRespStDev");
        EXPECT_EQ(script.Shown()[1].request.prompt, r.message);
        EXPECT_EQ(script.Shown()[1].request.title, "Ombrel");
    }
}

// A limit that isn't a number raises a type mismatch, which must reach the error form and not a
// message box.
TEST(EstimRespStDev, BadLimitTextGoesToErrorForm) {
    qel::msgbox::Script script;
    qelopt3::testing::ErrorFormWatch errors;
    c_al_Allocation al;
    EXPECT_EQ(al.EstimRespStDev(7, 0.01, "", "ten"), 0.0);
    EXPECT_EQ(script.Count(), 0u);
    ASSERT_EQ(errors.Count(), 1);
    // Searching backwards from position 0 can only match at the start, so this checks the prefix.
    EXPECT_EQ(errors.Text().rfind("Error 13:  Type mismatch\r\n", 0), 0u);
    EXPECT_NE(errors.Text().find("\r\nin qelopt3.c_al_Allocation.EstimRespStDev at line"), std::string::npos);
}

// Writing item 3 grows the input to three, while reading item 4 or writing item 0 changes nothing.
// After shrinking to two, item 3 reads as 0 again.
TEST(Allocation, ArraysGrowOnWrite) {
    c_al_Input in;
    in.Drivers(3, 2);
    EXPECT_EQ(in.CountX(), 3);
    EXPECT_EQ(in.xKeeps(3), "");
    EXPECT_EQ(in.Drivers(4), 0.0);
    in.Drivers(0, 5);
    EXPECT_EQ(in.CountX(), 3);
    in.resizeArrays(2);
    EXPECT_EQ(in.Drivers(3), 0.0);
}

} // namespace
