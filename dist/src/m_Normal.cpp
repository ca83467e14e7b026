// m_Normal: the normal family.
//
// NormalCDF: W. J. Cody, "Rational Chebyshev approximation for the error
// function", Math. Comp. 23 (1969), as the routine ANORM of ACM TOMS 715
// (SPECFUN), with a tail flag. Three intervals split at |z| = 0.66291 and
// 4*sqrt(2); the factor exp(-z^2/2) is formed as exp(-t^2/2)*exp(-(z-t)(z+t)/2)
// with t = floor(16z)/16 so that t^2 is exact and no digits are lost.
// Beyond |z| = 40 the tails are exactly 0 and 1 in double precision.
// NormINV16: M. J. Wichura, "Algorithm AS 241: The percentage points of the
// normal distribution", Applied Statistics 37 (1988), 477-484 (PPND16).
// Coefficients are the published ones in full.
// Accuracy against the 60-digit mpmath tables tests/data/normal_cdf_ref.csv and
// normal_inv_ref.csv (made by gen_dist_ref.py): see m_Normal_test.cpp.
#include <qeldist/m_Normal.h>

#include <cmath>

#include <qeldist/Truncation.h>

#include "Checked.h"

namespace qeldist::m_Normal {

using namespace qeldist::detail;

double NormalPDF(double x, double mu, double sigma, const qel::Variant& ltl, const qel::Variant& utl) {
    const qel::Trail trail("qeldist.m_Normal.NormalPDF");
    try {
        if (truncation::IsCutOff(x, ltl, utl)) return 0.0;
        if (sigma <= 0.0) return x == mu ? 1.0 : 0.0;
        // Standardised first: (x - mu)^2 and sigma^2 overflow (or underflow) long
        // before the density does. A z beyond the doubles has no density.
        double z = (x - mu) / sigma;
        if (!std::isfinite(z)) z = x / sigma - mu / sigma;
        if (!std::isfinite(z)) return 0.0;
        return Fin(std::exp(-0.5 * z * z) / std::sqrt(6.28318530717958) / sigma);
    } catch (...) {
        trail.PassOn();
    }
}

namespace {
constexpr double kA[5] = {2.2352520354606839287e00, 1.6102823106855587881e02, 1.0676894854603709582e03,
                          1.8154981253343561249e04, 6.5682337918207449113e-2};
constexpr double kB[4] = {4.7202581904688241870e01, 9.7609855173777669322e02, 1.0260932208618978205e04,
                          4.5507789335026729956e04};
constexpr double kC[9] = {3.9894151208813466764e-1, 8.8831497943883759412e00, 9.3506656132177855979e01,
                          5.9727027639480026226e02, 2.4945375852903726711e03, 6.8481904505362823326e03,
                          1.1602651437647350124e04, 9.8427148383839780218e03, 1.0765576773720192317e-8};
constexpr double kD[8] = {2.2266688044328115691e01, 2.3538790178262499861e02, 1.5193775994075548050e03,
                          6.4855582982667607550e03, 1.8615571640885098091e04, 3.4900952721145977266e04,
                          3.8912003286093271411e04, 1.9685429676859990727e04};
constexpr double kP[6] = {2.1589853405795699e-1,   1.274011611602473639e-1, 2.2235277870649807e-2,
                          1.421619193227893466e-3, 2.9112874951168792e-5,   2.307344176494017303e-2};
constexpr double kQ[5] = {1.28426009614491121e00, 4.68238212480865118e-1, 6.59881378689285515e-2,
                          3.78239633202758244e-3, 7.29751555083966205e-5};
constexpr double kSqrpi = 3.9894228040143267794e-1; // 1/sqrt(2 pi)
constexpr double kThrsh = 0.66291;
constexpr double kRoot32 = 5.656854248;
// One printed copy of the routine has 1.6 here; the splitting needs 16 (t = floor(16 z)/16).
constexpr double kSixteen = 16.0;
constexpr double kEps = 1.11022302462516e-16;
} // namespace

double NormalCDF(double z, bool upper) {
    const qel::Trail trail("qeldist.m_Normal.NormalCDF");
    try {
        double y = std::fabs(z);
        if (y <= kThrsh) {
            double s = y > kEps ? z * z : 0.0;
            double num = kA[4] * s, den = s;
            for (int i = 0; i < 3; ++i) {
                num = (num + kA[i]) * s;
                den = (den + kB[i]) * s;
            }
            double r = z * (num + kA[3]) / (den + kB[3]);
            return Fin(upper ? 0.5 - r : 0.5 + r); // a NaN argument ends here, not in the caller
        }
        if (y >= 40.0) return ((!upper && z > 0.0) || (upper && z < 0.0)) ? 1.0 : 0.0;
        double far; // the tail beyond |z|
        if (y <= kRoot32) {
            double num = kC[8] * y, den = y;
            for (int i = 0; i < 7; ++i) {
                num = (num + kC[i]) * y;
                den = (den + kD[i]) * y;
            }
            far = (num + kC[7]) / (den + kD[7]);
            double t = std::floor(y * kSixteen) / kSixteen;
            double del = (y - t) * (y + t);
            far = std::exp(-t * t * 0.5) * std::exp(-del * 0.5) * far;
        } else {
            double s = 1.0 / (z * z);
            double num = kP[5] * s, den = s;
            for (int i = 0; i < 4; ++i) {
                num = (num + kP[i]) * s;
                den = (den + kQ[i]) * s;
            }
            far = s * (num + kP[4]) / (den + kQ[4]);
            far = (kSqrpi - far) / y;
            double t = std::floor(z * kSixteen) / kSixteen;
            double del = (z - t) * (z + t);
            far = std::exp(-t * t * 0.5) * std::exp(-del * 0.5) * far;
        }
        if ((!upper && z > 0.0) || (upper && z < 0.0)) return (0.5 - far) + 0.5;
        return Fin(far);
    } catch (...) {
        trail.PassOn();
    }
}

double NormINV16(double p) {
    const qel::Trail trail("qeldist.m_Normal.NormINV16");
    try {
        constexpr double a[8] = {3.3871328727963666080e0,  1.3314166789178437745e+2, 1.9715909503065514427e+3,
                                 1.3731693765509461125e+4, 4.5921953931549871457e+4, 6.7265770927008700853e+4,
                                 3.3430575583588128105e+4, 2.5090809287301226727e+3};
        constexpr double b[8] = {1.0,
                                 4.2313330701600911252e+1,
                                 6.8718700749205790830e+2,
                                 5.3941960214247511077e+3,
                                 2.1213794301586595867e+4,
                                 3.9307895800092710610e+4,
                                 2.8729085735721942674e+4,
                                 5.2264952788528545610e+3};
        constexpr double c[8] = {1.42343711074968357734e0,  4.63033784615654529590e0,
                                 5.76949722146069140550e0,  3.64784832476320460504e0,
                                 1.27045825245236838258e0,  2.41780725177450611770e-1,
                                 2.27238449892691845833e-2, 7.74545014278341407640e-4};
        constexpr double d[8] = {1.0,
                                 2.05319162663775882187e0,
                                 1.67638483018380384940e0,
                                 6.89767334985100004550e-1,
                                 1.48103976427480074590e-1,
                                 1.51986665636164571966e-2,
                                 5.47593808499534494600e-4,
                                 1.05075007164441684324e-9};
        constexpr double e[8] = {6.65790464350110377720e0,  5.46378491116411436990e0,
                                 1.78482653991729133580e0,  2.96560571828504891230e-1,
                                 2.65321895265761230930e-2, 1.24266094738807843860e-3,
                                 2.71155556874348757815e-5, 2.01033439929228813265e-7};
        constexpr double f[8] = {1.0,
                                 5.99832206555887937690e-1,
                                 1.36929880922735805310e-1,
                                 1.48753612908506148525e-2,
                                 7.86869131145613259100e-4,
                                 1.84631831751005468180e-5,
                                 1.42151175831644588870e-7,
                                 2.04426310338993978564e-15};
        constexpr double split1 = 0.425, split2 = 5.0, const1 = 0.180625, const2 = 1.6;
        auto poly = [](const double* k, double x) {
            double s = k[7];
            for (int i = 6; i >= 0; --i)
                s = s * x + k[i];
            return s;
        };
        if (std::isnan(p)) Fin(p);
        double q = p - 0.5;
        if (std::fabs(q) <= split1) {
            double r = const1 - q * q;
            return q * poly(a, r) / poly(b, r);
        }
        double r = q < 0.0 ? p : 1.0 - p;
        if (r <= 0.0) return 0.0; // p outside (0, 1)
        r = std::sqrt(-std::log(r));
        double v;
        if (r <= split2) {
            r -= const2;
            v = poly(c, r) / poly(d, r);
        } else {
            r -= split2;
            v = poly(e, r) / poly(f, r);
        }
        return q < 0.0 ? -v : v;
    } catch (...) {
        trail.PassOn();
    }
}

double NormalINV(double p, bool upper) {
    const qel::Trail trail("qeldist.m_Normal.NormalINV");
    try {
        // The ends sit about where NormalCDF reaches exactly 0 or 1 in double precision.
        if (!upper) {
            if (p == 0.0) return -38.5;
            if (p == 1.0) return 8.3;
            return NormINV16(p);
        }
        if (p == 0.0) return 38.5;
        if (p == 1.0) return -8.3;
        return -NormINV16(p);
    } catch (...) {
        trail.PassOn();
    }
}

double NormalVAL(double u, double mu, double sigma, const qel::Variant& ltl, const qel::Variant& utl) {
    const qel::Trail trail("qeldist.m_Normal.NormalVAL");
    try {
        if (sigma == 0.0) return mu;
        const auto lim = truncation::ReadLimits(ltl, utl);
        double lowP = lim.hasLo ? NormalCDF(Div(lim.lo - mu, sigma), false) : 0.0;
        double highP = lim.hasHi ? NormalCDF(Div(lim.hi - mu, sigma), false) : 1.0;
        double p = truncation::MapProbability(u, lowP, highP, lim.Both());
        return Fin(NormalINV(p, false) * sigma + mu);
    } catch (...) {
        trail.PassOn();
    }
}

} // namespace qeldist::m_Normal
