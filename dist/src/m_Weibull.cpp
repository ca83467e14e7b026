/*
 * Computes the density, distribution function, inverse and truncated draw of the Weibull
 * distribution with shape k, scale lambda and lower end gamma. The draw maps u through the limits
 * with the distribution function and then inverts the result. For bad parameters the first two
 * answer 0 and the last two gamma.
 */
#include "qeldist/m_Weibull.h"

#include "family_support.h"

#include <cmath>

namespace qeldist::m_Weibull {

using namespace detail;

double WeibullPDF(double x, double k, double lambda, double gamma, const qel::Variant& ltl,
                  const qel::Variant& utl) {
    const qel::Trail trail("qeldist.m_Weibull.WeibullPDF");
    try {
        // The lower end itself gives 0 for every shape, k = 1 included.
        if (!(k > 0.0 && lambda > 0.0 && x > gamma)) return 0.0;
        if (truncation::IsCutOff(x, ltl, utl)) return 0.0;
        // In logarithms: z^(k - 1) and z^k overflow for large shapes where the
        // density itself is 0 (or representable).
        const double z = Div(x - gamma, lambda);
        const double lnz = std::log(z);
        // For k = 1 the power term vanishes, leaving -ln(lambda) - z.
        const double lnf = std::log(k) - std::log(lambda) + (k - 1.0) * lnz - std::exp(k * lnz);
        return Fin(std::exp(lnf));
    } catch (...) {
        trail.PassOn();
    }
}

double WeibullCDF(double x, double k, double lambda, double gamma) {
    const qel::Trail trail("qeldist.m_Weibull.WeibullCDF");
    try {
        if (k > 0.0 && lambda > 0.0 && x >= gamma) return 1.0 - Exp(-Pow(Div(x - gamma, lambda), k));
        return 0.0;
    } catch (...) {
        trail.PassOn();
    }
}

double WeibullINV(double p, double k, double lambda, double gamma) {
    const qel::Trail trail("qeldist.m_Weibull.WeibullINV");
    try {
        if (!(k > 0.0 && lambda > 0.0 && p > 0.0)) return gamma;
        const double q = 1.0 - p;
        // At p = 1 the logarithm would have no finite value, so 1e-300 stands in for 0: -lnq is
        // about 690.8, and k = 2, lambda = 1, gamma = 0 give about 26.3.
        const double lnq = q == 0.0 ? Log(1e-300) : Log(q);
        return Fin(lambda * Pow(-lnq, Div(1.0, k)) + gamma);
    } catch (...) {
        trail.PassOn();
    }
}

double WeibullVAL(double u, double k, double lambda, double gamma, const qel::Variant& ltl,
                  const qel::Variant& utl) {
    qel::Trail trail("qeldist.m_Weibull.WeibullVAL");
    trail.Step(1);
    try {
        // Unlike the inverse, u = 0 goes on, because a lower limit can map it above gamma.
        if (!(k > 0.0 && lambda > 0.0 && u >= 0.0)) return gamma;
        trail.Step(2);
        const double p =
            MapThroughLimits(u, ltl, utl, [&](double x) { return WeibullCDF(x, k, lambda, gamma); });
        trail.Step(3);
        return WeibullINV(p, k, lambda, gamma);
    } catch (...) {
        trail.PassOn();
    }
}

} // namespace qeldist::m_Weibull
