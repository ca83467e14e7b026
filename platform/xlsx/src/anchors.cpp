#include "anchors.h"

#include "xmlwriter.h"

#include "qel/sheet/rangeformat.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace qel::xlsx::detail {

namespace {

// The last line (1-based) that starts at or before `at` points.
long LineAt(qelxl::Worksheet& ws, bool rows, double at) {
    long lo = 1, hi = rows ? qelxl::kMaxRows : qelxl::kMaxColumns;
    while (lo < hi) {
        long mid = lo + (hi - lo + 1) / 2;
        if (qelxl::LineStart(ws, rows, mid) <= at)
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

} // namespace

CellAnchor AnchorOf(qelxl::Worksheet& ws, double x, double y) {
    CellAnchor a;
    long c = LineAt(ws, false, x), r = LineAt(ws, true, y);
    a.col = c - 1;
    a.row = r - 1;
    a.colOff = std::llround(std::max(0.0, x - qelxl::LineStart(ws, false, c)) * kEmuPerPoint);
    a.rowOff = std::llround(std::max(0.0, y - qelxl::LineStart(ws, true, r)) * kEmuPerPoint);
    return a;
}

void PointOf(qelxl::Worksheet& ws, const CellAnchor& a, double& x, double& y) {
    long c = std::clamp<long>(a.col + 1, 1, qelxl::kMaxColumns);
    long r = std::clamp<long>(a.row + 1, 1, qelxl::kMaxRows);
    x = qelxl::LineStart(ws, false, c) + static_cast<double>(a.colOff) / kEmuPerPoint;
    y = qelxl::LineStart(ws, true, r) + static_cast<double>(a.rowOff) / kEmuPerPoint;
}

void DefaultNoteBox(qelxl::Worksheet& ws, long row, long col, double& left, double& top) {
    left = qelxl::LineStart(ws, false, col + 1) + 11.25;
    top = std::max(0.0, qelxl::LineStart(ws, true, row) - 5.25);
}

double FileColumnWidth(double characters) {
    return characters + 5.0 / 7.0;
}

double ColumnWidthFromFile(double fileWidth) {
    double chars = std::max(0.0, fileWidth - 5.0 / 7.0);
    // The shortest decimal that writes back to the same file width: what the
    // engine had, when the file came from it.
    std::string want = NumberText(fileWidth);
    for (int digits = 1; digits <= 17; ++digits) {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.*g", digits, chars);
        double candidate = std::strtod(buf, nullptr);
        if (NumberText(FileColumnWidth(candidate)) == want) return candidate;
    }
    return chars;
}

} // namespace qel::xlsx::detail
