// Small helpers used across the engine: safe cell reads, telling a range from a
// plain value, and the size of an array.
#pragma once

#include "qelopt3/arrays.h"
#include "qelopt3/host.h"

#include <memory>
#include <string>

namespace qelopt3 {

// Values that exist once per loaded library, written by whoever sets them last
// (the optimiser's setters, the Monte Carlo class's XLApplication and
// LoadFormulation) and read by every recalculation, report and error form.
struct LibraryValues {
    std::shared_ptr<Application> xl;
    std::string OmbrelFileName; // the add-in workbook
    std::string PrintGenMacro;
    std::string PrintFinalMacro;
    std::string beforeMacro; // the user's macros around a recalculation; empty: none
    std::string afterMacro;
    // Error forms shown so far: a caller that sees the count grow over an
    // entry knows that the entry ended by an error and returned normally.
    long errorFormsShown = 0;
};
LibraryValues& Library();

namespace alg_m_Util {

inline constexpr long ERR_CELL_VALUE = 513;
inline constexpr long ERR_NON_NUMERIC = 515;
inline constexpr long ERR_NEGATIVE = 517;

bool HasFormulaTest(Range& cell);
bool IsRange(const Field& v);
// Raises 513, 515 or 517 (source callerName) after showing the cell when its
// value cannot be used; an empty callerName becomes "CheckCell".
void CheckCell(Range& cell, std::string& callerName, bool allowEmpty, bool rejectNegative);
bool IsErrorValue(Range& cell);
void ShowCell(Range& cell);

// The spreadsheet's decimal separator (a point when no spreadsheet is known).
std::string DecimalSeparator();
// A number as text with up to 15 significant digits and the spreadsheet's
// decimal separator (a point when no spreadsheet is known).
std::string LocalNumberText(double d);

// "Numeric": a number, an empty cell, or a text that converts to a number.
bool IsNumericValue(const qel::Variant& v);

// Upper bound of a dimension (the first when dimension is 0); 0 when it does not exist.
template <class T> long ArraySize(const Array1<T>& a, long dimension = 0) {
    return dimension == 0 || dimension == 1 ? a.Size() : 0;
}
inline long ArraySize(const Matrix& m, long dimension = 0) {
    if (m.Empty()) return 0;
    return dimension == 0 || dimension == 1 ? m.Rows() : dimension == 2 ? m.Cols() : 0;
}
inline long ArraySize(const Array3& a, long dimension = 0) {
    return a.Dim(dimension == 0 ? 1 : static_cast<int>(dimension));
}

} // namespace alg_m_Util

// The text the public entries hand the error form: "Error ", the number, ":  ",
// the description, a line break (CR LF) and the source.
std::string ErrorFormText(const qel::Error& e);
// Shows the error form with that text.
void ShowErrorForm(const qel::Error& e);
// A message box with an OK button only.
void Message(const std::string& prompt, const std::string& title = "Ombrel");

} // namespace qelopt3
