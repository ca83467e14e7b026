/*
 * Paints a density into a picture and returns the geometry that links its pixels to x values.
 * DrawPDF clears the buffer, fills the area under the curve, then draws ticks, labels and limit
 * lines, and writes the curve last, straight into the image. The scales it puts in PlotGeometry
 * serve limitLine during the drawing, and later let ValueAt turn a mouse position back into a
 * value.
 */
#include "qelShapeview/app/DensityPlot.h"

#include "qelShapeview/app/PlotPicture.h"
#include "qelShapeview/app/pixels.h"

#include "qelShapeview/axis_labels.h"

#include "qel/error.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace qelShapeview {

// Inverts the x scale of the drawing. With a picture 1000 wide and an axis from -4 to 4, LeftPx is
// 150 and XLengthPx 775, so pixel 537.5 gives 387.5 * 8 / 775 - 4 = 0. Pixels left of the axis
// extrapolate below XMin.
double PlotGeometry::ValueAt(double px) const {
    return qel::CheckedDivide((px - LeftPx) * XSpan, XLengthPx) + XMin;
}

DensityPlot::DensityPlot(PlotPicture& picture, Marker& lowerMarker, Marker& upperMarker)
    : picture_(picture), lowerMarker_(lowerMarker), upperMarker_(upperMarker) {}

// Draws one limit from the axis up to the row `top` and centres its marker on it. Rows grow
// downwards, so top - BottomPx is negative and the line runs upwards.
void DensityPlot::limitLine(const PlotGeometry& g, bool on, double value, bool dragged, Marker& marker,
                            const char* caption, double top, bool labels) {
    if (!on) {
        marker.hide();
        return;
    }
    PlotPicture& pb = picture_;
    pb.DrawWidth(2);
    marker.show();
    const double x = g.PixelOf(value);
    // 255 is pure red in 0x00BBGGRR, the same colour LimitDrag gives a grabbed marker.
    pb.ForeColor(dragged ? 255 : 0);
    pb.LineBy(x, g.BottomPx, 0, top - g.BottomPx);
    if (labels) {
        pb.CurrentX = x - 10;
        pb.CurrentY = 2;
        pb.Print(caption);
    }
    marker.Left(x - marker.Width() / 2.0);
    // The pen width stays with the picture, so it goes back to 1 for whatever is drawn next.
    pb.DrawWidth(1);
}

// X and Y are changed: on return their first entries hold the pixel positions of the drawn curve,
// so a caller that still needs the values must keep a copy. Without UseRefresh only the fill and
// the curve are painted; the limits then still colour the fill, but their lines and markers are
// left as they were.
PlotGeometry DensityPlot::DrawPDF(std::vector<double>& X, std::vector<double>& Y, long N, bool UseRefresh,
                                  int XTicks, int YTicks, int xticklength, int yticklength,
                                  const PlotLimits& limits, const ViewerSettings& settings, bool OverLay,
                                  const std::vector<double>* OverlayX, const std::vector<double>* OverLayY) {
    PlotPicture& pb = picture_;
    PlotGeometry g;
    try {
        // The shortest array sets the number of points, and a negative N counts as 0, so the loops
        // below cannot run past an end.
        std::size_t n = std::min({static_cast<std::size_t>(std::max(0L, N)), X.size(), Y.size()});
        if (OverLay && OverlayX && OverLayY) n = std::min({n, OverlayX->size(), OverLayY->size()});
        if (UseRefresh) pb.Refresh();
        // Setting the colour also wipes the picture, so it has to come before any drawing.
        pb.BackColor(settings.AppBackColor);
        const double W = pb.ScaleWidth(), H = pb.ScaleHeight();
        g.WidthPx = W;
        g.HeightPx = H;
        g.LeftPx = 0.15 * W;
        g.BottomPx = 0.85 * H;
        pb.ForeColor(0);
        if (UseRefresh) {
            if (settings.ShowXAxis) pb.Line(g.LeftPx, g.BottomPx, 0.85 * W, g.BottomPx);
            if (settings.ShowYAxis) pb.Line(g.LeftPx, g.BottomPx, g.LeftPx, 0.15 * H);
        }
        // The peak covers the overlay too, so that both curves fit the same height. With no points
        // it stays negative, and py then puts everything on the axis.
        double maxY = -1e30;
        for (std::size_t i = 0; i < n; ++i) {
            maxY = std::max(maxY, Y[i]);
            if (OverLay && OverLayY) maxY = std::max(maxY, (*OverLayY)[i]);
        }
        g.XMin = settings.AppXMin;
        g.XMax = settings.AppXMax;
        // The axis is 0.775 of the width long and ends at 0.925 of it.
        g.XLengthPx = 0.85 * W - (0.15 * W) / 2;
        g.YLengthPx = 0.85 * H - 0.15 * H;
        g.XSpan = g.XMax - g.XMin;
        g.YSpan = maxY;
        const double xScale = qel::CheckedDivide(g.XLengthPx, g.XSpan);
        const auto px = [&](double x) { return (x - g.XMin) * xScale + g.LeftPx; };
        // Without a positive density the curve lies on the axis.
        const auto py = [&](double y) {
            return g.YSpan > 0 ? g.BottomPx - y * g.YLengthPx / g.YSpan : g.BottomPx;
        };
        // The comparisons are strict, so a value exactly on a limit counts as inside, and a limit
        // that is off excludes nothing.
        const auto outside = [&](double x) {
            return (limits.lowerOn && x < limits.LSL) || (limits.upperOn && x > limits.USL);
        };

        // Fill: each pixel column under the curve, in the colour its x value has.
        {
            // The fill always follows X and Y, even when an overlay supplies the curve, and must
            // read them before they are overwritten with pixels further down.
            std::vector<double> xs(n), ys(n);
            for (std::size_t i = 0; i < n; ++i) {
                xs[i] = px(X[i]);
                ys[i] = py(Y[i]);
            }
            const QRgb in = OleColor(settings.AppInSpecColor).rgb(),
                       out = OleColor(settings.AppOutSpecColor).rgb();
            m_CurvePaint::FillUnder(pb.Image(), xs, ys, g.BottomPx, [&](int column) {
                return outside(g.XMin + (column - g.LeftPx) / xScale) ? out : in;
            });
        }

        if (UseRefresh) {
            const double xStep = qel::CheckedDivide(g.XLengthPx, XTicks);
            const double yStep = qel::CheckedDivide(g.YLengthPx, YTicks);
            pb.ForeColor(0);
            if (settings.ShowXAxis)
                for (int i = 0; i <= XTicks; ++i)
                    pb.LineBy(g.LeftPx + i * xStep, g.BottomPx, 0, xticklength);
            if (settings.ShowYAxis)
                for (int i = 0; i <= YTicks; ++i)
                    pb.LineBy(g.LeftPx, g.BottomPx - i * yStep, -yticklength, 0);
            const double F = pb.FontSize();
            // Labels in a form that says something at any scale, and on a wide
            // or crowded axis only every so many, so that none covers the next.
            const auto texts = [](double first, double last, int ticks) {
                QStringList out;
                for (const std::string& t : AxisLabels(first, last, ticks))
                    out << QString::fromStdString(t);
                return out;
            };
            const auto widest = [&](const QStringList& labels) {
                double w = 0;
                for (const QString& t : labels)
                    w = std::max(w, pb.TextWidth(t));
                return w;
            };
            constexpr double kLabelGap = 6;
            const auto labelBox = [&](const QString& t) {
                return QRectF(pb.CurrentX, pb.CurrentY, pb.TextWidth(t), pb.TextHeight());
            };
            if (settings.ShowXAxis) {
                const QStringList labels = texts(g.XMin, g.XMin + g.XSpan, XTicks);
                // The stride comes from the widest label, so one long number thins out the whole
                // axis.
                const int stride = LabelStride(xStep, widest(labels), kLabelGap);
                for (int i = 0; i <= XTicks; i += stride) {
                    pb.CurrentX = g.LeftPx + i * xStep - 10;
                    pb.CurrentY = g.BottomPx + F;
                    // The box is built from CurrentX and CurrentY, so it is recorded once both are
                    // set and before the text is printed.
                    g.XLabels.push_back({labels[i], labelBox(labels[i])});
                    pb.Print(labels[i]);
                }
            }
            if (settings.ShowYAxis) {
                // An infinite peak cannot be divided into ticks, so the labels then run from 0 to
                // 0.
                const QStringList labels = texts(0, std::isfinite(g.YSpan) ? g.YSpan : 0.0, YTicks);
                const int stride = LabelStride(yStep, pb.TextHeight(), 0);
                // With LeftPx 150, ticks of 5 and font size 8.25, a label ends at 143 at the
                // latest: one 30 wide starts at 113 instead of the usual 121.75.
                const double right = g.LeftPx - yticklength - 2;
                for (int i = 0; i <= YTicks; i += stride) {
                    // Ending before the tick however wide the label is.
                    pb.CurrentX = std::max(0.0, std::min(g.LeftPx - F - 20, right - pb.TextWidth(labels[i])));
                    pb.CurrentY = g.BottomPx - i * yStep - 5;
                    g.YLabels.push_back({labels[i], labelBox(labels[i])});
                    pb.Print(labels[i]);
                }
            }
            // For a positive peak this is 0.15 of the height, the top of the y axis; otherwise it
            // is the axis itself and the limit lines have no height.
            const double top = py(maxY);
            limitLine(g, limits.lowerOn, limits.LSL, limits.lowerDragged, lowerMarker_, "LSL", top,
                      settings.ShowLabels);
            if (limits.targetOn) {
                pb.DrawWidth(3);
                const double x = px(limits.Target);
                pb.ForeColor(0);
                pb.LineBy(x, g.BottomPx, 0, top - g.BottomPx);
                pb.DrawWidth(1);
                if (settings.ShowLabels) {
                    pb.CurrentX = x - 15;
                    pb.CurrentY = 2;
                    pb.Print("Target");
                }
            }
            limitLine(g, limits.upperOn, limits.USL, limits.upperDragged, upperMarker_, "USL", top,
                      settings.ShowLabels);
            pb.ForeColor(0);
            pb.Line(g.LeftPx, g.BottomPx, g.LeftPx + g.XLengthPx, g.BottomPx);
            if (settings.ShowYAxis) pb.Line(g.LeftPx, g.BottomPx, g.LeftPx, 0.15 * H);
        }

        // Curve: points written straight into the picture's pixels.
        m_GetDIBBits::InitSetDIBPixel(pb.Image());
        pb.ForeColor(0);
        const std::vector<double>& srcX = OverLay && OverlayX ? *OverlayX : X;
        const std::vector<double>& srcY = OverLay && OverLayY ? *OverLayY : Y;
        std::vector<double> cx(n), cy(n);
        for (std::size_t i = 0; i < n; ++i) {
            cx[i] = px(srcX[i]);
            cy[i] = py(srcY[i]);
        }
        // Copied only after the loop, because srcX and srcY may be X and Y themselves.
        std::copy(cx.begin(), cx.end(), X.begin());
        std::copy(cy.begin(), cy.end(), Y.begin());
        if (OverLay)
            m_CurvePaint::DrawCurve(cx, cy, 125, 255, 125);
        else
            m_CurvePaint::DrawCurve(cx, cy, 0, 0, 0);
        // Direct writes end before the repaint, as InitSetDIBPixel requires.
        m_GetDIBBits::FinishSetDIBPixel();
        pb.Refresh();
    } catch (...) {
        // What was painted so far stays; the caller reports the error.
        m_GetDIBBits::FinishSetDIBPixel();
        pb.Refresh();
        // The caller gets no geometry in this case, and X and Y may already hold pixels if the
        // curve painting failed.
        throw;
    }
    return g;
}

} // namespace qelShapeview
