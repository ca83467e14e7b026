// The calculation step and the hold. Every entry of the user and every
// command ends with one calculation (Application::CalculateStep), which
// returns the cells whose values changed; painting holds calculation
// (CalculationHold) and shows what the last step left, so the cost and the
// errors of calculating stay with the entry or command that caused them.
#pragma once

#include "qel/sheet/sheet.h"

#include <vector>

namespace qelxl {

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

// While a hold lives, reading a value of the workbook calculates nothing: a
// formula not yet calculated reads as its last result. Painting holds one, so
// that the cost and the errors of calculation stay on the path that wrote
// (the step that ends the entry or the command) instead of landing in a
// repaint. Explicit calculations (Calculate) still run.
class CalculationHold {
public:
    explicit CalculationHold(Workbook& book);
    ~CalculationHold();
    CalculationHold(const CalculationHold&) = delete;
    CalculationHold& operator=(const CalculationHold&) = delete;

private:
    Workbook* book_;
};

} // namespace qelxl
