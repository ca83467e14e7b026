// What the engine's stages and the object model share: cell values, the
// object model's codes and error values, the sheet's size, rectangles of
// cells, structural edits and the cells a calculation changed. No object
// model: its classes are only named.
#pragma once

#include "qel/variant.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qelxl {

using qel::Variant;

// Rows of cells, as Range.Value reads and writes a block.
using Grid = std::vector<std::vector<Variant>>;

// Codes of the object model.
inline constexpr long xlCalculationAutomatic = -4105;
inline constexpr long xlCalculationManual = -4135;
inline constexpr long xlCalculationSemiautomatic = 2;
inline constexpr long xlA1 = 1;
inline constexpr long xlR1C1 = -4150;
inline constexpr long xlShiftDown = -4121;
inline constexpr long xlShiftToRight = -4161;
inline constexpr long xlShiftUp = -4162;
inline constexpr long xlShiftToLeft = -4159;
inline constexpr long xlSheetVisible = -1;
inline constexpr long xlSheetHidden = 0;
inline constexpr long xlSheetVeryHidden = 2;
// International items.
inline constexpr long xlDecimalSeparator = 3;
inline constexpr long xlThousandsSeparator = 4;
inline constexpr long xlListSeparator = 5;

// Worksheet error values (qel::CellError codes).
inline constexpr int xlErrDiv0 = 2007;
inline constexpr int xlErrNA = 2042;
inline constexpr int xlErrName = 2029;
inline constexpr int xlErrNull = 2000;
inline constexpr int xlErrNum = 2036;
inline constexpr int xlErrRef = 2023;
inline constexpr int xlErrValue = 2015;

inline constexpr long kMaxRows = 1048576;
inline constexpr long kMaxColumns = 16384;
// The most cells a block read or written whole may have: a range's values as one
// grid, one value or formula written over a range, a reference taken as a
// function's array. Such a block is held in memory at once (a grid value takes 40
// bytes before any text), so a reference to whole columns or to the whole sheet
// (17 billion cells) would exhaust memory; past the cap the object model refuses
// with error 1004 and a formula gets #NUM!. Three whole columns (3,145,728 cells)
// fit, four do not.
inline constexpr long kMaxBlockCells = 4'000'000;

class Application;
class Workbooks;
class Workbook;
class Worksheets;
class Worksheet;
class Range;
class Names;
class Name;
// What cells carry besides values (formats, notes, validation, shapes,
// charts); the full types are in rangeformat.h and the headers it includes.
class SheetObjects;
class RangeFont;
class RangeInterior;
class RangeBorder;
class RangeValidation;
class Comment;
class Comments;
struct Hyperlink;
class Hyperlinks;
class Shape;
class Shapes;
class ChartObject;
class ChartObjects;
class ApplicationEvents;
class Palette;
struct CellFormat;
class Window;
class CommandBars;
class SpellChecker;
struct SpellingIssue;

namespace detail {
struct Engine;
struct SheetStore;
} // namespace detail

// One rectangle of cells, 1-based and inclusive.
struct Area {
    long row1 = 1, col1 = 1, row2 = 1, col2 = 1;
    long Rows() const { return row2 - row1 + 1; }
    long Columns() const { return col2 - col1 + 1; }
    bool WholeRows() const { return col1 == 1 && col2 == kMaxColumns; }
    bool WholeColumns() const { return row1 == 1 && row2 == kMaxRows; }
    friend bool operator==(const Area&, const Area&) = default;
};

// A structural edit as formula holders outside the cell grid see it: rows (or
// columns) from `first` on moved by `count` (negative: -count of them deleted
// starting at `first`), restricted to the band of columns (or rows)
// bandFirst..bandLast, which covers the whole sheet for whole-row and
// whole-column edits.
struct StructuralEdit {
    enum Kind { Rows, Columns };
    Kind kind = Rows;
    const Worksheet* sheet = nullptr;
    long first = 1;
    long count = 0;
    long bandFirst = 1;
    long bandLast = 0;
};

// An edit every formula text of a workbook follows, wherever it is held (a
// cell, a name, validation, a conditional format, a link, a chart, what a
// file brought): rows or columns inserted or deleted, cells shifted, a sheet
// renamed or deleted. A sheet moved among the others changes no reference.
struct FormulaEdit {
    enum Kind { Lines, SheetRenamed, SheetDeleted };
    Kind kind = Lines;
    StructuralEdit lines;             // Lines
    const Worksheet* sheet = nullptr; // the sheet renamed or deleted (Lines: lines.sheet)
    std::string was;                  // SheetRenamed: the name it had
    static FormulaEdit Of(const StructuralEdit& e) { return {Lines, e, e.sheet, {}}; }
    static FormulaEdit Renamed(const Worksheet& ws, std::string was) {
        return {SheetRenamed, {}, &ws, std::move(was)};
    }
    static FormulaEdit Deleted(const Worksheet& ws) { return {SheetDeleted, {}, &ws, {}}; }
};

// What a workbook's recalculations have cost (Workbook::Recalculations): the
// passes run, the formulas evaluated, of those the evaluations cut short, the time.
struct RecalcCounters {
    uint64_t passes = 0;
    uint64_t evaluations = 0;
    uint64_t interrupted = 0;
    double seconds = 0;
};

// The cells whose values changed, as the calculation step that ends an entry
// of the user or a command reports them (Application::CalculateStep): each
// cell once, a workbook's sheets in tab order, a sheet's cells row by row. A
// painter repaints these and nothing else for a change of values.
struct CellChanges {
    struct Cell {
        Worksheet* sheet = nullptr;
        long row = 1, column = 1;
        friend bool operator==(const Cell&, const Cell&) = default;
    };
    std::vector<Cell> cells;
    // Rows or columns moved, or more cells changed than a step lists: any
    // cell may show something new.
    bool everything = false;
    bool Empty() const { return cells.empty() && !everything; }
};

// RGB as the object model packs it: red in the low byte.
constexpr long RGB(int r, int g, int b) {
    return static_cast<long>(r) | (static_cast<long>(g) << 8) | (static_cast<long>(b) << 16);
}

// A1 helpers.
std::string ColumnLetters(long column);                // 1 -> "A", 28 -> "AB"
std::optional<Area> ParseAddress(std::string_view a1); // "A1", "$B$2:C3", "A:B", "3:4"
// A sheet name as a reference writes it, quotes taken off: "'Q 1'" -> "Q 1", "'It''s'" -> "It's".
std::string UnquotedSheetName(std::string_view name);
// The other way: "Q 1" -> "'Q 1'", "A1" -> "'A1'" (it reads as a cell), "Data" -> "Data".
std::string QuotedSheetName(const std::string& name);
// A control character (a line feed, a tab: ASCII's below the space, and
// DEL), which no sheet name holds.
constexpr bool IsControlCharacter(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
}

} // namespace qelxl
