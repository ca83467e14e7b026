// Cell borders: the line between two neighbouring cells, its weight and dashes,
// and diagonal lines.
#include "cells.h"

#include <QPainterPath>

#include <array>

namespace qel::sheetview::detail {

namespace {

using namespace qelxl;

bool Drawn(const BorderFormat* b) {
    return b && b->LineStyle != xlLineStyleNone;
}

int WeightPixels(long weight) {
    switch (weight) {
    case xlMedium:
        return 2;
    case xlThick:
        return 3;
    default:
        return 1; // hairline and thin
    }
}

// The line between two neighbouring cells: the first one's edge (right or
// bottom), or the second one's (left or top) when the first has none or a
// lighter one.
const BorderFormat* Between(const CellFormat* a, long aEdge, const CellFormat* b, long bEdge) {
    const BorderFormat* first = a ? &a->Border(aEdge) : nullptr;
    const BorderFormat* second = b ? &b->Border(bEdge) : nullptr;
    if (!Drawn(first)) return Drawn(second) ? second : nullptr;
    if (Drawn(second) && WeightPixels(second->Weight) > WeightPixels(first->Weight)) return second;
    return first;
}

// Dash pattern in units of the line's width: on, off, on, off...
std::vector<int> Dashes(const BorderFormat& b) {
    switch (b.LineStyle) {
    case xlDash:
        return {3, 1};
    case xlDot:
        return {1, 1};
    case 4: // dash dot
        return {4, 2, 1, 2};
    case 5: // dash dot dot
        return {4, 2, 1, 2, 1, 2};
    case 13: // slanted dash dot
        return {5, 1, 2, 1};
    default:
        return b.Weight == xlHairline ? std::vector<int>{1, 1} : std::vector<int>{};
    }
}

// One edge of a cell on the gridline pixel `g` (a column for vertical lines,
// a row for horizontal ones), from pixel `from` to `to` along it. A line
// wider than a pixel is centred on the gridline and reaches past the ends so
// that corners close.
void DrawEdge(QPainter& p, bool vertical, int g, int from, int to, const BorderFormat& b) {
    QColor colour = b.AutomaticColor ? QColor(Qt::black) : ToColor(b.Color);
    auto strip = [&](int across, int thickness, int a0, int a1, const QColor& c) {
        if (a1 < a0) return;
        if (vertical)
            p.fillRect(QRect(across, a0, thickness, a1 - a0 + 1), c);
        else
            p.fillRect(QRect(a0, across, a1 - a0 + 1, thickness), c);
    };
    if (b.LineStyle == xlDouble) {
        strip(g, 1, from, to, Qt::white);
        strip(g - 1, 1, from - 1, to + 1, colour);
        strip(g + 1, 1, from - 1, to + 1, colour);
        return;
    }
    int w = WeightPixels(b.Weight), off = (w - 1) / 2;
    int a0 = from - off, a1 = to + (w - 1 - off);
    std::vector<int> dashes = Dashes(b);
    if (dashes.empty()) {
        strip(g - off, w, a0, a1, colour);
        return;
    }
    // Dashes counted from the sheet's origin, so neighbouring edges continue the pattern.
    int period = 0;
    for (int d : dashes)
        period += d * w;
    int pos = a0 - ((a0 % period) + period) % period;
    while (pos <= a1) {
        for (size_t k = 0; k < dashes.size(); ++k) {
            int len = dashes[k] * w;
            if (k % 2 == 0) strip(g - off, w, std::max(pos, a0), std::min(pos + len - 1, a1), colour);
            pos += len;
        }
    }
}

void DrawDiagonal(QPainter& p, const QRect& r, bool down, const BorderFormat& b) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(b.AutomaticColor ? QColor(Qt::black) : ToColor(b.Color), WeightPixels(b.Weight));
    pen.setCapStyle(Qt::FlatCap);
    if (b.LineStyle == xlDash) pen.setStyle(Qt::DashLine);
    if (b.LineStyle == xlDot) pen.setStyle(Qt::DotLine);
    p.setPen(pen);
    QPointF tl(r.left() + 0.5, r.top() + 0.5), br(r.right() - 0.5, r.bottom() - 0.5);
    if (down)
        p.drawLine(tl, br);
    else
        p.drawLine(QPointF(tl.x(), br.y()), QPointF(br.x(), tl.y()));
    p.restore();
}

} // namespace

void PaintBorders(QPainter& p, const View& v, const CellGrid& g) {
    const int rows = g.Rows(), cols = g.Cols();
    if (rows == 0 || cols == 0) return;
    auto sameMerge = [&](int i1, int j1, int i2, int j2) {
        int m = g.Merge(i1, j1);
        return m >= 0 && m == g.Merge(i2, j2);
    };
    // Vertical lines: left of column j, row by row.
    for (int j = 0; j <= cols; ++j) {
        int x = j < cols ? v.X(v.cols[static_cast<size_t>(j)].start) - 1
                         : v.X(v.cols[static_cast<size_t>(cols - 1)].End()) - 1;
        for (int i = 0; i < rows; ++i) {
            if (sameMerge(i, j - 1, i, j)) continue;
            const BorderFormat* b = Between(g.Format(i, j - 1), xlEdgeRight, g.Format(i, j), xlEdgeLeft);
            if (!b) continue;
            const Line& r = v.rows[static_cast<size_t>(i)];
            DrawEdge(p, true, x, v.Y(r.start) - 1, v.Y(r.End()) - 1, *b);
        }
    }
    // Horizontal lines: above row i, column by column.
    for (int i = 0; i <= rows; ++i) {
        int y = i < rows ? v.Y(v.rows[static_cast<size_t>(i)].start) - 1
                         : v.Y(v.rows[static_cast<size_t>(rows - 1)].End()) - 1;
        for (int j = 0; j < cols; ++j) {
            if (sameMerge(i - 1, j, i, j)) continue;
            const BorderFormat* b = Between(g.Format(i - 1, j), xlEdgeBottom, g.Format(i, j), xlEdgeTop);
            if (!b) continue;
            const Line& c = v.cols[static_cast<size_t>(j)];
            DrawEdge(p, false, y, v.X(c.start) - 1, v.X(c.End()) - 1, *b);
        }
    }
    // Diagonals: across the cell, or across the merged area from its top-left cell.
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j) {
            const CellFormat* f = g.Format(i, j);
            const BorderFormat& down = f->Border(xlDiagonalDown);
            const BorderFormat& up = f->Border(xlDiagonalUp);
            if (!Drawn(&down) && !Drawn(&up)) continue;
            QRect r = g.CellRect(i, j);
            if (int m = g.Merge(i, j); m >= 0) {
                const Area& a = g.Merges()[static_cast<size_t>(m)];
                if (a.row1 != v.rows[static_cast<size_t>(i)].index || a.col1 != v.cols[static_cast<size_t>(j)].index)
                    continue;
                r = v.AreaRect(a);
            }
            if (Drawn(&down)) DrawDiagonal(p, r, true, down);
            if (Drawn(&up)) DrawDiagonal(p, r, false, up);
        }
}

} // namespace qel::sheetview::detail
