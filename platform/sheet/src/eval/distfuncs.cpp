// The distribution functions, each computed by the distribution library: the
// families' own functions where the library has them, else the incomplete
// gamma and beta ratios under them (binomial, Poisson, t, chi-squared).
#include "eval/funclib.h"

#include <qeldist/m_Beta.h>
#include <qeldist/m_Exponential.h>
#include <qeldist/m_Gamma.h>
#include <qeldist/m_Inverse.h>
#include <qeldist/m_Lognormal.h>
#include <qeldist/m_MathUtil.h>
#include <qeldist/m_Normal.h>
#include <qeldist/m_Weibull.h>

#include <cmath>
#include <numbers>

namespace qelxl::detail {

namespace distN = qeldist::m_Normal;
namespace distB = qeldist::m_Beta;
namespace distG = qeldist::m_Gamma;
namespace distI = qeldist::m_Inverse;
namespace distU = qeldist::m_MathUtil;

// The interval [lo, hi] of BETA.DIST and BETA.INV, 0 and 1 when omitted.
#define BOUNDS_ARGS(lo, hi, idx)                                                                             \
    NUM_ARG_OPT(lo, (idx), 0);                                                                               \
    NUM_ARG_OPT(hi, (idx) + 1, 1);

#define DF_ARG(var, idx)                                                                                     \
    NUM_ARG(var, idx);                                                                                       \
    var = std::trunc(var);                                                                                   \
    if (var < 1) return DistErr();

#define CHI_DF_ARG(var, idx)                                                                                 \
    NUM_ARG(var, idx);                                                                                       \
    var = std::trunc(var);                                                                                   \
    if (var < 1 || var > 1e10) return DistErr();

namespace {

const qel::Variant& NoLimit() {
    static const qel::Variant none("none");
    return none;
}

Val DistErr() {
    return Val::Err(xlErrNum);
}

// P(a, x) or Q(a, x), the regularised incomplete gamma ratios.
double GammaP(double shape, double x, bool upper) {
    double p = 0, q = 1;
    if (x > 0) distG::gratio(shape, x, p, q, 0);
    if (p > 1) return NAN; // the ratio's mark for "cannot be settled here"
    return upper ? q : p;
}
// I_x(a, b) or its complement; y = 1 - x is given as computed by the caller, so a
// small y keeps its digits.
double BetaI(double a, double b, double x, double y, bool upper) {
    if (x <= 0) return upper ? 1 : 0;
    if (y <= 0) return upper ? 0 : 1;
    double w = 0, w1 = 0;
    int ierr = 0;
    distB::bratio(a, b, x, y, w, w1, ierr);
    if (ierr) return NAN;
    return upper ? w1 : w;
}

Val LognormDist(double x, double m, double s, bool cum) {
    if (x <= 0 || s <= 0) return DistErr();
    if (cum) return Finite(qeldist::m_Lognormal::LognormalCDF(x, m, s, 0, false));
    return Finite(qeldist::m_Lognormal::LognormalPDF(x, m, s, 0, NoLimit(), NoLimit()));
}

Val BetaDist(double x, double al, double be, bool cum, double lo, double hi) {
    if (al <= 0 || be <= 0 || x < lo || x > hi || lo >= hi) return DistErr();
    double z = (x - lo) / (hi - lo);
    if (cum) return Finite(BetaI(al, be, z, 0.5 + (0.5 - z), false));
    double y = 0.5 + (0.5 - z);
    // At an end the density is infinite below a shape of 1, the other shape at 1, else 0.
    if (z == 0 || y == 0) {
        double at = z == 0 ? al : be, other = z == 0 ? be : al;
        if (at < 1) return DistErr();
        return Val::Num(at == 1 ? other / (hi - lo) : 0);
    }
    // The ratio's prefactor z^a y^b / B(a, b) keeps its digits for large shapes.
    return Finite(distB::brcomp(al, be, z, y) / (z * y) / (hi - lo));
}

// C(n, k) p^k (1 - p)^(n - k) through the beta ratio's prefactor x^a y^b / B(a, b).

double BinomPmf(double k, double trials, double p) {
    if (p == 0) return k == 0 ? 1 : 0;
    if (p == 1) return k == trials ? 1 : 0;
    double q = 0.5 + (0.5 - p);
    if (k == 0) return std::pow(q, trials);
    if (k == trials) return std::pow(p, trials);
    return distB::brcomp(k, trials - k, p, q) * trials / (k * (trials - k));
}
// P(X <= k) = I_{1-p}(n - k, k + 1).
double BinomCdf(double k, double trials, double p) {
    if (k >= trials) return 1;
    return BetaI(trials - k, k + 1, 0.5 + (0.5 - p), p, false);
}

// P(T > t) for t >= 0: half the beta ratio I_{v/(v+t^2)}(v/2, 1/2).

double TUpper(double t, double df) {
    double t2 = t * t;
    return 0.5 * BetaI(df / 2, 0.5, df / (df + t2), t2 / (df + t2), false);
}
double TLower(double t, double df) {
    return t < 0 ? TUpper(-t, df) : 0.5 + (0.5 - TUpper(t, df));
}
double TDensity(double t, double df) {
    return std::exp(-(df + 1) / 2 * std::log1p(t * t / df) - distB::betaln(df / 2, 0.5)) / std::sqrt(df);
}
// From these degrees of freedom on, t's quantile is the normal one plus a short series.
constexpr double kTNormalDf = 1e10;
// t > 0 with P(|T| > t) = p2 (two tails).
bool TTwoTailInverse(double p2, double df, double& t) {
    if (df >= kTNormalDf) {
        // The expansion about the normal quantile (Cornish-Fisher); its next term is
        // far below a double's precision of t here.
        const double z = -distN::NormINV16(p2 / 2), z2 = z * z;
        const double g1 = (z2 + 1) * z / 4;
        const double g2 = ((5 * z2 + 16) * z2 + 3) * z / 96;
        const double g3 = (((3 * z2 + 19) * z2 + 17) * z2 - 15) * z / 384;
        const double g4 = ((((79 * z2 + 776) * z2 + 1482) * z2 - 1920) * z2 - 945) * z / 92160;
        t = z + (g1 + (g2 + (g3 + g4 / df) / df) / df) / df;
        return std::isfinite(t);
    }
    double x = 0, y = 0; // x = v / (v + t^2)
    if (!distI::BetaRatioInverse(df / 2, 0.5, p2, 0.5 + (0.5 - p2), x, y)) return false;
    t = std::sqrt(df * y / x);
    return std::isfinite(t);
}

Val ChisqInverse(double p, double df, bool upper) {
    if (p < 0 || p > 1) return DistErr();
    double q = 0.5 + (0.5 - p);
    double x = 0;
    if (!distI::GammaRatioInverse(df / 2, upper ? q : p, upper ? p : q, x)) return DistErr();
    return Finite(2 * x);
}

} // namespace

Val FnNormSDist(Ctx& c, Val* a, int) {
    NUM_ARG(z, 0);
    FLAG_ARG(cum, 1);
    return Finite(cum ? distN::NormalCDF(z, false) : distN::NormalPDF(z, 0, 1, NoLimit(), NoLimit()));
}

Val FnLognormDist(Ctx& c, Val* a, int) {
    NUM_ARG(x, 0);
    NUM_ARG(m, 1);
    NUM_ARG(s, 2);
    FLAG_ARG(cum, 3);
    return LognormDist(x, m, s, cum);
}
Val FnLognormDistOld(Ctx& c, Val* a, int) {
    NUM_ARG(x, 0);
    NUM_ARG(m, 1);
    NUM_ARG(s, 2);
    return LognormDist(x, m, s, true);
}
Val FnLognormInv(Ctx& c, Val* a, int) {
    NUM_ARG(p, 0);
    NUM_ARG(m, 1);
    NUM_ARG(s, 2);
    if (!(p > 0 && p < 1) || s <= 0) return DistErr();
    return Finite(std::exp(m + s * distN::NormINV16(p)));
}

Val FnWeibull(Ctx& c, Val* a, int) {
    NUM_ARG(x, 0);
    NUM_ARG(shape, 1);
    NUM_ARG(scale, 2);
    FLAG_ARG(cum, 3);
    if (x < 0 || shape <= 0 || scale <= 0) return DistErr();
    if (cum) return Finite(qeldist::m_Weibull::WeibullCDF(x, shape, scale, 0));
    if (x == 0) return shape < 1 ? DistErr() : Val::Num(shape == 1 ? 1 / scale : 0);
    return Finite(qeldist::m_Weibull::WeibullPDF(x, shape, scale, 0, NoLimit(), NoLimit()));
}

Val FnExponDist(Ctx& c, Val* a, int) {
    NUM_ARG(x, 0);
    NUM_ARG(rate, 1);
    FLAG_ARG(cum, 2);
    if (x < 0 || rate <= 0) return DistErr();
    if (cum) return Finite(-std::expm1(-rate * x));
    return Finite(qeldist::m_Exponential::ExponentialPDF(x, rate, 0, NoLimit(), NoLimit()));
}

Val FnGammaDist(Ctx& c, Val* a, int) {
    NUM_ARG(x, 0);
    NUM_ARG(shape, 1);
    NUM_ARG(scale, 2);
    FLAG_ARG(cum, 3);
    if (x < 0 || shape <= 0 || scale <= 0) return DistErr();
    if (cum) return Finite(GammaP(shape, x / scale, false));
    if (x == 0) return shape < 1 ? DistErr() : Val::Num(shape == 1 ? 1 / scale : 0);
    return Finite(distG::rcomp(shape, x / scale) / x);
}
Val FnGammaInv(Ctx& c, Val* a, int) {
    NUM_ARG(p, 0);
    NUM_ARG(shape, 1);
    NUM_ARG(scale, 2);
    if (p < 0 || p >= 1 || shape <= 0 || scale <= 0) return DistErr();
    double x = 0;
    if (!distI::GammaRatioInverse(shape, p, 0.5 + (0.5 - p), x)) return DistErr();
    return Finite(x * scale);
}
Val FnGammaLn(Ctx& c, Val* a, int) {
    NUM_ARG(x, 0);
    if (x <= 0) return DistErr();
    return Finite(distG::gamln(x));
}

Val FnBetaDist(Ctx& c, Val* a, int n) {
    NUM_ARG(x, 0);
    NUM_ARG(al, 1);
    NUM_ARG(be, 2);
    FLAG_ARG(cum, 3);
    BOUNDS_ARGS(lo, hi, 4);
    return BetaDist(x, al, be, cum, lo, hi);
}
Val FnBetaDistOld(Ctx& c, Val* a, int n) {
    NUM_ARG(x, 0);
    NUM_ARG(al, 1);
    NUM_ARG(be, 2);
    BOUNDS_ARGS(lo, hi, 3);
    return BetaDist(x, al, be, true, lo, hi);
}
Val FnBetaInv(Ctx& c, Val* a, int n) {
    NUM_ARG(p, 0);
    NUM_ARG(al, 1);
    NUM_ARG(be, 2);
    BOUNDS_ARGS(lo, hi, 3);
    if (p <= 0 || p > 1 || al <= 0 || be <= 0 || lo >= hi) return DistErr();
    double x = 0, y = 0;
    if (!distI::BetaRatioInverse(al, be, p, 0.5 + (0.5 - p), x, y)) return DistErr();
    return Finite(lo + (hi - lo) * x);
}

Val FnBinomDist(Ctx& c, Val* a, int) {
    NUM_ARG(k, 0);
    NUM_ARG(trials, 1);
    NUM_ARG(p, 2);
    FLAG_ARG(cum, 3);
    k = std::trunc(k), trials = std::trunc(trials);
    if (k < 0 || k > trials || p < 0 || p > 1) return DistErr();
    return Finite(cum ? BinomCdf(k, trials, p) : BinomPmf(k, trials, p));
}
// The smallest k whose cumulative probability reaches alpha.
Val FnBinomInv(Ctx& c, Val* a, int) {
    NUM_ARG(trials, 0);
    NUM_ARG(p, 1);
    NUM_ARG(alpha, 2);
    trials = std::trunc(trials);
    if (trials < 0 || p < 0 || p > 1 || alpha < 0 || alpha > 1) return DistErr();
    double lo = 0, hi = trials; // BinomCdf(hi) >= alpha always
    while (lo < hi) {
        // Past 2^53 neighbouring doubles are more than 1 apart: step to the next one.
        double mid = std::floor(lo + (hi - lo) / 2);
        if (mid >= hi) mid = lo;
        double cdf = BinomCdf(mid, trials, p);
        if (std::isnan(cdf)) return DistErr();
        if (cdf >= alpha)
            hi = mid;
        else
            lo = std::fmax(mid + 1, std::nextafter(mid, INFINITY));
    }
    return Val::Num(lo);
}

Val FnPoisson(Ctx& c, Val* a, int) {
    NUM_ARG(x, 0);
    NUM_ARG(mean, 1);
    FLAG_ARG(cum, 2);
    x = std::trunc(x);
    if (x < 0 || mean < 0) return DistErr();
    if (mean == 0) return Val::Num(cum || x == 0 ? 1 : 0);
    if (x >= 0x1p53) {
        // k + 1 rounds to k here, so Q(k + 1, m) is Q(k, m) plus the mass at k;
        // the mass by Stirling, whose next factor e^(-1/12k) is below an ulp.
        const double t = (mean - x) / x;
        const double mass =
            t <= -1 ? 0 : std::exp(-x * distU::rlog1(t)) / std::sqrt(2 * std::numbers::pi * x);
        return Finite(cum ? GammaP(x, mean, true) + mass : mass);
    }
    if (cum) return Finite(GammaP(x + 1, mean, true));
    if (x == 0) return Finite(std::exp(-mean));
    return Finite(distG::rcomp(x, mean) / x); // e^-m m^x / x!
}

Val FnTDist(Ctx& c, Val* a, int) {
    NUM_ARG(t, 0);
    DF_ARG(df, 1);
    FLAG_ARG(cum, 2);
    return Finite(cum ? TLower(t, df) : TDensity(t, df));
}
Val FnTDist2T(Ctx& c, Val* a, int) {
    NUM_ARG(t, 0);
    DF_ARG(df, 1);
    if (t < 0) return DistErr();
    return Finite(2 * TUpper(t, df));
}
Val FnTDistRT(Ctx& c, Val* a, int) {
    NUM_ARG(t, 0);
    DF_ARG(df, 1);
    return Finite(t < 0 ? TLower(-t, df) : TUpper(t, df));
}
Val FnTDistOld(Ctx& c, Val* a, int) {
    NUM_ARG(t, 0);
    DF_ARG(df, 1);
    NUM_ARG(tails, 2);
    tails = std::trunc(tails);
    if (t < 0 || (tails != 1 && tails != 2)) return DistErr();
    return Finite(tails * TUpper(t, df));
}
Val FnTInv(Ctx& c, Val* a, int) {
    NUM_ARG(p, 0);
    DF_ARG(df, 1);
    if (p <= 0 || p >= 1) return DistErr();
    if (p == 0.5) return Val::Num(0);
    double t = 0;
    if (!TTwoTailInverse(2 * std::fmin(p, 1 - p), df, t)) return DistErr();
    return Val::Num(p < 0.5 ? -t : t);
}
Val FnTInv2T(Ctx& c, Val* a, int) {
    NUM_ARG(p, 0);
    DF_ARG(df, 1);
    if (p <= 0 || p > 1) return DistErr();
    if (p == 1) return Val::Num(0);
    double t = 0;
    return TTwoTailInverse(p, df, t) ? Val::Num(t) : DistErr();
}

Val FnChisqDist(Ctx& c, Val* a, int) {
    NUM_ARG(x, 0);
    CHI_DF_ARG(df, 1);
    FLAG_ARG(cum, 2);
    if (x < 0) return DistErr();
    if (cum) return Finite(GammaP(df / 2, x / 2, false));
    if (x == 0) return df == 1 ? DistErr() : Val::Num(df == 2 ? 0.5 : 0);
    return Finite(distG::rcomp(df / 2, x / 2) / x);
}
Val FnChisqDistRT(Ctx& c, Val* a, int) {
    NUM_ARG(x, 0);
    CHI_DF_ARG(df, 1);
    if (x < 0) return DistErr();
    return Finite(GammaP(df / 2, x / 2, true));
}

Val FnChisqInv(Ctx& c, Val* a, int) {
    NUM_ARG(p, 0);
    CHI_DF_ARG(df, 1);
    return ChisqInverse(p, df, false);
}
Val FnChisqInvRT(Ctx& c, Val* a, int) {
    NUM_ARG(p, 0);
    CHI_DF_ARG(df, 1);
    return ChisqInverse(p, df, true);
}

Val FnConfidenceNorm(Ctx& c, Val* a, int) {
    NUM_ARG(alpha, 0);
    NUM_ARG(sd, 1);
    NUM_ARG(size, 2);
    size = std::trunc(size);
    if (alpha <= 0 || alpha >= 1 || sd <= 0 || size < 1) return DistErr();
    return Finite(-distN::NormINV16(alpha / 2) * sd / std::sqrt(size));
}
Val FnConfidenceT(Ctx& c, Val* a, int) {
    NUM_ARG(alpha, 0);
    NUM_ARG(sd, 1);
    NUM_ARG(size, 2);
    size = std::trunc(size);
    if (alpha <= 0 || alpha >= 1 || sd <= 0 || size < 1) return DistErr();
    if (size == 1) return Val::Err(xlErrDiv0);
    double t = 0;
    if (!TTwoTailInverse(alpha, size - 1, t)) return DistErr();
    return Finite(t * sd / std::sqrt(size));
}

#undef BOUNDS_ARGS
#undef DF_ARG
#undef CHI_DF_ARG

// Normal distribution, from the distribution library: Cody's integral and
// Wichura's AS 241 inverse.
Val FnNormsDist(Ctx& c, Val* a, int) {
    NUM_ARG(z, 0);
    return Val::Num(qeldist::m_Normal::NormalCDF(z, false));
}
Val FnNormsInv(Ctx& c, Val* a, int) {
    NUM_ARG(p, 0);
    if (!(p > 0 && p < 1)) return Val::Err(xlErrNum);
    return Val::Num(qeldist::m_Normal::NormINV16(p));
}
Val FnNormDist(Ctx& c, Val* a, int) {
    NUM_ARG(x, 0);
    NUM_ARG(m, 1);
    NUM_ARG(s, 2);
    Val cum = ToBool(c, a[3]);
    if (cum.IsErr()) return cum;
    if (s <= 0) return Val::Err(xlErrNum);
    if (cum.n != 0) return Val::Num(qeldist::m_Normal::NormalCDF((x - m) / s, false));
    static const qel::Variant none("none"); // no truncation limits
    return Val::Num(qeldist::m_Normal::NormalPDF(x, m, s, none, none));
}
Val FnNormInv(Ctx& c, Val* a, int) {
    NUM_ARG(p, 0);
    NUM_ARG(m, 1);
    NUM_ARG(s, 2);
    if (!(p > 0 && p < 1) || s <= 0) return Val::Err(xlErrNum);
    return Finite(m + s * qeldist::m_Normal::NormINV16(p));
}

} // namespace qelxl::detail
