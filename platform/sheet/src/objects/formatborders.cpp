// The borders of a format grid's areas: along cells, or along whole rows and
// columns as the lines' own format.
#include "qel/sheet/cellformat.h"

#include "qel/error.h"

#include <functional>
#include <optional>

namespace qelxl {

void FormatGrid::SetBorder(const Area& a, long index, const BorderFormat& b) {
    ModifyBorder(a, index, [&](BorderFormat& x) { x = b; });
}

namespace {
// The cell edges that make up border `index` of an area: edges of its outer
// cells, inside lines as the right or bottom edges of the inner ones.
void BorderCells(const Area& a, long index, const std::function<void(long row, long col, long which)>& f) {
    switch (index) {
    case xlDiagonalDown:
    case xlDiagonalUp:
        for (long r = a.row1; r <= a.row2; ++r)
            for (long c = a.col1; c <= a.col2; ++c)
                f(r, c, index);
        break;
    case xlEdgeLeft:
    case xlEdgeRight:
        for (long r = a.row1; r <= a.row2; ++r)
            f(r, index == xlEdgeLeft ? a.col1 : a.col2, index);
        break;
    case xlEdgeTop:
    case xlEdgeBottom:
        for (long c = a.col1; c <= a.col2; ++c)
            f(index == xlEdgeTop ? a.row1 : a.row2, c, index);
        break;
    case xlInsideVertical:
        for (long r = a.row1; r <= a.row2; ++r)
            for (long c = a.col1; c < a.col2; ++c)
                f(r, c, xlEdgeRight);
        break;
    case xlInsideHorizontal:
        for (long r = a.row1; r < a.row2; ++r)
            for (long c = a.col1; c <= a.col2; ++c)
                f(r, c, xlEdgeBottom);
        break;
    default:
        qel::RaiseRuntime(qel::vb::SubscriptOutOfRange);
    }
}
} // namespace

bool FormatGrid::LineBorder(const Area& a, long index, const std::function<void(BorderFormat&)>& b) {
    auto give = [&](const Area& lines, long which) {
        if (lines.row1 <= lines.row2 && lines.col1 <= lines.col2)
            Apply(lines, [&](CellFormat& f) { b(f.Border(which)); });
    };
    if (index == xlDiagonalDown || index == xlDiagonalUp) {
        if (!a.WholeRows() && !a.WholeColumns()) return false;
        give(a, index);
        return true;
    }
    const bool alongRows = index == xlEdgeTop || index == xlEdgeBottom || index == xlInsideHorizontal;
    const bool alongColumns = index == xlEdgeLeft || index == xlEdgeRight || index == xlInsideVertical;
    if (!(alongRows && a.WholeRows()) && !(alongColumns && a.WholeColumns())) return false;
    const long first = alongRows ? a.row1 : a.col1, last = alongRows ? a.row2 : a.col2;
    const long limit = alongRows ? kMaxRows : kMaxColumns;
    // The lines the border is the near edge of (top, left), and those it is
    // the far edge of (bottom, right).
    long nearFirst = first + 1, nearLast = last, farFirst = first, farLast = last - 1;
    if (index == xlEdgeTop || index == xlEdgeLeft) {
        nearFirst = nearLast = first;
        farFirst = farLast = first - 1;
    } else if (index == xlEdgeBottom || index == xlEdgeRight) {
        nearFirst = nearLast = last + 1;
        farFirst = farLast = last;
    }
    auto lines = [&](long l1, long l2) {
        l1 = std::max(l1, 1L);
        l2 = std::min(l2, limit);
        return alongRows ? Area{l1, 1, l2, kMaxColumns} : Area{1, l1, kMaxRows, l2};
    };
    give(lines(nearFirst, nearLast), alongRows ? xlEdgeTop : xlEdgeLeft);
    give(lines(farFirst, farLast), alongRows ? xlEdgeBottom : xlEdgeRight);
    return true;
}

void FormatGrid::ModifyBorder(const Area& a, long index, const std::function<void(BorderFormat&)>& b) {
    // An edge along whole lines is theirs: the lines take it as a format.
    if (LineBorder(a, index, b)) return;
    // The neighbours show a shared edge as their own.
    KeepRecords(Area{std::max(a.row1 - 1, 1L), std::max(a.col1 - 1, 1L), std::min(a.row2 + 1, kMaxRows),
                     std::min(a.col2 + 1, kMaxColumns)});
    auto set = [&](long r, long c, long which) {
        if (r < 1 || c < 1 || r > kMaxRows || c > kMaxColumns) return;
        b(Own(r, c).Border(which));
    };
    // An edge is shared with the neighbouring cell, which shows it as its own
    // opposite edge.
    BorderCells(a, index, [&](long r, long c, long which) {
        set(r, c, which);
        switch (which) {
        case xlEdgeLeft:
            set(r, c - 1, xlEdgeRight);
            break;
        case xlEdgeRight:
            set(r, c + 1, xlEdgeLeft);
            break;
        case xlEdgeTop:
            set(r - 1, c, xlEdgeBottom);
            break;
        case xlEdgeBottom:
            set(r + 1, c, xlEdgeTop);
            break;
        }
    });
}

void FormatGrid::BorderAround(const Area& a, long lineStyle, long weight, long colorIndex, const Palette& p) {
    BorderFormat b;
    b.LineStyle = lineStyle;
    b.Weight = weight;
    b.SetColorIndex(colorIndex, p);
    for (long i : {xlEdgeLeft, xlEdgeTop, xlEdgeBottom, xlEdgeRight})
        SetBorder(a, i, b);
}

std::optional<BorderFormat> FormatGrid::Border(const Area& a, long index) const {
    std::optional<BorderFormat> seen;
    bool mixed = false;
    BorderCells(index == xlDiagonalDown || index == xlDiagonalUp ? Area{a.row1, a.col1, a.row1, a.col1} : a,
                index, [&](long r, long c, long which) {
                    const BorderFormat& b = At(r, c).Border(which);
                    if (!seen)
                        seen = b;
                    else if (!(*seen == b))
                        mixed = true;
                });
    if (mixed) return std::nullopt;
    return seen ? seen : BorderFormat{};
}

} // namespace qelxl
