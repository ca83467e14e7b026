/*
 * Draws a plane with skewness across and kurtosis upward, shades the part below the parabola
 * kurtosis = skewness squared + 1, which no distribution can reach, and puts a marker at one pair
 * of values. PlotSkewKurt computes the parabola into X_ and Y_, and Redraw draws from those stored
 * points, so PlotSkewKurt has to run first. Both return the axes that draw settled on. The caller
 * hands these back to the conversion and line methods, which work for the picture only while its
 * size and axes are unchanged.
 */
#include "qelShapeview/app/SkewKurtPlane.h"

#include "qelShapeview/app/PlotPicture.h"
#include "qelShapeview/app/pixels.h"

#include "common/number_format.h"
#include "qel/error.h"
#include "qel/gui/ole_color.h"

#include <algorithm>
#include <cmath>

namespace qelShapeview {

namespace {
constexpr int kBoundaryPoints = 200;
// The parabola's lowest value, reached at skewness 0, so the kurtosis axis starts there.
constexpr double kYMin = 1;
} // namespace

SkewKurtPlane::SkewKurtPlane(PlotPicture& picture, Marker& marker) : picture_(picture), marker_(marker) {}

PlaneAxes SkewKurtPlane::PlotSkewKurt(double XMin, double XMax, const ViewerSettings& settings,
                                      double skewness, double kurtosis, std::optional<double> YTop) {
    X_.assign(kBoundaryPoints, 0);
    Y_.assign(kBoundaryPoints, 0);
    for (std::size_t i = 0; i < X_.size(); ++i) {
        // Dividing by 199 rather than 200 makes the last point land on XMax: from -2 to 2 the step
        // is 4/199, and i = 199 gives 2.
        X_[i] = XMin + (XMax - XMin) * static_cast<double>(i) / (kBoundaryPoints - 1);
        Y_[i] = X_[i] * X_[i] + 1;
    }
    const PlaneAxes axes = draw(settings, true, 4, 4, 5, 5, false, YTop);
    PlaceMarker(axes, skewness, kurtosis);
    return axes;
}

PlaneAxes SkewKurtPlane::Redraw(const ViewerSettings& settings, double skewness, double kurtosis,
                                double YTop) {
    const PlaneAxes axes = draw(settings, true, 4, 4, 5, 5, false, YTop);
    PlaceMarker(axes, skewness, kurtosis);
    return axes;
}

PlaneAxes SkewKurtPlane::draw(const ViewerSettings& settings, bool UseRefresh, int XTicks, int YTicks,
                              int xticklength, int yticklength, bool DrawLabels, std::optional<double> YTop) {
    PlotPicture& pb = picture_;
    PlaneAxes axes;
    try {
        if (UseRefresh) pb.Refresh();
        // Wipes the picture, so it precedes the first line drawn.
        pb.BackColor(0xFFFFFF);
        const double W = pb.ScaleWidth(), H = pb.ScaleHeight();
        pb.ForeColor(0);
        if (UseRefresh) {
            pb.Line(0, H - 1, W, H - 1);
            pb.Line(0, 0, W, 0);
            pb.Line(0, H, 0, 0);
            pb.Line(W - 1, H, W - 1, 0);
        }
        double xmin = 1e30, xmax = -1e30, ymax = -1e30;
        for (std::size_t i = 0; i < X_.size(); ++i) {
            xmin = std::min(xmin, X_[i]);
            xmax = std::max(xmax, X_[i]);
            ymax = std::max(ymax, Y_[i]);
        }
        // The named mode zooms the kurtosis axis to its own top; the region above it is cut off.
        if (YTop && *YTop > kYMin) ymax = *YTop;
        axes = {xmin, xmax, kYMin, ymax};
        const double xScale = qel::CheckedDivide(W, xmax - xmin);
        const double yScale = qel::CheckedDivide(H, ymax - kYMin);
        std::vector<double> xs(X_.size()), ys(X_.size());
        for (std::size_t i = 0; i < X_.size(); ++i) {
            xs[i] = (X_[i] - xmin) * xScale;
            // Pixel rows grow downward, hence the subtraction. With H = 200 and an axis from 1 to
            // 5 the scale is 50, so kurtosis 3 lands on row 100 and kurtosis 5 on row 0. Points
            // above a lowered top get negative rows.
            ys[i] = H - (Y_[i] - kYMin) * yScale;
        }
        const QRgb grey =
            qel::gui::SystemColor(qel::gui::COLOR_BTNSHADOW).value_or(QColor(128, 128, 128)).rgb();
        // The frame stays: the fill runs inside it.
        m_CurvePaint::FillUnder(pb.Image(), xs, ys, H - 1, [&](int) { return grey; });
        if (UseRefresh) {
            // Four ticks mean four intervals and five marks, as the loops include both ends: a
            // width of 200 gives marks at 0, 50, 100, 150 and 200.
            const double xStep = W / XTicks, yStep = H / YTicks;
            pb.ForeColor(0);
            if (settings.ShowXAxis)
                for (int i = 0; i <= XTicks; ++i)
                    pb.LineBy(i * xStep, H, 0, -xticklength);
            if (settings.ShowYAxis)
                for (int i = 0; i <= YTicks; ++i)
                    pb.LineBy(0, H - i * yStep, yticklength, 0);
            if (DrawLabels) {
                const double F = pb.FontSize();
                if (settings.ShowXAxis)
                    for (int i = 0; i <= XTicks; ++i) {
                        pb.CurrentX = i * xStep - 5;
                        pb.CurrentY = H + F - 5;
                        pb.Print(QString::fromStdString(
                            qelcommon::FormatNumber(xmin + i * (xmax - xmin) / XTicks, "0.0")));
                    }
                if (settings.ShowYAxis)
                    for (int i = 0; i <= YTicks; ++i) {
                        pb.CurrentX = -F - 10;
                        pb.CurrentY = H - i * yStep - 5;
                        pb.Print(QString::fromStdString(
                            qelcommon::FormatNumber(kYMin + i * (ymax - kYMin) / YTicks, "0.0")));
                    }
            }
            pb.ForeColor(0);
            pb.Line(0, H - 1, W, H - 1);
            if (settings.ShowYAxis) pb.Line(0, H, 0, 0);
        }
        // DrawCurve is given no image, so it has to stand between these two calls. The handler
        // below calls the finish as well, even for an error raised before this point, so the
        // finish must bear a call without a start.
        m_GetDIBBits::InitSetDIBPixel(pb.Image());
        m_CurvePaint::DrawCurve(xs, ys, 0, 0, 0);
        m_GetDIBBits::FinishSetDIBPixel();
        pb.Refresh();
    } catch (...) {
        m_GetDIBBits::FinishSetDIBPixel();
        throw;
    }
    return axes;
}

// A width of 200 and axes from -2 to 2 put skewness 1 at column 150. Values beyond the axes give
// columns outside the picture; nothing is clamped.
double SkewKurtPlane::ColumnOf(const PlaneAxes& a, double skewness) const {
    return qel::CheckedDivide(skewness - a.sMin, a.sMax - a.sMin) * picture_.ScaleWidth();
}

double SkewKurtPlane::RowOf(const PlaneAxes& a, double kurtosis) const {
    const double H = picture_.ScaleHeight();
    return H - qel::CheckedDivide(kurtosis - a.kMin, a.kMax - a.kMin) * H;
}

// Inverse of ColumnOf: column 150 of 200 on axes from -2 to 2 gives 1 again. The cast keeps the
// fraction that a whole-number division would lose.
double SkewKurtPlane::SkewnessAt(const PlaneAxes& a, int X) const {
    return a.sMin + (X / static_cast<double>(picture_.ScaleWidth())) * (a.sMax - a.sMin);
}

// Inverse of RowOf, counted from the top: row 100 of 200 on axes from 1 to 5 gives 5 - 0.5 * 4 =
// 3.
double SkewKurtPlane::KurtosisAt(const PlaneAxes& a, int Y) const {
    return a.kMax + (Y / static_cast<double>(picture_.ScaleHeight())) * (a.kMin - a.kMax);
}

// Draws into the image without a Refresh, so the caller has to ask for the repaint.
void SkewKurtPlane::SkewnessLine(const PlaneAxes& a, double skewness) {
    const double x = ColumnOf(a, skewness);
    picture_.Line(x, 0, x, picture_.ScaleHeight());
}

void SkewKurtPlane::KurtosisLine(const PlaneAxes& a, double kurtosis) {
    const double y = RowOf(a, kurtosis);
    picture_.Line(0, y, picture_.ScaleWidth(), y);
}

void SkewKurtPlane::PlaceMarker(const PlaneAxes& a, double skewness, double kurtosis) {
    // Half the marker's size is taken off to centre it on the point. The position counts from the
    // marker's parent, so that parent's origin must be the picture's.
    marker_.Left(ColumnOf(a, skewness) - marker_.Width() / 2.0);
    marker_.Top(RowOf(a, kurtosis) - marker_.Height() / 2.0);
}

} // namespace qelShapeview
