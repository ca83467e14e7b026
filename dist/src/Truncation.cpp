// The truncation-limit contract of the family modules (see Truncation.h).
#include <qeldist/Truncation.h>

#include "Checked.h"

namespace qeldist::truncation {

bool LimitValue(const qel::Variant& v, double& value) {
    // Only numbers and texts that read as numbers set a limit: an empty value or
    // a Boolean is an open side, not a limit at 0 or -1.
    if (v.IsDouble()) {
        value = v.AsDouble();
        return true;
    }
    if (v.IsString()) {
        if (auto d = qel::ParseNumber(v.AsString())) {
            value = *d;
            return true;
        }
    }
    return false;
}

Limits ReadLimits(const qel::Variant& ltl, const qel::Variant& utl) {
    Limits l;
    l.hasLo = LimitValue(ltl, l.lo);
    l.hasHi = LimitValue(utl, l.hi);
    return l;
}

bool IsCutOff(double x, const qel::Variant& ltl, const qel::Variant& utl) {
    const Limits l = ReadLimits(ltl, utl);
    if (l.Both()) {
        if (l.lo < l.hi) return x < l.lo || x > l.hi;
        if (l.lo > l.hi) return l.hi < x && x < l.lo;
        return false;
    }
    if (l.hasLo) return x < l.lo;
    if (l.hasHi) return x > l.hi;
    return false;
}

double MapProbability(double p, double lowP, double highP, bool bothLimits) {
    using detail::Div;
    if (bothLimits && lowP > highP) {
        double m = 1.0 - lowP + highP;
        double s = Div(highP, m);
        if (p <= s) return p * m;
        return lowP + (p - s) * Div(1.0 - lowP, 1.0 - s);
    }
    return lowP + p * (highP - lowP);
}

} // namespace qeldist::truncation
