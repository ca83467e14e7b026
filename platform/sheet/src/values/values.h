// Values as the worksheet converts them: typed text to cell values, numbers
// and errors to text.
#pragma once

#include "qel/sheet/types.h"

#include <optional>
#include <string>
#include <string_view>

namespace qelxl::detail {

// Text typed or written into a cell, converted the way the spreadsheet does.
Variant ConvertInput(std::string_view text, bool date1904 = false);
// The number format a cell takes when `text` (a date or a time) is typed into it.
std::optional<std::string> TypedFormat(std::string_view text);
// The number format a General cell takes when a person types `text`, a
// percentage ("5%": "0%", "5.5%": "0.00%") or an amount of dollars ("$12":
// "$#,##0", "$12.50": "$#,##0.00"); nullopt for any other text.
std::optional<std::string> TypedNumberFormat(std::string_view text);
std::string ErrorText(int code);
std::optional<int> ErrorFromText(std::string_view text);
bool EqualsNoCase(std::string_view a, std::string_view b);
// Whether `word` stands in `s` at `at`, without regard to case.
bool StartsNoCase(std::string_view s, size_t at, std::string_view word);

} // namespace qelxl::detail
