// Where drawing objects sit: the engine keeps positions in points from the
// sheet's top-left corner; the file keeps them as cell anchors (a cell and an
// offset in EMU, 12,700 to the point) for a sheet's current geometry. Column
// widths: the engine counts characters of the standard font, the file counts
// them with the five pixels of padding.
#pragma once

#include "qel/sheet/linespan.h"
#include "qel/sheet/sheet.h"

#include <pugixml.hpp>

#include <string>
#include <utility>

namespace qel::xlsx::detail {

inline constexpr double kEmuPerPoint = 12700;

struct CellAnchor {
    long col = 0, row = 0; // 0-based, as the file counts
    long long colOff = 0, rowOff = 0;
    friend bool operator==(const CellAnchor&, const CellAnchor&) = default;
};

// The anchor of a point on the sheet.
CellAnchor AnchorOf(qelxl::Worksheet& ws, double x, double y);
// The point of an anchor.
void PointOf(qelxl::Worksheet& ws, const CellAnchor& a, double& x, double& y);
// The anchors of an object's corners: the cells its edges were anchored to
// while `kept` stands for it (lines they fall in are hidden), else those of
// its place.
std::pair<CellAnchor, CellAnchor> AnchorsOf(qelxl::Worksheet& ws, const qelxl::KeptSpans& kept, double left,
                                            double top, double width, double height);
// The spans an object's corners `from` and `to` give, across the columns and
// across the rows.
std::pair<qelxl::LineSpan, qelxl::LineSpan> SpansOf(const CellAnchor& from, const CellAnchor& to);

// A drawing object's frame (its offset and extent): its own, or its shape
// properties'.
pugi::xml_node FrameOf(const pugi::xml_node& object);

// Where a note's box goes when it has no place of its own: right of its cell
// and a little above it, as new notes appear.
void DefaultNoteBox(qelxl::Worksheet& ws, long row, long col, double& left, double& top);

// A column width as the file writes it and back, so that the width in
// characters comes back exactly.
double FileColumnWidth(double characters);
double ColumnWidthFromFile(double fileWidth);

} // namespace qel::xlsx::detail
