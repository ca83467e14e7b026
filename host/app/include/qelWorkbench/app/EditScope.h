// What one edit of the user's will change, said before it is made: the undo
// list keeps that much of the workbook before the edit runs.
#pragma once

#include "qel/sheet/sheet.h"

#include <string>

namespace qelWorkbench::app {

struct EditScope {
    enum class Kind {
        // Contents and formats of `area`.
        Cells,
        // The whole lines through `area`.
        InsertRows,
        DeleteRows,
        InsertColumns,
        DeleteColumns,
        // `area`, with the cells beside it moving.
        InsertCellsDown,
        InsertCellsRight,
        DeleteCellsUp,
        DeleteCellsLeft,
        // Heights or widths and hidden lines through `area`.
        RowSizes,
        ColumnSizes,
        // The workbook's sheets: inserted, renamed, deleted. `area` names a
        // sheet whose whole content is kept (one about to be deleted); Nothing
        // for the active workbook's sheet list alone.
        Sheets,
        // The text of the shape `object` on the sheet of `area`.
        ShapeText,
        // The cells of `area` moved to `destination` (a cut pasted), with
        // the formulas and names whose references follow them.
        MoveCells,
    };
    Kind kind = Kind::Cells;
    qelxl::Range area{};
    std::string caption{}; // what Undo names: "Typing \"42\" in A1", "Insert Rows"
    std::string object{};  // ShapeText: the shape's name
    qelxl::Range destination{}; // MoveCells: the block the cells land on
};

// What a command that ran out of memory left of its work.
enum class LeftPartway {
    Nothing,   // it changed nothing, or what it changed went back
    UndoTakes, // part of it went in, kept as the undo list's last step
    RedoTakes, // an undo of it went in, the step waiting to be made again
    Unknown,   // part of it may have gone in, and cannot be taken back
    // A calculation stopped partway: the cells it reached keep their new
    // values, and the next calculation finishes it.
    Calculation,
};
// What the command then tells.
std::string OutOfMemoryText(LeftPartway left);

} // namespace qelWorkbench::app
