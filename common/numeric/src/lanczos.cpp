/*
 * Evaluates the logarithm of the Gamma function from one short fixed sum, keeping no state between
 * calls.
 */
#include "common/lanczos.h"

#include "qel/error.h"

#include <cmath>

namespace qelcommon {

double LanczosLogGamma(double x) {
    static constexpr double c[6] = {76.1800917294715,  -86.5053203294168,   24.0140982408309,
                                    -1.23173957245015, 0.00120865097386618, -5.395239384953E-06};
    // Written as a negated test so that NaN, which fails every comparison, is refused too.
    if (!(x > 0.0)) qel::RaiseRuntime(qel::vb::InvalidProcedureCall);
    double y = x;
    double t = x + 5.5;
    t = (x + 0.5) * std::log(t) - t;
    double s = 1.00000000019001;
    for (double cj : c) {
        y += 1.0;
        s += cj / y;
    }
    return std::log(2.506628274631 * s / x) + t;
}

} // namespace qelcommon
