// The two test designs run on the window's boxes.
#include "qelProofwell/planner.h"

#include "form_fixture.h"
#include "ref_table.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace qelProofwell;

// Labels the form first, then fills the three given boxes. The texts are taken by value and moved
// in. The third may be left out for finds that have just two given boxes, and is then empty.
PlannerForm Form(bool dontKnow, Find find, std::string c1, std::string c2, std::string c3 = "") {
    PlannerForm f = qelProofwellTest::FormFor(dontKnow, find);
    f.tb_Calculate1 = std::move(c1);
    f.tb_Calculate2 = std::move(c2);
    f.tb_Calculate3 = std::move(c3);
    return f;
}

// Keeps the form and the effects together after a run, since a calculation reports through both:
// results and colours in the form, warnings, errors and saved values in fx.
struct Outcome {
    PlannerForm form;
    PlannerEffects fx;
};

// Takes the form by value, so the caller's copy is untouched and can be run again with another
// setting.
Outcome Calc(PlannerForm f) {
    Outcome r{std::move(f), {}};
    // The old result is planted so that a refused calculation has to clear it. Tests that expect
    // an empty result would otherwise pass even if Calculate never touched the box.
    r.form.tb_Result = "stale";
    Calculate(r.form, r.fx);
    return r;
}

// ---- distribution-free design ----

struct FreeCase {
    // The find decides what c1 to c3 mean. TestTime takes confidence, units, failures; TestUnits
    // takes reliability, confidence, failures; Failures takes reliability, units, confidence;
    // Confidence takes reliability, units, failures.
    Find find;
    const char *c1, *c2, *c3;
    const char* result;
};

// Unit counts are rounded up to the first one that meets the goal: ln 0.1 / ln 0.9 = 21.85 gives
// 22. Failure counts go the other way, to the largest one that still meets it. The last row is 1 -
// 0.9^10 = 65.13 %.
TEST(SuccessRunDesign, Results) {
    const FreeCase cases[] = {
        {Find::TestTime, "90", "22", "0", "90.06"}, // 0.1^(1/22)
        {Find::TestUnits, "90", "90", "0", "22"},
        {Find::TestUnits, "90", "90", "1", "38"},
        {Find::TestUnits, "99.9", "99", "0", "4603"},
        {Find::Failures, "90", "10", "50", "0"}, // one failure gives only 26.39 %
        {Find::Failures, "90", "22", "90", "0"},
        {Find::Failures, "90", "38", "90", "1"},
        {Find::Confidence, "90", "10", "0", "65.13"},
    };
    for (const auto& c : cases) {
        Outcome r = Calc(Form(true, c.find, c.c1, c.c2, c.c3));
        EXPECT_EQ(r.form.tb_Result, c.result) << c.c1 << " " << c.c2 << " " << c.c3;
        // The warning is dereferenced just when the assertion fails, that is when there is one,
        // because GoogleTest evaluates the streamed text on failure alone.
        EXPECT_FALSE(r.fx.warning) << *r.fx.warning;
        EXPECT_TRUE(r.fx.errors.empty());
    }
}

TEST(SuccessRunDesign, UnreachableConfidenceSaysNoFailureCountReachesIt) {
    // 20 units without failures demonstrate 90 % with only 87.84 % confidence.
    Outcome r = Calc(Form(true, Find::Failures, "90", "20", "90"));
    EXPECT_EQ(r.form.tb_Result, "None");
    // ASSERT stops the test here, since the next line dereferences the warning.
    ASSERT_TRUE(r.fx.warning);
    EXPECT_EQ(*r.fx.warning, kNoFailuresReachGoalMessage);
}

TEST(SuccessRunDesign, AReliabilityNearCertaintyCountsEveryTypedDigit) {
    // ln 0.5 / ln(1 - 1e-9) = 693147180.2 (mpmath); the double nearest 0.999999999
    // made it 693147200. Each way of typing the same percentage counts alike.
    for (const char* typed :
         {"99.9999999", "9.99999999E1", " 99.9999999 ", "99.99999990", "0099.9999999", "999999999e-7"}) {
        // Doubles just below 1 lie about 1.1e-16 apart. Rounding to the nearest can shift a gap of
        // 1e-9 by some 5e-8 of its size, which is up to about 38 units in 693 million. The exact
        // count therefore needs the gap to 100 % taken from the typed digits.
        Outcome r = Calc(Form(true, Find::TestUnits, typed, "50", "0"));
        EXPECT_EQ(r.form.tb_Result, "693147181") << typed;
    }
}

TEST(SuccessRunDesign, SavesEachGivenValueAsItPasses) {
    // The typed 0.5 failures round to the even neighbour 0, and that rounded count is what gets
    // saved. The percentages are saved as typed.
    Outcome r = Calc(Form(true, Find::TestUnits, "99.9", "99", "0.5"));
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Calculate1", "99.9"}, {"Calculate2", "99"}, {"Calculate3", "0"}};
    // Compares the order as well as the values: a box is saved when its own check passes, from the
    // first to the third.
    EXPECT_EQ(r.fx.saved, expected);

    // A later box that fails leaves the earlier ones saved and the result empty.
    Outcome bad = Calc(Form(true, Find::TestUnits, "90", "", "0"));
    ASSERT_EQ(bad.fx.saved.size(), 1u);
    EXPECT_EQ(*bad.fx.warning, "Please enter a value for Confidence (%).");
    EXPECT_TRUE(bad.form.IsRed(Box::Calculate2));
    EXPECT_EQ(bad.form.tb_Result, "");
}

TEST(SuccessRunDesign, FailuresNotBelowUnitsAreRefused) {
    for (Find find : {Find::Confidence, Find::TestTime}) {
        // The first box is a reliability in one case and a confidence in the other, while units
        // and failures keep their places. That covers failures equal to the units and failures
        // above them.
        Outcome r = Calc(find == Find::Confidence ? Form(true, find, "90", "10", "10")
                                                  : Form(true, find, "90", "10", "12"));
        ASSERT_TRUE(r.fx.warning);
        EXPECT_EQ(*r.fx.warning, "Failures must less than Test Units");
        EXPECT_TRUE(r.form.IsRed(Box::Calculate3));
        EXPECT_EQ(r.form.tb_Result, "");
        // All three values are saved although the design is refused: each box passes its own check
        // first, and failures are compared with units after that.
        EXPECT_EQ(r.fx.saved.size(), 3u);
    }
}

// Zero units pass the box check, so it is the solver that must answer "None". In the second case
// the gap to certainty is 1e-12, which would take about 2.3e12 units, more than the search allows.
// Both are answers to the user and leave errors empty.
TEST(SuccessRunDesign, NoTestOfNoUnitsAndNoDesignBeyondTheLargestCount) {
    Outcome none = Calc(Form(true, Find::Failures, "90", "0", "90"));
    EXPECT_EQ(none.form.tb_Result, "None");
    EXPECT_EQ(none.fx.warning.value_or(""), kNoFailuresReachGoalMessage);
    Outcome far = Calc(Form(true, Find::TestUnits, "99.9999999999", "90", "0"));
    EXPECT_EQ(far.form.tb_Result, "None");
    EXPECT_EQ(far.fx.warning.value_or(""), kNoTestUnitsReachGoalMessage);
    EXPECT_TRUE(far.fx.errors.empty());
}

TEST(SuccessRunDesign, CountBeyond32BitsIsRefusedByItsCheck) {
    // 3E9 is above 2147483647, the largest signed 32-bit value, while the limit of 2E9 is below
    // it. The range has to be tested before the number becomes such an integer.
    Outcome r = Calc(Form(true, Find::Confidence, "90", "3E9", "0"));
    EXPECT_EQ(r.fx.warning.value_or(""), "Test Units must be between 0 and 2E9.");
    EXPECT_TRUE(r.form.IsRed(Box::Calculate2));
    EXPECT_TRUE(r.fx.errors.empty());
    EXPECT_EQ(r.form.tb_Result, "");
}

// The exact value is 65.13215599 %, so four places round up to 65.1322 and zero places leave no
// decimal point.
TEST(SuccessRunDesign, DecimalPlacesFollowTheSetting) {
    PlannerForm f = Form(true, Find::Confidence, "90", "10", "0");
    f.AppDecPlaces = 4;
    EXPECT_EQ(Calc(f).form.tb_Result, "65.1322");
    f.AppDecPlaces = 0;
    EXPECT_EQ(Calc(f).form.tb_Result, "65");
}

// ---- Weibull and exponential design ----

PlannerForm Param(const char* dist, Goal goal, const char* rel, const char* time, const char* beta, Find find,
                  const char* c1, const char* c2, const char* c3, const char* conf) {
    // Starts from a form labelled for the Weibull and exponential design, then fills the boxes
    // above the given ones. Tests leave a box empty where the goal, the distribution or the find
    // does not use it, such as the confidence when that is what is sought.
    PlannerForm f = Form(false, find, c1, c2, c3);
    f.dd_Distribution = dist;
    f.goal = goal;
    f.tb_Reliability = rel;
    f.tb_DemoTimeMTBF = time;
    f.tb_DistAssump = beta;
    f.tb_Confidence = conf;
    return f;
}

// scale is the expected text of the worked-out parameter: lambda for an exponential form, eta for
// a Weibull form. decimals applies to it and to the result alike.
struct ParamCase {
    PlannerForm form;
    int decimals;
    const char* scale;
    const char* result;
};

// Exponential: lambda is 1 / 1000, a test of 100 leaves reliability exp(-0.1), and 2.3026 / 0.1 =
// 23.03 gives 24 units. Weibull: eta is 1000 / (-ln 0.9)^(1/2) = 3080.78; 22 units without failure
// demonstrate 0.1^(1/22), so the test time is 3080.78 * (2.3026 / 22)^(1/2) = 996.68. A BX of 10
// is the same goal as a reliability of 90 % and must give the same numbers.
TEST(WeibullDesign, Results) {
    const ParamCase cases[] = {
        {Param("Exponential", Goal::MTBF, "", "1000", "", Find::TestUnits, "100", "0", "", "90"), 3, "0.001",
         "24"},
        {Param("Exponential", Goal::MTBF, "", "1000", "", Find::Confidence, "100", "24", "0", ""), 2,
         "1.00E-03", "90.93"},
        {Param("Exponential", Goal::MTBF, "", "1000", "", Find::Failures, "100", "40", "", "90"), 2,
         "1.00E-03", "1"},
        {Param("Weibull", Goal::Reliability, "90", "1000", "2", Find::TestTime, "22", "0", "", "90"), 2,
         "3080.78", "996.68"},
        {Param("Weibull", Goal::Reliability, "90", "1000", "2", Find::TestUnits, "1000", "0", "", "90"), 2,
         "3080.78", "22"},
        {Param("Weibull", Goal::BX, "10", "1000", "2", Find::TestUnits, "1000", "0", "", "90"), 2, "3080.78",
         "22"},
        {Param("Weibull", Goal::MTBF, "", "1000", "2", Find::TestUnits, "1000", "0", "", "90"), 2, "1128.38",
         "3"},
        {Param("Weibull", Goal::Reliability, "90", "1000", "2", Find::TestTime, "38", "1", "", "90"), 4,
         "3080.7826", "992.3136"},
        // A scale and a test time beyond 15 integer digits (mpmath: 7.34692532010773E+51 and
        // 9.48178405875671E+69) show in scientific notation.
        {Param("Weibull", Goal::Reliability, "90", "1000", "0.02", Find::TestUnits, "1e49", "0", "", "90"), 4,
         "7.3469E+51", "3"},
        {Param("Weibull", Goal::Reliability, "90", "1000", "0.02", Find::TestTime, "1", "0", "", "90"), 4,
         "7.3469E+51", "9.4818E+69"},
    };
    for (const auto& c : cases) {
        PlannerForm f = c.form;
        f.AppDecPlaces = static_cast<std::int16_t>(c.decimals);
        Outcome r = Calc(f);
        EXPECT_EQ(r.form.tb_CalcDistAssump, c.scale);
        EXPECT_EQ(r.form.tb_Result, c.result) << c.form.tb_Calculate1 << " " << c.form.tb_Calculate2;
        EXPECT_FALSE(r.fx.warning);
        EXPECT_TRUE(r.fx.errors.empty());
    }
}

// Lambda, 1 / MTBF, with the decimals set: fixed point as long as it shows at
// least the value's first significant digit; where the decimals would lose it,
// scientific notation with as many decimals.
struct LambdaCase {
    const char* mtbf;
    int decimals;
    const char* shown;
};

TEST(ExponentialDesign, LambdaKeepsItsFirstDigit) {
    const LambdaCase cases[] = {
        {"10000000", 2, "1.00E-07"},
        {"2", 2, "0.50"},
        {"10000000", 0, "1E-07"},
        {"10000000", 6, "1.000000E-07"},
        {"1000", 4, "0.0010"},
        {"1000", 3, "0.001"},
        {"3", 0, "3E-01"},
        {"3", 2, "0.33"},
        {"2000", 4, "0.0005"},
        {"20", 2, "0.05"},
        // 9.597E-04 to one digit is 0.001; 5.13E-05 would read 0.0001, 5.26E-04
        // 0.001 and 0.5 1.
        {"1042", 3, "0.001"},
        {"19493", 4, "5.1300E-05"},
        {"1900", 3, "5.263E-04"},
        {"2", 0, "5E-01"},
        {"0.5", 0, "2"},
        {"0.5", 1, "2.0"},
    };
    for (const LambdaCase& c : cases) {
        // MTBF and the decimals are what vary here. The other inputs are one fixed, valid design,
        // needed so that the calculation gets as far as showing lambda.
        PlannerForm f =
            Param("Exponential", Goal::MTBF, "", c.mtbf, "", Find::Confidence, "100", "24", "0", "");
        f.AppDecPlaces = static_cast<std::int16_t>(c.decimals);
        Outcome r = Calc(f);
        EXPECT_EQ(r.form.tb_CalcDistAssump, c.shown)
            << "MTBF " << c.mtbf << ", " << c.decimals << " decimals";
        EXPECT_TRUE(r.fx.errors.empty());
    }
}

// A scale or test time beyond what a double holds is the user's input to
// change, not a program error: the warning names the quantity and what to
// change, the box that leads there turns red, nothing is computed or shown.
struct RangeCase {
    // warning holds just the name of the quantity; the test adds the shared range text and the
    // advice. red is the box the user is sent to.
    const char* name;
    PlannerForm form;
    const char* warning;
    Box red;
};

TEST(WeibullDesign, ValuesBeyondTheDoublesAreNamedNotReportedAsErrors) {
    const std::string range = " is beyond the range of numbers (1E-307 to 1E+308) for these values. ";
    // With Beta 0.02 the exponent 1 / Beta is 50, which drives ordinary inputs out of range. At
    // 99.9999 %, (1e-6)^50 is 1e-300, and 1e49 divided by that is 1e349. For the tiny MTBF,
    // Gamma(51) is about 3e64, so eta falls near 3e-365. The exponential row needs no exponent: 1
    // / 1e-320 is already above the largest double.
    const RangeCase cases[] = {
        {"eta below: (-ln 0.9999999)^50 is 0",
         Param("Weibull", Goal::Reliability, "99.99999", "1000", "0.02", Find::TestUnits, "1e49", "0", "",
               "90"),
         "Eta", Box::DistAssump},
        {"eta above 1E308",
         Param("Weibull", Goal::Reliability, "99.9999", "1e49", "0.02", Find::Confidence, "1e49", "10", "0",
               ""),
         "Eta", Box::DistAssump},
        {"eta of a tiny MTBF below 1E-307",
         Param("Weibull", Goal::MTBF, "", "1e-300", "0.02", Find::Failures, "1", "10", "", "90"), "Eta",
         Box::DistAssump},
        {"test time per unit below 1E-307",
         Param("Weibull", Goal::Reliability, "90", "1000", "0.02", Find::TestTime, "1000000000", "0", "",
               "90"),
         "The test time per unit", Box::DistAssump},
        {"lamda of a subnormal MTBF",
         Param("Exponential", Goal::MTBF, "", "1e-320", "", Find::TestUnits, "1", "0", "", "90"), "Lamda",
         Box::DemoTimeMTBF},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        PlannerForm f = c.form;
        // Planted so that the check at the end can tell that a refused calculation leaves the
        // displayed scale as it was, although it does clear the result.
        f.tb_CalcDistAssump = "shown before";
        Outcome r = Calc(f);
        ASSERT_TRUE(r.fx.warning);
        const bool weibull = c.form.dd_Distribution == "Weibull";
        // The advice depends on the distribution: an exponential form has no Beta to enlarge, so
        // the user is told to change the goal instead.
        EXPECT_EQ(*r.fx.warning,
                  c.warning + range + (weibull ? "Please enter a larger Beta." : "Please change the goal."));
        EXPECT_TRUE(r.fx.errors.empty());
        EXPECT_TRUE(r.form.IsRed(c.red));
        EXPECT_EQ(r.form.tb_Result, "");
        EXPECT_EQ(r.form.tb_CalcDistAssump, "shown before");
    }
}

TEST(WeibullDesign, FailureSearchMetAtEveryCountAllowsAllButOneUnit) {
    // Rt = exp(-20): even four failures in five units demonstrate the goal.
    Outcome r =
        Calc(Param("Exponential", Goal::MTBF, "", "1000", "", Find::Failures, "20000", "5", "", "90"));
    // Four is the units minus one, the largest count the search may return, since failures must
    // stay below the units.
    EXPECT_EQ(r.form.tb_Result, "4");
    EXPECT_FALSE(r.fx.warning);
    EXPECT_TRUE(r.fx.errors.empty());
}

TEST(WeibullDesign, UnreachableConfidenceSaysNoFailureCountReachesIt) {
    // Rt = exp(-0.1) = 0.9048; 20 units without failure reach only 86.5 %.
    Outcome r = Calc(Param("Exponential", Goal::MTBF, "", "1000", "", Find::Failures, "100", "20", "", "90"));
    EXPECT_EQ(r.form.tb_Result, "None");
    ASSERT_TRUE(r.fx.warning);
    EXPECT_EQ(*r.fx.warning, kNoFailuresReachGoalMessage);
    EXPECT_TRUE(r.fx.errors.empty());
}

// 10.6 goes to 11, but the halves go to the even neighbour: 10.5 to 10 and 0.5 to 0. The boxes are
// rewritten, so the user sees the counts that were actually used.
TEST(WeibullDesign, CountsAreRewrittenRoundedHalfToEven) {
    Outcome r =
        Calc(Param("Weibull", Goal::Reliability, "90", "1000", "2", Find::TestTime, "10.6", "0", "", "90"));
    EXPECT_EQ(r.form.tb_Calculate1, "11");
    Outcome s =
        Calc(Param("Weibull", Goal::Reliability, "90", "1000", "2", Find::TestTime, "10.5", "0.5", "", "90"));
    EXPECT_EQ(s.form.tb_Calculate1, "10");
    EXPECT_EQ(s.form.tb_Calculate2, "0");
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Reliability", "90"}, {"DemoTime", "1000"}, {"DistAssump", "2"},
        {"Calculate1", "10"},  {"Calculate2", "0"},  {"Confidence", "90"}};
    // The order shows the path of the checks for this goal: reliability, time, shape, the given
    // boxes, then confidence. The saved counts are the rounded ones, not the typed 10.5 and 0.5.
    EXPECT_EQ(s.fx.saved, expected);
}

TEST(WeibullDesign, RefusalComputesNothingAndKeepsWhatWasSavedAndShown) {
    // The goal passes, the find's units box is empty: the scale is not worked out.
    PlannerForm f = Param("Weibull", Goal::Reliability, "90", "1000", "2", Find::TestTime, "", "0", "", "90");
    f.tb_CalcDistAssump = "shown before";
    Outcome r = Calc(f);
    EXPECT_EQ(r.form.tb_CalcDistAssump, "shown before");
    EXPECT_EQ(*r.fx.warning, "Please enter a value for Test Units.");
    EXPECT_TRUE(r.form.IsRed(Box::Calculate1));
    EXPECT_EQ(r.form.tb_Result, "");
    // Reliability, time and Beta passed before the empty units box stopped the run, and their
    // saved values stay. The scale could have been worked out from those three, yet nothing is
    // computed until all checks pass.
    EXPECT_EQ(r.fx.saved.size(), 3u);
}

// Both forms have two bad boxes, an empty MTBF or time and a Beta of 0, so the one warning reveals
// which check ran first. The MTBF goal starts with Beta; the reliability goal reaches the time
// before Beta.
TEST(WeibullDesign, MtbfGoalChecksTheShapeFirst) {
    Outcome r = Calc(Param("Weibull", Goal::MTBF, "", "", "0", Find::TestUnits, "100", "0", "", "90"));
    EXPECT_EQ(*r.fx.warning, "Beta must be greater than 0.01 and less than 100.");
    EXPECT_TRUE(r.fx.saved.empty());
    Outcome s =
        Calc(Param("Weibull", Goal::Reliability, "90", "", "0", Find::TestUnits, "100", "0", "", "90"));
    EXPECT_EQ(*s.fx.warning, "Please enter a value for Time.");
}

TEST(WeibullDesign, ScaleAndTestTimeMatchReference) {
    int seen = 0;
    for (const auto& r : qelProofwellTest::LoadTable()) {
        // The columns differ by kind. EtaRel rows hold Beta, reliability as a fraction and time;
        // TestTime rows hold Beta, units and failures. For EtaRel, the 10 units and 0 failures are
        // there just to make the form complete.
        if (r.kind != "EtaRel" && r.kind != "TestTime") continue;
        PlannerForm f =
            r.kind == "EtaRel"
                ? Param("Weibull", Goal::Reliability, "", "", "", Find::TestTime, "10", "0", "", "90")
                : Param("Weibull", Goal::Reliability, "90", "1000", "", Find::TestTime, "", "", "", "90");
        // std::to_string writes six decimals, so a table input with more digits would be cut here
        // and miss its reference.
        f.tb_DistAssump = std::to_string(r.a);
        if (r.kind == "EtaRel") {
            f.tb_Reliability = std::to_string(r.b * 100.0);
            f.tb_DemoTimeMTBF = std::to_string(r.c);
        } else {
            f.tb_Calculate1 = std::to_string(static_cast<long>(r.b));
            f.tb_Calculate2 = std::to_string(static_cast<long>(r.c));
        }
        // Six decimals are shown, so rounding alone can move the text by 5e-7 from the true value.
        // The tolerance of 5.1e-7 below leaves a little for the calculation itself; lowering the
        // decimals would break the match.
        f.AppDecPlaces = 6;
        Outcome o = Calc(f);
        const std::string& shown = r.kind == "EtaRel" ? o.form.tb_CalcDistAssump : o.form.tb_Result;
        // std::stod throws on an empty text, so a refused calculation has to stop the test here
        // with the row named.
        ASSERT_FALSE(shown.empty()) << r.kind << " " << r.a;
        EXPECT_NEAR(std::stod(shown), r.expected, 5.1e-7) << r.kind << " " << r.a << " " << r.b;
        ++seen;
    }
    // Guards against a loop that matched nothing. The number must be changed along with the table
    // whenever rows of these two kinds are added or removed.
    EXPECT_EQ(seen, 6);
}

} // namespace
