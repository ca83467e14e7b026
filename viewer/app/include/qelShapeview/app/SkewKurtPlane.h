// The skewness-kurtosis plane: the region no distribution can reach
// (kurtosis below skewness^2 + 1) in grey under its boundary curve, the
// marker of the current moments, the lines of the moments held fixed, and the
// way back from a pixel to a skewness and a kurtosis. The kurtosis axis runs
// from 1 at the bottom edge, so that a point picked with the mouse is the
// point drawn under it.
#pragma once

#include "qelShapeview/viewer_settings.h"

#include <optional>
#include <vector>

namespace qelShapeview {

class Marker;
class PlotPicture;

// The plane's axes as its labels show them (lb_XMin, lb_XMax, lb_YMin, tb_Ymax).
struct PlaneAxes {
    double sMin = 0, sMax = 0, kMin = 1, kMax = 0;
    bool operator==(const PlaneAxes&) const = default;
};

class SkewKurtPlane {
public:
    SkewKurtPlane(PlotPicture& picture, Marker& marker);

    // The boundary for skewness XMin to XMax at 200 points, drawn and with the
    // marker at (skewness, kurtosis). YTop, when above 1, is the top of the
    // kurtosis axis (the region above it is cut off); otherwise the axis ends
    // at the boundary's highest point.
    PlaneAxes PlotSkewKurt(double XMin, double XMax, const ViewerSettings& settings, double skewness,
                           double kurtosis, std::optional<double> YTop = std::nullopt);
    // The boundary drawn again on another kurtosis axis.
    PlaneAxes Redraw(const ViewerSettings& settings, double skewness, double kurtosis, double YTop);

    // A line across the plane at a held skewness (vertical) or kurtosis
    // (horizontal), on the axes as the labels show them.
    void SkewnessLine(const PlaneAxes& axes, double skewness);
    void KurtosisLine(const PlaneAxes& axes, double kurtosis);
    void PlaceMarker(const PlaneAxes& axes, double skewness, double kurtosis);

    // The moments under a pixel, and the pixel of a moment.
    double SkewnessAt(const PlaneAxes& axes, int X) const;
    double KurtosisAt(const PlaneAxes& axes, int Y) const;
    double ColumnOf(const PlaneAxes& axes, double skewness) const;
    double RowOf(const PlaneAxes& axes, double kurtosis) const;

private:
    PlaneAxes draw(const ViewerSettings& settings, bool UseRefresh, int XTicks, int YTicks, int xticklength,
                   int yticklength, bool DrawLabels, std::optional<double> YTop);

    PlotPicture& picture_;
    Marker& marker_;
    std::vector<double> X_, Y_; // the boundary
};

} // namespace qelShapeview
