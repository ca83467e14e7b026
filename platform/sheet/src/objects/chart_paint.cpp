// Chart painting: a chart drawn with Qt's painter into a PNG file. Kept apart
// from the chart model so that the engine itself needs no Qt.
#include "qel/sheet/chart.h"
#include "qel/sheet/guiapplication.h"
#include "qel/shown_text.h"

#include "objects/chart_thinning.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QTransform>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace qelxl {

namespace {

QColor ToQColor(long c) {
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
}

// A "nice" step for about `n` intervals over span.
double NiceStep(double span, int n) {
    if (span <= 0) return 1;
    double raw = span / n, p = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (m * p >= raw) return m * p;
    return 10 * p;
}

} // namespace

bool Chart::Export(const std::string& pngPath, double scale) const {
    EnsureGuiApplication();
    int w = std::max(1, static_cast<int>(std::lround(ChartArea.Width * scale)));
    int h = std::max(1, static_cast<int>(std::lround(ChartArea.Height * scale)));
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter painter(&img);
    painter.scale(scale, scale);
    Paint(painter);
    painter.end();
    return img.save(QString::fromStdString(pngPath), "PNG");
}

namespace {

// A font whose height is given in the chart's own units (points), whatever
// the resolution of the device painted on: the painter's scale already turns
// points into pixels.
QFont ChartFont(const QPainter& p, double points, bool bold = false) {
    QFont font("Arial");
    const double dpi = p.device() ? p.device()->logicalDpiY() : 72.0;
    font.setPointSizeF(points * 72.0 / (dpi > 0 ? dpi : 72.0));
    font.setBold(bold);
    return font;
}

// The marker of a series at `at`, `size` points across, in the series'
// outline and fill colours (a transparent fill for none).
void DrawMarker(QPainter& p, long style, double size, QPointF at, const QColor& outline, const QColor& fill) {
    const double r = size / 2;
    p.setPen(QPen(outline, std::max(0.75, size / 8)));
    p.setBrush(fill);
    switch (style) {
    case 2: { // diamond
        QPolygonF d({at + QPointF(0, -r), at + QPointF(r, 0), at + QPointF(0, r), at + QPointF(-r, 0)});
        p.drawPolygon(d);
        break;
    }
    case 3: { // triangle
        QPolygonF t({at + QPointF(0, -r), at + QPointF(r, r), at + QPointF(-r, r)});
        p.drawPolygon(t);
        break;
    }
    case 8: p.drawEllipse(at, r, r); break; // circle
    case 9:                                 // plus
        p.drawLine(at + QPointF(-r, 0), at + QPointF(r, 0));
        p.drawLine(at + QPointF(0, -r), at + QPointF(0, r));
        break;
    case -4115: // dash
        p.drawRect(QRectF(at.x() - r, at.y() - size / 8, size, size / 4));
        break;
    default: p.drawRect(QRectF(at.x() - r, at.y() - r, size, size)); break; // square and automatic
    }
}

} // namespace

void Chart::Paint(QPainter& p) const {
    Paint(p, Data());
}

namespace {

// A digest of 64-bit words (splitmix64's finaliser over a running sum).
class Digest {
public:
    void Add(std::uint64_t v) {
        std::uint64_t z = (h_ += v + 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        h_ = z ^ (z >> 31);
    }
    void Add(long v) { Add(static_cast<std::uint64_t>(v)); }
    void Add(bool v) { Add(static_cast<std::uint64_t>(v)); }
    void Add(double v) { Add(std::bit_cast<std::uint64_t>(v)); }
    void Add(std::string_view s) {
        Add(static_cast<std::uint64_t>(s.size()));
        for (char c : s)
            Add(static_cast<std::uint64_t>(static_cast<unsigned char>(c)));
    }
    void Add(const std::optional<double>& v) {
        Add(v.has_value());
        if (v) Add(*v);
    }
    void Add(const qel::Variant& v) {
        if (v.IsDouble()) {
            Add(1L), Add(v.AsDouble());
        } else if (v.IsString()) {
            Add(2L), Add(std::string_view(v.AsString()));
        } else if (v.IsBool()) {
            Add(3L), Add(v.AsBool());
        } else if (v.IsError()) {
            Add(4L), Add(static_cast<long>(v.AsError().code));
        } else {
            Add(0L);
        }
    }
    void Add(const InteriorFormat& f) { Add(f.Color), Add(f.Pattern); }
    void Add(const BorderFormat& f) { Add(f.LineStyle), Add(f.Weight), Add(f.Color), Add(f.AutomaticColor); }
    void Add(const Axis& a) {
        Add(a.MinimumScaleIsAuto), Add(a.MaximumScaleIsAuto), Add(a.MinimumScale), Add(a.MaximumScale);
        Add(a.HasMajorGridlines), Add(a.Deleted), Add(a.ReversePlotOrder), Add(a.MajorUnitIsAuto);
        Add(a.MajorUnit);
    }
    std::uint64_t Value() const { return h_; }

private:
    std::uint64_t h_ = 0;
};

// The text a category label shows.
QString LabelOf(const std::vector<qel::Variant>& cats, size_t i) {
    if (i >= cats.size()) return QString::number(i + 1);
    const qel::Variant& v = cats[i];
    return QString::fromStdString(qel::ShownText(v));
}

} // namespace

// What Paint reads of the chart, in the order it reads it; a member Paint
// comes to read belongs here too. Not the series' formulas: Paint draws what
// they read (DataKey), and a formula moved with its cells by a line edit or
// its Undo draws the same picture.
std::uint64_t Chart::LookKey() const {
    Digest d;
    d.Add(ChartType), d.Add(HasLegend), d.Add(HasTitle), d.Add(std::string_view(ChartTitle));
    d.Add(DisplayBlanksAs);
    d.Add(ChartArea.Width), d.Add(ChartArea.Height), d.Add(ChartArea.Interior), d.Add(ChartArea.Border);
    d.Add(PlotArea.Left), d.Add(PlotArea.Top), d.Add(PlotArea.Width), d.Add(PlotArea.Height);
    d.Add(PlotArea.InsideLeft()), d.Add(PlotArea.InsideTop()), d.Add(PlotArea.InsideWidth());
    d.Add(PlotArea.InsideHeight()), d.Add(PlotArea.Interior);
    d.Add(category_), d.Add(value_), d.Add(group_.GapWidth), d.Add(group_.Overlap);
    for (long i = 17; i <= 24; ++i)
        d.Add(book_->Palette().Colors(i));
    for (const auto& s : series_) {
        d.Add(s->Border), d.Add(s->Interior), d.Add(s->MarkerStyle), d.Add(s->MarkerSize);
        d.Add(s->MarkerBackgroundColorIndex), d.Add(s->MarkerForegroundColorIndex);
        d.Add(s->MarkerBackgroundColor), d.Add(s->MarkerForegroundColor);
    }
    return d.Value();
}

std::uint64_t Chart::DataKey(const ChartData& data) {
    Digest d;
    for (const ChartData::Line& line : data.series) {
        d.Add(std::string_view(line.name));
        d.Add(static_cast<std::uint64_t>(line.points.size()));
        for (const std::optional<double>& v : line.points)
            d.Add(v);
        d.Add(static_cast<std::uint64_t>(line.xs.size()));
        for (const qel::Variant& x : line.xs)
            d.Add(x);
        d.Add(static_cast<std::uint64_t>(line.labels.size()));
        for (const std::string& label : line.labels)
            d.Add(std::string_view(label));
    }
    d.Add(std::string_view(data.title));
    return d.Value();
}

void Chart::Paint(QPainter& p, const ChartData& chartData) const {
    EnsureGuiApplication();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QFont font = ChartFont(p, 8);
    p.setFont(font);
    const QFontMetricsF metrics = p.device() ? QFontMetricsF(font, p.device()) : QFontMetricsF(font);
    // The chart's units to the device's pixels: how many points share a pixel.
    const QTransform toDevice = p.combinedTransform();
    const bool axisAligned = toDevice.type() <= QTransform::TxScale;

    auto fillOf = [](const InteriorFormat& f) {
        return f.Pattern == xlNone ? QColor(Qt::transparent) : ToQColor(f.Color);
    };
    QRectF area(0, 0, ChartArea.Width, ChartArea.Height);
    p.fillRect(area, fillOf(ChartArea.Interior));
    if (ChartArea.Border.LineStyle != xlLineStyleNone) {
        p.setPen(QPen(ToQColor(ChartArea.Border.Color), 1));
        p.drawRect(area.adjusted(0.5, 0.5, -0.5, -0.5));
    }
    if (const std::string& title = chartData.title; HasTitle && !title.empty()) {
        p.setFont(ChartFont(p, 11, true));
        p.setPen(Qt::black);
        p.drawText(QRectF(0, 2, ChartArea.Width, PlotArea.Top), Qt::AlignCenter, QString::fromStdString(title));
        p.setFont(font);
    }
    QRectF plot(PlotArea.InsideLeft(), PlotArea.InsideTop(), PlotArea.InsideWidth(), PlotArea.InsideHeight());
    p.fillRect(plot, fillOf(PlotArea.Interior));

    // Series data and the value range.
    const long defaults[] = {17, 18, 19, 20, 21, 22, 23, 24};
    const Palette& pal = book_->Palette();
    // An empty cell is plotted as 0 only when the chart says so; otherwise
    // it is left out (and a line either breaks there or joins across it).
    const size_t n = std::min(series_.size(), chartData.series.size());
    size_t points = 0;
    for (size_t k = 0; k < n; ++k)
        points = std::max(points, chartData.series[k].points.size());
    auto dataOf = [&](size_t k) -> const std::vector<std::optional<double>>& {
        return chartData.series[k].points;
    };
    const bool joinAcrossBlanks = DisplayBlanksAs == xlInterpolated;
    bool stacked = ChartType == xlColumnStacked;
    bool horizontal = ChartType == xlBarClustered;
    bool lines = ChartType == xlLine || ChartType == xlLineMarkers || ChartType == xlXYScatterLines ||
                 ChartType == xlXYScatter;
    // A scatter chart places each series' points by its own x values: a
    // number places its point, an empty x cell leaves the point out. A text
    // among them makes the series count its points 1, 2, ... instead.
    bool scatter = ChartType == xlXYScatterLines || ChartType == xlXYScatter;
    std::vector<std::vector<std::optional<double>>> xs(n);
    double xlo = 0, xhi = 1;
    bool anyX = false;
    if (scatter)
        for (size_t k = 0; k < n; ++k) {
            for (const qel::Variant& x : chartData.series[k].xs) {
                if (x.IsEmpty() || (x.IsString() && x.AsString().empty())) {
                    xs[k].push_back(std::nullopt);
                    continue;
                }
                std::optional<double> d = x.IsDouble()   ? std::optional<double>(x.AsDouble())
                                          : x.IsString() ? qel::ParseNumber(x.AsString())
                                                         : std::nullopt;
                if (!d) {
                    xs[k].clear();
                    break;
                }
                xs[k].push_back(*d);
            }
            for (const std::optional<double>& x : xs[k]) {
                if (!x) continue;
                xlo = anyX ? std::min(xlo, *x) : *x;
                xhi = anyX ? std::max(xhi, *x) : *x;
                anyX = true;
            }
        }
    if (!category_.MinimumScaleIsAuto) xlo = category_.MinimumScale;
    if (!category_.MaximumScaleIsAuto) xhi = category_.MaximumScale;
    // Explicit scales: the span between them. Automatic ones start at 5 % in.
    const bool fixedX = !category_.MinimumScaleIsAuto && !category_.MaximumScaleIsAuto;
    if (xhi <= xlo) xhi = xlo + 1;
    double lo = 0, hi = 0;
    for (size_t i = 0; i < points; ++i) {
        double pos = 0, neg = 0;
        for (size_t k = 0; k < n; ++k) {
            const auto& d = dataOf(k);
            if (i >= d.size() || !d[i]) continue;
            double v = *d[i];
            if (stacked)
                (v >= 0 ? pos : neg) += v;
            else
                lo = std::min(lo, v), hi = std::max(hi, v);
        }
        if (stacked) lo = std::min(lo, neg), hi = std::max(hi, pos);
    }
    if (!value_.MinimumScaleIsAuto) lo = value_.MinimumScale;
    if (!value_.MaximumScaleIsAuto) hi = value_.MaximumScale;
    // Limits set to one number draw every point on the one line they name.
    // Otherwise an axis with no span (no points, as when the data's sheet
    // was deleted, or all of them at a limit) spans one unit from the limit
    // it has, as an empty chart's axis runs from 0 to 1.
    const bool flat = hi <= lo && !value_.MinimumScaleIsAuto && !value_.MaximumScaleIsAuto;
    if (hi <= lo && (flat || value_.MaximumScaleIsAuto))
        hi = lo + 1;
    else if (hi <= lo)
        lo = hi - 1;
    double step = value_.MajorUnitIsAuto ? NiceStep(hi - lo, 5) : value_.MajorUnit;
    if (!value_.MajorUnitIsAuto && (hi - lo) / step > 50) step = NiceStep(hi - lo, 5);
    if (value_.MaximumScaleIsAuto) hi = std::ceil(hi / step) * step;
    if (value_.MinimumScaleIsAuto) lo = std::floor(lo / step) * step;
    if (hi <= lo) hi = lo + step;

    // Value to pixel along the value axis; a reversed axis runs from the top
    // (from the right).
    auto vpos = [&](double v) {
        double t = flat ? 0.5 : (v - lo) / (hi - lo);
        if (value_.ReversePlotOrder) t = 1 - t;
        return horizontal ? plot.left() + t * plot.width() : plot.bottom() - t * plot.height();
    };
    auto xpos = [&](double x) {
        double t = (x - xlo) / (xhi - xlo);
        return fixedX ? plot.left() + plot.width() * t : plot.left() + plot.width() * (0.05 + 0.9 * t);
    };
    p.setPen(QPen(QColor(128, 128, 128), 0.5));
    // A flat axis has the one label of its one value.
    const long ticks = flat ? 1 : std::lround(std::floor((hi - lo) / step + 0.5)) + 1;
    for (long i = 0; i < ticks; ++i) {
        double v = lo + static_cast<double>(i) * step;
        if (std::abs(v) < step * 1e-9) v = 0; // what rounding leaves of zero
        double x = vpos(v);
        if (value_.HasMajorGridlines) {
            if (horizontal)
                p.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
            else
                p.drawLine(QPointF(plot.left(), x), QPointF(plot.right(), x));
        }
        if (!value_.Deleted) {
            QString label = QString::number(v, 'g', 6);
            p.setPen(Qt::black);
            if (horizontal)
                p.drawText(QRectF(x - 20, plot.bottom() + 2, 40, 12), Qt::AlignCenter, label);
            else
                p.drawText(QRectF(plot.left() - 44, x - 6, 40, 12), Qt::AlignRight | Qt::AlignVCenter, label);
            p.setPen(QPen(QColor(128, 128, 128), 0.5));
        }
    }
    // The axis lines belong to their axes: a deleted axis draws none.
    p.setPen(QPen(Qt::black, 1));
    if (!(horizontal ? value_.Deleted : category_.Deleted)) p.drawLine(plot.bottomLeft(), plot.bottomRight());
    if (!(horizontal ? category_.Deleted : value_.Deleted)) p.drawLine(plot.topLeft(), plot.bottomLeft());

    auto colourOf = [&](size_t k) {
        const Series& s = *series_[k];
        if (s.Interior.Pattern != xlAutomatic && s.Interior.Pattern != xlNone) return ToQColor(s.Interior.Color);
        return ToQColor(pal.Colors(defaults[k % 8]));
    };
    // A line's colour: its border's when one was given, else the series' own.
    auto lineOf = [&](size_t k) {
        const Series& s = *series_[k];
        return s.Border.AutomaticColor ? colourOf(k) : ToQColor(s.Border.Color);
    };
    auto markerColour = [&](size_t k, long index, long rgb, bool fill) {
        if (index == xlColorIndexNone) return QColor(Qt::transparent);
        if (index == xlColorIndexAutomatic) return fill ? colourOf(k) : colourOf(k).darker();
        return ToQColor(rgb);
    };
    if (points > 0 && n > 0) {
        double catLen = (horizontal ? plot.height() : plot.width()) / static_cast<double>(points);
        // Pixels of the device along the category axis, per chart unit; more
        // categories than pixels draw what each pixel shows.
        const double pixelsPerUnit = horizontal ? std::abs(toDevice.m22()) : std::abs(toDevice.m11());
        const double axisPixels = (horizontal ? plot.height() : plot.width()) * pixelsPerUnit;
        const bool crowded = axisAligned && pixelsPerUnit > 0 && static_cast<double>(points) > axisPixels;
        double gap = static_cast<double>(group_.GapWidth) / 100.0;
        // Bars of a category overlap by Overlap percent of a bar (negative: a gap between them).
        double stepShare =
            stacked ? 0 : 1 - static_cast<double>(std::clamp(group_.Overlap, -100L, 100L)) / 100.0;
        double across = stacked ? 1 : 1 + static_cast<double>(n - 1) * stepShare;
        double barW = catLen / (across + gap);
        // A reversed category axis puts the first category at the top (right).
        auto slot = [&](size_t i) { return category_.ReversePlotOrder ? points - 1 - i : i; };
        std::vector<double> basePos(points, 0), baseNeg(points, 0);
        // Where the points' labels from cells go: above a point or a column's
        // end, right of a bar's end.
        std::vector<std::pair<QPointF, QString>> labels;
        auto labelAt = [&](size_t k, size_t i, QPointF at) {
            const std::vector<std::string>& texts = chartData.series[k].labels;
            if (i < texts.size() && !texts[i].empty()) labels.emplace_back(at, QString::fromStdString(texts[i]));
        };
        for (size_t k = 0; k < n; ++k) {
            QColor col = colourOf(k);
            const Series& s = *series_[k];
            const std::vector<std::optional<double>>& values = dataOf(k);
            detail::ColumnPath path(toDevice);
            std::vector<QPointF> marks;
            // Crowded bars: each pixel column along the category axis holds
            // the span of the series' bars in it (value-axis units).
            std::vector<std::pair<double, double>> spans;
            if (crowded && !lines)
                spans.assign(
                    static_cast<size_t>(std::ceil(axisPixels)) + 1,
                    {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()});
            bool apart = true; // the next point starts a line of its own
            for (size_t i = 0; i < values.size(); ++i) {
                if (!values[i]) {
                    if (!joinAcrossBlanks) apart = true;
                    continue;
                }
                double v = *values[i];
                double catStart = static_cast<double>(slot(i)) * catLen;
                if (lines) {
                    double x = plot.left() + catStart + catLen / 2;
                    if (!xs[k].empty()) {
                        // A point left out leaves a gap in the line.
                        if (i >= xs[k].size() || !xs[k][i]) {
                            apart = true;
                            continue;
                        }
                        x = xpos(*xs[k][i]);
                    }
                    QPointF pt(x, vpos(v));
                    path.Add(pt, apart);
                    apart = false;
                    marks.push_back(pt);
                    labelAt(k, i, pt);
                    continue;
                }
                double from = stacked ? (v >= 0 ? basePos[i] : baseNeg[i]) : 0;
                double to = from + v;
                if (stacked) (v >= 0 ? basePos[i] : baseNeg[i]) = to;
                double offset = catStart + barW * gap / 2 + barW * stepShare * static_cast<double>(k);
                if (!spans.empty()) {
                    const double centre = (offset + barW / 2) * pixelsPerUnit;
                    auto& span =
                        spans[std::min(spans.size() - 1, static_cast<size_t>(std::max(0.0, centre)))];
                    span.first = std::min({span.first, vpos(from), vpos(to)});
                    span.second = std::max({span.second, vpos(from), vpos(to)});
                    continue;
                }
                QRectF bar;
                if (horizontal) {
                    double y = plot.bottom() - offset - barW;
                    bar = QRectF(QPointF(std::min(vpos(from), vpos(to)), y),
                                 QPointF(std::max(vpos(from), vpos(to)), y + barW));
                } else {
                    double x = plot.left() + offset;
                    bar = QRectF(QPointF(x, std::min(vpos(from), vpos(to))),
                                 QPointF(x + barW, std::max(vpos(from), vpos(to))));
                }
                p.fillRect(bar, col);
                if (s.Border.LineStyle != xlLineStyleNone) {
                    p.setPen(QPen(ToQColor(s.Border.Color), 0.5));
                    p.setBrush(Qt::NoBrush);
                    p.drawRect(bar);
                }
                labelAt(k, i, horizontal ? QPointF(vpos(to), bar.center().y()) : QPointF(bar.center().x(), vpos(to)));
            }
            // A pixel column of crowded bars, as its bars together cover it.
            for (size_t c = 0; c < spans.size(); ++c) {
                const auto [from, to] = spans[c];
                if (from > to) continue;
                const double a = static_cast<double>(c) / pixelsPerUnit,
                             b = static_cast<double>(c + 1) / pixelsPerUnit;
                const QRectF bar =
                    horizontal ? QRectF(QPointF(from, plot.bottom() - b), QPointF(to, plot.bottom() - a))
                               : QRectF(QPointF(plot.left() + a, from), QPointF(plot.left() + b, to));
                p.fillRect(bar, col);
                if (s.Border.LineStyle != xlLineStyleNone) {
                    p.setPen(QPen(ToQColor(s.Border.Color), 0.5));
                    p.setBrush(Qt::NoBrush);
                    p.drawRect(bar);
                }
            }
            if (lines) {
                if (s.Border.LineStyle != xlLineStyleNone) {
                    p.setBrush(Qt::NoBrush);
                    const QPen pen(lineOf(k), s.Border.Weight == xlMedium ? 2 : s.Border.Weight == xlThick ? 3 : 1);
                    for (const QPolygonF& piece : path.Take()) detail::StrokeLine(p, pen, piece);
                }
                if (s.MarkerStyle != xlMarkerStyleNone && ChartType != xlLine) {
                    const double size = s.MarkerStyle == xlMarkerStyleAutomatic ? 5 : static_cast<double>(s.MarkerSize);
                    const QColor outline = markerColour(k, s.MarkerForegroundColorIndex, s.MarkerForegroundColor, false);
                    const QColor fill = markerColour(k, s.MarkerBackgroundColorIndex, s.MarkerBackgroundColor, true);
                    // Crowded markers: one for each pixel they land on.
                    std::unordered_set<std::uint64_t> drawn;
                    for (const QPointF& pt : marks) {
                        if (crowded) {
                            const QPointF at = toDevice.map(pt);
                            const auto px =
                                static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(at.x())));
                            const auto py =
                                static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(at.y())));
                            if (!drawn.insert((static_cast<std::uint64_t>(px) << 32) | py).second) continue;
                        }
                        DrawMarker(p, s.MarkerStyle, size, pt, outline, fill);
                    }
                }
            }
        }
        p.setPen(Qt::black);
        for (const auto& [at, text] : labels) {
            const double w = metrics.horizontalAdvance(text), h = metrics.height();
            const QRectF box = horizontal ? QRectF(at.x() + 3, at.y() - h / 2, w, h)
                                          : QRectF(at.x() - w / 2, at.y() - h - 3, w, h);
            p.drawText(box, Qt::AlignCenter, text);
        }
        // Category labels, those that fit: a label that would overlap one
        // drawn is left out.
        if (!category_.Deleted && n > 0) {
            const std::vector<qel::Variant>& cats = chartData.series.front().xs;
            p.setPen(Qt::black);
            detail::LabelSpans taken;
            const double room = 6; // between two labels
            if (!xs.front().empty()) {
                // Scatter: labels at their x values, in any order.
                for (size_t i = 0; i < points && i < xs.front().size(); ++i) {
                    if (!xs.front()[i]) continue;
                    const double x = xpos(*xs.front()[i]);
                    if (taken.Inside(x)) continue;
                    const QString label = LabelOf(cats, i);
                    const double half = metrics.horizontalAdvance(label) / 2 + room / 2;
                    if (!taken.Free(x - half, x + half)) continue;
                    taken.Take(x - half, x + half);
                    p.drawText(QRectF(x - 20, plot.bottom() + 2, 40, 12), Qt::AlignCenter, label);
                }
            } else {
                // Labels along the axis: every stride-th category, the stride
                // from the widest (tallest) of a sample of them.
                auto extent = [&](const QString& label) {
                    return horizontal ? metrics.height() : metrics.horizontalAdvance(label);
                };
                double widest = 0;
                const size_t sample = std::min<size_t>(points, 64);
                for (size_t j = 0; j < sample; ++j)
                    widest = std::max(
                        widest, extent(LabelOf(cats, sample > 1 ? j * (points - 1) / (sample - 1) : 0)));
                const size_t stride =
                    widest <= catLen ? 1 : static_cast<size_t>(std::ceil((widest + room) / catLen));
                for (size_t i = 0; i < points; i += stride) {
                    const QString label = LabelOf(cats, i);
                    double c = static_cast<double>(slot(i)) * catLen;
                    const double middle = c + catLen / 2, half = extent(label) / 2;
                    if (!taken.Free(middle - half, middle + half)) continue;
                    taken.Take(middle - half - (stride > 1 ? room / 2 : 0),
                               middle + half + (stride > 1 ? room / 2 : 0));
                    // A label's box is its category's, or the label's own
                    // where the category is narrower (its text is clipped to the box).
                    const double box = std::max(catLen, 2 * half + 2);
                    if (horizontal)
                        p.drawText(QRectF(plot.left() - 44, plot.bottom() - middle - box / 2, 40, box),
                                   Qt::AlignRight | Qt::AlignVCenter, label);
                    else
                        p.drawText(QRectF(plot.left() + middle - box / 2, plot.bottom() + 2, box, 12),
                                   Qt::AlignCenter, label);
                }
            }
        }
    }
    if (HasLegend && n > 0) {
        double x = PlotArea.Left + PlotArea.Width + 8, y = PlotArea.Top + 10;
        for (size_t k = 0; k < n; ++k) {
            p.fillRect(QRectF(x, y + 14.0 * static_cast<double>(k), 8, 8), colourOf(k));
            p.setPen(Qt::black);
            p.drawText(QPointF(x + 12, y + 14.0 * static_cast<double>(k) + 8),
                       QString::fromStdString(chartData.series[k].name));
        }
    }
    p.restore();
}

} // namespace qelxl
