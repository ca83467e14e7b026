// What the object model's files share: the engine, the common refusals and
// messages, and area tests.
#pragma once

#include "engine.h"
#include "values/values.h"

#include "qel/error.h"
#include "qel/sheet/annotations.h"
#include "qel/sheet/fileaccess.h"
#include "qel/sheet/formulahost.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/sheetobjects.h"
#include "qel/sheet/window.h"

#include <memory>
#include <string>
#include <vector>

namespace qelxl {

[[noreturn]] inline void Fail1004(std::string text = "Application-defined or object-defined error") {
    qel::Raise(1004, "Range", std::move(text));
}

inline constexpr const char* kProtectedText =
    "The cell or chart you are trying to change is protected and therefore read-only.";
inline constexpr const char* kPasswordText =
    "The password you supplied is not correct. Verify that the CAPS LOCK key is off and be "
    "sure to use the correct capitalization.";
inline constexpr const char* kSheetNameText =
    "You typed an invalid name for a sheet or chart. Make sure that:\n\n"
    "- The name that you type does not exceed 31 characters.\n"
    "- The name does not contain any of the following characters: : \\ / ? * [ or ]\n"
    "- The name does not contain a line break, a tab or another control character.\n"
    "- The name does not begin or end with an apostrophe.\n"
    "- You did not leave the name blank.";
inline constexpr const char* kSheetNameTakenText =
    "Cannot rename a sheet to the same name as another sheet, a referenced object "
    "library or a workbook referenced by Visual Basic.";

// What follows the engine's structural edits in the object model (edit_model.cpp).
std::unique_ptr<detail::EditModel> WorkbookEdits(Workbook& book);
// Every formula text the workbook holds outside its compiled formulas
// follows `e`: the one walk of every edit (edit_model.cpp).
void FollowEverywhere(Workbook& book, const FormulaEdit& e);

// Formulas kept as written (held_formulas.cpp): one on its sheet's cells
// (an array's block), its text with "=", the text it takes, where it was read.
struct HeldFormula {
    Worksheet* sheet;
    Area block;
    bool array;
    std::string text, now;
    HeldOrigin origin;
    bool compiled = false; // a formula with structured references the engine works out, put back as one
};
// Those that name the sheet renamed or deleted take its new name or #REF!.
void FollowHeldFormulas(Workbook& book, const FormulaEdit& e);
// What deleting lines of `ws` takes of its tables, told before the edit.
std::vector<TableCut> TableCutsBy(Worksheet& ws, const StructuralEdit& e);
// The formulas (kept as written or not) that name a column, or a whole table, that
// `cuts` take from the sheet `edited`, each with its text after (those
// structured references #REF!): as the cells and tables stand now, before
// the edit `coming` (whose deleted cells' formulas go with them) or after it.
std::vector<HeldFormula> FormulasBrokenBy(Workbook& book, const Worksheet& edited, const std::vector<TableCut>& cuts,
                                          const StructuralEdit* coming = nullptr);
// The tables' calculated columns (AnchorArea::calculated) after lines were
// deleted: each structured reference to what `cuts` took reads #REF!, as in
// the cells (FormulasBrokenBy). The sheets' anchors kept themselves first.
void BreakCalculatedColumns(Workbook& book, const std::vector<TableCut>& cuts);
// Rows `e` inserted inside a table's data take its calculated columns'
// formulas, kept as written and showing nothing until calculated where the
// file is opened next, as the rows of a table do in a desktop spreadsheet.
void FillCalculatedColumns(Worksheet& ws, const StructuralEdit& e);
// Each of `list` takes its new text (showing #REF! when `cut`), written as
// any cell is, so the open edit record keeps it as it was.
void RewriteHeldFormulas(const std::vector<HeldFormula>& list, bool cut);
// The question before a person's deletion that breaks `broken`: which
// formulas, and what of the tables goes.
std::string BrokenFormulasQuestion(const std::vector<HeldFormula>& broken, const std::vector<TableCut>& cuts);

inline bool WholeRows(const Area& a) {
    return a.col1 == 1 && a.col2 == kMaxColumns;
}
inline bool WholeColumns(const Area& a) {
    return a.row1 == 1 && a.row2 == kMaxRows;
}

// Whether a protected sheet's allowances let the user format (size, hide),
// insert or delete whole rows (or columns); cells shifted never are.
enum class LineEdit { Format, Insert, Delete };
inline bool LinesAllowed(const Worksheet& ws, bool rows, LineEdit edit) {
    const SheetAllowances& allows = ws.Allowances();
    switch (edit) {
    case LineEdit::Format:
        return rows ? allows.formatRows : allows.formatColumns;
    case LineEdit::Insert:
        return rows ? allows.insertRows : allows.insertColumns;
    case LineEdit::Delete:
        return rows ? allows.deleteRows : allows.deleteColumns;
    }
    return false;
}
inline bool LinesAllowed(const Worksheet& ws, const Area& lines, LineEdit edit) {
    return (WholeRows(lines) || WholeColumns(lines)) && LinesAllowed(ws, WholeRows(lines), edit);
}

// Range.Delete's edit of the area `a` (whole lines, or cells shifted by `shift`).
StructuralEdit DeletionOf(const Worksheet& ws, const Area& a, long shift);

inline void CheckArea(const Area& a) {
    if (a.row1 < 1 || a.col1 < 1 || a.row2 > kMaxRows || a.col2 > kMaxColumns || a.row1 > a.row2 ||
        a.col1 > a.col2)
        Fail1004();
}

} // namespace qelxl
