// Plumbing of the triangular, uniform, Weibull, lognormal, histogram and Johnson
// modules and the distribution class: the value routines' probability mapping
// and the library's message box. Checked arithmetic and the error trail come
// from Checked.h.
#pragma once

#include "Checked.h"
#include "qeldist/Truncation.h"

#include "qel/variant.h"

#include <string_view>

namespace qeldist::detail {

// The value routines' mapping of u in [0, 1] onto the probabilities the limits
// keep, with cdf the family's own distribution function; the result goes to the
// family's inverse.
template <class Cdf>
double MapThroughLimits(double u, const qel::Variant& ltl, const qel::Variant& utl, Cdf cdf) {
    double lo = 0.0, hi = 0.0, L = 0.0, H = 1.0;
    const bool hasLo = truncation::LimitValue(ltl, lo);
    const bool hasHi = truncation::LimitValue(utl, hi);
    if (hasLo) L = cdf(lo);
    if (hasHi) H = cdf(hi);
    return truncation::MapProbability(u, L, H, hasLo && hasHi);
}

// Shows a message box (OK button, the library's default title).
void ShowMessage(std::string_view prompt);

} // namespace qeldist::detail
