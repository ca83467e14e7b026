// Normal-distribution functions of the engine: density, tail probability
// (W. J. Cody's rational Chebyshev approximation ANORM, ACM TOMS 715), the
// standard normal quantile by a step-halving search, and the probability that
// a nonconforming part passes a measurement test. No state.
//
// Errors carry the source "qelstat " and the function's name; the description
// ends with the function's arguments.
#pragma once

#include "qel/variant.h"

namespace qelopt3 {

class c_Statistics {
public:
    double FINDZ_MAX() const { return 37.5; }
    double FINDZ_MIN() const { return -8.0; }

    // stdev is a general value; an omitted one is 1.
    double NormPDF(double x, double mean = 0.0, const qel::Variant& stdev = qel::Variant(1.0)) const;
    // P(Z > z) when upperTail, else P(Z < z).
    double normCDF(double z, bool upperTail = false) const;
    // The z with P(Z > z) = tailTarget, rounded to digits decimals; digits below 1
    // are raised to 1 and written back.
    double findZ(const qel::Variant& tailTarget, short& digits) const;
    double findZ(const qel::Variant& tailTarget) const;
    double PassBad(double mean, double stdev, double sl, double testsd) const;
};

} // namespace qelopt3
