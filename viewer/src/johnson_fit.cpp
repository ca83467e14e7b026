// Johnson fit by moments: Hill, Hill and Holder, "Fitting Johnson curves by
// moments", Applied Statistics 25 (1976), algorithm AS 99 (JNSN, SUFIT, SBFIT,
// MOM), with the transforms of Hill's AS 100 and the normal quantile of
// Beasley and Springer's AS 111. Tolerances are the program's own (TOL 1e-4
// and its powers), not those printed with the published routines. The
// distribution library's fit (dist/src/m_Johnson.cpp) takes other steps (TOL
// 0.01, no ST curve, 50 SB steps, texts for faults), so this one stays apart.
#include "qelShapeview/JohnsonDist.h"

#include <algorithm>
#include <cmath>

namespace qelShapeview {

// Indexed by MomentFit::fault for 0 to 3. The fault 5 that jnsn sets after SUFIT fails lies past
// the end, so Calculate takes that text from kBoundedFitMessages.
const char* const kMomentFitMessages[4] = {"Success", "Error: standard deviation less than zero.",
                                           "Error: Kurtosis < Skewness^2 + 1",
                                           "Warning: SB Fit has failed to converge, so a SL or ST fita has "
                                           "been made intead.  Check that the SL or ST fit "
                                           "is adequate."};

const char* const kBoundedFitMessages[6] = {
    "Success",
    "Error: Input error in Xlower or XUpper or number of moments.",
    "Error: Input error in moments.",
    "Error: Parameter values out of bounds during the iteration process.",
    "Error: breakdown of Newton-Rhapson process.",
    "Error: indicates a failure to converge in 1000 iterations."};

namespace {
// |a| carrying the sign of b (b = 0 counts as positive).
double sign(double a, double b) {
    return b >= 0 ? std::fabs(a) : -std::fabs(a);
}
} // namespace

namespace johnson_detail {

namespace {

constexpr double TOL = 0.0001;
// These powers are literals, not computed from TOL, so a change to TOL has to be carried into them
// by hand.
constexpr double TT = 1e-8;  // TOL^2
constexpr double ZZ = 1e-12; // TOL^3
constexpr double VV = 1e-16; // TOL^4
constexpr int kSbLimit = 500;
constexpr int kMomLimit = 500;

// MOM (AS 99.3): first six moments of the standard SB curve on (0, 1), by
// Goodwin's series. False on failure.
bool MOM(double g, double d, double a[7]) {
    // c starts at zero so that the first step size cannot count as settled: the relative change is
    // then exactly 1, far above ZZ.
    double b[7], c[7] = {0, 0, 0, 0, 0, 0, 0};
    const double w = g / d;
    // At w = 80, e is about 5.5e34 and its sixth inverse power about 3.5e-209, still well inside
    // the range of a double.
    if (w > 80.0) return false;
    const double e = std::exp(w) + 1.0;
    const double r = 1.414213562 / d;
    double h = d < 3.0 ? 0.25 * d : 0.75;
    // Each outer pass sums the series afresh with half the previous step, until two successive
    // step sizes agree to ZZ in each of the six moments.
    for (int outer = 1;; ++outer) {
        // v runs through (m h)^2 by additions alone: y grows by x = 2h^2, so v goes h^2, then plus
        // 3h^2 gives 4h^2, then plus 5h^2 gives 9h^2.
        double t = w, u = t, y = h * h;
        const double x = 2.0 * y;
        a[1] = 1.0 / e;
        for (int i = 2; i <= 6; ++i)
            a[i] = a[i - 1] / e;
        double v = y;
        const double f = r * h;
        for (int m = 1;; ++m) {
            if (m > kMomLimit) return false;
            std::copy(a, a + 7, b);
            u -= f;
            // exp(-23.7) is about 5e-11, so further down the denominator is taken as 1. On the
            // upper side l drops the q term instead, which is why s may be 0 there without being
            // divided by.
            const double z = u > -23.7 ? std::exp(u) + 1.0 : 1.0;
            t += f;
            bool l = t > 23.7;
            const double s = l ? 0.0 : std::exp(t) + 1.0;
            double p = std::exp(-v), q = p;
            // p and q are divided once more for each power, so they hold exp(-v)/z^i and
            // exp(-v)/s^i and the moments must be taken in rising order. The loop ends early once
            // p no longer changes the sum.
            for (int i = 1; i <= 6; ++i) {
                double aa = a[i];
                p /= z;
                double ab = aa;
                aa += p;
                if (aa == ab) break;
                if (!l) {
                    q /= s;
                    ab = aa;
                    aa += q;
                    l = aa == ab;
                }
                a[i] = aa;
            }
            y += x;
            v += y;
            // VV is smaller than the relative spacing of doubles (at least about 1.1e-16), so the
            // sum settles only when a further term leaves the six values exactly unchanged.
            bool settled = true;
            for (int i = 1; i <= 6; ++i) {
                if (a[i] == 0.0) return false;
                if (std::fabs((a[i] - b[i]) / a[i]) > VV) settled = false;
            }
            if (settled) break;
        }
        // The step enters only after the sum has settled, which makes passes with different h
        // comparable in the test against c.
        for (int i = 1; i <= 6; ++i)
            a[i] *= 0.5641895835 * h;
        bool settled = true;
        for (int i = 1; i <= 6; ++i) {
            if (a[i] == 0.0) return false;
            if (std::fabs((a[i] - c[i]) / a[i]) > ZZ) settled = false;
        }
        if (settled) return true;
        if (outer >= kMomLimit) return false;
        std::copy(a, a + 7, c);
        h *= 0.5;
    }
}

// SUFIT (AS 99.1). False when the iteration does not settle within its bound
// (the published loop has none; a NaN would keep it going for ever).
bool SUFIT(double xbar, double sd, double rb1, double b2, MomentFit& out) {
    const double b1 = rb1 * rb1;
    const double b3 = b2 - 3.0;
    // For zero skewness this is already the solution, and the loop below is skipped with y = 0,
    // giving gamma = 0. With b2 = 5, w = sqrt(sqrt(8) - 1), about 1.352.
    double w = std::sqrt(std::sqrt(2.0 * b2 - 2.8 * b1 - 2.0) - 1.0);
    double y = 0.0;
    if (std::fabs(rb1) > TOL) {
        for (int it = 1;; ++it) {
            if (it > kSuFitIterationLimit) return false;
            const double w1 = w + 1.0, wm1 = w - 1.0;
            double z = w1 * b3;
            double v = w * (6.0 + w * (3.0 + w));
            const double a = 8.0 * (wm1 * (3.0 + w * (7.0 + v)) - z);
            const double b = 16.0 * (wm1 * (6.0 + v) - b3);
            y = (std::sqrt(a * a - 2.0 * b * (wm1 * (3.0 + w * (9.0 + w * (10.0 + v))) - 2.0 * w1 * z)) - a) /
                b;
            const double k = 4.0 * (w + 2.0) * y + 3.0 * w1 * w1;
            // z becomes the squared skewness that the current w and y imply; the loop ends when it
            // is within TOL of the wanted b1. w is refreshed before that test, so the later lines
            // use the newer value.
            z = y * wm1 * k * k / (2.0 * std::pow(2.0 * y + w1, 3));
            v = w * w;
            w = std::sqrt(1.0 - 2.0 * (1.5 - b2 + (b1 * (b2 - 1.5 - v * (1.0 + 0.5 * v))) / z));
            w = std::sqrt(w - 1.0);
            if (std::fabs(b1 - z) <= TOL) break;
        }
        y /= w;
        y = std::log(std::sqrt(y) + std::sqrt(y + 1.0));
        // A long upper tail needs a negative gamma. The loop sees only b1, the square, so the sign
        // of the skewness has to be restored here.
        if (rb1 > 0.0) y = -y;
    }
    const double x = std::sqrt(1.0 / std::log(w));
    out.delta = x;
    out.gamma = y * x;
    // y changes meaning here, from gamma / delta to its exponential. The lines below use it to
    // build the variance and mean of the unscaled curve, and lambda has to be set before xi, which
    // uses it.
    y = std::exp(y);
    const double z = y * y;
    out.lambda = sd / std::sqrt(0.5 * (w - 1.0) * (0.5 * w * (z + 1.0 / z) + 1.0));
    out.xi = (0.5 * std::sqrt(w) * (y - 1.0 / y)) * out.lambda + xbar;
    // w = 1 makes delta infinite, and a root of a negative number leaves a NaN. Both end here as a
    // failure, with out already overwritten.
    return std::isfinite(out.delta) && std::isfinite(out.gamma) && std::isfinite(out.lambda) &&
           std::isfinite(out.xi);
}

// SBFIT (AS 99.2). False on failure, leaving `out` as it was.
bool sbfit(double xbar, double sigma, double rtb1, double b2, MomentFit& out) {
    // The iteration works on the absolute skewness and so keeps g at or above 0. A negative
    // skewness is put back at the end by mirroring the curve on (0, 1).
    const double rb1 = std::fabs(rtb1);
    const double b1 = rb1 * rb1;
    const bool neg = rtb1 < 0.0;

    // First estimate of delta.
    double e = b1 + 1.0;
    double x = 0.5 * b1 + 1.0;
    double y = rb1 * std::sqrt(0.25 * b1 + 1.0);
    double u = std::cbrt(x + y);
    double w = u + 1.0 / u - 1.0;
    double f = w * w * (3.0 + w * (2.0 + w)) - 3.0;
    // e becomes the position of b2 between its lower bound b1 + 1 (0) and the lognormal line f
    // (1). With no skewness f is 3, so b2 = 2 gives 0.5.
    e = (b2 - e) / (f - e);
    double d = 0.0;
    if (rb1 <= TOL) {
        f = 2.0;
    } else {
        d = 1.0 / std::sqrt(std::log(w));
        f = d >= 0.64 ? 2.0 - 8.5245 / (d * (d * (d - 2.163) + 11.346)) : 1.25 * d;
    }
    // jnsn calls this only with b2 between the two limits, so f lies between 1 and 3 and 3 - f
    // stays positive for the power. For skewness 0 and b2 = 2, f is 2 and d starts at 0.844.
    f = e * f + 1.0;
    d = f >= 1.8 ? (0.626 * f - 0.408) * std::pow(3.0 - f, -0.479) : 0.8 * (f - 1.0);

    // First estimate of gamma.
    double g = 0.0;
    if (b1 >= TT) {
        if (d <= 1.0) {
            g = (0.7466 * std::pow(d, 1.7973) + 0.5955) * std::pow(b1, 0.485);
        } else {
            const double p = d <= 2.5 ? 0.0623 : 0.0124;
            const double q = d <= 2.5 ? 0.4043 : 0.5291;
            g = std::pow(b1, p * d + q) * (0.9281 + d * (1.0614 * d - 0.7077));
        }
    }

    double hmu[7], deriv[5], dd[5];
    double h2 = 0.0;
    // Newton's method in g and d: take the moments of the current curve, compare its skewness rbet
    // and kurtosis bet2 with the wanted ones, and solve a 2 by 2 linear system for the correction.
    for (int m = 1;; ++m) {
        if (m > kSbLimit) return false;
        if (!MOM(g, d, hmu)) return false;
        double s = hmu[1] * hmu[1];
        h2 = hmu[2] - s;
        // Written as a negation so that a NaN variance fails as well as one that is zero or
        // negative.
        if (!(h2 > 0.0)) return false;
        double t = std::sqrt(h2);
        const double h2a = t * h2;
        const double h2b = h2 * h2;
        const double h3 = hmu[3] - hmu[1] * (3.0 * hmu[2] - 2.0 * s);
        const double rbet = h3 / h2a;
        const double h4 = hmu[4] - hmu[1] * (4.0 * hmu[3] - hmu[1] * (6.0 * hmu[2] - 3.0 * s));
        const double bet2 = h4 / h2b;
        w = g * d;
        u = d * d;
        // dd[k] is the derivative of the k-th raw moment, by g for j = 1 and by d for j = 2. The
        // second form reads hmu[k + 2] up to k = 4, which is why MOM has to supply six moments.
        for (int j = 1; j <= 2; ++j) {
            for (int k = 1; k <= 4; ++k) {
                t = k;
                s = j == 1 ? hmu[k + 1] - hmu[k]
                           : ((w - t) * (hmu[k] - hmu[k + 1]) + (t + 1.0) * (hmu[k + 1] - hmu[k + 2])) / u;
                dd[k] = t * s / d;
            }
            t = 2.0 * hmu[1] * dd[1];
            s = hmu[1] * dd[2];
            y = dd[2] - t;
            // deriv[1] and deriv[2] are the derivatives of the skewness by g and d, deriv[3] and
            // deriv[4] those of the kurtosis.
            deriv[j] = (dd[3] - 3.0 * (s + hmu[2] * dd[1] - t * hmu[1]) - 1.5 * h3 * y / h2) / h2a;
            deriv[j + 2] = (dd[4] - 4.0 * (dd[3] * hmu[1] + dd[1] * hmu[3]) +
                            6.0 * (hmu[2] * t + hmu[1] * (s - t * hmu[1])) - 2.0 * h4 * y / h2) /
                           h2b;
        }
        // Cramer's rule: t is the inverse determinant, u the correction to g and y the one to d.
        t = 1.0 / (deriv[1] * deriv[4] - deriv[2] * deriv[3]);
        u = (deriv[4] * (rbet - rb1) - deriv[2] * (bet2 - b2)) * t;
        y = (deriv[1] * (bet2 - b2) - deriv[3] * (rbet - rb1)) * t;
        g -= u;
        // A symmetric curve has g = 0, and the absolute skewness rules out a negative g, so a step
        // that overshoots is held at 0.
        if (b1 == 0.0 || g < 0.0) g = 0.0;
        d -= y;
        if (std::fabs(u) <= TT && std::fabs(y) <= TT) break;
    }
    out.delta = d;
    // h2 and hmu belong to the point before the last correction, which was at most 1e-8 in g and
    // in d.
    out.lambda = sigma / std::sqrt(h2);
    if (neg) {
        out.gamma = -g;
        hmu[1] = 1.0 - hmu[1];
    } else {
        out.gamma = g;
    }
    out.xi = xbar - out.lambda * hmu[1];
    return true;
}

} // namespace

// Chooses the family by where the squared skewness and kurtosis lie: two-point (ST) at the lower
// bound, SB between it and the lognormal line, SL on the line, SU above it. A negative bb2 means
// no kurtosis is given, and a normal or SL curve is fitted from the other three moments.
MomentFit jnsn(double xbar, double sd, double rb1, double bb2) {
    MomentFit out;
    out.fault = 1;
    if (sd < 0.0) return out;
    out.fault = 0;
    // Has to come before the family choice, since the normal step divides by sd. A constant
    // becomes an ST curve at xbar.
    if (sd == 0.0) {
        out.type = 5;
        out.xi = xbar;
        return out;
    }
    const double b1 = rb1 * rb1;
    double b2 = bb2;
    bool sbFailed = false;

    enum class Step { TypeTest, Normal, ST, LognormalLine };
    Step step;
    if (b2 < 0.0) {
        step = Step::TypeTest;
    } else if (b2 <= b1 + TOL + 1.0) {
        // No distribution has a kurtosis below b1 + 1. With skewness 1, a kurtosis of 1.9 is fault
        // 2, while 2.00005 is within TOL of the bound and becomes ST.
        if (b2 < b1 + 1.0) {
            out.fault = 2;
            return out;
        }
        step = Step::ST;
    } else if (std::fabs(rb1) <= TOL && std::fabs(b2 - 3.0) <= TOL) {
        step = Step::Normal;
    } else {
        step = Step::LognormalLine;
    }

    // Each pass either returns or moves on after a failed SB fit, which
    // happens at most once, so this loop runs at most twice.
    for (;;) {
        if (step == Step::TypeTest) step = std::fabs(rb1) <= TOL ? Step::Normal : Step::LognormalLine;
        if (step == Step::Normal) {
            out.type = 4;
            out.delta = 1.0 / sd;
            out.gamma = -xbar / sd;
            return out;
        }
        if (step == Step::ST) {
            out.type = 5;
            // y is the probability of the upper point, below one half for a positive skewness.
            // Skewness 1.5 gives 0.8, turned into 0.2, and the points xbar - 0.5 sd and xbar + 2
            // sd. For this type lambda is the upper point itself, not a width.
            double y = 0.5 + 0.5 * std::sqrt(1.0 - 4.0 / (b1 + 4.0));
            if (rb1 > 0.0) y = 1.0 - y;
            const double x = sd / std::sqrt(y * (1.0 - y));
            out.xi = xbar - y * x;
            out.lambda = out.xi + x;
            out.delta = y;
            return out;
        }
        // The lognormal line: u is the kurtosis of the lognormal curve of this skewness.
        const double x = 0.5 * b1 + 1.0;
        const double y = std::fabs(rb1) * std::sqrt(0.25 * b1 + 1.0);
        double u = std::cbrt(x + y);
        const double w = u + 1.0 / u - 1.0;
        u = w * w * (w * (w + 2.0) + 3.0) - 3.0;
        // Putting b2 on the line makes d zero, so the SL branch below is certain to be taken.
        if (b2 < 0.0 || sbFailed) b2 = u;
        const double d = u - b2;
        if (std::fabs(d) <= TOL) {
            out.type = 1;
            // lambda is only a direction here, +1 or -1; the scale of an SL curve is carried by
            // gamma.
            out.lambda = sign(1.0, rb1);
            out.delta = 1.0 / std::sqrt(std::log(w));
            out.gamma = 0.5 * out.delta * std::log(w * (w - 1.0) / (sd * sd));
            out.xi = out.lambda * (out.lambda * xbar - std::exp((0.5 / out.delta - out.gamma) / out.delta));
            return out;
        }
        if (d <= 0.0) {
            out.type = 2;
            if (!SUFIT(xbar, sd, rb1, b2, out)) out.fault = 5;
            return out;
        }
        out.type = 3;
        if (sbfit(xbar, sd, rb1, b2, out)) return out;
        // Fault 3 is a warning: the pass that follows overwrites the type and parameters with a
        // substitute curve, which Calculate still accepts. For skewness 0, a kurtosis of 2.5 falls
        // back to normal and 1.5 to ST.
        out.fault = 3;
        sbFailed = true;
        step = b2 > b1 + 2.0 ? Step::TypeTest : Step::ST;
    }
}

double PPND(double p, int& fault) {
    static constexpr double a0 = 2.50662823884, a1 = -18.61500062529, a2 = 41.39119773534,
                            a3 = -25.44106049637;
    static constexpr double b1 = -8.47351093090, b2 = 23.08336743743, b3 = -21.06224101826,
                            b4 = 3.13082909833;
    static constexpr double c0 = -2.78718931138, c1 = -2.29796479134, c2 = 4.85014127135, c3 = 2.32121276858;
    static constexpr double d1 = 3.54388924762, d2 = 1.63706781897;
    fault = 0;
    const double q = p - 0.5;
    // The central range, p from 0.08 to 0.92, uses a ratio of polynomials in q^2. The factor q
    // makes the result odd about p = 0.5, where it is 0.
    if (std::fabs(q) <= 0.42) {
        const double r = q * q;
        return q * (((a3 * r + a2) * r + a1) * r + a0) / ((((b4 * r + b3) * r + b2) * r + b1) * r + 1.0);
    }
    // r is the probability of the nearer tail, so one formula serves both sides and the sign
    // returns at the end. p <= 0 and p >= 1 both leave r <= 0 and set the fault.
    double r = q > 0.0 ? 1.0 - p : p;
    if (r <= 0.0) {
        fault = 1;
        return 0.0;
    }
    r = std::sqrt(-std::log(r));
    const double v = (((c3 * r + c2) * r + c1) * r + c0) / ((d2 * r + d1) * r + 1.0);
    return q < 0.0 ? -v : v;
}

} // namespace johnson_detail

namespace {

// SNV (AS 100): value of a curve to a standard normal variate.
double SNV(double x, long type, double gamma, double delta, double lambda, double xi) {
    switch (type) {
    case 1: {
        const double w = lambda * (x - xi);
        // A value outside the curve's range gives 0, the same number as a value at the curve's
        // median, so the result alone does not tell them apart.
        return w <= 0.0 ? 0.0 : lambda * (delta * std::log(w) + gamma);
    }
    case 2: {
        double w = (x - xi) / lambda;
        // Far in the lower tail sqrt(w^2 + 1) + w cancels; -0.5/w is its leading term.
        w = w <= -63.0 ? -0.5 / w : std::sqrt(w * w + 1.0) + w;
        return delta * std::log(w) + gamma;
    }
    case 3: {
        const double w = x - xi, v = lambda - w;
        return w <= 0.0 || v <= 0.0 ? 0.0 : delta * std::log(w / v) + gamma;
    }
    case 4:
        return delta * x + gamma;
    default:
        return 0.0;
    }
}

// AJV (AS 100): standard normal variate to the value of a curve.
double AJV(double z, long type, double gamma, double delta, double lambda, double xi) {
    switch (type) {
    case 1:
        return lambda * std::exp((lambda * z - gamma) / delta) + xi;
    case 2: {
        double w = std::exp((z - gamma) / delta);
        w = 0.5 * (w - 1.0 / w);
        return lambda * w + xi;
    }
    case 3: {
        const double w = (z - gamma) / delta;
        // The exponent is never positive, so a large |w| cannot overflow. v becomes tanh(|w| / 2),
        // and with its sign back the value runs from xi to xi + lambda; w = 0 gives the midpoint.
        double v = std::exp(-std::fabs(w));
        v = (1.0 - v) / (1.0 + v);
        return (sign(v, w) + 1.0) * 0.5 * lambda + xi;
    }
    case 4:
        return (z - gamma) / delta;
    default:
        return 0.0;
    }
}

// The SB transform with an extra power: the position in the range is raised to 1 / alpha before
// the log-odds. A reflected curve measures that position from the upper end.
double Johnson5ToNormal(double x, double delta, double gamma, double lambda, double xi, double alpha,
                        bool reflected, int& fault) {
    fault = 0;
    if (lambda == 0.0 || alpha == 0.0) {
        fault = 1;
        return 0.0;
    }
    const double u = reflected ? 1.0 - (x - xi) / lambda : (x - xi) / lambda;
    const double p = std::pow(u, 1.0 / alpha);
    return delta * std::log(p / (1.0 - p)) + gamma;
}

const char* TypeText(int type) {
    switch (type) {
    case 1:
        return "SL";
    case 2:
        return "SU";
    case 3:
        return "SB";
    case 4:
        return "Normal";
    case 5:
        return "ST";
    default:
        return "SB3";
    }
}

// Calculate asks this before CDbl, so text that is no number ends the call quietly. A Variant
// holding neither a double nor a string is refused.
bool ReadsAsNumber(const qel::Variant& v) {
    return v.IsDouble() || (v.IsString() && qel::ParseNumber(v.AsString()).has_value());
}

} // namespace

// Given limits, fits a bounded SB3 curve to the first three moments and ignores Kurtosis; without
// them, fits all four through jnsn.
void JohnsonDist::Calculate(double Mean, double StDev, double Skewness, double Kurtosis,
                            const std::optional<qel::Variant>& XLower,
                            const std::optional<qel::Variant>& XUpper) {
    if (XLower || XUpper) {
        // One limit without the other, or one that is not a number, leaves the results of the
        // previous call in place.
        if (!XLower || !XUpper || !ReadsAsNumber(*XLower) || !ReadsAsNumber(*XUpper)) return;
        const double lower = qel::CDbl(*XLower), upper = qel::CDbl(*XUpper);
        const johnson_detail::BoundedFit fit =
            johnson_detail::SBFIT1(3, lower, upper, Mean, StDev, Skewness, 1e-20);
        if (fit.fault != 0) {
            delta_ = gamma_ = alpha_ = lamda_ = xi_ = 0.0;
            jDistribution_ = "Error";
            reflected_ = false;
        } else {
            delta_ = fit.X[0];
            gamma_ = fit.X[1];
            alpha_ = fit.X[2];
            lamda_ = upper - lower;
            xi_ = lower;
            jDistribution_ = "SB3";
            reflected_ = fit.mirrored;
        }
        calcError_ = kBoundedFitMessages[fit.fault];
        return;
    }
    const johnson_detail::MomentFit fit = johnson_detail::jnsn(Mean, StDev, Skewness, Kurtosis);
    alpha_ = 0.0;
    reflected_ = false;
    // Fault 3 still carries a usable substitute curve, so its parameters are kept and only the
    // message tells of the failed SB fit.
    if (fit.fault == 0 || fit.fault == 3) {
        delta_ = fit.delta;
        lamda_ = fit.lambda;
        gamma_ = fit.gamma;
        xi_ = fit.xi;
        jDistribution_ = TypeText(fit.type);
        calcError_ = kMomentFitMessages[fit.fault];
    } else {
        delta_ = lamda_ = gamma_ = xi_ = 0.0;
        jDistribution_ = "Error";
        // Fault 5: the SU iteration did not settle within its bound.
        calcError_ = fit.fault == 5 ? kBoundedFitMessages[5] : kMomentFitMessages[fit.fault];
    }
}

double JohnsonDist::JohnsontoNormal(double X, double Delta, double Gamma, double Lamda, double Xi, long JDist,
                                    double Alpha) const {
    if (JDist >= 1 && JDist <= 5) return SNV(X, JDist, Gamma, Delta, Lamda, Xi);
    // Both codes use the three-parameter SB form. The parameters come from the caller but
    // reflected_ from the last Calculate, so the two must belong to the same fit.
    if (JDist == 6 || JDist == 7) {
        int fault = 0;
        const double z = Johnson5ToNormal(X, Delta, Gamma, Lamda, Xi, Alpha, reflected_, fault);
        return fault == 0 ? z : 0.0;
    }
    return 0.0;
}

double JohnsonDist::NormaltoJohnson(double X, double Delta, double Gamma, double Lamda, double Xi,
                                    long JDist) const {
    // AJV has no case for ST or for codes 6 and 7, so these give 0.
    return AJV(X, JDist, Gamma, Delta, Lamda, Xi);
}

} // namespace qelShapeview
