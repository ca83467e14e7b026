#include "common/format.h"

#include <cmath>

namespace qelcommon::m_Interface {

std::string FormatDec(int DecPlaces) {
    if (DecPlaces < 0 || DecPlaces > 6) return {};
    if (DecPlaces == 0) return "0";
    return "0." + std::string(static_cast<std::size_t>(DecPlaces), '0');
}

// Plain comparisons: with a NaN argument the comparison fails and the second
// argument comes back (Max(NaN, 1) is 1, Max(1, NaN) is NaN).
double Max(double a, double b) {
    return a >= b ? a : b;
}

double Min(double a, double b) {
    return a <= b ? a : b;
}

double Pi() {
    return 4.0 * std::atan(1.0);
}

} // namespace qelcommon::m_Interface
