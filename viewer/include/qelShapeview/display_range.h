// The x range a density is drawn over. Automatically (AppXRange 0) it is the
// mean plus and minus AppNumStDev standard deviations; with fixed end points
// (AppXRange 1) it is AppXMin to AppXMax; any other choice starts from 0..0.
// The range then widens to take in every ticked limit, the named family's
// minimum (Exponential, Weibull, LogNormal) and, when automatic, the whole
// support of a bounded named family (Uniform, Triangular), whose density does
// not fall to zero at its ends.
#pragma once

#include "qelShapeview/viewer_settings.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace qelShapeview {

struct DisplayRange {
    double xmin = 0, xmax = 0;
    bool operator==(const DisplayRange&) const = default;
};

// The ticked limits among LSL, Target and USL (an unticked one takes no part).
using TickedLimits = std::array<std::optional<double>, 3>;

// The range for a named family (viewer name, parameters p1..p3) or, with an
// empty name, for the drawing by moments.
DisplayRange ChooseDisplayRange(const ViewerSettings& settings, const std::string& dist,
                                const std::array<double, 3>& p, double mean, double sd,
                                const TickedLimits& limits);

// Whether a curve can be drawn over the range: finite ends, and a width that
// the doubles between them resolve into distinct pixels.
bool CanDrawOver(const DisplayRange& range);

} // namespace qelShapeview
