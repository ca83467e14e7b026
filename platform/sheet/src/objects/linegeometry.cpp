#include "qel/sheet/rangeformat.h"

#include "engine.h"

namespace qelxl {

namespace {

// Default size plus the differences of the lines that have their own entry;
// a short span is simply summed line by line.
template <class ToPoints>
double Extent(detail::SheetStore& st, bool rows, long first, long last, double standard, ToPoints toPoints) {
    if (last < first) return 0;
    auto size = [&](const detail::LineInfo& li) {
        return li.hidden ? 0.0 : li.size < 0 ? standard : toPoints(li.size);
    };
    double span = static_cast<double>(last - first + 1);
    if (span <= static_cast<double>(st.LineCount(rows))) {
        double total = 0;
        for (long line = first; line <= last; ++line) {
            const detail::LineInfo* li = st.Line(rows, line);
            total += li ? size(*li) : standard;
        }
        return total;
    }
    double total = span * standard;
    st.ForEachLine(rows, [&](long line, const detail::LineInfo& li) {
        if (line >= first && line <= last) total += size(li) - standard;
    });
    return total;
}

} // namespace

double RowsHeight(Worksheet& ws, long first, long last) {
    return Extent(ws.Store(), true, first, last, ws.Store().standardHeight,
                  [](double points) { return points; });
}

double ColumnsWidth(Worksheet& ws, long first, long last) {
    return Extent(ws.Store(), false, first, last, ColumnWidthPoints(ws.Store().standardWidth),
                  [](double characters) { return ColumnWidthPoints(characters); });
}

} // namespace qelxl
