// Applies the number-format patterns both programs show their results with:
// "0", "0.0" .. "0.000000" (fixed point, the pattern's count of decimals) and
// the same followed by "E+00" (a mantissa with that many decimals, "E", the
// exponent's sign and at least two exponent digits); the empty pattern gives
// the general number form. Halves round away from zero, judged on the number's
// 15-digit decimal value, as the platform's format function does.
#pragma once

#include <string>

namespace qelcommon {

// value formatted by pattern; raises qel::Error 6 for a value that is not
// finite and 5 for a pattern of another shape.
std::string FormatNumber(double value, const std::string& pattern);

} // namespace qelcommon
