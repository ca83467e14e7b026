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
    double number = 0;                          // a number, a Boolean as 0 or 1, an error's code
    std::string_view text;                      // a text constant
    const std::vector<TextRun>* runs = nullptr; // a text in several fonts, else null
    int lock = -1;                              // the cell's own Locked flag: 1, 0, or -1 for none
};

// Calls f for every cell that holds a value or a formula or a Locked flag of
// its own, row by row and within a row by column. The cost follows the stored
// blocks, not the sheet's size.
void ForEachStoredCell(Worksheet& ws, const std::function<void(const StoredCell&)>& f);

// Where a formula loaded as text stood when it was loaded (the sheet's engine
// id, its first cell) and the edits of the sheets it names counted then.
struct HeldOrigin {
    int sheet = 0;
    long row = 0, col = 0;
    uint64_t edits = 0;
};

struct StoredFormula {
    std::string text;   // as Range.Formula shows it, with "=", structured references as a file writes them
    bool array = false; // part of an array formula
    Area block;         // the array formula's cells
    Variant value;      // the value as last calculated (or loaded)
    // A formula loaded as text the engine cannot read (LoadHeldFormula); it
    // is `moved` when it stands elsewhere than it was loaded or lines were
    // inserted or deleted in the workbook since, so that its text may read
    // other cells than it meant.
    bool held = false;
    bool moved = false;
    HeldOrigin origin; // a held formula's

    // Showing the value loaded with it instead of its own (it calls a
    // function the engine lacks).
    bool keepsValue = false;
};
// The formula of a formula cell (StoredCell::Formula).
StoredFormula FormulaAt(Worksheet& ws, long row, long col);

// Row heights and column widths with a size, a hidden flag, a Locked flag or
// an outline of their own.
struct LineAttributes {
    long index = 0;
    double size = -1; // points for rows, characters for columns; -1 default
    bool hidden = false;
    int lock = -1;
    int outline = 0;        // grouping depth 0..7
    bool collapsed = false; // shows a collapsed group's button
    bool fitted = false;    // the size fits the contents; no one chose it
};
std::vector<LineAttributes> LinesWithAttributes(Worksheet& ws, bool rows);
// Those among lines first..last, in order, at the cost of the fewer of the
// span's lines and the sheet's lines with attributes.
std::vector<LineAttributes> LinesWithAttributes(Worksheet& ws, bool rows, long first, long last);
// How many lines the walks over all of the sheet's lines with attributes
// have visited so far (what the cost tests count).
uint64_t LineVisits(Worksheet& ws);
// A row's height as it fits its contents (a file's height the user did not
// choose): it shows, and is saved as not chosen.
void SetFittedRowHeight(Worksheet& ws, long row, double points);
// A row's own height or a column's own width (-1: the standard), whether it
// fits the contents (typed entries, not a person, chose it) and its
// grouping, as taken and put back by an edit's undo.
struct LineSizing {
    double size = -1;
    bool fitted = false;
    int outline = 0; // its group's depth, and whether it shows a collapsed group's button
    bool collapsed = false;
    bool operator==(const LineSizing&) const = default;
};
LineSizing LineSizingOf(Worksheet& ws, bool rows, long line);
void SetLineSizing(Worksheet& ws, bool rows, long line, const LineSizing& sizing);
// Groups lines first..last at `outline` (0..7, clamped), marking them
// collapsed or not.
void SetLineOutline(Worksheet& ws, bool rows, long first, long last, int outline, bool collapsed);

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
// The Locked flag of a line or cell that has none of its own, nor its lines.
bool IsLockedByDefault(Worksheet& ws);

// Loading into a new workbook, ended by FinishLoading. A constant goes in as
// the file holds it; a formula that does not parse raises 1004; `cached` is
// the cell's value until the workbook recalculates.
void LoadConstant(Worksheet& ws, long row, long col, const Variant& v);
// A formula calling a function the engine does not know keeps `cached` when
// there is one (its dependants read it) until it is entered again.
void LoadFormula(Worksheet& ws, long row, long col, std::string_view formula, const Variant& cached);
// A formula the engine cannot read: a formula cell showing `cached`, its text
// kept as it is (Range.Formula shows it, files write it back).
// With `origin` (an undo writing back a formula it took), it stands as moved
// exactly when the one taken would.
void LoadHeldFormula(Worksheet& ws, long row, long col, std::string_view formula, const Variant& cached,
                     const HeldOrigin* origin = nullptr);
void LoadHeldArrayFormula(Worksheet& ws, const Area& block, std::string_view formula, const Grid& cached,
                          const HeldOrigin* origin = nullptr);
// A text constant in several fonts; the runs go when the cell gets another
// value. Runs that do not start at 0, do not rise or fall inside a
// character are put right; a single run of the cell's own font is no run.
void LoadRichText(Worksheet& ws, long row, long col, std::string text, std::vector<TextRun> runs);
// The runs of a text cell, null when it is in one font.
const std::vector<TextRun>* RichTextAt(Worksheet& ws, long row, long col);
// The value a cell holds now, without calculating anything (a formula's last
// or loaded value).
Variant HeldValue(Worksheet& ws, long row, long col);
// The functions a formula cell calls that the engine does not know, without
// the prefixes files give newer functions ("BITAND" for "_xlfn.BITAND").
std::vector<std::string> UnknownFunctionsAt(Worksheet& ws, long row, long col);
void LoadArrayFormula(Worksheet& ws, const Area& block, std::string_view formula, const Grid& cached);
// The refers-to text of the name `name` (without its sheet) of `scope` (null:
// the workbook's) as a file writes it: structured references in full
// (Orders[[#This Row],[Qty]] for Orders[@Qty]). Empty for no such name.
std::string RefersToForFile(Workbook& book, std::string_view name, const Worksheet* scope);
// A table of the sheet, loaded before the formulas that name it: `area`
// holds its header and totals rows, `columns` its columns' names in order.
// Formulas read it by structured references (Orders[Qty], [@Qty]); its
// place follows the sheet's edits as a reference to it does. False (nothing
// loaded) when its name is taken or its columns do not fit its area.
bool LoadTable(Worksheet& ws, std::string_view name, const Area& area, std::vector<std::string> columns,
               long headerRows, long totalsRows);
// Functions newer than the classic set carry a prefix in files ("_xlfn." for
// "NORM.DIST", "_xlfn._xlws." for "SORT"); empty for the others. Formulas read
// with or without it.
std::string_view FilePrefix(std::string_view name);
// A function name as a file writes it, the prefix taken off (names of other functions unchanged).
std::string_view WithoutFilePrefix(std::string_view name);
// A formula with every newer function's name prefixed, for writing to a file.
std::string FormulaForFile(std::string_view formula);
// A formula read from a file kept as text (not compiled), its prefixes taken off.
std::string FormulaFromFile(std::string_view formula);
// Every formula of the workbook is due for calculation (the values loaded
// stay until then).
void FinishLoading(Workbook& book);

} // namespace qelxl
