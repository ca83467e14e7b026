// Where a drawing object's edges lie among the lines of one axis: the line
// each edge falls in and the points into it, as a file's cell anchor says.
// Points alone cannot tell an edge in a hidden line from one at the next
// shown line, so an object keeps its span while such a line is hidden.
#pragma once

#include <optional>

namespace qelxl {

struct LineSpan {
    long first = 1, last = 1; // 1-based lines
    double firstOffset = 0, lastOffset = 0; // points into them
    friend bool operator==(const LineSpan&, const LineSpan&) = default;
};

// A span kept with the place in points it gave the object: it stands for the
// object only while the object is still there.
struct KeptSpan {
    LineSpan span;
    double start = 0, size = 0;
    friend bool operator==(const KeptSpan&, const KeptSpan&) = default;
};

// An object's kept spans, across the rows and across the columns.
struct KeptSpans {
    std::optional<KeptSpan> rows, columns;
    friend bool operator==(const KeptSpans&, const KeptSpans&) = default;
};

} // namespace qelxl
