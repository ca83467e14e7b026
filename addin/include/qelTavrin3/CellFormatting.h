// What the formatting dialog reads and writes, without a window: the look of
// the selection's first cell, the sizes of the description and matrix areas,
// Apply on the selected cells (with the headings that QFD and importance
// worksheets repeat) and on the rows and columns of the two areas.
#pragma once

#include "qelTavrin3/WorksheetType.h"

#include "qel/sheet/sheet.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qelTavrin3::m_CellFormatting {

// The lists of the "Cells" page, in their order.
const std::vector<std::string>& FontSizes();
const std::vector<std::string>& FontStyles();

inline constexpr long kWhite = 0xFFFFFF;

// The format of the selection's first cell; the selection of the
// application's active sheet.
struct FirstCell {
    std::string fontName{}, fontStyle{};
    double fontSize = 10;
    bool strikethrough = false;
    long underline = -4142;
    long fontColor = 0, fillColor = kWhite;
    bool shrinkToFit = false, wrapText = false;
    friend bool operator==(const FirstCell&, const FirstCell&) = default;
};
// Nothing when the selection is no range of cells (a chart, a shape).
std::optional<FirstCell> ReadFirstCell(qelxl::Application& app);

// Row 9 and row 8 heights, column 10 and column 4 widths, as the boxes show
// them: with the spreadsheet's decimal separator.
struct SizeTexts {
    std::string matrixRow{}, matrixColumn{}, descRow{}, descColumn{};
    friend bool operator==(const SizeTexts&, const SizeTexts&) = default;
};
SizeTexts ReadSizes(qelxl::Worksheet& sheet);
// An up-down value from a size box's text: rounded half to even, kept
// within 0 .. max; 0 for a text that is no number.
int UpDownValue(const std::string& text, int max, qelxl::Application& app);

// What the "Cells" page applies.
struct CellLook {
    std::string fontName = "Arial", fontStyle = "Regular", fontSize = "8";
    bool underline = false, strikethrough = false, shrinkToFit = false, wrapText = false;
    long fontColor = 0, cellColor = kWhite;
    friend bool operator==(const CellLook&, const CellLook&) = default;
};
// The cells that repeat the heading in (row, col) on a worksheet of `kind`
// with `rows` Whats or items and `columns` Hows: the How-versus-How name and
// row label of a How heading, the matrix heading of an item's description.
std::vector<qelxl::Area> MirrorsOf(WorksheetType kind, long rows, long columns, long row, long col);
// The parts of a look that Apply writes.
struct LookParts {
    bool fontName = true, fontStyle = true, fontSize = true, underline = true, strikethrough = true,
         shrinkToFit = true, wrapText = true, fontColor = true, cellColor = true;
    friend bool operator==(const LookParts&, const LookParts&) = default;
};
inline constexpr LookParts kNoParts{false, false, false, false, false, false, false, false, false};
// Formats the unlocked cells of the selection one by one (a cell in
// "Wingdings" keeps its font, style and size) and their mirrors, with the
// current worksheet unprotected and screen updating off for the while. Only
// the chosen parts of `look` are written: each cell keeps the rest of its
// own look. False, with nothing changed, when the selection is no range of
// cells.
bool ApplyCells(qelxl::Application& app, const CellLook& look, const LookParts& parts);

// Whole-number sizes of the "Rows and Columns" page.
struct AreaSizes {
    int matrixRow = 13, matrixColumn = 9, descRow = 131, descColumn = 22;
    friend bool operator==(const AreaSizes&, const AreaSizes&) = default;
};
// Sets the matrix rows and columns, row 8, column 4 and on a QFD worksheet the
// How-versus-How rows, inside the edit bracket, on the current worksheet.
void ApplyRowsAndColumns(const AreaSizes& sizes);
enum class Dimension { MatrixRow, MatrixColumn, DescRow, DescColumn };
// One size at once, inside a bracket of its own: the matrix area, row 8 or column 4.
void ApplyOne(Dimension which, int value);

} // namespace qelTavrin3::m_CellFormatting
