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

// A literal of a format code starting at s[i], handed to `lit`: a quoted
// text, an escaped character, `_x` (a space as wide as x) or `*x` (a fill:
// no width to fill here, so nothing). `i` is left on its last character;
// false when s[i] starts none.
template <class Lit> bool ReadLiteral(std::string_view s, size_t& i, Lit&& lit) {
    const char c = s[i];
    if (c == '"') {
        size_t j = s.find('"', i + 1);
        if (j == std::string_view::npos) j = s.size();
        lit(std::string(s.substr(i + 1, j - i - 1)));
        i = j;
    } else if (c == '\\' && i + 1 < s.size()) {
        lit(std::string(1, s[++i]));
    } else if (c == '_' && i + 1 < s.size()) {
        ++i;
        lit(std::string(" "));
    } else if (c == '*' && i + 1 < s.size()) {
        ++i;
    } else {
        return false;
    }
    return true;
}

} // namespace qelxl::detail
