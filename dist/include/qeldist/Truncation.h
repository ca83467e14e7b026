// The truncation-limit contract shared by every family module.
//
// A limit (ltl lower, utl upper) is in force only when it holds a number: a
// double, or a text that reads as one. Anything else ("none", "-Infinity",
// "+Infinity", empty, a Boolean, a cell error) leaves that side open.
// A lower limit above the upper one keeps the two outer tails; equal limits
// cut nothing. Densities are not rescaled; only the value routines map a
// probability into the part the limits keep.
#pragma once

#include <qel/variant.h>

namespace qeldist::truncation {

// True when v is a limit in force; its value goes to `value`.
bool LimitValue(const qel::Variant& v, double& value);

// Both limits read at once, for the value routines.
struct Limits {
    bool hasLo = false, hasHi = false;
    double lo = 0.0, hi = 0.0;
    bool Both() const { return hasLo && hasHi; }
};
Limits ReadLimits(const qel::Variant& ltl, const qel::Variant& utl);

// True when x is cut off by the limits (limits themselves stay inside).
bool IsCutOff(double x, const qel::Variant& ltl, const qel::Variant& utl);

// The probability mapping of the value routines. lowP and highP are the
// family's distribution function at the limits (0 and 1 where a side is open);
// bothLimits says whether both limits are in force. With lowP > highP and both
// limits, [0, s] maps onto [0, highP] and (s, 1] onto (lowP, 1], s = highP / (1 - lowP + highP).
double MapProbability(double p, double lowP, double highP, bool bothLimits);

} // namespace qeldist::truncation
