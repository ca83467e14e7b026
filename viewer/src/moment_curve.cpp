/*
 * Fits a curve to four moments and evaluates it for display. FitByMoments copies the result of a
 * JohnsonDist into a plain FittedCurve, and the density and fraction functions then pick their
 * formula by its family text. The two cumulative functions share one routine that takes the wanted
 * side, and the plotted points are densities on a grid. The family texts must match those
 * JohnsonDist gives; an unknown one has density 0.
 */
#include "qelShapeview/moment_curve.h"

#include "qelShapeview/JohnsonDist.h"
#include "qelShapeview/distributions.h"

#include "qeldist/m_Normal.h"

#include "qel/variant.h"

#include <algorithm>
#include <cmath>

namespace qelShapeview {

int FittedCurve::ListItem() const {
    if (family == "SB") return 1;
    if (family == "SL") return 2;
    if (family == "SU") return 3;
    if (family == "Normal") return 4;
    return 0;
}

// The mean and sd are kept beside the parameters because the normal formulas below use them
// instead of delta and gamma.
FittedCurve FitByMoments(double mean, double sd, double skewness, double kurtosis) {
    JohnsonDist fit;
    fit.Calculate(mean, sd, skewness, kurtosis);
    FittedCurve c;
    c.family = fit.JDistribution();
    c.delta = fit.Delta();
    c.gamma = fit.Gamma();
    c.lambda = fit.Lamda();
    c.xi = fit.Xi();
    c.mean = mean;
    c.sd = sd;
    c.message = qel::CStr(fit.CalcError());
    return c;
}

double CurveDensity(const FittedCurve& c, double x) {
    if (c.family == "SB") return m_Distributions::JohnsonSB_PDF(x, c.delta, c.gamma, c.lambda, c.xi);
    if (c.family == "SL") return m_Distributions::JohnsonSL_PDF(x, c.delta, c.gamma, c.lambda, c.xi);
    if (c.family == "SU") return m_Distributions::JohnsonSU_PDF(x, c.delta, c.gamma, c.lambda, c.xi);
    if (c.family == "Normal") return m_Distributions::Normal_PDF(x, c.mean, c.sd);
    return 0.0;
}

namespace {

// The fraction at or below x, or above it.
double CurveFraction(const FittedCurve& c, double x, bool above) {
    // The wanted tail is asked for directly, since subtracting a value near 1 would lose a small
    // upper tail to rounding.
    const auto phi = [above](double z) { return qeldist::m_Normal::NormalCDF(z, above); };
    // Where the fraction below is exactly 0 or 1, the one above is its complement.
    const auto below = [above](double p) { return above ? 1.0 - p : p; };
    if (c.family == "Normal") return phi((x - c.mean) / c.sd);
    if (c.family == "SU") return phi(c.gamma + c.delta * std::asinh((x - c.xi) / c.lambda));
    if (c.family == "SB") {
        const double u = (x - c.xi) / c.lambda;
        if (u <= 0.0) return below(0.0);
        if (u >= 1.0) return below(1.0);
        return phi(c.gamma + c.delta * std::log(u / (1.0 - u)));
    }
    if (c.family == "SL") {
        // lambda is the direction: +1 puts the curve above xi, -1 below it.
        const double w = c.lambda * (x - c.xi);
        if (w <= 0.0) return below(c.lambda > 0.0 ? 0.0 : 1.0);
        const double z = c.gamma + c.delta * std::log(w);
        // With lambda = -1, w falls as x rises, so the fraction below x is the normal's upper tail
        // at z, its lower tail at -z.
        return phi(c.lambda > 0.0 ? z : -z);
    }
    if (c.family == "ST") {
        // Two points: xi, and lambda with probability delta.
        if (x < c.xi) return below(0.0);
        // From xi up to just before lambda only the lower point is included: delta = 0.2 gives 0.8
        // below and 0.2 above.
        if (x < c.lambda) return above ? c.delta : 1.0 - c.delta;
        return below(1.0);
    }
    return below(0.0);
}

} // namespace

double CurveCumulative(const FittedCurve& c, double x) {
    return CurveFraction(c, x, false);
}

double CurveAbove(const FittedCurve& c, double x) {
    return CurveFraction(c, x, true);
}

CurvePoints MomentCurvePoints(const FittedCurve& c, const DisplayRange& range, long N) {
    // Two points at least, so that both ends of the range exist and the division by N is never by
    // zero.
    N = std::max(2L, N);
    CurvePoints out;
    out.X.resize(static_cast<std::size_t>(N));
    out.Y.resize(out.X.size());
    const double step = (range.xmax - range.xmin) / static_cast<double>(N);
    for (std::size_t i = 0; i < out.X.size(); ++i)
        out.X[i] = range.xmin + static_cast<double>(i) * step;
    out.X.back() = range.xmax;
    for (std::size_t i = 0; i < out.X.size(); ++i)
        out.Y[i] = CurveDensity(c, out.X[i]);
    return out;
}

} // namespace qelShapeview
