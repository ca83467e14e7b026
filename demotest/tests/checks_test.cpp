// Every message of the planner's input checks, one row each.
#include "qelProofwell/planner.h"

#include "form_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace qelProofwell;

// One row of the table: setup edits a fresh form, check runs on it, and box is the one that must
// be red exactly when ok is false.
struct CheckCase {
    const char* name;
    std::function<void(PlannerForm&)> setup;
    std::function<bool(PlannerForm&, PlannerEffects&)> check;
    Box box;
    bool ok;
    const char* message; // "" when the check passes
};

using qelProofwellTest::FormFor;

// Builds a setup step that writes one text box, chosen by pointer to member. The lambda captures
// copies, since it is stored in a table row and runs long after this call's parameters are gone.
auto Set(std::string PlannerForm::*box, std::string text) {
    return [box, text](PlannerForm& f) { f.*box = text; };
}
// Writes two boxes, for checks that compare one box with another: a failure count is judged
// against the units typed in a different box, so both need known values.
auto Set2(std::string PlannerForm::*box1, std::string text1, std::string PlannerForm::*box2,
          std::string text2) {
    return [=](PlannerForm& f) {
        f.*box1 = text1;
        f.*box2 = text2;
    };
}

// These wrappers give the checks one common signature, so that a table row can hold any of them
// whatever extra arguments the check takes.
const auto kDist = [](PlannerForm& f, PlannerEffects& fx) { return CheckDistAssump(f, fx); };
// The number picks the wording: 2 gives the messages about % Reliability, 3 the ones about BX.
// Both read the same box, tb_Reliability.
const auto kRel = [](PlannerForm& f, PlannerEffects& fx) { return CheckReliability(f, fx, 2); };
const auto kBX = [](PlannerForm& f, PlannerEffects& fx) { return CheckReliability(f, fx, 3); };
const auto kMTBF = [](PlannerForm& f, PlannerEffects& fx) { return CheckMTBF(f, fx); };
const auto kTime = [](PlannerForm& f, PlannerEffects& fx) { return CheckDemoTime(f, fx); };
const auto kConf = [](PlannerForm& f, PlannerEffects& fx) { return CheckConfidence(f, fx); };
const auto kCalc1 = [](PlannerForm& f, PlannerEffects& fx) { return CheckCalculate1(f, fx); };
const auto kCalc2 = [](PlannerForm& f, PlannerEffects& fx) { return CheckCalculate2(f, fx); };
const auto kCalc3 = [](PlannerForm& f, PlannerEffects& fx) { return CheckCalculate3(f, fx); };
// CheckCLRel hands its verdict back through a reference, so the wrapper turns it into a return
// value. Starting from false means a check that forgets to set ok shows up as a failure in the
// rows that should pass. The index i selects the box, with 1 for Calculate1 up to 3 for
// Calculate3.
std::function<bool(PlannerForm&, PlannerEffects&)> CLRel(int i) {
    return [i](PlannerForm& f, PlannerEffects& fx) {
        bool ok = false;
        CheckCLRel(f, fx, i, ok);
        return ok;
    };
}
// Same adapter for the count check. The rows use it with 2 and 3; index 1 has no box for this
// check and is covered by the last test of the file.
std::function<bool(PlannerForm&, PlannerEffects&)> Units(int i) {
    return [i](PlannerForm& f, PlannerEffects& fx) {
        bool ok = false;
        CheckUnits(f, fx, i, ok);
        return ok;
    };
}

using F = PlannerForm;

TEST(PlannerChecks, EveryMessage) {
    // Makes a setup step for a given shape text. Beta is copied into the inner lambda, which
    // outlives the call that built it.
    const auto weibull = [](std::string beta) {
        return [beta](F& f) {
            f.dd_Distribution = "Weibull";
            f.tb_DistAssump = beta;
        };
    };
    // The shape box is left empty on purpose: the exponential design has no Beta to ask for, so
    // the same emptiness that fails a Weibull form must pass here.
    const auto exponential = [](F& f) {
        f.dd_Distribution = "Exponential";
        f.tb_DistAssump = "";
    };
    const char* beta = "Beta must be greater than 0.01 and less than 100.";
    // The rows sit on both sides of the limits, which are themselves refused: Beta 0.01 and 100
    // fail while 0.0101 and 99.99 pass, and 1E50 is too large while 1e49 is fine. Messages are
    // compared character for character, so a changed wording in the planner must be changed here
    // too. The " 90 " row requires that blanks around a number are accepted.
    const CheckCase cases[] = {
        // Weibull shape
        {"beta empty", weibull(""), kDist, Box::DistAssump, false, "Please enter a value for Beta."},
        {"beta text", weibull("x"), kDist, Box::DistAssump, false, beta},
        {"beta 0.01", weibull("0.01"), kDist, Box::DistAssump, false, beta},
        {"beta 100", weibull("100"), kDist, Box::DistAssump, false, beta},
        {"beta 0.0101", weibull("0.0101"), kDist, Box::DistAssump, true, ""},
        {"beta 99.99", weibull("99.99"), kDist, Box::DistAssump, true, ""},
        {"exponential", exponential, kDist, Box::DistAssump, true, ""},
        // Reliability and BX
        {"rel empty", Set(&F::tb_Reliability, ""), kRel, Box::Reliability, false,
         "Please enter a value for % Reliability."},
        {"rel text", Set(&F::tb_Reliability, "abc"), kRel, Box::Reliability, false,
         "Reliabiltiy must be a number greater than zero and less than 100."},
        {"rel 100", Set(&F::tb_Reliability, "100"), kRel, Box::Reliability, false,
         "Reliability must be a number greater than zero and less than 100."},
        {"rel 99.9", Set(&F::tb_Reliability, "99.9"), kRel, Box::Reliability, true, ""},
        {"bx empty", Set(&F::tb_Reliability, ""), kBX, Box::Reliability, false,
         "Please enter a value for BX."},
        {"bx text", Set(&F::tb_Reliability, "ten"), kBX, Box::Reliability, false,
         "BX must be a number greater than zero and less than 100."},
        {"bx 0", Set(&F::tb_Reliability, "0"), kBX, Box::Reliability, false,
         "BX must be a number greater than zero and less than 100."},
        {"bx 100", Set(&F::tb_Reliability, "100"), kBX, Box::Reliability, false,
         "BX must be a number greater than zero and less than 100."},
        {"bx 50", Set(&F::tb_Reliability, "50"), kBX, Box::Reliability, true, ""},
        // MTBF and time
        {"mtbf empty", Set(&F::tb_DemoTimeMTBF, ""), kMTBF, Box::DemoTimeMTBF, false,
         "Please enter a value for MTBF."},
        {"mtbf text", Set(&F::tb_DemoTimeMTBF, "long"), kMTBF, Box::DemoTimeMTBF, false,
         "MTBF must be a number greater than zero and less than 1E50."},
        {"mtbf 0", Set(&F::tb_DemoTimeMTBF, "0"), kMTBF, Box::DemoTimeMTBF, false,
         "MTBF must be a number greater than zero and less than 1E50."},
        {"mtbf 1E50", Set(&F::tb_DemoTimeMTBF, "1E50"), kMTBF, Box::DemoTimeMTBF, false,
         "MTBF must be a number greater than zero and less than 1E50."},
        {"time empty", Set(&F::tb_DemoTimeMTBF, ""), kTime, Box::DemoTimeMTBF, false,
         "Please enter a value for Time."},
        {"time text", Set(&F::tb_DemoTimeMTBF, "t"), kTime, Box::DemoTimeMTBF, false,
         "Time must be a number greater than zero and less than 1E50."},
        {"time -1", Set(&F::tb_DemoTimeMTBF, "-1"), kTime, Box::DemoTimeMTBF, false,
         "Time must be a number greater than zero and less than 1E50."},
        {"time 1e49", Set(&F::tb_DemoTimeMTBF, "1e49"), kTime, Box::DemoTimeMTBF, true, ""},
        // Confidence
        {"conf empty", Set(&F::tb_Confidence, ""), kConf, Box::Confidence, false,
         "Please enter a value for confidence."},
        {"conf text", Set(&F::tb_Confidence, "x"), kConf, Box::Confidence, false,
         "Confidence must be a number greater than zero and less than 100."},
        {"conf 100", Set(&F::tb_Confidence, "100"), kConf, Box::Confidence, false,
         "Confidenc must be a number greater than zero and less than 100."},
        {"conf 90", Set(&F::tb_Confidence, " 90 "), kConf, Box::Confidence, true, ""},
    };
    for (const auto& c : cases) {
        // A new form and new effects for each row keep a warning or a red box from leaking into
        // the next one.
        PlannerForm f = FormFor(false, Find::TestTime);
        // Without this fill, a passing row could not tell a check that whitens its box from one
        // that leaves the colour alone.
        f.red.fill(true); // a check starts by whitening its box
        PlannerEffects fx;
        c.setup(f);
        EXPECT_EQ(c.check(f, fx), c.ok) << c.name;
        // A missing warning reads as "", so passing rows also assert that no message was left
        // behind.
        EXPECT_EQ(fx.warning.value_or(""), c.message) << c.name;
        // Just the row's own box is looked at. The other boxes stay red from the fill and say
        // nothing about the check.
        EXPECT_EQ(f.IsRed(c.box), !c.ok) << c.name;
    }
}

// Covers the boxes whose meaning changes with the quantity to find, in both designs. The checks
// take the name in their messages from the form's labels, which is why the form has to be labelled
// for the row's mode and find before the check runs.
TEST(PlannerChecks, EveryGivenBoxMessage) {
    // Adds the mode and the find to the row, because the same box holds different things: in the
    // Weibull design Calculate1 is the number of test units when finding Test Time, but a test
    // time when finding Test Units or Failures.
    struct GivenCase {
        const char* name;
        bool dontKnow;
        Find find;
        std::function<void(F&)> setup;
        std::function<bool(F&, PlannerEffects&)> check;
        Box box;
        bool ok;
        const char* message;
    };
    // Shared by the rows for test units of the Weibull design, whichever box holds them. Here 2E9
    // itself is refused and 1999999999 is accepted, while the distribution-free count check lets
    // 2000000000 through.
    const char* units2e9 = "Test Units must be a number greater than zero and less than 2E9.";
    const char* fails3 =
        "Failures must be a number greater than zero and less than the number of Test Units.";
    // Fractional counts are judged as the whole number they round to, with halves going to the
    // even neighbour. Against 10 units, 9.6 becomes 10 and is refused, and so does 9.5 in the
    // third box, while 8.5 becomes 8 and passes. Likewise 0.4 units become 0 and are refused. The
    // very large inputs, 3E9 and 1e300, are there to show that a number too big for an integer
    // type still ends in the ordinary range message.
    const GivenCase cases[] = {
        // Weibull design: first given box
        {"units empty", false, Find::TestTime, Set(&F::tb_Calculate1, ""), kCalc1, Box::Calculate1, false,
         "Please enter a value for Test Units."},
        {"units text", false, Find::TestTime, Set(&F::tb_Calculate1, "a"), kCalc1, Box::Calculate1, false,
         units2e9},
        {"units 1e49", false, Find::TestTime, Set(&F::tb_Calculate1, "1e49"), kCalc1, Box::Calculate1, false,
         units2e9},
        {"units 0.4", false, Find::TestTime, Set(&F::tb_Calculate1, "0.4"), kCalc1, Box::Calculate1, false,
         units2e9},
        {"units 1999999999", false, Find::TestTime, Set(&F::tb_Calculate1, "1999999999"), kCalc1,
         Box::Calculate1, true, ""},
        {"time 0", false, Find::TestUnits, Set(&F::tb_Calculate1, "0"), kCalc1, Box::Calculate1, false,
         "Test Time must be a number greater than zero and less than 1E50."},
        {"time 5", false, Find::Failures, Set(&F::tb_Calculate1, "5"), kCalc1, Box::Calculate1, true, ""},
        // second given box, find Test Time: failures below the units
        {"fails empty", false, Find::TestTime, Set2(&F::tb_Calculate1, "10", &F::tb_Calculate2, ""), kCalc2,
         Box::Calculate2, false, "Please enter a value for Failures."},
        {"fails text", false, Find::TestTime, Set2(&F::tb_Calculate1, "10", &F::tb_Calculate2, "?"), kCalc2,
         Box::Calculate2, false,
         "Failures must be a number greater than or equal to zero and less than the number of Test Units."},
        {"fails 10", false, Find::TestTime, Set2(&F::tb_Calculate1, "10", &F::tb_Calculate2, "10"), kCalc2,
         Box::Calculate2, false,
         "Failures must be a number greater than or equal zero and less than the number of Test Units."},
        {"fails -1", false, Find::TestTime, Set2(&F::tb_Calculate1, "10", &F::tb_Calculate2, "-1"), kCalc2,
         Box::Calculate2, false,
         "Failures must be a number greater than or equal zero and less than the number of Test Units."},
        {"fails 9", false, Find::TestTime, Set2(&F::tb_Calculate1, "10", &F::tb_Calculate2, "9"), kCalc2,
         Box::Calculate2, true, ""},
        {"fails 2.5", false, Find::TestTime, Set2(&F::tb_Calculate1, "10", &F::tb_Calculate2, "2.5"), kCalc2,
         Box::Calculate2, true, ""},
        {"fails 9.6", false, Find::TestTime, Set2(&F::tb_Calculate1, "10", &F::tb_Calculate2, "9.6"), kCalc2,
         Box::Calculate2, false,
         "Failures must be a number greater than or equal zero and less than the number of Test Units."},
        // find Test Units: failures below 2E9
        {"fails 2E9 text", false, Find::TestUnits, Set(&F::tb_Calculate2, "many"), kCalc2, Box::Calculate2,
         false, "Failures must be a number greater than or equal to zero and less than 2E9."},
        {"fails 2E9", false, Find::TestUnits, Set(&F::tb_Calculate2, "2E9"), kCalc2, Box::Calculate2, false,
         "Failures must be a number greater than or equal zero and less than 2E9."},
        {"fails 0", false, Find::TestUnits, Set(&F::tb_Calculate2, "0"), kCalc2, Box::Calculate2, true, ""},
        // finds Failures and Confidence: test units
        {"units 0", false, Find::Failures, Set(&F::tb_Calculate2, "0"), kCalc2, Box::Calculate2, false,
         units2e9},
        {"units 2E9", false, Find::Confidence, Set(&F::tb_Calculate2, "2E9"), kCalc2, Box::Calculate2, false,
         units2e9},
        {"units text", false, Find::Confidence, Set(&F::tb_Calculate2, "n"), kCalc2, Box::Calculate2, false,
         units2e9},
        // third given box of the Confidence find
        {"f3 empty", false, Find::Confidence, Set2(&F::tb_Calculate2, "10", &F::tb_Calculate3, ""), kCalc3,
         Box::Calculate3, false, "Please enter a value for Failures"},
        {"f3 text", false, Find::Confidence, Set2(&F::tb_Calculate2, "10", &F::tb_Calculate3, "f"), kCalc3,
         Box::Calculate3, false, fails3},
        {"f3 10", false, Find::Confidence, Set2(&F::tb_Calculate2, "10", &F::tb_Calculate3, "10"), kCalc3,
         Box::Calculate3, false, fails3},
        {"f3 9.5", false, Find::Confidence, Set2(&F::tb_Calculate2, "10", &F::tb_Calculate3, "9.5"), kCalc3,
         Box::Calculate3, false, fails3},
        {"f3 8.5", false, Find::Confidence, Set2(&F::tb_Calculate2, "10", &F::tb_Calculate3, "8.5"), kCalc3,
         Box::Calculate3, true, ""},
        {"f3 0", false, Find::Confidence, Set2(&F::tb_Calculate2, "10", &F::tb_Calculate3, "0"), kCalc3,
         Box::Calculate3, true, ""},
        {"f3 3E9", false, Find::Confidence, Set2(&F::tb_Calculate2, "10", &F::tb_Calculate3, "3E9"), kCalc3,
         Box::Calculate3, false, fails3},
        // distribution-free design
        {"pct empty", true, Find::TestUnits, Set(&F::tb_Calculate1, ""), CLRel(1), Box::Calculate1, false,
         "Please enter a value for Reliability (%)."},
        {"pct text", true, Find::TestUnits, Set(&F::tb_Calculate2, "high"), CLRel(2), Box::Calculate2, false,
         "Confidence (%) must be a number greater than zero and less than 100."},
        {"pct 100", true, Find::TestTime, Set(&F::tb_Calculate1, "100"), CLRel(1), Box::Calculate1, false,
         "Confidence (%) must be a number greater than zero and less than 100."},
        {"pct 0", true, Find::Failures, Set(&F::tb_Calculate3, "0"), CLRel(3), Box::Calculate3, false,
         "Confidence (%) must be a number greater than zero and less than 100."},
        {"pct 99.999", true, Find::Failures, Set(&F::tb_Calculate3, "99.999"), CLRel(3), Box::Calculate3,
         true, ""},
        {"count empty", true, Find::Confidence, Set(&F::tb_Calculate2, ""), Units(2), Box::Calculate2, false,
         "Please enter a value for Test Units."},
        {"count text", true, Find::Confidence, Set(&F::tb_Calculate2, "ten"), Units(2), Box::Calculate2,
         false, "Test Units must be between 0 and 2E9."},
        {"count 2E9+1", true, Find::Confidence, Set(&F::tb_Calculate2, "2000000001"), Units(2),
         Box::Calculate2, false, "Test Units must be between 0 and 2E9."},
        {"count -1", true, Find::Confidence, Set(&F::tb_Calculate3, "-1"), Units(3), Box::Calculate3, false,
         "Failures must be between 0 and 2E9."},
        {"count 2E9", true, Find::Confidence, Set(&F::tb_Calculate2, "2000000000"), Units(2), Box::Calculate2,
         true, ""},
        {"count 0", true, Find::Confidence, Set(&F::tb_Calculate2, "0"), Units(2), Box::Calculate2, true, ""},
        {"count 3E9", true, Find::Confidence, Set(&F::tb_Calculate2, "3E9"), Units(2), Box::Calculate2, false,
         "Test Units must be between 0 and 2E9."},
        {"count 1e300", true, Find::Confidence, Set(&F::tb_Calculate3, "1e300"), Units(3), Box::Calculate3,
         false, "Failures must be between 0 and 2E9."},
    };
    for (const auto& c : cases) {
        // The labels must exist before the check runs: the same percentage check says "Reliability
        // (%)" for Calculate1 when finding Test Units and "Confidence (%)" when finding Test Time.
        PlannerForm f = FormFor(c.dontKnow, c.find);
        // Every box starts red, so a row that passes proves that its check cleared the colour.
        f.red.fill(true);
        PlannerEffects fx;
        // Setup has to come after the form is built and before the check, which reads the texts as
        // they stand.
        c.setup(f);
        EXPECT_EQ(c.check(f, fx), c.ok) << c.name;
        EXPECT_EQ(fx.warning.value_or(""), c.message) << c.name;
        EXPECT_EQ(f.IsRed(c.box), !c.ok) << c.name;
        // Bad input belongs in the warning. An entry in errors would mean that a conversion or a
        // range problem had escaped the check and been reported as a program error.
        EXPECT_TRUE(fx.errors.empty()) << c.name;
    }
}

// An index without a box for the check counts as passed, so a caller can run through the indexes
// without first asking which ones apply.
TEST(PlannerChecks, IndexesOutsideTheirBoxesPass) {
    PlannerForm f = FormFor(true, Find::Confidence);
    PlannerEffects fx;
    // Starts as false so that the expected true can come from nowhere but the call.
    bool ok = false;
    CheckUnits(f, fx, 1, ok);
    EXPECT_TRUE(ok);
    // Reset between the calls; otherwise the true left by CheckUnits would hide a CheckCLRel that
    // sets nothing.
    ok = false;
    CheckCLRel(f, fx, 4, ok);
    EXPECT_TRUE(ok);
    // Both calls share fx, so this one line covers them both.
    EXPECT_FALSE(fx.warning);
}

} // namespace
