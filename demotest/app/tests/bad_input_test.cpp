// Typing mistakes and out-of-range numbers in every input box of the planner:
// one message naming the box, the box red, nothing computed, no error report,
// and the result boxes as they were before Calculate was pressed.
#include "planner_fixture.h"

#include "qel/gui/image_combo.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <array>
#include <functional>

using namespace planner_test;
using namespace qelProofwell;

namespace {

// The texts every box is tried with.
constexpr std::array<const char*, 6> kTyped = {"abc", "", "-5", "0", "1e300", "3e9"};

// A window state whose every box passes: a calculation gives a result.
struct Scenario {
    // Text for failure traces only; no code branches on it.
    const char* name;
    bool dontKnow;
    const char* goal;     // "Reliability", "BX", "MTBF"
    const char* find;     // "TestTime", "TestUnits", "Failures", "Confidence"
    // The order is the one Prepare uses to fill the window. An empty string is still written to
    // its box, so a box the scenario doesn't use ends up blank.
    const char* boxes[7]; // reliability, time/MTBF, shape, confidence, given 1..3
};

// One box under test in one scenario. The box is a pointer to member because the rows are built
// before a window exists; the test applies it to the window it opens for the row.
struct BoxRow {
    const Scenario* scenario;
    QLineEdit* frm_DemonstationTest::*box;
    const char* boxName;
    // The message for each text of kTyped; nullptr: accepted, a result is shown.
    std::array<const char*, 6> messages;
    // The box that turns red, when it is not the box typed in.
    QLineEdit* frm_DemonstationTest::*red = nullptr;
};

// When the test time is wanted, the first given box holds the units (22) and the second the
// failures (0). The third isn't used.
const Scenario kWeibullTime{"Weibull, reliability goal, find test time",
                            false,
                            "Reliability",
                            "TestTime",
                            {"90", "1000", "2", "90", "22", "0", ""}};
// Here the given boxes are test time and failures. With a test time of 1e9 even 3e9 typed as the
// MTBF has an answer: the reliability over the test is then about 0.916, and 27 units without
// failure give 90 % confidence.
const Scenario kMtbfUnits{"Weibull, MTBF goal, find test units",
                          false,
                          "MTBF",
                          "TestUnits",
                          {"", "1000", "2", "90", "1e9", "0", ""}};
// The given boxes are test time 1000 and 40 units. BX 10 is a reliability of 90 % at time 1000,
// and at that reliability 40 units with one failure still show about 92 % confidence, so there is
// a count to find.
const Scenario kBxFailures{
    "Weibull, BX goal, find failures", false, "BX", "Failures", {"10", "1000", "2", "90", "1000", "40", ""}};
// The confidence box stays empty because it is the value being found. All three given boxes are in
// use here, with the failures in the third.
const Scenario kReliabilityConfidence{"Weibull, reliability goal, find confidence",
                                      false,
                                      "Reliability",
                                      "Confidence",
                                      {"90", "1000", "2", "", "100", "24", "0"}};
// Without a distribution the given boxes take over the reliability and the confidence: 90 %, 90 %
// and 0 failures.
const Scenario kFreeUnits{
    "Don't Know, find test units", true, "Reliability", "TestUnits", {"", "", "", "", "90", "90", "0"}};
// Given are reliability 90 %, 10 units and 0 failures.
const Scenario kFreeConfidence{
    "Don't Know, find confidence", true, "Reliability", "Confidence", {"", "", "", "", "90", "10", "0"}};

using W = frm_DemonstationTest;
// The test compares whole prompts, so these texts must match the window's to the letter, spelling
// included. A change of wording in the window needs the same change here.
const char* const kRel = "Reliability must be a number greater than zero and less than 100.";
const char* const kTime = "Time must be a number greater than zero and less than 1E50.";
const char* const kMtbf = "MTBF must be a number greater than zero and less than 1E50.";
const char* const kBeta = "Beta must be greater than 0.01 and less than 100.";
const char* const kConf = "Confidenc must be a number greater than zero and less than 100.";
const char* const kUnits = "Test Units must be a number greater than zero and less than 2E9.";
// This limit applies where the units are given. Where the units are what is being found there is
// no count to compare with, and the fixed limit of kFails2E9 applies.
const char* const kFailsBelowUnits =
    "Failures must be a number greater than or equal zero and less than the number of Test Units.";
const char* const kTestTime = "Test Time must be a number greater than zero and less than 1E50.";
const char* const kFails2E9 = "Failures must be a number greater than or equal zero and less than 2E9.";
const char* const kBX = "BX must be a number greater than zero and less than 100.";
const char* const kFails3 =
    "Failures must be a number greater than zero and less than the number of Test Units.";

// Messages stand in the order of kTyped: "abc", empty, -5, 0, 1e300, 3e9. For the time box the
// last is nullptr since 3e9 is below 1E50 while 1e300 is not; for failures the fourth is nullptr
// since 0 failures is a valid count.
const BoxRow kRows[] = {
    {&kWeibullTime,
     &W::tb_Reliability,
     "required reliability",
     {"Reliabiltiy must be a number greater than zero and less than 100.",
      "Please enter a value for % Reliability.", kRel, kRel, kRel, kRel}},
    {&kWeibullTime,
     &W::tb_DemoTimeMTBF,
     "time",
     {kTime, "Please enter a value for Time.", kTime, kTime, kTime, nullptr}},
    {&kWeibullTime,
     &W::tb_DistAssump,
     "shape",
     {kBeta, "Please enter a value for Beta.", kBeta, kBeta, kBeta, kBeta}},
    {&kWeibullTime,
     &W::tb_Confidence,
     "confidence",
     {"Confidence must be a number greater than zero and less than 100.",
      "Please enter a value for confidence.", kConf, kConf, kConf, kConf}},
    {&kWeibullTime,
     &W::tb_Calculate1,
     "test units",
     {kUnits, "Please enter a value for Test Units.", kUnits, kUnits, kUnits, kUnits}},
    {&kWeibullTime,
     &W::tb_Calculate2,
     "failures",
     {"Failures must be a number greater than or equal to zero and less than the number of Test Units.",
      "Please enter a value for Failures.", kFailsBelowUnits, nullptr, kFailsBelowUnits, kFailsBelowUnits}},
    {&kMtbfUnits,
     &W::tb_DemoTimeMTBF,
     "MTBF",
     {kMtbf, "Please enter a value for MTBF.", kMtbf, kMtbf, kMtbf, nullptr}},
    {&kMtbfUnits,
     &W::tb_Calculate1,
     "test time",
     {kTestTime, "Please enter a value for Test Time.", kTestTime, kTestTime, kTestTime, nullptr}},
    {&kMtbfUnits,
     &W::tb_Calculate2,
     "failures allowed",
     {"Failures must be a number greater than or equal to zero and less than 2E9.",
      "Please enter a value for Failures.", kFails2E9, nullptr, kFails2E9, kFails2E9}},
    {&kBxFailures, &W::tb_Reliability, "BX", {kBX, "Please enter a value for BX.", kBX, kBX, kBX, kBX}},
    {&kBxFailures,
     &W::tb_Calculate2,
     "test units",
     {kUnits, "Please enter a value for Test Units.", kUnits, kUnits, kUnits, kUnits}},
    {&kReliabilityConfidence,
     &W::tb_Calculate3,
     "failures",
     {kFails3, "Please enter a value for Failures", kFails3, nullptr, kFails3, kFails3}},
    {&kFreeUnits,
     &W::tb_Calculate1,
     "reliability (%)",
     {"Reliability (%) must be a number greater than zero and less than 100.",
      "Please enter a value for Reliability (%).",
      "Reliability (%) must be a number greater than zero and less than 100.",
      "Reliability (%) must be a number greater than zero and less than 100.",
      "Reliability (%) must be a number greater than zero and less than 100.",
      "Reliability (%) must be a number greater than zero and less than 100."}},
    {&kFreeUnits,
     &W::tb_Calculate2,
     "confidence (%)",
     {"Confidence (%) must be a number greater than zero and less than 100.",
      "Please enter a value for Confidence (%).",
      "Confidence (%) must be a number greater than zero and less than 100.",
      "Confidence (%) must be a number greater than zero and less than 100.",
      "Confidence (%) must be a number greater than zero and less than 100.",
      "Confidence (%) must be a number greater than zero and less than 100."}},
    {&kFreeUnits,
     &W::tb_Calculate3,
     "failures count",
     {"Failures must be between 0 and 2E9.", "Please enter a value for Failures.",
      "Failures must be between 0 and 2E9.", nullptr, "Failures must be between 0 and 2E9.",
      "Failures must be between 0 and 2E9."}},
    // No units at all passes the count's own check; the test then has fewer units than failures.
    {&kFreeConfidence,
     &W::tb_Calculate2,
     "test units count",
     {"Test Units must be between 0 and 2E9.", "Please enter a value for Test Units.",
      "Test Units must be between 0 and 2E9.", "Failures must less than Test Units",
      "Test Units must be between 0 and 2E9.", "Test Units must be between 0 and 2E9."},
     &W::tb_Calculate3},
};

class PlannerBadInput : public PlannerWindow {
protected:
    // Options are set before texts, so whatever choosing an option does to the boxes, the
    // scenario's texts are what stands at the end.
    void Prepare(frm_DemonstationTest& w, const Scenario& s) {
        w.cb_DontKnow->setChecked(s.dontKnow);
        // With Don't Know checked, the distribution and the goal play no part and stay as they
        // are.
        if (!s.dontKnow) {
            w.dd_Distribution->SelectedItem(1);
            SelectGoal(w, s.goal);
        }
        SelectFind(w, s.find);
        // Must keep the order of Scenario::boxes, or the texts land in the wrong boxes.
        QLineEdit* boxes[7] = {w.tb_Reliability, w.tb_DemoTimeMTBF, w.tb_DistAssump, w.tb_Confidence,
                               w.tb_Calculate1,  w.tb_Calculate2,   w.tb_Calculate3};
        // Unused boxes are written too, because a new window starts with the values stored by the
        // last calculation, here that of the row before.
        for (int i = 0; i < 7; ++i)
            boxes[i]->setText(s.boxes[i]);
    }
};

TEST_F(PlannerBadInput, EveryBoxGivesOneMessageNamingItAndComputesNothing) {
    app::AppDecPlaces = 2;
    for (const BoxRow& row : kRows) {
        // A new window for each row, so that a box turned red by one row can't be mistaken for the
        // result of the next.
        auto w = Open();
        Prepare(*w, *row.scenario);
        const std::size_t before = script_.Count();
        w->but_Calculate->click();
        // Proves the starting state before anything is spoiled. Without it a scenario that is
        // refused anyway could pass for a refusal of the typed text.
        ASSERT_FALSE(w->tb_Result->text().isEmpty()) << row.scenario->name << ": the good state calculates";
        ASSERT_EQ(script_.Count(), before) << script_.Last().request.prompt;
        QLineEdit* box = (*w).*(row.box);
        // Read back after the calculation, which may have rewritten a count, and put back after
        // each typed text.
        const QString good = box->text();
        for (std::size_t i = 0; i < kTyped.size(); ++i) {
            SCOPED_TRACE(std::string(row.scenario->name) + ", " + row.boxName + " \"" + kTyped[i] + "\"");
            box->setText(kTyped[i]);
            // Read after typing, not before, because an edit may itself clear the results. Typing
            // a confidence, for example, empties the result but keeps the scale. What is compared
            // below is therefore the effect of the press alone.
            const QString result = w->tb_Result->text(), scale = w->tb_CalcDistAssump->text();
            const std::size_t shown = script_.Count();

            w->but_Calculate->click();

            // The streamed text is evaluated only when the check fails, that is when the list has
            // an entry, so back() isn't called on an empty list.
            EXPECT_TRUE(handler_->procedures.empty()) << handler_->procedures.back();
            if (!row.messages[i]) {
                EXPECT_EQ(script_.Count(), shown) << script_.Last().request.prompt;
                EXPECT_FALSE(w->tb_Result->text().isEmpty());
            } else {
                // An ASSERT, since with no new message Last() would describe an older one and the
                // checks below would mislead.
                ASSERT_EQ(script_.Count(), shown + 1);
                EXPECT_EQ(script_.Last().request.prompt, row.messages[i]);
                EXPECT_EQ(script_.Last().request.title, "Proofwell Warning");
                // The other red box counts only for "0". Zero units pass the range check, then 0
                // failures are not less than 0 units, so the failures box turns red. The other
                // texts fail in the units box itself.
                QLineEdit* red = row.red && std::string(kTyped[i]) == "0" ? (*w).*(row.red) : box;
                EXPECT_EQ(frm_DemonstationTest::BackColor(red), kRed);
                EXPECT_EQ(w->tb_Result->text(), result);
                EXPECT_EQ(w->tb_CalcDistAssump->text(), scale);
            }
            // Back to the good text and a shown result, so that the next text starts from the same
            // state as the first.
            box->setText(good);
            w->but_Calculate->click();
            ASSERT_FALSE(w->tb_Result->text().isEmpty());
        }
    }
}

} // namespace
