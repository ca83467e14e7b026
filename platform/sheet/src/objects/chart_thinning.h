// Drawing many points in few pixels. A line's points that fall into one pixel
// column of the device are drawn as that column shows them: the first, the
// lowest, the highest and the last, in their order, so a line of 50,000
// points across 600 columns draws at most 2,400 and looks the same. Labels
// are drawn where they fit, never over one another.
#pragma once

#include <QPainter>
#include <QPen>
#include <QPointF>
#include <QPolygonF>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <map>
#include <vector>

namespace qelxl::detail {

// A line's pieces from its points in the chart's units, a point at a time.
class ColumnPath {
public:
    // `toDevice` maps the chart's units to the device's pixels; a turned or
    // sheared drawing keeps every point.
    explicit ColumnPath(const QTransform& toDevice)
        : toDevice_(toDevice), byColumn_(toDevice.type() <= QTransform::TxScale) {}

    // The next point; `apart` starts a piece of the line of its own.
    void Add(QPointF at, bool apart) {
        const double column = byColumn_ ? std::floor(toDevice_.map(at).x()) : static_cast<double>(count_);
        if (apart || count_ == 0 || column != column_) {
            Flush();
            apart_ = apart || empty_;
            column_ = column;
            first_ = low_ = high_ = last_ = {at, count_};
        } else {
            if (at.y() < low_.at.y()) low_ = {at, count_};
            if (at.y() > high_.at.y()) high_ = {at, count_};
            last_ = {at, count_};
        }
        ++count_;
    }

    // The pieces of the line, each of points drawn joined.
    std::vector<QPolygonF> Take() {
        Flush();
        return std::move(pieces_);
    }

private:
    struct Kept {
        QPointF at;
        size_t index = 0;
    };
    // The column's points in their order, each once.
    void Flush() {
        if (count_ == 0 || flushed_ == count_) return;
        std::array<Kept, 4> kept{first_, low_, high_, last_};
        std::sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) { return a.index < b.index; });
        const auto end = std::unique(kept.begin(), kept.end(),
                                     [](const Kept& a, const Kept& b) { return a.index == b.index; });
        for (auto k = kept.begin(); k != end; ++k) {
            if (k == kept.begin() && apart_) pieces_.emplace_back();
            pieces_.back() << k->at;
        }
        empty_ = false;
        flushed_ = count_;
    }

    QTransform toDevice_;
    bool byColumn_;
    std::vector<QPolygonF> pieces_;
    size_t count_ = 0, flushed_ = 0;
    bool empty_ = true, apart_ = true;
    double column_ = 0;
    Kept first_, low_, high_, last_;
};

// Qt fills a wide line's outline in one pass that slows with the outline's
// length times its height: a line of a few thousand points swinging across
// the plot (noisy readings) took a second or more to draw. Stroked a few
// segments at a time, each outline is small. The strokes overlap by one
// segment so every join is drawn, and their inner ends are flat so they add
// nothing the whole line lacks; the line's own ends keep the pen's cap.
inline constexpr qsizetype kSegmentsAStroke = 8;

inline void StrokeLine(QPainter& p, const QPen& pen, const QPolygonF& points) {
    const qsizetype n = points.size();
    if (n < 2) return;
    const bool square = pen.capStyle() == Qt::SquareCap;
    if (n <= kSegmentsAStroke + 1 || pen.isCosmetic() || pen.style() != Qt::SolidLine ||
        !(square || pen.capStyle() == Qt::FlatCap)) {
        p.setPen(pen);
        p.drawPolyline(points);
        return;
    }
    // A square cap is a flat one half the pen's width further on.
    QPolygonF line = points;
    auto reach = [&](qsizetype end, qsizetype inner) {
        const QPointF along = line[end] - line[inner];
        const double length = std::hypot(along.x(), along.y());
        if (square && length > 0) line[end] += along * (pen.widthF() / 2 / length);
    };
    reach(0, 1);
    reach(n - 1, n - 2);
    QPen flat = pen;
    flat.setCapStyle(Qt::FlatCap);
    p.setPen(flat);
    for (qsizetype from = 0; from + 1 < n; from += kSegmentsAStroke) {
        const qsizetype start = from == 0 ? 0 : from - 1, end = std::min(n - 1, from + kSegmentsAStroke);
        p.drawPolyline(line.constData() + start, static_cast<int>(end - start + 1));
    }
}

// The stretches of an axis that labels already take.
class LabelSpans {
public:
    bool Free(double from, double to) const {
        auto next = taken_.lower_bound(from);
        if (next != taken_.end() && next->first < to) return false;
        return next == taken_.begin() || std::prev(next)->second <= from;
    }
    bool Inside(double at) const {
        auto next = taken_.upper_bound(at);
        return next != taken_.begin() && std::prev(next)->second > at;
    }
    void Take(double from, double to) { taken_[from] = to; }

private:
    std::map<double, double> taken_; // from -> to, none overlapping
};

} // namespace qelxl::detail
