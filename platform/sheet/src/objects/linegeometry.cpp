/*
 * Converts between points along a sheet and the rows or columns under them, one set of functions
 * serving both axes through a rows flag. SpanAt searches the line starts to turn a start and a
 * size into two lines with offsets, and SpanEdges turns such a span back into points. Lines of no
 * size share their start with the next line, so KeptSpanOf stores the span beside its place and
 * AnchoredSpan reuses it while that place still matches.
 */
#include "qel/sheet/rangeformat.h"

#include "engine.h"

#include <algorithm>

namespace qelxl {

double RowsHeight(Worksheet& ws, long first, long last) {
    return ws.Store().Extent(true, first, last);
}

double ColumnsWidth(Worksheet& ws, long first, long last) {
    return ws.Store().Extent(false, first, last);
}

namespace {

double LineSize(Worksheet& ws, bool rows, long line) {
    return rows ? RowsHeight(ws, line, line) : ColumnsWidth(ws, line, line);
}

} // namespace

long LineAt(Worksheet& ws, bool rows, double at, bool firstFrom) {
    long lo = 1, hi = rows ? kMaxRows : kMaxColumns;
    while (lo < hi) {
        if (!firstFrom) {
            const long mid = lo + (hi - lo + 1) / 2;
            if (LineStart(ws, rows, mid) <= at)
                lo = mid;
            else
                hi = mid - 1;
        } else {
            const long mid = lo + (hi - lo) / 2;
            if (LineStart(ws, rows, mid) >= at)
                hi = mid;
            else
                lo = mid + 1;
        }
    }
    return lo;
}

LineSpan SpanAt(Worksheet& ws, bool rows, double start, double size) {
    LineSpan s;
    s.first = LineAt(ws, rows, start);
    s.firstOffset = std::max(0.0, start - LineStart(ws, rows, s.first));
    const double end = start + std::max(0.0, size);
    s.last = LineAt(ws, rows, end);
    if (const long border = LineAt(ws, rows, end, true); LineStart(ws, rows, border) == end) s.last = border;
    s.lastOffset = std::max(0.0, end - LineStart(ws, rows, s.last));
    return s;
}

std::optional<LineSpan> KeptSpanAt(const std::optional<KeptSpan>& kept, double start, double size) {
    // In single precision, as the object model and a file's writer hold places.
    auto same = [](double a, double b) { return static_cast<float>(a) == static_cast<float>(b); };
    if (kept && same(kept->start, start) && same(kept->size, size)) return kept->span;
    return std::nullopt;
}

LineSpan AnchoredSpan(Worksheet& ws, bool rows, const std::optional<KeptSpan>& kept, double start,
                      double size) {
    if (const std::optional<LineSpan> span = KeptSpanAt(kept, start, size)) return *span;
    return SpanAt(ws, rows, start, size);
}

LineSpan LinesMoved(LineSpan span, bool rows, long first, long count) {
    const long lines = rows ? kMaxRows : kMaxColumns;
    auto follow = [&](long& line, double& offset, bool isEnd) {
        if (count > 0) {
            // An end at the start of the first line inserted stays above them.
            if (line > first || (line == first && (!isEnd || offset > 0)))
                line = std::min(lines, line + count);
        } else if (line >= first - count) {
            line += count;
        } else if (line >= first) {
            line = first;
            offset = 0;
        }
    };
    follow(span.first, span.firstOffset, false);
    follow(span.last, span.lastOffset, true);
    return span;
}

std::pair<double, double> SpanEdges(Worksheet& ws, bool rows, const LineSpan& span) {
    auto edge = [&](long line, double offset) {
        // The offset is capped at the line's present size, so an edge stays within a line that has
        // shrunk.
        return LineStart(ws, rows, line) + std::min(offset, LineSize(ws, rows, line));
    };
    const double start = edge(span.first, span.firstOffset);
    return {start, std::max(start, edge(span.last, span.lastOffset))};
}

std::optional<KeptSpan> KeptSpanOf(Worksheet& ws, bool rows, const LineSpan& span, double start,
                                   double size) {
    if (LineSize(ws, rows, span.first) > 0 && LineSize(ws, rows, span.last) > 0) return std::nullopt;
    return KeptSpan{span, start, size};
}

} // namespace qelxl
