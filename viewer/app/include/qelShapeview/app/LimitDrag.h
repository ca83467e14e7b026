// Dragging a specification limit by its marker on the slider (or on the
// density plot above it): a left press on the marker of a ticked limit takes
// the limit up and marks it red, a second press lets it go; while it is held
// the marker follows the pointer and the pointer's column, read back through
// the plot geometry, is the limit's new value; a release lets both go.
#pragma once

#include <vector>

namespace qelShapeview {

class Marker;
struct PlotGeometry;

class LimitDrag {
public:
    LimitDrag(Marker& lowerMarker, Marker& upperMarker);

    bool LSLDragging() const { return lower_; }
    bool USLDragging() const { return upper_; }

    // The curve points while a limit is held, and after it is let go.
    static constexpr long kWhileDragging = 75;
    static constexpr long kAfterDragging = 500;

    // A press with Button (1 left) at column X, the limits being in force as
    // ticked. Each limit whose marker lies under the pointer is taken up or
    // let go, lower first; the result lists them (true for the lower) so that
    // the caller redraws once for each.
    std::vector<bool> Press(int Button, int X, bool lowerOn, bool upperOn);

    // Moves the marker of a held limit to column X and gives the value there.
    double MoveTo(bool lower, int X, const PlotGeometry& geometry);

    // Lets both limits go.
    void Release();

private:
    Marker& lowerMarker_;
    Marker& upperMarker_;
    bool lower_ = false, upper_ = false;
};

} // namespace qelShapeview
