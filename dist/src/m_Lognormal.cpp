/*
 * Evaluates a lognormal distribution shifted by gamma: x becomes z = (ln(x - gamma) - mu) / sigma,
 * and the normal functions supply the probabilities. LognormalVAL goes the other way, mapping u
 * through the limits with LognormalCDF and handing the resulting p to LognormalINV. Each function
 * catches failures and passes them on through its trail.
 */
#include "qeldist/m_Lognormal.h"

#include "family_support.h"
#include "qeldist/m_Normal.h"

#include "qel/error.h"

#include <cmath>

namespace qeldist::m_Lognormal {

using namespace detail;

double LognormalPDF(double x, double mu, double sigma, double gamma, const qel::Variant& ltl,
                    const qel::Variant& utl) {
    const qel::Trail trail("qeldist.m_Lognormal.LognormalPDF");
    try {
        // The negated test also gives 0 for a NaN here, and keeps Log off arguments of 0 or less.
        if (!(sigma > 0.0 && x > gamma)) return 0.0;
        if (truncation::IsCutOff(x, ltl, utl)) return 0.0;
        // Standardised first, as the normal's density: d^2 overflows long before the density does.
        const double z = (Log(x - gamma) - mu) / sigma;
        if (!std::isfinite(z)) return 0.0;
        // Dividing in turn avoids the product (x - gamma) * sigma, which could overflow or
        // underflow by itself.
        return Fin(std::exp(-0.5 * z * z) / (x - gamma) / sigma / Sqrt(6.28318530717958));
    } catch (...) {
        trail.PassOn();
    }
}

double LognormalCDF(double x, double mu, double sigma, double gamma, bool upper) {
    const qel::Trail trail("qeldist.m_Lognormal.LognormalCDF");
    try {
        // At or below the shift all the mass lies above x, and there is no logarithm to take.
        if (x <= gamma) return upper ? 1.0 : 0.0;
        return m_Normal::NormalCDF(Div(Log(x - gamma) - mu, sigma), upper);
    } catch (...) {
        qel::Error e = trail.Caught();
        e.SetDescription(e.Description() + "\r\nlnCDF: (" + qel::NumberToString(x) + "," +
                         qel::NumberToString(mu) + "," + qel::NumberToString(sigma) + "," +
                         qel::NumberToString(gamma) + "," + (upper ? "True" : "False") + ")");
        throw e;
    }
}

double LognormalINV(double p, double mu, double sigma, double gamma, bool upper) {
    const qel::Trail trail("qeldist.m_Lognormal.LognormalINV");
    try {
        // Undoes the CDF's standardisation: with p = 0.5, mu = 0 and gamma = 2 the normal quantile
        // is 0 and the result 1 + 2 = 3.
        return Fin(Exp(m_Normal::NormalINV(p, upper) * sigma + mu) + gamma);
    } catch (...) {
        trail.PassOn();
    }
}

double LognormalVAL(double u, double mu, double sigma, double gamma, const qel::Variant& ltl,
                    const qel::Variant& utl) {
    qel::Trail trail("qeldist.m_Lognormal.LognormalVAL");
    trail.Step(1);
    try {
        if (sigma <= 0.0) return gamma;
        trail.Step(2);
        // A lower limit at or below Minimum cuts nothing off.
        const auto cdf = [&](double x) {
            return x <= gamma ? 0.0 : LognormalCDF(x, mu, sigma, gamma, false);
        };
        const double p = MapThroughLimits(u, ltl, utl, cdf);
        trail.Step(3);
        return LognormalINV(p, mu, sigma, gamma, false);
    } catch (...) {
        trail.PassOn();
    }
}

} // namespace qeldist::m_Lognormal
