// Small helpers the planner's checks and calculations share.
#pragma once

#include "qelProofwell/planner.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qelProofwell::detail {

inline constexpr std::string_view kFormName = "qelProofwell.frm_DemonstationTest.";

std::string ProcedureName(std::string_view procedure);

std::string& BoxText(PlannerForm& form, Box box);
void SetRed(PlannerForm& form, Box box, bool red);

// The box's text as a number; raises 13 when it does not read as one.
double NumberIn(const std::string& text);
// The box's number rounded to a 32-bit whole number, halves to even; 13 or 6.
long CountIn(const std::string& text);
// A number rounded to a 32-bit whole number, halves to even; nothing when it does not fit.
std::optional<long> WholeCount(double value);

// 1 - p / 100 for the percentage p the box holds, subtracted in decimal so
// that the digits of 99.9999999 beyond the double's reach count; for a text
// of more than 18 digits or a far exponent, in doubles.
double ComplementOfPercent(const std::string& text);

// The caption without its last character (the colon).
std::string NameFromCaption(const std::string& caption);

// Records the error in flight (call inside a catch block) under the procedure's name.
void RecordError(PlannerEffects& fx, std::string_view procedure);

// The shared pattern of the checks: whiten the box, then refuse an empty text,
// a text that is not a number, a number outside the range; each refusal sets
// the warning and reddens the box.
struct CheckTexts {
    std::string empty, notNumber, outOfRange;
};
bool RunCheck(PlannerForm& form, PlannerEffects& fx, Box box, const CheckTexts& texts,
              const std::function<bool(double)>& inRange);

} // namespace qelProofwell::detail
