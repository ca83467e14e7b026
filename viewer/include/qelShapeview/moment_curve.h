// The drawing by moments without its window: the Johnson or normal curve
// fitted to a mean, standard deviation, skewness and kurtosis (JohnsonDist's
// moment fit), its density at the drawn points, and its cumulative
// probability, so that the fractions outside the limits are those of the curve
// on screen.
#pragma once

#include "qelShapeview/display_range.h"

#include <string>
#include <vector>

namespace qelShapeview {

struct FittedCurve {
    // "SB", "SL", "SU", "Normal", "ST" (two points), or "Error" for a failed fit.
    std::string family;
    double delta = 0, gamma = 0, lambda = 0, xi = 0; // the fit's parameters, as shown
    double mean = 0, sd = 0;                         // the typed moments: the normal curve's
    std::string message;                             // the fit's CalcError text ("Success", ...)

    // The entry of the moments mode's family list that names the curve:
    // 1 "Johnson SB", 2 "Johnson SL", 3 "Johnson SU", 4 "Normal"; 0 for none.
    int ListItem() const;
    bool operator==(const FittedCurve&) const = default;
};

FittedCurve FitByMoments(double mean, double sd, double skewness, double kurtosis);

// The curve's density at x (0 for a two-point curve, which has none).
double CurveDensity(const FittedCurve& curve, double x);

// The probability of a value at or below x: Phi(gamma + delta * g((x - xi) / lambda))
// with g = ln(u / (1 - u)) for SB, asinh(u) for SU, ln(u) for SL (lambda = +1
// or -1 gives the direction); Phi((x - mean) / sd) for the normal curve.
double CurveCumulative(const FittedCurve& curve, double x);
// The probability of a value above x, taken from the upper tail itself rather
// than as 1 - CurveCumulative, which is 0 for a tail below about 1e-16.
double CurveAbove(const FittedCurve& curve, double x);

// The drawn points over the range: N points spaced (xmax - xmin) / N from
// xmin, the last moved to xmax, with the curve's density at each.
struct CurvePoints {
    std::vector<double> X, Y;
};
CurvePoints MomentCurvePoints(const FittedCurve& curve, const DisplayRange& range, long N);

} // namespace qelShapeview
