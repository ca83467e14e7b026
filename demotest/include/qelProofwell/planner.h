// The planner window's working state as plain data, and the calculations and
// input checks that run on it. The window copies its controls into a
// PlannerForm, runs Calculate (or a single check), copies the boxes back and
// acts on the PlannerEffects: shows the warning, saves the settings in order,
// reports the errors. Nothing here shows anything or touches the registry.
#pragma once

#include "qel/error.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qelProofwell {

enum class Goal { None, Reliability, BX, MTBF };
// TestTime is captioned "Reliability" while "Don't Know" is ticked.
enum class Find { None, TestTime, TestUnits, Failures, Confidence };

// The input boxes that a check can mark red.
enum class Box { Reliability, DemoTimeMTBF, Confidence, DistAssump, Calculate1, Calculate2, Calculate3 };
inline constexpr std::size_t kBoxCount = 7;

struct PlannerForm {
    bool cb_DontKnow = false;
    std::string dd_Distribution = "Weibull"; // text of the selected entry
    Goal goal = Goal::Reliability;
    Find find = Find::TestTime;

    std::string tb_Reliability, tb_DemoTimeMTBF, tb_Confidence, tb_DistAssump;
    std::string tb_Calculate1, tb_Calculate2, tb_Calculate3;
    // Captions of the given boxes' labels; the checks name the quantity by them.
    std::string lb_Calculate1, lb_Calculate2, lb_Calculate3;

    // Outputs: written only on success (the Calculate handler empties tb_Result first).
    std::string tb_Result, tb_CalcDistAssump;

    // Background of each input box: true red (255, 0, 0), false white. A check
    // whitens its box first and reddens it when it refuses.
    std::array<bool, kBoxCount> red{};
    bool IsRed(Box b) const { return red[static_cast<std::size_t>(b)]; }

    std::int16_t AppDecPlaces = 2;
};

// A run-time error with the full name of the procedure it arose in, for the
// program's error reporting.
struct PlannerError {
    std::string procedure;
    qel::Error error;
};

struct PlannerEffects {
    // At most one per calculation: the "Proofwell Warning" (exclamation icon, OK).
    std::optional<std::string> warning;
    // Settings of section "Application Settings", in the order they were saved.
    std::vector<std::pair<std::string, std::string>> saved;
    std::vector<PlannerError> errors;
};

inline constexpr const char* kWarningTitle = "Proofwell Warning";

// Explanation that accompanies the "None" allowable failures.
inline constexpr const char* kNoFailuresReachGoalMessage =
    "Even a test without failures does not reach the required confidence, so no number of failures reaches "
    "it.";

// Explanation that accompanies "None" test units: the search goes up to the
// most units the window takes.
inline constexpr const char* kNoTestUnitsReachGoalMessage =
    "Even 2E9 test units do not reach the required confidence with this number of failures, so no test "
    "design exists.";

// Captions the window gives the given boxes (lb_Calculate1..3) and the result
// for a mode and find choice; tests and the window share them.
struct FindCaptions {
    std::string calculate1, calculate2, calculate3, result;
};
FindCaptions CaptionsFor(bool dontKnow, Find find);

// The Calculate button's work once tb_Result is emptied: the distribution-free
// design when "Don't Know" is ticked, the Weibull or exponential design otherwise.
void Calculate(PlannerForm& form, PlannerEffects& fx);
void CalculateNonParametric(PlannerForm& form, PlannerEffects& fx);
void CalculateParametric(PlannerForm& form, PlannerEffects& fx);

// Checks of the distribution-free design: index 1..3 names the box and label.
// CheckUnits handles indexes 2 and 3 only; other indexes leave ok true.
void CheckCLRel(PlannerForm& form, PlannerEffects& fx, int index, bool& ok);
void CheckUnits(PlannerForm& form, PlannerEffects& fx, int index, bool& ok);

// Checks of the Weibull and exponential design. goalCode: 2 reliability, 3 BX.
bool CheckDistAssump(PlannerForm& form, PlannerEffects& fx);
bool CheckReliability(PlannerForm& form, PlannerEffects& fx, std::int16_t goalCode);
bool CheckMTBF(PlannerForm& form, PlannerEffects& fx);
bool CheckDemoTime(PlannerForm& form, PlannerEffects& fx);
bool CheckCalculate1(PlannerForm& form, PlannerEffects& fx);
bool CheckCalculate2(PlannerForm& form, PlannerEffects& fx);
bool CheckConfidence(PlannerForm& form, PlannerEffects& fx);
bool CheckCalculate3(PlannerForm& form, PlannerEffects& fx);

} // namespace qelProofwell
