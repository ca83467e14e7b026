// The calculation step and the hold. Every entry of the user and every
// command ends with one calculation (Application::CalculateStep), which
// returns the cells whose values changed; painting holds calculation
// (CalculationHold) and shows what the last step left, so the cost and the
// errors of calculating stay with the entry or command that caused them.
#pragma once

#include "qel/sheet/sheet.h"

namespace qelxl {

// CellChanges, the cells a step reports, is in types.h: the change log fills it.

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

// A cell on a circle of references in `book`: one of `first`'s when that
// sheet has one, else one of any sheet; Nothing when no formula reads itself,
// directly or through others. Found from the references alone, without
// calculating, and kept until formulas change, so that it may be asked often.
Range CircularCell(Workbook& book, const Worksheet* first = nullptr);

} // namespace qelxl
