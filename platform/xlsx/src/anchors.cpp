#include "anchors.h"

#include "package.h"
#include "xmlwriter.h"

#include "qel/sheet/rangeformat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace qel::xlsx::detail {

CellAnchor AnchorOf(qelxl::Worksheet& ws, double x, double y) {
    CellAnchor a;
    long c = qelxl::LineAt(ws, false, x), r = qelxl::LineAt(ws, true, y);
    a.col = c - 1;
    a.row = r - 1;
    a.colOff = std::llround(std::max(0.0, x - qelxl::LineStart(ws, false, c)) * kEmuPerPoint);
    a.rowOff = std::llround(std::max(0.0, y - qelxl::LineStart(ws, true, r)) * kEmuPerPoint);
    return a;
}

void PointOf(qelxl::Worksheet& ws, const CellAnchor& a, double& x, double& y) {
    const auto [columns, rows] = SpansOf(a, a);
    x = qelxl::SpanEdges(ws, false, columns).first;
    y = qelxl::SpanEdges(ws, true, rows).first;
}

std::pair<CellAnchor, CellAnchor> AnchorsOf(qelxl::Worksheet& ws, const qelxl::KeptSpans& kept, double left,
                                            double top, double width, double height) {
    const qelxl::LineSpan columns = qelxl::AnchoredSpan(ws, false, kept.columns, left, width);
    const qelxl::LineSpan rows = qelxl::AnchoredSpan(ws, true, kept.rows, top, height);
    auto emu = [](double points) { return std::llround(points * kEmuPerPoint); };
    return {CellAnchor{columns.first - 1, rows.first - 1, emu(columns.firstOffset), emu(rows.firstOffset)},
            CellAnchor{columns.last - 1, rows.last - 1, emu(columns.lastOffset), emu(rows.lastOffset)}};
}

std::pair<qelxl::LineSpan, qelxl::LineSpan> SpansOf(const CellAnchor& from, const CellAnchor& to) {
    auto span = [](long first, long long firstOffset, long last, long long lastOffset, long most) {
        return qelxl::LineSpan{std::clamp<long>(first + 1, 1, most), std::clamp<long>(last + 1, 1, most),
                               static_cast<double>(firstOffset) / kEmuPerPoint,
                               static_cast<double>(lastOffset) / kEmuPerPoint};
    };
    return {span(from.col, from.colOff, to.col, to.colOff, qelxl::kMaxColumns),
            span(from.row, from.rowOff, to.row, to.rowOff, qelxl::kMaxRows)};
}

pugi::xml_node FrameOf(const pugi::xml_node& object) {
    if (pugi::xml_node frame = Child(object, "xfrm")) return frame;
    for (pugi::xml_node c : object.children())
        if (Local(c) == "spPr" || Local(c) == "grpSpPr") return Child(c, "xfrm");
    return {};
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
