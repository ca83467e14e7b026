// The engine's formula services for what sits beside the cells: moving a
// formula text as a cell copy moves it, and evaluating validation formulas.
#pragma once

#include "qel/sheet/annotations.h"
#include "qel/sheet/sheetobjects.h"

#include <string>
#include <string_view>

namespace qelxl {

// `formula` written at (fromRow, fromCol) as it reads at (toRow, toCol) after a
// copy: relative references keep their offsets; one pushed off the sheet
// becomes #REF!.
std::string MoveFormula(Workbook& book, std::string_view formula, long fromRow, long fromCol, long toRow,
                        long toCol);
SheetObjects::FormulaMover FormulaMoverFor(Workbook& book);
// A conditional format's rule written for another cell the same way (null
// when a formula of it cannot be read).
FormatGrid::RuleMover RuleMoverFor(Workbook& book);

// Evaluates validation formulas of a worksheet. A custom formula sees the
// candidate value in its cell; the cell's own content is put back afterwards.
class SheetFormulaHost : public FormulaHost {
public:
    explicit SheetFormulaHost(Worksheet& sheet) : sheet_(&sheet) {}
    qel::Variant Evaluate(std::string_view formula, long originRow, long originCol, long row, long col,
                          const qel::Variant& candidate) override;
    std::vector<qel::Variant> ListValues(std::string_view formula, long originRow, long originCol) override;
    bool Date1904() const override;

private:
    Worksheet* sheet_;
};

} // namespace qelxl
