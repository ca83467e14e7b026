/*
 * Breaks doubles into decimal digit strings, rounds those strings with a manual carry, and gives
 * back text or doubles. SignificantDigits feeds both FixedDigits, which returns text, and
 * RoundDecimal, which reaches it through Digits15 and rebuilds its number with FromDigits; both
 * carry with AddOneInLastPlace. Comparing, snapping sums and reading literals work apart from that
 * path. No function keeps state between calls.
 */
#include "values/decimal.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace qelxl::detail {

// Needs a finite x: the text of an infinity has no 'e' to split at.
DecimalDigits SignificantDigits(double x) {
    DecimalDigits d;
    x = std::fabs(x);
    if (x == 0) {
        d.digits = "0";
        d.exp10 = 1;
        return d;
    }
    // As "%.14e" prints it, without the formatted output's cost a cell.
    char buf[64];
    const std::to_chars_result end =
        std::to_chars(buf, buf + sizeof buf - 1, x, std::chars_format::scientific, 14);
    const std::string_view s(buf, static_cast<size_t>(end.ptr - buf));
    const size_t e = s.find('e');
    d.digits.reserve(e);
    d.digits.assign(1, s[0]);
    d.digits.append(s.substr(2, e - 2));
    int exp = 0;
    // from_chars refuses a leading '+', so that is stepped over, while a '-' is left for it to
    // read.
    std::from_chars(buf + e + (s[e + 1] == '+' ? 2 : 1), end.ptr, exp);
    d.exp10 = exp + 1;
    while (d.digits.size() > 1 && d.digits.back() == '0')
        d.digits.pop_back();
    return d;
}

// The string grows only when every digit was 9 (or there was none), and FixedDigits detects the
// carry by that growth.
void AddOneInLastPlace(std::string& digits) {
    size_t i = digits.size();
    while (i > 0 && digits[i - 1] == '9')
        digits[--i] = '0';
    if (i > 0)
        ++digits[i - 1];
    else
        digits.insert(digits.begin(), '1');
}

void FixedDigits(double x, int places, std::string& intPart, std::string& fracPart) {
    const DecimalDigits d = SignificantDigits(x);
    int intLen = std::max(d.exp10, 0);
    // The digits from the first integer place to `places` decimals and one more
    // to round on.
    std::string all = d.exp10 <= 0 ? std::string(static_cast<size_t>(-d.exp10), '0') + d.digits : d.digits;
    const size_t want = static_cast<size_t>(intLen) + static_cast<size_t>(places) + 1;
    if (all.size() < want) all.append(want - all.size(), '0');
    // 9.96 to one place: "996" rounds on its 6, "99" becomes "100", and intLen grows to 2, giving
    // "10" and "0".
    const bool roundUp = all[want - 1] >= '5';
    all.resize(want - 1);
    if (roundUp) {
        const size_t before = all.size();
        AddOneInLastPlace(all);
        if (all.size() > before) ++intLen;
    }
    intPart = all.substr(0, static_cast<size_t>(intLen));
    fracPart = all.substr(static_cast<size_t>(intLen));
    const size_t nz = intPart.find_first_not_of('0');
    intPart = nz == std::string::npos ? std::string() : intPart.substr(nz);
}

namespace {

// The 15 significant digits of |x| and the power of ten of the first: |x| = d.dddd x 10^exp.
void Digits15(double x, std::string& digits, int& exp) {
    const DecimalDigits d = SignificantDigits(x);
    digits = d.digits;
    // SignificantDigits drops trailing zeros; RoundDecimal needs all 15 back to cut at any keep
    // below 15.
    digits.resize(15, '0');
    exp = d.exp10 - 1;
}

double FromDigits(const std::string& digits, long exp, bool negative) {
    std::string t = (negative ? "-" : "") + digits + "e" + std::to_string(exp);
    return std::strtod(t.c_str(), nullptr);
}

} // namespace

double Round15(double x) {
    if (x == 0 || !std::isfinite(x)) return x;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", x);
    return std::strtod(buf, nullptr);
}

int Compare15(double a, double b) {
    // Also settles equal infinities, whose difference would be NaN.
    if (a == b) return 0;
    // Rounding keeps order, so only numbers this close can become equal.
    if (std::fabs(a - b) <= 1e-14 * std::max(std::fabs(a), std::fabs(b))) {
        // Rounding moves each number by at most 5 parts in 10^15, so two that meet lie within the
        // 1e-14 tested above.
        double x = Round15(a), y = Round15(b);
        if (x == y) return 0;
    }
    return a < b ? -1 : 1;
}

double RoundDecimal(double x, double digitsArg, RoundMode mode) {
    if (x == 0 || !std::isfinite(x)) return x;
    // The clamp keeps the cast to long in range; a fraction is cut toward zero, so 2.9 places
    // count as 2.
    double dclamp = std::trunc(std::fmax(-1e6, std::fmin(1e6, digitsArg)));
    long places = static_cast<long>(dclamp);
    std::string d;
    int e = 0;
    Digits15(x, d, e);
    // 1234.5 to -2 places: e is 3, so keep is 2; "12" stays and exp becomes 2, giving 1200, or
    // 1300 with Up.
    long keep = e + places + 1; // digits at or above 10^-places
    if (keep >= 15) return Round15(x);
    bool neg = x < 0;
    if (keep <= 0) {
        // Every digit lies below the last place kept.
        bool up = mode == RoundMode::Up || (mode == RoundMode::HalfAway && keep == 0 && d[0] >= '5');
        // The product keeps the sign, so a negative x gives -0.0.
        if (!up) return 0.0 * (neg ? -1 : 1);
        return FromDigits("1", -places, neg);
    }
    std::string kept = d.substr(0, static_cast<size_t>(keep));
    std::string rest = d.substr(static_cast<size_t>(keep));
    bool up = mode == RoundMode::Up ? rest.find_first_not_of('0') != std::string::npos
                                    : mode == RoundMode::HalfAway && rest[0] >= '5';
    long exp = e - keep + 1;
    // A carry needs no change to exp, as kept is read as a whole number: "99" becomes "100" at the
    // same scale.
    if (up) AddOneInLastPlace(kept);
    return FromDigits(kept, exp, neg);
}

double SnapSum(double a, double b, double sum) {
    if (sum == 0 || a == 0 || b == 0) return sum;
    // 0.30000000000000004 - 0.3 leaves about 5.6e-17, under the limit of 3e-16, and becomes 0.
    if (std::fabs(sum) < std::max(std::fabs(a), std::fabs(b)) * 1e-15) return 0;
    return sum;
}

std::optional<double> Literal15(std::string_view text) {
    std::string t;
    int sig = 0;
    bool inExp = false, seenNonZero = false;
    for (char ch : text) {
        if (ch == 'e' || ch == 'E') inExp = true;
        if (!inExp && ch >= '0' && ch <= '9') {
            if (ch != '0') seenNonZero = true;
            // Digits are replaced, not removed, to keep the magnitude: 1234567890123456 reads as
            // 1234567890123450. Leading zeros don't count, and exponent digits stay untouched.
            if (seenNonZero && ++sig > 15) ch = '0';
        }
        t += ch;
    }
    char* end = nullptr;
    double v = std::strtod(t.c_str(), &end);
    if (t.empty() || end != t.c_str() + t.size() || !std::isfinite(v)) return std::nullopt;
    if (std::fabs(v) < DBL_MIN) return 0.0;
    return v;
}

} // namespace qelxl::detail

namespace qelxl::detail {
size_t ScanNumber(std::string_view s, size_t i) {
    auto digit = [&](size_t k) { return k < s.size() && s[k] >= '0' && s[k] <= '9'; };
    size_t j = i;
    while (digit(j))
        ++j;
    if (j < s.size() && s[j] == '.') {
        ++j;
        while (digit(j))
            ++j;
    }
    if (j > i && j < s.size() && (s[j] == 'e' || s[j] == 'E')) {
        size_t k = j + 1;
        if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
        // Without a digit here the exponent is not taken: "2E+" ends after the 2.
        if (digit(k)) {
            while (digit(k))
                ++k;
            j = k;
        }
    }
    return j;
}
} // namespace qelxl::detail
