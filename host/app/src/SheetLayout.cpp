/*
 * Measures a sheet's rows and columns into pixel spans and up to four panes (frozen and scrolled),
 * then answers questions between pixels, cells and points from them. The constructor does all the
 * laying out; the other methods only read what it stored, so a layout describes the view, zoom and
 * line sizes it was built with. Sizes are summed in points and rounded to pixels at the line
 * edges, and the same rounding is used for boxes, so both land on the same pixels.
 */
#include "qelWorkbench/app/SheetLayout.h"

#include "qel/sheet/rangeformat.h"
#include "qel/sheetview/sheetview.h"

#include <QFont>
#include <QFontMetrics>

#include <algorithm>
#include <cmath>

namespace qelWorkbench::app {

namespace {

int Round(double v) {
    return static_cast<int>(std::lround(v));
}

// Lines first..last (or until `limit` pixels) starting at pixel `edge`, the
// first line's top edge lying `startPts` points from the sheet's edge.
template <class SizeOf>
int Lay(std::vector<LineSpan>& out, long first, long last, double startPts, double ppp, int edge, int limit,
        SizeOf sizeOf) {
    // Edges are rounded from the running sum, not size by size, so the error never builds up. At
    // 1.5 pixels a point, lines of 12.75 points end at 19, 38, 57 and 77; the fourth is 20 pixels
    // high where the others are 19.
    double pts = startPts;
    int end = edge;
    for (long line = first; line <= last; ++line) {
        double size = sizeOf(line);
        // A hidden line gets no span, so the indexes in `out` ascend but may have gaps.
        if (size <= 0) continue;
        int a = edge + Round(pts * ppp) - Round(startPts * ppp);
        pts += size;
        end = edge + Round(pts * ppp) - Round(startPts * ppp);
        out.push_back({line, a, end});
        // Tested after the push: the line that crosses the limit is kept whole, and its end may
        // lie past it.
        if (end >= limit) break;
    }
    return end;
}

std::optional<LineSpan> Find(const std::vector<LineSpan>& lines, long index) {
    for (const LineSpan& l : lines)
        if (l.index == index) return l;
    return std::nullopt;
}

// Needs spans sorted by start. A line rounded to no pixels shares its start with the next one, and
// the search then takes the later.
std::optional<long> At(const std::vector<LineSpan>& lines, int pixel) {
    auto it = std::upper_bound(lines.begin(), lines.end(), pixel,
                               [](int p, const LineSpan& l) { return p < l.start; });
    if (it == lines.begin()) return std::nullopt;
    --it;
    if (pixel >= it->end) return std::nullopt;
    return it->index;
}

} // namespace

SheetLayout::SheetLayout(qelxl::Worksheet& sheet, const ViewState& view, QSize viewport)
    : sheet_(&sheet), ppp_(qel::sheetview::PixelsPerPoint(view.zoom)), viewport_(viewport) {
    if (view.headings) headH_ = Round(12.75 * ppp_) + 1;
    auto rowSize = [&](long r) { return qelxl::RowsHeight(sheet, r, r); };
    auto colSize = [&](long c) { return qelxl::ColumnsWidth(sheet, c, c); };

    int frozenBottom = Lay(rows_, 1, view.frozenRows, 0, ppp_, headH_, viewport.height(), rowSize);
    // Scrolling to a row inside the frozen ones must not lay it twice: with 2 frozen rows and
    // scrollRow 1, this starts at 3.
    const long firstRow = std::max(view.scrollRow, view.frozenRows + 1);
    const double topPts = qelxl::RowsHeight(sheet, 1, firstRow - 1);
    Lay(rows_, firstRow, qelxl::kMaxRows, topPts, ppp_, frozenBottom, viewport.height(), rowSize);
    if (view.headings) {
        QFont font("Liberation Sans");
        font.setPixelSize(std::max(6, Round(10 * ppp_)));
        // Room for the row numbers shown (past hidden rows they may be many
        // more than the screen holds) and those a screen further down needs.
        long last = view.scrollRow + static_cast<long>(viewport.height() / std::max(1.0, 12.75 * ppp_)) + 1;
        if (!rows_.empty()) last = std::max(last, rows_.back().index);
        QString digits(std::max<qsizetype>(3, QString::number(last).size()), QLatin1Char('0'));
        headW_ = QFontMetrics(font).horizontalAdvance(digits) + 8;
    }

    // Columns start where the row headings end, so the heading width, which depends on the rows
    // laid above, has to be known by now.
    int frozenRight = Lay(cols_, 1, view.frozenCols, 0, ppp_, headW_, viewport.width(), colSize);
    const long firstCol = std::max(view.scrollCol, view.frozenCols + 1);
    const double leftPts = qelxl::ColumnsWidth(sheet, 1, firstCol - 1);
    Lay(cols_, firstCol, qelxl::kMaxColumns, leftPts, ppp_, frozenRight, viewport.width(), colSize);

    const int w = viewport.width(), h = viewport.height();
    frozenHeightPts_ = qelxl::RowsHeight(sheet, 1, view.frozenRows);
    frozenWidthPts_ = qelxl::ColumnsWidth(sheet, 1, view.frozenCols);
    // A pane without room is left out. The corners given to QRect are inclusive, hence the 1 taken
    // off.
    auto add = [&](int x0, int y0, int x1, int y1, bool fr, bool fc) {
        if (x1 > x0 && y1 > y0)
            panes_.push_back({QRect(QPoint(x0, y0), QPoint(x1 - 1, y1 - 1)), fr ? 1 : firstRow, fc ? 1 : firstCol,
                              fr ? 0 : topPts, fc ? 0 : leftPts, fr, fc});
    };
    add(headW_, headH_, frozenRight, frozenBottom, true, true);
    add(frozenRight, headH_, w, frozenBottom, true, false);
    add(headW_, frozenBottom, frozenRight, h, false, true);
    // Added last because BoxRect falls back on the last pane.
    add(frozenRight, frozenBottom, w, h, false, false);
}

std::optional<long> SheetLayout::RowAt(int y) const {
    return At(rows_, y);
}

std::optional<long> SheetLayout::ColumnAt(int x) const {
    return At(cols_, x);
}

std::optional<LineSpan> SheetLayout::RowSpan(long row) const {
    return Find(rows_, row);
}

std::optional<LineSpan> SheetLayout::ColumnSpan(long column) const {
    return Find(cols_, column);
}

// Covers only the laid lines of the area, from the first to the last, so it bridges rows scrolled
// away between the frozen and the scrolled part.
QRect SheetLayout::AreaRect(const qelxl::Area& a) const {
    int top = 0, bottom = -1, left = 0, right = -1;
    for (const LineSpan& r : rows_)
        if (r.index >= a.row1 && r.index <= a.row2) {
            if (bottom < top) top = r.start;
            bottom = r.end;
        }
    for (const LineSpan& c : cols_)
        if (c.index >= a.col1 && c.index <= a.col2) {
            if (right < left) left = c.start;
            right = c.end;
        }
    if (bottom < top || right < left) return {};
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

const Pane* SheetLayout::PaneAt(QPoint pixel) const {
    for (const Pane& p : panes_)
        if (p.rect.contains(pixel)) return &p;
    return nullptr;
}

std::optional<QPointF> SheetLayout::SheetPoint(QPoint pixel) const {
    const Pane* p = PaneAt(pixel);
    if (!p) return std::nullopt;
    // Adds back the rounded offset of the pane: at 1.5 pixels a point and leftPts 25.5, 10 pixels
    // into the pane is (10 + 38) / 1.5 = 32 points.
    double x = (pixel.x() - p->rect.left() + Round(p->leftPts * ppp_)) / ppp_;
    double y = (pixel.y() - p->rect.top() + Round(p->topPts * ppp_)) / ppp_;
    return QPointF(x, y);
}

QRect SheetLayout::BoxRect(const QRectF& box) const {
    if (panes_.empty()) return {};
    // The box's top left corner picks the pane for the whole box; the result isn't clipped and may
    // reach outside that pane.
    const bool inFrozenRows = box.top() < frozenHeightPts_, inFrozenCols = box.left() < frozenWidthPts_;
    const Pane* pane = &panes_.back();
    for (const Pane& p : panes_)
        if (p.frozenRows == inFrozenRows && p.frozenCols == inFrozenCols) pane = &p;
    auto x = [&](double pts) { return pane->rect.left() + Round(pts * ppp_) - Round(pane->leftPts * ppp_); };
    auto y = [&](double pts) { return pane->rect.top() + Round(pts * ppp_) - Round(pane->topPts * ppp_); };
    return QRect(QPoint(x(box.left()), y(box.top())), QPoint(x(box.right()) - 1, y(box.bottom()) - 1));
}

} // namespace qelWorkbench::app
