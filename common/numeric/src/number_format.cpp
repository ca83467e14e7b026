/*
 * Turns a number into text by reading the pattern as a count of decimals and an optional exponent
 * mark. The value is rounded in decimal first and only then handed to snprintf, so the printing
 * step lays out digits that are already settled.
 */
#include "common/number_format.h"

#include "qel/error.h"
#include "qel/rounding.h"
#include "qel/variant.h"

#include <cmath>
#include <cstdio>
#include <string_view>

namespace qelcommon {

namespace {

// Decimals of a "0" / "0.000" mantissa pattern, or -1 for any other text.
int MantissaDecimals(std::string_view mantissa) {
    if (mantissa == "0") return 0;
    // The shortest pattern with decimals is "0.0", so "0." is refused; "0.000" has 5 characters
    // and gives 3.
    if (mantissa.size() < 3 || mantissa.substr(0, 2) != "0.") return -1;
    for (char c : mantissa.substr(2))
        if (c != '0') return -1;
    return static_cast<int>(mantissa.size()) - 2;
}

std::string Fixed(double value, int decimals) {
    double rounded = qel::RoundHalfAway(value, decimals);
    if (rounded == 0.0) rounded = 0.0; // no "-0.00"
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, rounded);
    return buf;
}

std::string Scientific(double value, int decimals) {
    int exponent = 0;
    double mantissa = 0.0;
    // Zero has no logarithm, so it keeps mantissa 0 and exponent 0.
    if (value != 0.0) {
        // For 0.05 the logarithm is about -1.3, its floor -2, and the mantissa becomes 5.
        exponent = static_cast<int>(std::floor(std::log10(std::fabs(value))));
        mantissa = qel::RoundHalfAway(value / std::pow(10.0, exponent), decimals);
        if (std::fabs(mantissa) >= 10.0) { // 9.995 rounding up to 10.00
            ++exponent;
            mantissa = qel::RoundHalfAway(value / std::pow(10.0, exponent), decimals);
        } else if (std::fabs(mantissa) < 1.0) { // log10 landed just above a power of ten
            --exponent;
            mantissa = qel::RoundHalfAway(value / std::pow(10.0, exponent), decimals);
        }
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*fE%c%02d", decimals, mantissa, exponent < 0 ? '-' : '+',
                  std::abs(exponent));
    return buf;
}

} // namespace

std::string FormatNumber(double value, const std::string& pattern) {
    if (!std::isfinite(value)) qel::RaiseRuntime(qel::vb::Overflow);
    // No pattern at all (no decimal places chosen): the general number form.
    if (pattern.empty()) return qel::NumberToString(value);
    std::string_view p = pattern;
    // More than four characters are required, so a bare "E+00" keeps its ending and is then
    // refused as a mantissa.
    const bool scientific = p.size() > 4 && p.substr(p.size() - 4) == "E+00";
    if (scientific) p.remove_suffix(4);
    const int decimals = MantissaDecimals(p);
    if (decimals < 0) qel::RaiseRuntime(qel::vb::InvalidProcedureCall);
    return scientific ? Scientific(value, decimals) : Fixed(value, decimals);
}

} // namespace qelcommon
