// Displayed text of a cell value under a number format, as the worksheet's
// Text property shows it: "General", "0", "0.00", "0.00%", "0.00E+00",
// "# ?/??", "@", thousands separators, literals and up to four sections
// (positive; negative; zero; text).
#pragma once

#include "qel/variant.h"

#include <optional>
#include <string>
#include <string_view>

namespace qelxl {

// The displayed text of `value` under `format`. An empty format counts as
// "General". In the 1904 date system serial 0 is 1 January 1904.
std::string FormatText(const qel::Variant& value, std::string_view format, bool date1904 = false);

// The text the TEXT function gives: General shows up to 15 digits; nullopt
// where the value cannot be shown (a date code on a serial outside the
// calendar, a percentage beyond the double range).
std::optional<std::string> FormatTextValue(const qel::Variant& value, std::string_view format,
                                           bool date1904 = false);

// The colour the section of `format` that shows `value` names ([Red],
// [Blue], [Color12] from the default palette, ...): RGB with red in the low
// byte; nullopt when it names none.
std::optional<long> FormatColor(const qel::Variant& value, std::string_view format);

// A number in the General format as a standard-width cell shows it: ten digits
// (counting a leading 0 before the point), switching to
// scientific notation for very large or very small magnitudes.
std::string FormatGeneral(double value);

// The calendar parts the first section of `format` (the one for positive
// numbers) writes: the date (a year, month or day code) and the time of day
// (hours, minutes, seconds, AM/PM or an elapsed time); neither for a number
// format.
struct DateParts {
    bool date = false, time = false;
};
DateParts DatePartsOf(std::string_view format);

// False for a format text the worksheet refuses (the empty text, unbalanced
// quotes or brackets, more than four sections).
bool IsValidNumberFormat(std::string_view format);

} // namespace qelxl
