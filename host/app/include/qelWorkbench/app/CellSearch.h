// Finding cells without a window: the text search behind Find and Replace,
// the reference behind Go To and the Name Box, and the jumps of Ctrl+Arrow
// and Ctrl+End. Only the engine's public API; no Qt, so the search can be
// tested and timed alone.
//
// The text search walks the sheet's stored cells (ForEachStoredCell), never
// every position of the used rectangle: its cost follows what the sheet
// holds. Cells are taken row by row, and within a row by column, starting
// after a given cell and wrapping round to it, as a person reads a sheet.
#pragma once

#include "qel/sheet/sheet.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qelWorkbench::app {

struct SearchOptions {
    std::string what{};     // taken literally: '*', '?' and '~' are no wildcards
    bool formulas = true;   // the cells' formulas (else the values as shown)
    bool matchCase = false; // else letters match in either case
    bool wholeCell = false; // the whole text of the cell (else a part of it)
    bool workbook = false;  // every visible sheet of the workbook (else the sheet)
    friend bool operator==(const SearchOptions&, const SearchOptions&) = default;
};

struct CellHit {
    qelxl::Worksheet* sheet = nullptr;
    long row = 0, col = 0;
    friend bool operator==(const CellHit&, const CellHit&) = default;
};

// The text a cell is searched in: its formula as the formula bar shows it, or
// its value in its number format; empty for an empty cell.
std::string SearchText(qelxl::Worksheet& ws, long row, long col, bool formulas);
// Whether `text` holds what is sought, as the options say.
bool TextMatches(std::string_view text, const SearchOptions& options);
// `text` with every occurrence of what is sought replaced by `with` (the whole
// text when matching entire cells); unchanged when nothing matches.
std::string ReplaceInText(std::string_view text, std::string_view with, const SearchOptions& options);

// The next matching cell after (row, col) of `from`: on through that sheet,
// then (workbook scope) the following visible sheets, then round to the
// starting cell itself. nullopt when nothing matches or `what` is empty.
std::optional<CellHit> FindNextCell(qelxl::Worksheet& from, long row, long col, const SearchOptions& options);
// Every matching cell, sheet by sheet from `from` (workbook scope: the
// others follow in their order), row by row. `going`, when given, is asked
// now and then as the cells are read; once it says false the search stops
// with the cells found so far.
std::vector<CellHit> FindAllCells(qelxl::Worksheet& from, const SearchOptions& options,
                                  const std::function<bool()>& going = {});
// The cells of `hits` on `sheet` as few rectangles: each column's runs of
// rows, joined with the same run in the columns beside it; ordered by their
// top-left cells as a person reads. What Replace All keeps for Undo and
// selects after it: a column replaced is one area, not one a cell.
std::vector<qelxl::Area> HitAreas(const std::vector<CellHit>& hits, const qelxl::Worksheet& sheet);

// What Go To and the Name Box take: an address ("C12", "A1:B3"), one on
// another sheet ("Sheet2!B4", "'Q 1'!B4") or a defined name of the sheet or
// the workbook. nullopt when it is none of those, or names a very hidden
// sheet (one never offered to the user); a hidden sheet's cells are found,
// for the caller to say where they are.
std::optional<qelxl::Range> ResolveReference(qelxl::Worksheet& active, std::string_view text);

// The cell Ctrl+Arrow moves to from (row, col), one step of (dRow, dCol)
// at a time (one of them +1 or -1): from a filled cell with a filled
// neighbour, the last filled cell before a blank; else the next filled cell;
// else the sheet's edge. Filled: holding a value or a formula.
std::pair<long, long> DataEdge(qelxl::Worksheet& ws, long row, long col, int dRow, int dCol);
// The last used cell: the last used row by the last used column (A1 for an empty sheet).
std::pair<long, long> LastUsedCell(qelxl::Worksheet& ws);

} // namespace qelWorkbench::app
