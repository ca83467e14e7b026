// The painter of the viewer's density plot: clears the picture, draws the
// axes with ticks and labels, fills the area under the curve in the in- or
// out-of-specification colour, draws the limit lines with their captions,
// moves the two limit markers under them and draws the curve point by point
// into the picture's pixels. It hands back the plot geometry, with which the
// limit dragging turns a mouse position back into a value.
#pragma once

#include "qelShapeview/viewer_settings.h"

#include <QRectF>
#include <QString>
#include <vector>

namespace qelShapeview {

class Marker;
class PlotPicture;

// The geometry of the last density drawing, in the picture's pixels.
struct PlotGeometry {
    double WidthPx = 0, HeightPx = 0;
    double LeftPx = 0;    // x of the y axis: 0.15 W
    double BottomPx = 0;  // y of the x axis: 0.85 H
    double XLengthPx = 0; // 0.775 W
    double YLengthPx = 0; // 0.7 H
    double XMin = 0, XMax = 0, XSpan = 0;
    double YSpan = 0; // the largest density
    // The tick labels printed, each with the box it took.
    struct Label {
        QString text;
        QRectF box;
        bool operator==(const Label&) const = default;
    };
    std::vector<Label> XLabels, YLabels;

    // The pixel column of a value, and the value of a pixel column.
    double PixelOf(double x) const { return (x - XMin) * XLengthPx / XSpan + LeftPx; }
    double ValueAt(double px) const;
    bool operator==(const PlotGeometry&) const = default;
};

// Which limits are in force (their boxes ticked), their values, and which is
// being dragged.
struct PlotLimits {
    bool lowerOn = false, targetOn = false, upperOn = false;
    double LSL = 0, Target = 0, USL = 0;
    bool lowerDragged = false, upperDragged = false;
};

class DensityPlot {
public:
    // The picture to paint and the two markers on the slider under it.
    DensityPlot(PlotPicture& picture, Marker& lowerMarker, Marker& upperMarker);

    // Paints X, Y (elements 0 to N - 1) over the x range settings.AppXMin to
    // settings.AppXMax; X and Y are turned into pixel positions. With
    // UseRefresh false only the background, the fill and the curve are drawn.
    // With OverLay the second curve is drawn in green instead of the first.
    // A tick count of 0 or a range of no width raises division by zero (11);
    // what was painted so far stays.
    PlotGeometry DrawPDF(std::vector<double>& X, std::vector<double>& Y, long N, bool UseRefresh, int XTicks,
                         int YTicks, int xticklength, int yticklength, const PlotLimits& limits,
                         const ViewerSettings& settings, bool OverLay = false,
                         const std::vector<double>* OverlayX = nullptr,
                         const std::vector<double>* OverLayY = nullptr);

private:
    void limitLine(const PlotGeometry& g, bool on, double value, bool dragged, Marker& marker,
                   const char* caption, double top, bool labels);

    PlotPicture& picture_;
    Marker& lowerMarker_;
    Marker& upperMarker_;
};

} // namespace qelShapeview
