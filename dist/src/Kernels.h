// Numerical kernels that TOMS 654 (gratio) and TOMS 708 (grat1) state twice
// with different tolerances, and the series of rlog/rlog1. Private to the library.
#pragma once

#include <cmath>

#include <qeldist/m_Gamma.h>
#include <qeldist/m_MathUtil.h>

#include "Checked.h"

namespace qeldist::detail {

// 2t(1/(1 - r) - r w) + w1 with r = u/(u + 2), t = r^2: the series of
// x - 1 - ln x about x = 1, u the shifted argument of the sub-interval.
inline double RlogKernel(double u, double w1) {
    constexpr double p0 = .333333333333333e+00, p1 = -.224696413112536e+00, p2 = .620886815375787e-02;
    constexpr double q1 = -.127408923933623e+01, q2 = .354508718369557e+00;
    double r = u / (u + 2.0);
    double t = r * r;
    double w = ((p2 * t + p1) * t + p0) / ((q2 * t + q1) * t + 1.0);
    return 2.0 * t * (1.0 / (1.0 - r) - r * w) + w1;
}

// P(a, x) and Q(a, x) for a < 1 and x < 1.1 from the Taylor series of P/x^a;
// the series stops at a term below tol.
inline void GammaSmallX(double a, double x, double tol, double& p, double& q) {
    double an = 3.0, c = x, sum = x / (a + 3.0), t;
    do {
        an += 1.0;
        c = -(c * (x / an));
        t = c / (a + an);
        sum += t;
    } while (std::fabs(t) > tol);
    double j = a * x * ((sum / 6.0 - 0.5 / (a + 2.0)) * x + 1.0 / (a + 1.0));
    double z = a * Log(x);
    double h = m_Gamma::gam1(a);
    double g = 1.0 + h;
    // Form P directly where it is not close to 1, else Q through rexp.
    bool direct = (x < 0.25) ? (z <= -.13394) : (a >= x / 2.59);
    if (direct) {
        p = std::exp(z) * g * (0.5 + (0.5 - j));
        q = 0.5 + (0.5 - p);
        return;
    }
    double l = m_MathUtil::rexp(z);
    double w = 0.5 + (0.5 + l);
    q = (w * j - l) * g - h;
    if (q < 0.0) {
        p = 1.0;
        q = 0.0;
    } else {
        p = 0.5 + (0.5 - q);
    }
}

// P(1/2, x) = erf(sqrt x), Q = erfc(sqrt x), each from the side where it is small.
inline void GammaHalf(double x, double& p, double& q) {
    if (x < 0.25) {
        p = m_MathUtil::erf(std::sqrt(x));
        q = 0.5 + (0.5 - p);
    } else {
        q = m_MathUtil::erfc1(0, std::sqrt(x));
        p = 0.5 + (0.5 - q);
    }
}

// Q(a, x) = r * (Legendre's continued fraction), P = 1 - Q; stops when two
// successive convergents agree to tol.
inline void GammaContinuedFraction(double a, double x, double r, double tol, double& p, double& q) {
    double a2nm1 = 1.0, a2n = 1.0, b2nm1 = x, b2n = x + (1.0 - a), c = 1.0, am0, an0;
    do {
        a2nm1 = x * a2n + c * a2nm1;
        b2nm1 = x * b2n + c * b2nm1;
        am0 = a2nm1 / b2nm1;
        c += 1.0;
        double cma = c - a;
        a2n = a2nm1 + cma * a2n;
        b2n = b2nm1 + cma * b2n;
        an0 = a2n / b2n;
    } while (std::fabs(an0 - am0) >= tol * an0);
    q = r * an0;
    p = 0.5 + (0.5 - q);
}

} // namespace qeldist::detail
