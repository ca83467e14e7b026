// Small shared helpers of the two programs' m_Interface module: the number-format
// pattern for a count of decimal places, Max, Min and Pi.
#pragma once

#include <string>

namespace qelcommon::m_Interface {

// "0" for 0 decimal places, "0.0" for 1, ... "0.000000" for 6; the empty text
// for any other count. The text is a number-format pattern.
std::string FormatDec(int DecPlaces);

// a when a >= b, else b.
double Max(double a, double b);
// a when a <= b, else b.
double Min(double a, double b);
// 4 * atan(1).
double Pi();

} // namespace qelcommon::m_Interface
