// What the sheet area's keys, mouse and cell editor share about moving over
// cells: the block between two corners, and stepping over hidden lines.
#pragma once

#include "qel/sheet/rangeformat.h"
#include "qel/sheet/sheet.h"

#include <algorithm>
#include <cstdlib>

namespace qelWorkbench::app {

// The block with corners (r1, c1) and (r2, c2), in either order.
inline qelxl::Area Span(long r1, long c1, long r2, long c2) {
    return {std::min(r1, r2), std::min(c1, c2), std::max(r1, r2), std::max(c1, c2)};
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
