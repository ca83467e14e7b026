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
// The same with y = 1 - x given, which keeps the digits of an x next to 1.
BetaRatio IncompleteBetaRatio(double a, double b, double x, double y);

} // namespace qelProofwell::detail
