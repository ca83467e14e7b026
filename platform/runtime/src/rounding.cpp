#include "qel/rounding.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace qel {

double RoundHalfEven(double x) {
    return std::nearbyint(x);
}

namespace {

enum class Halves { Even, AwayFromZero };

// Rounds on the number's 15-significant-digit decimal form, so a value that
// prints as an exact half is treated as one even where its binary value lies
// a hair below or above it.
double roundDecimal(double x, int digits, Halves mode) {
    if (!std::isfinite(x) || x == 0.0) return x;
    if (digits < 0) digits = 0;
    if (digits > 15) digits = 15;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(x));
    // buf: d.dddddddddddddde[+-]XX
    std::string mant;
    mant += buf[0];
    mant.append(buf + 2, 14);
    int exp10 = std::atoi(buf + 17);
    // Value = 0.mant * 10^(exp10+1). Digits kept: those at decimal places <= digits.
    int keep = exp10 + 1 + digits; // number of mantissa digits before the cut
    if (keep < 0) return std::copysign(0.0, x);
    if (keep >= static_cast<int>(mant.size())) return x;
    std::string kept = mant.substr(0, static_cast<std::size_t>(keep));
    std::string rest = mant.substr(static_cast<std::size_t>(keep));
    bool up;
    if (rest[0] > '5') {
        up = true;
    } else if (rest[0] < '5') {
        up = false;
    } else {
        bool moreThanHalf = rest.find_first_not_of('0', 1) != std::string::npos;
        if (moreThanHalf || mode == Halves::AwayFromZero) {
            up = true;
        } else {
            int last = kept.empty() ? 0 : kept.back() - '0';
            up = (last % 2) == 1;
        }
    }
    double v = kept.empty() ? 0.0 : std::strtod(kept.c_str(), nullptr);
    if (up) v += 1.0;
    double r = v / std::pow(10.0, digits);
    // Re-read through text so the result is the double nearest the decimal value.
    std::snprintf(buf, sizeof buf, "%.*f", digits, r);
    r = std::strtod(buf, nullptr);
    return std::copysign(r, x);
}

} // namespace

double RoundHalfEven(double x, int digits) {
    return roundDecimal(x, digits, Halves::Even);
}

double RoundHalfAway(double x, int digits) {
    return roundDecimal(x, digits, Halves::AwayFromZero);
}

} // namespace qel
