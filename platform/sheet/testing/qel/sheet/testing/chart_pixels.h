// What a chart draws, read back from its picture: tests of the painter and of
// the charts the method sheets make look for a series' markers and lines.
#pragma once

#include "qel/sheet/chart.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRectF>

#include <cmath>

namespace qelxl::chartpixels {

// The chart painted on white into a picture of `width` by `height` pixels.
inline QImage PaintedChart(const Chart& chart, int width, int height) {
    QImage img(width, height, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter painter(&img);
    chart.Paint(painter);
    painter.end();
    return img;
}

// The pixel of the plot area's inside at the fractions `across` (from the
// left) and `down` (from the top) of its width and height.
inline QPoint InPlot(const Chart& chart, double across, double down) {
    const QRectF plot(chart.PlotArea.InsideLeft(), chart.PlotArea.InsideTop(), chart.PlotArea.InsideWidth(),
                      chart.PlotArea.InsideHeight());
    return QPoint(static_cast<int>(std::lround(plot.left() + across * plot.width())),
                  static_cast<int>(std::lround(plot.top() + down * plot.height())));
}

// Whether a pixel within `radius` of `centre` is red: red above 200, green
// and blue below `otherBelow` (an antialiased edge mixes in some white).
inline bool RedNear(const QImage& img, QPoint centre, int radius, int otherBelow) {
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            const QPoint at = centre + QPoint(dx, dy);
            if (!img.valid(at)) continue;
            const QColor p = img.pixelColor(at);
            if (p.red() > 200 && p.green() < otherBelow && p.blue() < otherBelow) return true;
        }
    return false;
}

} // namespace qelxl::chartpixels
