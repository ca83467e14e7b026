/*
 * Keeps track of which limit markers are grabbed: Press toggles them, MoveTo shifts one and
 * returns the value under it, and Release lets go of both.
 */
#include "qelShapeview/app/LimitDrag.h"

#include "qelShapeview/app/DensityPlot.h"
#include "qelShapeview/app/PlotPicture.h"

namespace qelShapeview {

LimitDrag::LimitDrag(Marker& lowerMarker, Marker& upperMarker)
    : lowerMarker_(lowerMarker), upperMarker_(upperMarker) {}

// Returns one entry per toggled marker, true for the lower; overlapping markers both toggle on one
// press.
std::vector<bool> LimitDrag::Press(int Button, int X, bool lowerOn, bool upperOn) {
    std::vector<bool> toggled;
    if (Button != 1) return toggled;
    const auto under = [X](const Marker& m) { return m.Left() <= X && X <= m.Left() + m.Width(); };
    if (lowerOn && under(lowerMarker_)) {
        lower_ = !lower_;
        lowerMarker_.FillColor(lower_ ? 255 : 0);
        toggled.push_back(true);
    }
    if (upperOn && under(upperMarker_)) {
        upper_ = !upper_;
        upperMarker_.FillColor(upper_ ? 255 : 0);
        toggled.push_back(false);
    }
    return toggled;
}

// Does not check that the marker is grabbed; the geometry must be that of the drawing on screen.
double LimitDrag::MoveTo(bool lower, int X, const PlotGeometry& geometry) {
    Marker& marker = lower ? lowerMarker_ : upperMarker_;
    marker.Left(X - marker.Width() / 2.0);
    return geometry.ValueAt(X);
}

void LimitDrag::Release() {
    lowerMarker_.FillColor(0);
    upperMarker_.FillColor(0);
    lower_ = upper_ = false;
}

} // namespace qelShapeview
