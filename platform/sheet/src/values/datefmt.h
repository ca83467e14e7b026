// Date and time codes of number formats: y, m, d, h, s, AM/PM, A/P, elapsed
// [h] [m] [s] and fractions of a second.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qelxl::detail {

// The serial `x` shown under one format section, or nullopt when the section
// holds no date or time code. Elapsed times ([h]) do not depend on the date
// system; calendar parts do.
std::optional<std::string> FormatDateSection(double x, std::string_view section, bool date1904 = false);

// What one format section writes: dates or times (date codes), a number (digit
// placeholders, General, an exponent), a text (@). A section mixing date codes
// and digits is no format.
struct SectionUse {
    bool dates = false, digits = false, text = false;
};
SectionUse UseOfSection(std::string_view section);

// Whether one format section writes a date and the time of day.
void DatePartsOfSection(std::string_view section, bool& date, bool& time);

// The symbol of a bracketed currency code ("$€-1" is "€", "$$-409" "$",
// "$USD" "USD"); empty for a bracket that shows nothing (a colour, a locale,
// a condition).
std::string CurrencySymbol(std::string_view inner);

} // namespace qelxl::detail
