// The checks a drawing runs on the boxes before anything is computed, in the
// order the window asks them; the first refusal names its box, its message
// and the message box's title. Nothing here shows anything.
#pragma once

#include "qelShapeview/display_range.h"

#include <array>
#include <optional>
#include <string>

namespace qelShapeview {

enum class ViewerBox { Param1, Param2, Param3, Mean, StDev, Skewness, Kurtosis, LSL, Target, USL };

struct Refusal {
    ViewerBox box;
    std::string message;
    std::string title; // "Shapeview" for the parameter checks, "Shapeview Warning" for the others
    bool operator==(const Refusal&) const = default;
};

inline constexpr const char* kParameterTitle = "Shapeview";
inline constexpr const char* kWarningTitle = "Shapeview Warning";

// A parameter box of the named family: its label's caption, its text, and
// whether the family shows it (a hidden box is not one of its parameters).
struct ParamBox {
    std::string caption, text;
    bool shown = false;
};

// The three limit boxes LSL, Target, USL: ticked, and their texts.
struct LimitBoxes {
    std::array<bool, 3> ticked{};
    std::array<std::string, 3> text;
};

// What the status bar says while the lower limit is not below the upper one
// (the shares outside the limits are then not shown).
inline constexpr const char* kCrossedLimits = "LSL must be less than USL.";

// Each ticked limit is a number ("LSL must be a number." ...).
std::optional<Refusal> CheckLimits(const LimitBoxes& limits);

// Named mode: each shown parameter is a number ("<caption> must be a
// number."), then the family's parameter checks, then each ticked limit is a
// number ("LSL must be a number." ...).
std::optional<Refusal> CheckNamedInputs(const std::string& dist, const std::array<ParamBox, 3>& params,
                                        const LimitBoxes& limits);

// Moments mode: the mean, standard deviation, skewness and kurtosis boxes, in
// that order, then the ticked limits; each must hold a number, and the
// kurtosis must not be negative.
std::optional<Refusal> CheckMomentInputs(const std::array<std::string, 4>& moments, const LimitBoxes& limits);

// The ticked limits as numbers (after the checks have passed).
TickedLimits LimitValues(const LimitBoxes& limits);

// The refusal for a value that passes the checks but whose curve cannot be
// computed or drawn (moments beyond the doubles, no width to draw over).
Refusal CannotDraw(ViewerBox box, const std::string& name, const std::string& title);

} // namespace qelShapeview
