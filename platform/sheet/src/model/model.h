// What the object model's files share: the engine, the common refusals and
// messages, and area tests.
#pragma once

#include "engine.h"
#include "values/values.h"

#include "qel/error.h"
#include "qel/sheet/annotations.h"
#include "qel/sheet/formulahost.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/sheetobjects.h"
#include "qel/sheet/window.h"

#include <memory>
#include <string>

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

inline void CheckArea(const Area& a) {
    if (a.row1 < 1 || a.col1 < 1 || a.row2 > kMaxRows || a.col2 > kMaxColumns || a.row1 > a.row2 ||
        a.col1 > a.col2)
        Fail1004();
}

} // namespace qelxl
