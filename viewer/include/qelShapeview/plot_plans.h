// What a drawing shows, worked out before anything is shown: the input
// checks, the moments, the display range and the curve's points, for a named
// distribution and for the drawing by moments. A plan either holds all of it
// or says why nothing can be drawn (one refusal naming one box, or the fit's
// failure), so that a window shows one message at most and keeps its last
// picture and boxes when it does.
#pragma once

#include "qelShapeview/input_checks.h"
#include "qelShapeview/moment_curve.h"
#include "qelShapeview/shapeview_model.h"
#include "qelShapeview/viewer_settings.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace qelShapeview {

// A parameter box of a named family: the caption of its label and the text it starts with.
struct FamilyBox {
    const char* caption;
    const char* start;
};
// The boxes a named family shows ("Normal", "Exponential", "LogNormal",
// "Uniform", "Triangular", "Weibull"); none for another name.
std::vector<FamilyBox> FamilyBoxes(const std::string& dist);

struct NamedPlot {
    MomentBoxes moments;
    DisplayRange range;
    std::vector<double> X, Y; // the curve: the library's evenly spaced points, both ends included
    std::array<double, 3> p{};
    TickedLimits limits;
};

struct NamedPlan {
    std::optional<Refusal> refusal; // set: nothing is drawn
    NamedPlot plot;
};

// The named plot of `dist` with the parameter and limit boxes as they stand.
// The range is taken from the moments as the boxes show them (rounded to the
// display format). A value that passes the checks but gives moments, a range
// or densities that are not finite doubles is refused, naming the box whose
// value does it (the first that, put back to its start text, lets the curve be
// drawn; the first shown box when none alone does). Fixed end points of no
// width are no box's doing: the plan then has no curve, and drawing it
// reports that the range cannot be scaled.
NamedPlan PlanNamedPlot(const std::string& dist, const std::array<ParamBox, 3>& params,
                        const LimitBoxes& limits, const ViewerSettings& settings);

struct MomentPlot {
    FittedCurve curve;
    DisplayRange range;
    CurvePoints points;
    TickedLimits limits;
};

struct MomentPlan {
    std::optional<Refusal> refusal; // set: nothing is drawn
    bool fitFailed = false;         // the fit refused the moments: its message goes to the status bar
    MomentPlot plot;
};

// The drawing by moments of the four moment boxes (mean, standard deviation,
// skewness, kurtosis) with the limit boxes as they stand. A fit that fails
// is the fit's to report; moments that fit but cannot be drawn are refused
// like the named plot's, naming the moment box.
MomentPlan PlanMomentPlot(const std::array<std::string, 4>& moments, const LimitBoxes& limits,
                          const ViewerSettings& settings);

} // namespace qelShapeview
