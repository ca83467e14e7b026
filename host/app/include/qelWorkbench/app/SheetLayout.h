// Where the visible rows, columns and panes of a sheet fall in the sheet
// area's pixels: the headings, a frozen pane of the first rows and columns
// when the window freezes or splits them, and the scrolled pane from the
// first visible row and column on. Cells land where the worksheet painter
// puts them: a point coordinate p of a pane whose first cell starts at q
// points lands on the pane's edge + round(p * ppp) - round(q * ppp).
#pragma once

#include "qel/sheet/sheet.h"

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>

#include <optional>
#include <vector>

namespace qelWorkbench::app {

struct ViewState {
    double zoom = 100;
    bool headings = true;
    bool gridlines = true;
    long frozenRows = 0; // rows 1..frozenRows stay in place
    long frozenCols = 0;
    long scrollRow = 1; // the first row of the scrolled pane
    long scrollCol = 1;
};

// One visible row or column: its number and its pixels [start, end).
struct LineSpan {
    long index;
    int start;
    int end;
};

// A rectangle of the area that shows cells from (firstRow, firstCol) on.
struct Pane {
    QRect rect;
    long firstRow = 1, firstCol = 1;
    double topPts = 0, leftPts = 0; // where its first row and column start on the sheet
    bool frozenRows = false, frozenCols = false; // it shows the frozen rows (columns)
};

class SheetLayout {
public:
    SheetLayout(qelxl::Worksheet& sheet, const ViewState& view, QSize viewport);

    double Ppp() const { return ppp_; }
    int HeadingWidth() const { return headW_; }
    int HeadingHeight() const { return headH_; }
    const std::vector<LineSpan>& Rows() const { return rows_; }
    const std::vector<LineSpan>& Columns() const { return cols_; }
    const std::vector<Pane>& Panes() const { return panes_; }
    QSize Viewport() const { return viewport_; }

    // The row (column) under a pixel of the cell region; nullopt outside.
    std::optional<long> RowAt(int y) const;
    std::optional<long> ColumnAt(int x) const;
    // The span of a shown row (column), nullopt when it is not shown.
    std::optional<LineSpan> RowSpan(long row) const;
    std::optional<LineSpan> ColumnSpan(long column) const;
    // The shown pixels of the cells of `area` (empty when none shows).
    QRect AreaRect(const qelxl::Area& area) const;
    // The sheet point (in points) under a pixel, nullopt outside the panes.
    std::optional<QPointF> SheetPoint(QPoint pixel) const;
    // The pixels of a box given in sheet points, as seen through the pane
    // that holds its top-left corner (or the scrolled pane).
    QRect BoxRect(const QRectF& points) const;
    // The last row and column the scrolled pane shows whole or in part.
    long LastRow() const { return rows_.empty() ? 0 : rows_.back().index; }
    long LastColumn() const { return cols_.empty() ? 0 : cols_.back().index; }

private:
    const Pane* PaneAt(QPoint pixel) const;
    qelxl::Worksheet* sheet_;
    double ppp_;
    int headW_ = 0, headH_ = 0;
    QSize viewport_;
    std::vector<LineSpan> rows_, cols_;
    std::vector<Pane> panes_;
    double frozenHeightPts_ = 0, frozenWidthPts_ = 0;
};

} // namespace qelWorkbench::app
