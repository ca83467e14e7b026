// Small helpers of the framework: number formats, a type test, the list
// separator for built formulas, line breaks, cell comments, relative paths and
// the nearest palette colour.
#pragma once

#include "common/format.h"

#include "qel/sheet/sheet.h"
#include "qel/variant.h"

#include <array>
#include <string>
#include <string_view>
#include <type_traits>

namespace qelTavrin3::m_Interface {

// "0", "0.0" ... "0.000000" for 0 to 6 places; the empty text otherwise.
using qelcommon::m_Interface::FormatDec;

// True only for a double: whole numbers of any width, floats, texts and the
// rest are no number here. A cell's number is a double.
template <class T> constexpr bool IsNumber(const T&) {
    return std::is_same_v<T, double>;
}
inline bool IsNumber(const qel::Variant& value) {
    return value.IsDouble();
}

// The separator between the arguments of formulas the library builds: the
// spreadsheet's regional list separator before major version 11, "," after
// (and "," after a reported error).
std::string GetListSeparator();

// Every line break (CR LF, a lone CR, a lone LF) as CR LF.
std::string FixCRLF(std::string_view text);

// Gives `target` a copy of the comment of `source`, character formats, size,
// AutoSize, fill and font colour included, after unprotecting the current
// worksheet (which stays unprotected). From a cell without a comment nothing
// changes, not even the protection.
void CopyCellComment(const qelxl::Range& source, const qelxl::Range& target);

// The path that leads from the folder `from` to `to` (both taken as folders),
// with "/" separators: "./name" inside the folder, "../" for each step up, "."
// for the folder itself; empty when either path is not absolute.
std::string GetPathRelative(std::string_view from, std::string_view to);

// The index (1 to 56) of the active workbook's palette colour nearest to
// `color`: a squared distance below 195075 is needed and the first of equals
// wins; 0 for an invalid colour or none near enough.
long ClosestColor(long color);
bool IsValidRGBLong(long color);
// Red, green and blue of a valid colour.
std::array<long, 3> RGBComponentsFromRGBLong(long color);
// True with the components for a valid colour; false with -1, -1, -1.
bool RGBComponentsFromRGBLongToVariables(long color, long& red, long& green, long& blue);

} // namespace qelTavrin3::m_Interface
