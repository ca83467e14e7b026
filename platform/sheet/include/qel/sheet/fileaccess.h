// What file readers and writers need of a worksheet beyond the object model:
// every stored cell in row order without a Range per cell, formulas with the
// values they last computed, the sheet's own row and column sizes and its
// selection, and loading cells as a file holds them (no protection checks, no
// events; formulas keep the file's values until the workbook recalculates).
#pragma once

#include "qel/sheet/cellformat.h"
#include "qel/sheet/sheet.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qelxl {

struct StoredCell {
    enum Kind { Empty, Number, Text, Boolean, Error, Formula };
    long row = 0, col = 0;
    Kind kind = Empty;
    double number = 0;     // a number, a Boolean as 0 or 1, an error's code
    std::string_view text; // a text constant
    int lock = -1;         // the cell's own Locked flag: 1, 0, or -1 for none
};

// Calls f for every cell that holds a value or a formula or a Locked flag of
// its own, row by row and within a row by column. The cost follows the stored
// blocks, not the sheet's size.
void ForEachStoredCell(Worksheet& ws, const std::function<void(const StoredCell&)>& f);

struct StoredFormula {
    std::string text;        // as Range.Formula shows it, with "="
    bool array = false;      // part of an array formula
    Area block;              // the array formula's cells
    Variant value;           // the value as last calculated (or loaded)
};
// The formula of a formula cell (StoredCell::Formula).
StoredFormula FormulaAt(Worksheet& ws, long row, long col);

// Row heights and column widths with a size, a hidden flag or a Locked flag of
// their own.
struct LineAttributes {
    long index = 0;
    double size = -1; // points for rows, characters for columns; -1 default
    bool hidden = false;
    int lock = -1;
};
std::vector<LineAttributes> LinesWithAttributes(Worksheet& ws, bool rows);

// The selected areas and the active cell of a sheet.
struct SheetSelection {
    std::vector<Area> areas;
    long activeRow = 1, activeCol = 1;
};
SheetSelection SelectionOf(Worksheet& ws);
void SetSelectionOf(Worksheet& ws, const SheetSelection& s);

// The Locked flag in force at a cell (its own, its row's, its column's or the
// sheet's default).
bool IsCellLocked(Worksheet& ws, long row, long col);

// Loading into a new workbook, ended by FinishLoading. A constant goes in as
// the file holds it; a formula that does not parse raises 1004; `cached` is
// the cell's value until the workbook recalculates.
void LoadConstant(Worksheet& ws, long row, long col, const Variant& v);
void LoadFormula(Worksheet& ws, long row, long col, std::string_view formula, const Variant& cached);
void LoadArrayFormula(Worksheet& ws, const Area& block, std::string_view formula, const Grid& cached);
// Every formula of the workbook is due for calculation (the values loaded
// stay until then).
void FinishLoading(Workbook& book);

} // namespace qelxl
