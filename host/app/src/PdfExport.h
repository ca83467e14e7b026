// A sheet's cells as a PDF document, drawn by the sheet painter: what the
// person sees, fitted to the width of A4 pages and cut between rows.
#pragma once

#include "qel/sheet/sheet.h"
#include "qel/sheetview/sheetview.h"

#include <string>
#include <vector>

namespace qelWorkbench::app {

// The cells an export covers, area by area: the sheet's print area (its name
// Print_Area), else the selection when it holds more than one cell, else the
// used range widened to the drawings and charts beside it. Whole rows or
// columns reach only as far as the sheet is used.
std::vector<qelxl::Area> ExportAreas(qelxl::Worksheet& sheet, const qelxl::Range& selection);

// Below half size a sheet's text is too small to read on paper.
inline constexpr double kLeastScale = 0.5;

struct PdfLayout {
    int pages = 0;
    bool landscape = false;
    double scale = 1;               // of the sheet's size at the zoom of `options`
    std::vector<qelxl::Area> areas; // the cells of each page, in order
};

// Writes `area` to `path` through a temporary file beside it. Landscape when
// the area is wider than high and than a portrait page; never enlarged,
// shrunk to the page's width down to kLeastScale; pages break between rows
// and, for what is wider still, between columns (down, then across). Raises
// 1004 for an area without visible cells and 75 when the file cannot be
// written, leaving no file behind.
PdfLayout WritePdf(qelxl::Worksheet& sheet, const qelxl::Area& area, const std::string& path,
                   const qel::sheetview::ViewOptions& options);
// Several areas, each from a new page, at the scale and orientation the
// widest needs; areas without visible cells are left out.
PdfLayout WritePdf(qelxl::Worksheet& sheet, const std::vector<qelxl::Area>& areas, const std::string& path,
                   const qel::sheetview::ViewOptions& options);

} // namespace qelWorkbench::app
