// The General text of a number, as a formula turns it into text and as a
// cell of a given width shows it.
#include "qel/sheet/numfmt.h"

#include "values/decimal.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace qelxl {
namespace {

// Significant digits at 0.d1d2... x 10^exp10 written out in decimal form.
std::string DecimalForm(const std::string& digits, int exp10) {
    const size_t n = digits.size();
    if (exp10 <= 0) return "0." + std::string(static_cast<size_t>(-exp10), '0') + digits;
    const size_t whole = static_cast<size_t>(exp10);
    if (n <= whole) return digits + std::string(whole - n, '0');
    return digits.substr(0, whole) + "." + digits.substr(whole);
}

std::string ExponentText(int exp) {
    const int a = std::abs(exp);
    return std::string(exp < 0 ? "E-" : "E+") + (a < 10 ? "0" : "") + std::to_string(a);
}

// Significant digits at d1.d2d3... x 10^exp written out in exponent form.
std::string ExponentForm(const std::string& digits, int exp) {
    std::string s(1, digits[0]);
    if (digits.size() > 1) s += "." + digits.substr(1);
    return s + ExponentText(exp);
}

// The first `n` significant digits, rounded half away from zero: a carry past
// the first ("99" to one digit) moves the exponent. Trailing zeros go.
void RoundDigits(std::string& digits, int& exp, size_t n) {
    if (digits.size() > n) {
        const bool up = digits[n] >= '5';
        digits.resize(n);
        if (up) detail::AddOneInLastPlace(digits);
        if (digits.size() > n) {
            digits.pop_back();
            ++exp;
        }
    }
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
}

// The decimal form rounded to as many places as `width` leaves, and how many
// of the number's significant digits it keeps; empty when its whole part does
// not fit or no digit of the number is left.
std::string RoundedDecimal(const detail::DecimalDigits& d, int width, int& kept) {
    kept = 0;
    const int wholeLen = std::max(d.exp10, 1);
    if (wholeLen > width) return {};
    for (int places = std::max(0, width - wholeLen - 1); d.exp10 + places >= 1; --places) {
        std::string digits = d.digits;
        int exp10 = d.exp10;
        RoundDigits(digits, exp10, static_cast<size_t>(d.exp10 + places));
        std::string s = DecimalForm(digits, exp10);
        // Rounding up may have added a whole digit: one place fewer then.
        if (s.size() <= static_cast<size_t>(width)) {
            kept = d.exp10 + places;
            return s;
        }
        if (places == 0) break;
    }
    return {};
}

// The exponent form with as many digits as `width` leaves (at most the
// number's own), and how many it keeps; empty when not even one fits.
std::string RoundedExponent(const detail::DecimalDigits& d, int width, int& kept) {
    kept = 0;
    const int n = static_cast<int>(d.digits.size());
    const int room = width - static_cast<int>(ExponentText(d.exp10 - 1).size());
    if (room < 1) return {};
    // One digit alone, or a point and more; a carry into a longer exponent
    // ("9.99E+99" to 1E+100) leaves room for a digit fewer.
    for (int m = room >= 3 ? std::min(n, room - 1) : 1; m >= 1; --m) {
        std::string digits = d.digits;
        int exp = d.exp10 - 1;
        RoundDigits(digits, exp, static_cast<size_t>(m));
        std::string s = ExponentForm(digits, exp);
        if (s.size() <= static_cast<size_t>(width)) {
            kept = m;
            return s;
        }
    }
    return {};
}

} // namespace

std::string GeneralText(double value, int width) {
    if (value == 0) return "0";
    if (!std::isfinite(value)) return "#NUM!";
    // A whole number that fits shows its digits: the common case, without
    // working out its decimal digits.
    const double a = std::fabs(value);
    if (a < 1e15 && a == std::floor(a)) {
        std::string digits = std::to_string(static_cast<long long>(value));
        if (width == kNoWidth || digits.size() <= static_cast<size_t>(width) + (value < 0 ? 1 : 0))
            return digits;
    }
    const std::string sign = value < 0 ? "-" : "";
    const detail::DecimalDigits d = detail::SignificantDigits(value);
    const int n = static_cast<int>(d.digits.size()), e = d.exp10;
    if (width == kNoWidth) {
        // Decimal while the digits stay within 15 places either side of the
        // point: 0.000000000000001 and 123456789012345, not 1E+15 or
        // 0.0000333333333333333.
        const int places = e > 0 ? std::max(e, n) : n - e;
        return sign + (places <= 15 ? DecimalForm(d.digits, e) : ExponentForm(d.digits, e - 1));
    }
    const int whole = e > 0 ? (n > e ? n + 1 : e) : 2 - e + n;
    if (whole <= width) return sign + DecimalForm(d.digits, e);
    // Too long: the form that keeps more of the number's digits, the decimal
    // one when they keep as many.
    int decimalKept = 0, exponentKept = 0;
    const std::string decimal = RoundedDecimal(d, width, decimalKept);
    // The exponent form keeps at most the digits beside its shortest exponent.
    if (!decimal.empty() && decimalKept >= std::min(n, width - 5)) return sign + decimal;
    const std::string exponent = RoundedExponent(d, width, exponentKept);
    if (!decimal.empty() && decimalKept >= exponentKept) return sign + decimal;
    if (!exponent.empty()) return sign + exponent;
    return {};
}

} // namespace qelxl
