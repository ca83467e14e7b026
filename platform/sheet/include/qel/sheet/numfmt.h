// Displayed text of a cell value under a number format, as the worksheet's
// Text property shows it and TEXT gives it: "General", "0", "0.00", "0.00%",
// "0.00E+00", "# ?/??", "@", dates and times, elapsed times, thousands
// separators, literals and up to four sections (positive; negative; zero;
// text), conditions ("[<10]").
#pragma once

#include "qel/variant.h"

#include <optional>
#include <string>
#include <string_view>

namespace qelxl {

// The displayed text of `value` under `format`. An empty format counts as
// "General". In the 1904 date system serial 0 is 1 January 1904.
std::string FormatText(const qel::Variant& value, std::string_view format, bool date1904 = false);

// The text the TEXT function gives: General writes a number as a formula
// does (GeneralText without a width), an empty format is one empty section
// (a negative number shows "-"); nullopt for a format the worksheet refuses
// and where the value cannot be shown (a date code on a serial outside the
// calendar, a percentage beyond the double range).
std::optional<std::string> FormatTextValue(const qel::Variant& value, std::string_view format,
                                           bool date1904 = false);

// The colour the section of `format` that shows `value` names ([Red],
// [Blue], [Color12] from the default palette, ...): RGB with red in the low
// byte; nullopt when it names none.
std::optional<long> FormatColor(const qel::Variant& value, std::string_view format);

// The General text of a number. Without a width, as a formula turns a number
// into text: 15 significant digits, in decimal form while they stay within 15
// places either side of the point ("0.00001", "123456789012345"), else in
// exponent form ("1E+15", "3.33333333333333E-05"). With a width, as a cell
// that many characters wide shows it, the sign aside: the decimal form when it
// fits whole, else the decimal or exponent form cut to the width, whichever
// keeps more of the number's digits ("0.333333333", "1.23457E+11"); empty when
// not one digit fits.
inline constexpr int kNoWidth = 0;
std::string GeneralText(double value, int width = kNoWidth);

// The most characters a number shows in the General format, however wide its
// cell.
inline constexpr int kGeneralCellWidth = 11;

// The calendar parts the first section of `format` (the one for positive
// numbers) writes: the date (a year, month or day code) and the time of day
// (hours, minutes, seconds, AM/PM or an elapsed time); neither for a number
// format.
struct DateParts {
    bool date = false, time = false;
};
DateParts DatePartsOf(std::string_view format);

// False for a format text the worksheet refuses (the empty text, unbalanced
// quotes or brackets, more than four sections, "@" but alone in the last
// section, date codes among digit placeholders, an exponent without digits).
bool IsValidNumberFormat(std::string_view format);

} // namespace qelxl
