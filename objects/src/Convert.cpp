/*
 * Turns stored variants into text, numbers and Booleans. The numeric and Boolean conversions share
 * number(), which yields a double that the callers then range-check or compare with zero, so the
 * texts True and False are accepted by each of them.
 */
#include "Convert.h"

#include "qel/error.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string_view>

namespace qelTavrinObjects3::detail {

namespace {

bool equalsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// A number, with the texts "True" and "False" accepted as the Booleans they name.
double number(const qel::Variant& v) {
    if (v.IsString()) {
        std::string_view t = trimmed(v.AsString());
        // True counts as -1, so ToLong gives -1 for it, not 1.
        if (equalsNoCase(t, "True")) return -1.0;
        if (equalsNoCase(t, "False")) return 0.0;
        if (!t.empty() && !qel::ParseNumber(t)) {
            // A well-formed number too large for a double overflows rather than mismatches.
            std::string s(t);
            char* end = nullptr;
            std::strtod(s.c_str(), &end);
            bool digits = std::any_of(s.begin(), s.end(),
                                      [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
            bool onlyNumberChars = std::all_of(s.begin(), s.end(), [](char c) {
                return std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '+' || c == '-' ||
                       c == 'e' || c == 'E';
            });
            // "1e999" has digits, only number characters and is consumed whole by strtod, so once
            // ParseNumber has refused it, it overflows. "12abc" fails the character test and goes
            // on to CDbl. The character test also keeps out forms that strtod itself accepts, such
            // as "inf" or hexadecimal.
            if (digits && onlyNumberChars && end == s.c_str() + s.size())
                qel::RaiseRuntime(qel::vb::Overflow);
        }
    }
    return qel::CDbl(v);
}

} // namespace

std::string ToText(const qel::Variant& v) {
    return qel::CStr(v);
}

long ToLong(const qel::Variant& v) {
    return qel::CheckedLong(number(v));
}

int ToInteger(const qel::Variant& v) {
    return qel::CheckedInt(number(v));
}

double ToDouble(const qel::Variant& v) {
    return number(v);
}

bool ToBoolean(const qel::Variant& v) {
    // Any nonzero number is true, fractions included: "0.5" gives true.
    return number(v) != 0.0;
}

} // namespace qelTavrinObjects3::detail
