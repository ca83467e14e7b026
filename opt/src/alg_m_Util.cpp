/*
 * Answers small questions about cells and values, such as whether a field holds a readable range
 * or a cell holds a number, and shows messages and errors to the user. CheckCell builds on these
 * tests and raises the first problem it finds. The single object behind Library() is state shared
 * with the other modules, which read the application and the macro names from it.
 */
#include "qelopt3/alg_m_Util.h"

#include "qelopt3/forms.h"

#include "qel/error.h"
#include "qel/msgbox.h"
#include "qel/trail.h"

namespace qelopt3 {

LibraryValues& Library() {
    static LibraryValues values;
    return values;
}

namespace alg_m_Util {

bool HasFormulaTest(Range& cell) {
    return cell.HasFormula();
}

bool IsRange(const Field& v) {
    // A range counts only if its application, address and value can all be read; a throw in one of
    // them gives false.
    if (!v.AsRange()) return false;
    return qel::Succeeds([&] {
        v.AsRange()->GetApplication();
        v.AsRange()->Address();
        v.AsRange()->Value();
    });
}

std::string DecimalSeparator() {
    std::string separator = ".";
    qel::ResumeNext([&] {
        if (Library().xl) separator = Library().xl->DecimalSeparator();
    });
    return separator.empty() ? "." : separator;
}

std::string LocalNumberText(double d) {
    std::string text = qel::NumberToString(d);
    const std::string separator = DecimalSeparator();
    if (separator == ".") return text;
    const std::size_t point = text.find('.');
    // With a comma as separator "2.5" becomes "2,5"; text without a point stays as it is.
    if (point != std::string::npos) text.replace(point, 1, separator);
    return text;
}

bool IsNumericValue(const qel::Variant& v) {
    return !v.IsError() && qel::IsNumeric(v);
}

bool IsErrorValue(Range& cell) {
    try {
        if (cell.Count() != 1) return true;
        const qel::Variant v = cell.Value();
        if (v.IsDouble()) return false; // a number always reads as text
        qel::CStr(v);
        return false;
    } catch (...) {
        return true; // a cell that cannot be read as text holds an error value
    }
}

void ShowCell(Range& cell) {
    cell.Show();
}

void CheckCell(Range& cell, std::string& callerName, bool allowEmpty, bool rejectNegative) {
    // The name is a reference, so the default also reaches the caller.
    if (callerName.empty()) callerName = "CheckCell";
    // This test comes first because the ones below convert the value. It also refuses a range of
    // several cells.
    if (IsErrorValue(cell)) {
        ShowCell(cell);
        qel::Raise(ERR_CELL_VALUE, callerName, "Error in cell value");
    }
    qel::Variant v = cell.Value();
    if (allowEmpty && v.IsString() && v.AsString().empty()) return;
    if (!IsNumericValue(v)) {
        ShowCell(cell);
        qel::Raise(ERR_NON_NUMERIC, callerName, "Non-numeric cell value");
    }
    if (rejectNegative && qel::CDbl(v) < 0) {
        ShowCell(cell);
        qel::Raise(ERR_NEGATIVE, callerName, "Negative cell value");
    }
}

} // namespace alg_m_Util

std::string ErrorFormText(const qel::Error& e) {
    return "Error " + std::to_string(e.Number()) + ":  " + e.Description() + "\r\n" + e.Source();
}

void ShowErrorForm(const qel::Error& e) {
    ++Library().errorFormsShown;
    CurrentWindows().alg_f_Error().Initialize(ErrorFormText(e));
}

void Message(const std::string& prompt, const std::string& title) {
    qel::MsgBox(prompt, qel::vbOKOnly, title);
}

} // namespace qelopt3
