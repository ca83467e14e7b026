// The spreadsheet's Insert and Delete of rows, columns and cells on a method
// worksheet. Such a sheet counts its own rows and columns (hidden names) and
// gives each new one its formulas and formats, so a bare line would leave its
// count wrong: where the sheet's kind has a command of its own for the
// selected lines, that command runs instead; elsewhere the edit is refused
// with a message saying which command to use. Knows nothing of the window.
#pragma once

#include "qel/sheet/sheet.h"

#include <optional>
#include <string>

namespace qelWorkbench::app {

// What the person asked for: whole rows or columns, or cells shifted.
enum class LineEdit { Rows, Columns, CellsDown, CellsRight };

struct MethodRoute {
    std::string command; // the catalogue entry to run instead ("FMEA.InsertRow"); empty: refused
    std::string refusal; // the message when refused
};

// Whether the sheet is a method worksheet of one of the kinds the add-in lays out.
bool IsMethodSheet(qelxl::Worksheet& ws);

// nullopt for a sheet that is no method worksheet: the spreadsheet's edit
// goes ahead. `selected` is the first area of the selection.
std::optional<MethodRoute> RouteOnMethodSheet(qelxl::Worksheet& ws, const qelxl::Area& selected, LineEdit edit,
                                              bool inserting);

} // namespace qelWorkbench::app
