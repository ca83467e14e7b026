// What the sheet area's keys, mouse and cell editor share about moving over
// cells: the block between two corners, merged cells taken whole, and
// stepping over hidden lines.
#pragma once

#include "qel/sheet/cellformat.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/sheet.h"
#include "qel/sheet/sheetobjects.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace qelWorkbench::app {

// The block with corners (r1, c1) and (r2, c2), in either order.
inline qelxl::Area Span(long r1, long c1, long r2, long c2) {
    return {std::min(r1, r2), std::min(c1, c2), std::max(r1, r2), std::max(c1, c2)};
}

// The block grown until it holds whole every merged area it meets: a merged
// cell is selected whole, and what it adds may meet another. Whole rows and
// columns stay the lines chosen, as their headings chose them.
inline qelxl::Area CoverMerges(qelxl::Worksheet& ws, qelxl::Area a) {
    if (a.WholeRows() || a.WholeColumns()) return a;
    for (bool grown = true; grown;) {
        grown = false;
        for (const qelxl::Area& m : ws.Objects().Formats.MergesIn(a)) {
            const qelxl::Area wider{std::min(a.row1, m.row1), std::min(a.col1, m.col1),
                                    std::max(a.row2, m.row2), std::max(a.col2, m.col2)};
            grown = grown || wider != a;
            a = wider;
        }
    }
    return a;
}

// The active cell of a selection, from the one chosen: a merged cell's first
// where the selection holds it; a whole row or column that runs through a
// merged cell (chosen by its heading) keeps its line, on the first of its
// cells from the one chosen that no merged cell hides.
inline std::pair<long, long> ShownCell(qelxl::Worksheet& ws, const std::vector<qelxl::Area>& areas, long row,
                                       long col) {
    const qelxl::FormatGrid& formats = ws.Objects().Formats;
    const qelxl::Area merged = formats.MergeArea(row, col);
    const auto held = [&](long r, long c) {
        return std::any_of(areas.begin(), areas.end(), [&](const qelxl::Area& a) { return qelxl::Holds(a, r, c); });
    };
    if (held(merged.row1, merged.col1)) return {merged.row1, merged.col1};
    for (const qelxl::Area& a : areas) {
        if (!qelxl::Holds(a, row, col) || !(a.WholeRows() || a.WholeColumns())) continue;
        const bool down = a.WholeColumns();
        for (long r = row, c = col; qelxl::Holds(a, r, c);) {
            const qelxl::Area m = formats.MergeArea(r, c);
            if (m.row1 == r && m.col1 == c) return {r, c};
            (down ? r : c) = (down ? m.row2 : m.col2) + 1;
        }
    }
    return {row, col};
}

// `by` shown lines on from line `at`: hidden lines are stepped over, as the
// user never lands on them; the sheet's edge stops the step.
inline long StepLines(qelxl::Worksheet& ws, long at, long by, bool rows) {
    const long last = rows ? qelxl::kMaxRows : qelxl::kMaxColumns;
    const long sign = by < 0 ? -1 : 1;
    for (long n = std::labs(by); n > 0; --n) {
        long next = at + sign;
        while (next >= 1 && next <= last &&
               (rows ? qelxl::RowsHeight(ws, next, next) : qelxl::ColumnsWidth(ws, next, next)) <= 0)
            next += sign;
        if (next < 1 || next > last) break;
        at = next;
    }
    return at;
}

} // namespace qelWorkbench::app
