/*
 * Writes single pixels into a 32-bit QImage and builds on them anti-aliased points and curves; it
 * also fills the area under a curve and prints turned text. The point and curve routines share one
 * image pointer, so InitSetDIBPixel must come before them and FinishSetDIBPixel after the last of
 * them; without an image they silently draw nothing. FillUnder and PrintRotatedText take their
 * image as an argument and ignore that pointer. Rows count from 1 in the pixel functions but from
 * 0 in the curve functions, and DrawCurve adds the difference.
 */
#include "qelShapeview/app/pixels.h"

#include <QFont>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace qelShapeview {

namespace m_GetDIBBits {

namespace {
// Borrowed, not owned: the caller's image has to stay alive and in place until FinishSetDIBPixel
// clears this.
QImage* g_image = nullptr;

// Row y is scan line y - 1, while x is used as it is: in a picture 10 wide and 5 high, x runs from
// 1 to 9 and y from 1 to 5.
QRgb* pixel(int x, int y) {
    if (!g_image) return nullptr;
    // Column 0 is never addressed and the right edge stops one short of the
    // width, so a write can never reach the next row or run past the buffer.
    if (x < 1 || x >= g_image->width() || y < 1 || y > g_image->height()) return nullptr;
    return reinterpret_cast<QRgb*>(g_image->scanLine(y - 1)) + x;
}

int clampChannel(long v) {
    return static_cast<int>(std::clamp<long>(v, 0, 255));
}

// Weight is the share of the new value: 200 and 100 at 0.25 give 175.
int blend(int oldValue, int newValue, double weight) {
    return clampChannel(std::lrint((1.0 - weight) * oldValue + weight * newValue));
}
} // namespace

void InitSetDIBPixel(QImage& image) {
    // Pixels are accessed as 4-byte QRgb values, so any other format is first converted in the
    // caller's own image.
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(QImage::Format_RGB32);
    g_image = &image;
}

void FinishSetDIBPixel() {
    g_image = nullptr;
}

void SetDIBPixel(int x, int y, int red, int green, int blue) {
    if (QRgb* p = pixel(x, y)) *p = qRgb(clampChannel(red), clampChannel(green), clampChannel(blue));
}

void BlendDIBPixel(int x, int y, int red, int green, int blue, double weight) {
    if (QRgb* p = pixel(x, y))
        *p = qRgb(blend(qRed(*p), red, weight), blend(qGreen(*p), green, weight),
                  blend(qBlue(*p), blue, weight));
}

std::int64_t PixelAt(int x, int y) {
    // Masking off the alpha byte keeps colours within 0 to 0xFFFFFF, which leaves -1 free to mean
    // no pixel.
    if (const QRgb* p = pixel(x, y)) return static_cast<std::int64_t>(*p & 0xFFFFFFu);
    return -1;
}

} // namespace m_GetDIBBits

namespace m_AntiAlias {

int RoundHalfUp(double value) {
    const double r = std::nearbyint(value); // halves to even
    // 2.5 first goes to 2, lies 0.5 above it and becomes 3; -1.5 goes to -2 and becomes -1.
    return static_cast<int>(value - r >= 0.5 ? r + 1 : r);
}

int FloorOrCeiling(double value, bool up) {
    const int r = RoundHalfUp(value);
    if (value == r) return r;
    // Finds the ceiling, then steps down for the floor: 2.3 and 2.7 both give 3 and then 2. Whole
    // values have returned already, as the step down would be wrong for them.
    int result = value - r > 0 ? r + 1 : r;
    if (!up) result -= 1;
    return result;
}

void DrawAntiAliasedPoint(double x, double y, int red, int green, int blue) {
    using namespace m_GetDIBBits;
    // Points far outside the picture (16-bit range) are skipped.
    if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > 32767 || std::fabs(y) > 32767) return;
    const int ix = FloorOrCeiling(x, false), iy = FloorOrCeiling(y, false);
    const double fx = x - ix, fy = y - iy;
    if (fx == 0 && fy == 0) {
        SetDIBPixel(ix, iy, red, green, blue);
    } else if (fy == 0) {
        BlendDIBPixel(ix, iy, red, green, blue, 1 - fx);
        BlendDIBPixel(ix + 1, iy, red, green, blue, fx);
    } else if (fx == 0) {
        BlendDIBPixel(ix, iy, red, green, blue, 1 - fy);
        BlendDIBPixel(ix, iy + 1, red, green, blue, fy);
    } else {
        // The four weights add up to 1: the point (2.25, 3.5) gives 0.375, 0.125, 0.375 and 0.125.
        BlendDIBPixel(ix, iy, red, green, blue, (1 - fx) * (1 - fy));
        BlendDIBPixel(ix + 1, iy, red, green, blue, fx * (1 - fy));
        BlendDIBPixel(ix, iy + 1, red, green, blue, (1 - fx) * fy);
        BlendDIBPixel(ix + 1, iy + 1, red, green, blue, fx * fy);
    }
}

} // namespace m_AntiAlias

namespace m_CurvePaint {

// Stores QRgb values straight into the scan lines and converts nothing, so the image must already
// have 32-bit pixels.
void FillUnder(QImage& image, const std::vector<double>& xs, const std::vector<double>& ys, double bottom,
               const std::function<QRgb(int column)>& colour) {
    if (xs.size() < 2 || !std::isfinite(xs.front()) || !std::isfinite(xs.back())) return;
    const int W = image.width(), H = image.height();
    const int first = static_cast<int>(std::ceil(std::clamp(xs.front(), 0.0, W - 1.0)));
    const int last = static_cast<int>(std::floor(std::clamp(xs.back(), 0.0, W - 1.0)));
    // The bottom line itself is not filled: with bottom 100, a curve at 40.4 fills rows 40 to 99.
    const int bottomRow = std::min(H - 1, static_cast<int>(std::lround(bottom)) - 1);
    std::size_t seg = 0;
    for (int c = first; c <= last; ++c) {
        // The segment only moves forward with the columns, so xs must be ascending. The size test
        // keeps seg + 1 a valid index.
        while (seg + 2 < xs.size() && xs[seg + 1] < c)
            ++seg;
        const double x0 = xs[seg], x1 = xs[seg + 1];
        const double t = x1 > x0 ? std::clamp((c - x0) / (x1 - x0), 0.0, 1.0) : 0.0;
        const double y = ys[seg] + t * (ys[seg + 1] - ys[seg]);
        if (!std::isfinite(y)) continue;
        const int top = static_cast<int>(std::lround(std::clamp(y, 0.0, static_cast<double>(H))));
        const QRgb rgb = colour(c);
        for (int r = top; r <= bottomRow; ++r)
            reinterpret_cast<QRgb*>(image.scanLine(r))[c] = rgb;
    }
}

void DrawCurve(const std::vector<double>& xs, const std::vector<double>& ys, int red, int green, int blue) {
    const auto finite = [&](std::size_t i) { return std::isfinite(xs[i]) && std::isfinite(ys[i]); };
    for (std::size_t i = 0; i < xs.size(); ++i) {
        if (!finite(i)) continue;
        m_AntiAlias::DrawAntiAliasedPoint(xs[i], ys[i] + 1, red, green, blue);
        if (i + 1 >= xs.size() || !finite(i + 1)) continue;
        const double dx = xs[i + 1] - xs[i], dy = ys[i + 1] - ys[i];
        // Points lie at most half a pixel apart along the longer direction: dx = 2 and dy = 0.3
        // give 4 steps, so three points between the ends. From 100000 steps on, only the ends are
        // drawn, which bounds the loop.
        const double steps = std::ceil(std::max(std::fabs(dx), std::fabs(dy)) / 0.5);
        if (steps > 1 && steps < 100000)
            for (int k = 1; k < steps; ++k)
                m_AntiAlias::DrawAntiAliasedPoint(xs[i] + dx * k / steps, ys[i] + dy * k / steps + 1, red,
                                                  green, blue);
    }
}

} // namespace m_CurvePaint

namespace m_TextRotate {

QString FaceName(const QString& fontName) {
    return fontName.left(31);
}

void PrintRotatedText(QImage& image, const QString& text, int x, int y, int angle, const QString& fontName,
                      int fontHeight, bool bold, bool italic, QRgb color) {
    QPainter p(&image);
    QFont font(FaceName(fontName));
    font.setPixelSize(std::max(1, fontHeight));
    font.setBold(bold);
    font.setItalic(italic);
    p.setFont(font);
    p.setPen(QColor::fromRgb(color));
    p.setBackgroundMode(Qt::TransparentMode);
    p.translate(x, y);
    // The angle is in tenths of a degree and Qt turns clockwise for positive values, so 900
    // becomes a quarter turn counterclockwise about (x, y).
    p.rotate(-angle / 10.0);
    // (x, y) is the top left corner of the text before it is turned.
    p.drawText(0, p.fontMetrics().ascent(), text);
}

} // namespace m_TextRotate

} // namespace qelShapeview
