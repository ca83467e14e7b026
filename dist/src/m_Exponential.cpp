// m_Exponential: the exponential family in closed form.
#include <qeldist/m_Exponential.h>

#include <cmath>

#include <qeldist/Truncation.h>

#include "Checked.h"

namespace qeldist::m_Exponential {

using namespace qeldist::detail;

double ExponentialPDF(double x, double lambda, double minimum, const qel::Variant& ltl,
                      const qel::Variant& utl) {
    const qel::Trail trail("qeldist.m_Exponential.ExponentialPDF");
    try {
        if (!(lambda > 0.0 && x >= minimum)) return 0.0;
        if (truncation::IsCutOff(x, ltl, utl)) return 0.0;
        // lambda * (x - minimum) beyond the doubles leaves no density, not an overflow.
        const double t = lambda * (x - minimum);
        return Fin(lambda * std::exp(-t));
    } catch (...) {
        trail.PassOn();
    }
}

double ExponentialCDF(double x, double lambda, double minimum) {
    const qel::Trail trail("qeldist.m_Exponential.ExponentialCDF");
    try {
        if (lambda > 0.0 && x >= minimum) return 1.0 - Exp(-Fin(lambda * (x - minimum)));
        return 0.0;
    } catch (...) {
        trail.PassOn();
    }
}

double ExponentialINV(double p, double lambda, double minimum) {
    const qel::Trail trail("qeldist.m_Exponential.ExponentialINV");
    try {
        // Probability 0 is the minimum, the lowest value there is (a truncation
        // limit at or below the minimum maps onto it). Invalid parameters give 0.
        if (lambda > 0.0 && p >= 0.0) return Fin(Div(-1.0, lambda) * Log(1.0 - p) + minimum);
        return 0.0;
    } catch (...) {
        trail.PassOn();
    }
}

double ExponentialVAL(double p, double lambda, double minimum, const qel::Variant& ltl,
                      const qel::Variant& utl) {
    const qel::Trail trail("qeldist.m_Exponential.ExponentialVAL");
    try {
        if (!(p > 0.0 && lambda > 0.0)) return minimum;
        const auto lim = truncation::ReadLimits(ltl, utl);
        // A limit below the minimum gives probability 0, as the minimum itself would.
        double lowP = lim.hasLo ? ExponentialCDF(lim.lo, lambda, minimum) : 0.0;
        double highP = lim.hasHi ? ExponentialCDF(lim.hi, lambda, minimum) : 1.0;
        double u = truncation::MapProbability(p, lowP, highP, lim.Both());
        return ExponentialINV(u, lambda, minimum);
    } catch (...) {
        trail.PassOn();
    }
}

} // namespace qeldist::m_Exponential
