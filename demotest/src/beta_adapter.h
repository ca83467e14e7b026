// The incomplete beta function as the planner needs it, from the
// distribution library (TOMS 708).
#pragma once

namespace qelProofwell::detail {

struct BetaRatio {
    double w;  // I_x(a, b)
    double w1; // 1 - I_x(a, b), computed directly rather than subtracted
};

// For a, b > 0 and x in [0, 1]; raises qel::Error 5 for arguments outside.
BetaRatio IncompleteBetaRatio(double a, double b, double x);

} // namespace qelProofwell::detail
