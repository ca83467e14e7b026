// Numbers as the worksheet judges them: on their value rounded to 15
// significant digits.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qelxl::detail {

// |x| as its 15 significant decimal digits, trailing zeros left out, and the
// power of ten of the first: |x| = 0.d1d2d3... x 10^exp10. Zero is "0" with
// exp10 1.
struct DecimalDigits {
    std::string digits;
    int exp10 = 0;
};
DecimalDigits SignificantDigits(double x);

// Adds one in the last place of a string of digits; a carry past the first
// puts a 1 before it ("999" becomes "1000").
void AddOneInLastPlace(std::string& digits);

// The integer and fraction digits of |x| rounded half away from zero to
// `places` decimals, the rounding decided on its 15 significant digits; the
// integer part without leading zeros (empty below 1).
void FixedDigits(double x, int places, std::string& intPart, std::string& fracPart);

// x rounded to 15 significant digits.
double Round15(double x);

// -1, 0, 1 comparing a and b on their 15-digit values.
int Compare15(double a, double b);

enum class RoundMode { HalfAway, Up, Down };
// x rounded to `digits` decimals (negative digits: tens, hundreds, ...), the
// rounding decided on x's 15-digit decimal value. Any digit count works; the
// result may overflow to infinity only when rounding up far to the left.
double RoundDecimal(double x, double digits, RoundMode mode);

// The result of a + or - that ends a formula: a difference that only remains
// from binary representation (smaller than the operands' 15th digit) is 0.
double SnapSum(double a, double b, double sum);

// A number literal's digits as the worksheet keeps them: the digits after the
// 15th significant one become zeros; magnitudes below the smallest normal
// number become 0. Nullopt when the text is no number or overflows.
std::optional<double> Literal15(std::string_view text);

} // namespace qelxl::detail

namespace qelxl::detail {
// The end of a number literal "digits[.digits][E[+-]digits]" starting at s[i].
size_t ScanNumber(std::string_view s, size_t i);
} // namespace qelxl::detail
