/*
 * Builds the drawn x range from a starting interval that single values then widen, and tests
 * whether a range has a usable width. ChooseDisplayRange returns its result unchecked, so an
 * infinite, empty or reversed range shows up only in CanDrawOver.
 */
#include "qelShapeview/display_range.h"

#include <algorithm>
#include <cmath>

namespace qelShapeview {

DisplayRange ChooseDisplayRange(const ViewerSettings& settings, const std::string& dist,
                                const std::array<double, 3>& p, double mean, double sd,
                                const TickedLimits& limits) {
    DisplayRange r;
    const bool automatic = settings.AppXRange == 0;
    if (automatic) {
        r = {mean - sd * settings.AppNumStDev, mean + sd * settings.AppNumStDev};
    } else if (settings.AppXRange == 1) {
        r = {settings.AppXMin, settings.AppXMax};
    }
    // Moves an end outward only; a NaN fails both comparisons and leaves the range alone. With
    // mean 10, sd 2 and 2.6 deviations, 4.8..15.2 becomes 4.8..16 for a USL of 16.
    const auto takeIn = [&r](double x) {
        r.xmin = std::min(r.xmin, x);
        r.xmax = std::max(r.xmax, x);
    };
    for (const std::optional<double>& limit : limits)
        if (limit) takeIn(*limit);
    if (dist == "Exponential") {
        takeIn(p[1]);
    } else if (dist == "Weibull" || dist == "LogNormal") {
        takeIn(p[2]);
    } else if (automatic && dist == "Uniform") {
        takeIn(p[0]);
        takeIn(p[1]);
    } else if (automatic && dist == "Triangular") {
        takeIn(p[0]);
        takeIn(p[2]);
    }
    return r;
}

bool CanDrawOver(const DisplayRange& range) {
    if (!std::isfinite(range.xmin) || !std::isfinite(range.xmax) || !(range.xmax > range.xmin)) return false;
    // A thousand doubles at least between the ends, so that each pixel column has its own x.
    const double magnitude = std::max(std::fabs(range.xmin), std::fabs(range.xmax));
    // Two finite ends can still overflow when subtracted, as -1e308 and 1e308 do.
    return std::isfinite(range.xmax - range.xmin) && range.xmax - range.xmin > 1e-12 * magnitude;
}

} // namespace qelShapeview
