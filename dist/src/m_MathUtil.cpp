// m_MathUtil: machine constants and elementary functions.
//
// References: B. W. Brown, J. Lovato and K. Russell, DCDFLIB (routines ipmpar,
// spmpar, exparg, rlog, rexp, alnrel, erf1, erfc1), whose rational
// approximations come from A. R. DiDonato and A. H. Morris, ACM TOMS 708 (1992).
// Coefficients and split points are DCDFLIB's.
// Departure: an infinity or NaN is never returned; the operation that would
// make one raises (Checked.h).
#include <qeldist/m_MathUtil.h>

#include <cmath>
#include <limits>

#include "Checked.h"
#include "Kernels.h"

namespace qeldist::m_MathUtil {

using namespace qeldist::detail;

namespace {
// ipmpar reads this table counting from 1, exparg from 0: there [3] is the base and [8] and [9]
// are the exponent limits of a double.
constexpr std::int32_t kIntegerConstants[10] = {2, 31, 2147483647, 2, 24, -125, 128, 53, -1021, 1024};
} // namespace

std::int32_t ipmpar(int i) {
    const qel::Trail trail("qeldist.m_MathUtil.ipmpar");
    try {
        if (i < 1 || i > 10) qel::RaiseRuntime(qel::vb::SubscriptOutOfRange);
        return kIntegerConstants[i - 1];
    } catch (...) {
        trail.PassOn();
    }
}

double spmpar(int i) {
    // The table describes IEEE double, so the formulas give exactly the
    // limits of the C++ type.
    if (i <= 1) return std::numeric_limits<double>::epsilon();
    if (i == 2) return std::numeric_limits<double>::min();
    return std::numeric_limits<double>::max();
}

// Gives the largest argument exp can take without overflow for l = 0, otherwise the most negative
// one before underflow. The factor 0.99999 keeps both just inside the limits: about 709.78 and
// -708.39.
double exparg(int l) {
    double lnb;
    // The table's base is 2, so the first case applies; a changed base needs its own logarithm.
    switch (kIntegerConstants[3]) {
    case 2:
        lnb = 0.69314718055995;
        break;
    case 8:
        lnb = 2.0794415416798;
        break;
    case 16:
        lnb = 2.7725887222398;
        break;
    default:
        lnb = std::log(static_cast<double>(kIntegerConstants[3]));
    }
    if (l == 0) return 0.99999 * (kIntegerConstants[9] * lnb);
    return 0.99999 * ((kIntegerConstants[8] - 1) * lnb);
}

// A NaN on either side makes the comparison false and returns b, so argument order matters there;
// dmax1 behaves alike.
double dmin1(double a, double b) {
    return a < b ? a : b;
}
double dmax1(double a, double b) {
    return a > b ? a : b;
}
// A zero b, negative zero included, counts as positive.
double sign(double a, double b) {
    return b < 0.0 ? -std::fabs(a) : std::fabs(a);
}

// Computes x - 1 - ln(x). Near 1 the two parts almost cancel, so there x is written as x0 * (1 +
// u) with x0 = 0.7, 4/3 or 1, which leaves u - ln(1 + u) to the kernel and the rest to w1.
double rlog(double x) {
    const qel::Trail trail("qeldist.m_MathUtil.rlog");
    try {
        // These are x0 - 1 - ln(x0) at x0 = 0.7 and x0 = 4/3.
        constexpr double a = .566749439387324e-01, b = .456512608815524e-01;
        if (x < 0.61 || x > 1.57) return ((x - 0.5) - 0.5) - Log(x);
        double u, w1;
        if (x < 0.82) {
            u = (x - 0.7) / 0.7;
            w1 = a - u * 0.3;
        } else if (x > 1.18) {
            // x = 4/3 gives u = 0 and w1 = b; the term u / 3 is the excess of x0 * u over u.
            u = 0.75 * x - 1.0;
            w1 = b + u / 3.0;
        } else {
            u = (x - 0.5) - 0.5;
            w1 = 0.0;
        }
        return RlogKernel(u, w1);
    } catch (...) {
        trail.PassOn();
    }
}

// Computes v - ln(1 + v), which is rlog(1 + v) without first rounding the sum.
double rlog1(double v) {
    const qel::Trail trail("qeldist.m_MathUtil.rlog1");
    try {
        // rlog's sub-intervals moved by one, their shifted arguments formed from v itself.
        // Outside them log1p, as 1 + v rounded would cost up to half its ulp;
        // about 0.7, 1 - 0.7 (exact) and not 0.3, so that u is rlog's x - 0.7.
        constexpr double a = .566749439387324e-01, b = .456512608815524e-01;
        if (v < -0.39 || v > 0.57) {
            // Written negated so that a NaN raises too.
            if (!(v > -1.0)) qel::RaiseRuntime(qel::vb::InvalidProcedureCall); // ln of 1 + v <= 0
            return v - Fin(std::log1p(v));
        }
        if (v < -0.18) {
            const double u = (v + (1.0 - 0.7)) / 0.7;
            return RlogKernel(u, a - u * 0.3);
        }
        // 0.75 * (1 + v) - 1 is expanded to 0.75 * v - 0.25, so 1 + v is never formed.
        if (v > 0.18) return RlogKernel(0.75 * v - 0.25, b + (0.75 * v - 0.25) / 3.0);
        return RlogKernel(v, 0.0);
    } catch (...) {
        trail.PassOn();
    }
}

// Computes exp(x) - 1. For small |x| the subtraction would cancel leading digits, so a rational
// form multiplied by x is used, which gives exactly 0 at x = 0.
double rexp(double x) {
    const qel::Trail trail("qeldist.m_MathUtil.rexp");
    try {
        constexpr double p1 = .914041914819518e-09, p2 = .238082361044469e-01;
        constexpr double q1 = -.499999999085958e+00, q2 = .107141568980644e+00, q3 = -.119041179760821e-01,
                         q4 = .595130811860248e-03;
        if (std::fabs(x) <= 0.15)
            return x * (((p2 * x + p1) * x + 1.0) / ((((q4 * x + q3) * x + q2) * x + q1) * x + 1.0));
        double w = Exp(x);
        // w * (1 - 1 / w) equals w - 1; for negative x, w is below 1 and is subtracted from
        // directly.
        if (x > 0.0) return w * (0.5 + (0.5 - 1.0 / w));
        return (w - 0.5) - 0.5;
    } catch (...) {
        trail.PassOn();
    }
}

// Computes ln(1 + a) without losing the digits of a small a in the sum.
double alnrel(double a) {
    const qel::Trail trail("qeldist.m_MathUtil.alnrel");
    try {
        constexpr double p1 = -.129418923021993e+01, p2 = .405303492862024e+00, p3 = -.178874546012214e-01;
        constexpr double q1 = -.162752256355323e+01, q2 = .747811014037616e+00, q3 = -.845104217945565e-01;
        if (std::fabs(a) <= 0.375) {
            // With t = a / (a + 2), ln(1 + a) = 2 * atanh(t), a series in t^2 times 2t. At a =
            // -0.375, t is about -0.23, so t^2 stays small.
            double t = a / (a + 2.0);
            double t2 = t * t;
            double w = (((p3 * t2 + p2) * t2 + p1) * t2 + 1.0) / (((q3 * t2 + q2) * t2 + q1) * t2 + 1.0);
            return 2.0 * t * w;
        }
        return Log(1.0 + a);
    } catch (...) {
        trail.PassOn();
    }
}

namespace {
// Tables shared by erf and erfc1.
constexpr double c = .564189583547756e0;
// Highest power first, as in the other tables. The last entry is 2 / sqrt(pi) - 1; SmallRatio adds
// the missing 1.
constexpr double ea[5] = {.771058495001320e-04, -.133733772997339e-02, .323076579225834e-01,
                          .479137145607681e-01, .128379167095513e+00};
constexpr double eb[3] = {.301048631703895e-02, .538971687740286e-01, .375795757275549e+00};
constexpr double ep[8] = {-1.36864857382717e-07, 5.64195517478974e-01, 7.21175825088309e+00,
                          4.31622272220567e+01,  1.52989285046940e+02, 3.39320816734344e+02,
                          4.51918953711873e+02,  3.00459261020162e+02};
constexpr double eq[8] = {1.00000000000000e+00, 1.27827273196294e+01, 7.70001529352295e+01,
                          2.77585444743988e+02, 6.38980264465631e+02, 9.31354094850610e+02,
                          7.90950925327898e+02, 3.00459260956983e+02};
constexpr double er[5] = {2.10144126479064e+00, 2.62370141675169e+01, 2.13688200555087e+01,
                          4.65807828718470e+00, 2.82094791773523e-01};
constexpr double es[4] = {9.41537750555460e+01, 1.87114811799590e+02, 9.90191814623914e+01,
                          1.80124575948747e+01};

// x * A(x^2)/B(x^2) for |x| <= 0.5.
inline double SmallRatio(double t) {
    double top = (((ea[0] * t + ea[1]) * t + ea[2]) * t + ea[3]) * t + ea[4] + 1.0;
    double bot = ((eb[0] * t + eb[1]) * t + eb[2]) * t + 1.0;
    return top / bot;
}
// Approximates exp(ax^2) * erfc(ax) for 0.5 < ax <= 4; callers wanting erfc itself multiply by
// exp(-ax^2).
inline double MiddleRatio(double ax) {
    double top = ep[0], bot = eq[0];
    for (int i = 1; i < 8; ++i) {
        top = top * ax + ep[i];
        bot = bot * ax + eq[i];
    }
    return top / bot;
}
// Correction term for large |x|, with t = 1 / x^2: (c - t * TailRatio(t)) / |x| is again the
// scaled erfc, and c is 1 / sqrt(pi).
inline double TailRatio(double t) {
    double top = (((er[0] * t + er[1]) * t + er[2]) * t + er[3]) * t + er[4];
    double bot = (((es[0] * t + es[1]) * t + es[2]) * t + es[3]) * t + 1.0;
    return top / bot;
}
} // namespace

double erf(double x) {
    const qel::Trail trail("qeldist.m_MathUtil.erf");
    try {
        double ax = std::fabs(x);
        // The factor x carries the sign, so this branch needs no reflection.
        if (ax <= 0.5) return x * SmallRatio(x * x);
        double r;
        if (ax <= 4.0) {
            // Forms 1 - erfc(|x|); the sign of x is put back at the end.
            r = 0.5 + (0.5 - std::exp(-x * x) * MiddleRatio(ax));
        } else if (ax < 5.8) {
            double x2 = x * x;
            double t = 1.0 / x2;
            r = (c - t * TailRatio(t)) / ax;
            r = 0.5 + (0.5 - std::exp(-x2) * r);
        } else {
            // From 5.8 on erfc(|x|) is at most about 2.4e-16, so the result is taken as 1 with the
            // sign of x.
            return sign(1.0, x);
        }
        return x < 0.0 ? -r : r;
    } catch (...) {
        trail.PassOn();
    }
}

// Returns erfc(x) for ind = 0 and exp(x * x) * erfc(x) otherwise. Beyond |x| = 0.5 the scaled
// value for |x| comes first, then the scaling and the sign of x are settled at the end.
double erfc1(int ind, double x) {
    const qel::Trail trail("qeldist.m_MathUtil.erfc1");
    try {
        double ax = std::fabs(x);
        if (ax <= 0.5) {
            double t = x * x;
            // Uses the signed x, so negative arguments are complete here: x = -0.5 gives about
            // 1.52.
            double r = 0.5 + (0.5 - x * SmallRatio(t));
            if (ind != 0) r = Exp(t) * r;
            return r;
        }
        double r;
        if (ax <= 4.0) {
            r = MiddleRatio(ax);
        } else {
            if (x <= -5.6) {
                // erfc is 2 to working precision; the scaled form grows as exp(x*x).
                if (ind != 0) return Fin(2.0 * Exp(x * x));
                return 2.0;
            }
            // erfc would underflow once x * x passes about 708.39, near x = 26.6. Testing x > 100
            // first keeps the square from overflowing. The scaled form has no such limit and
            // carries on.
            if (ind == 0 && (x > 100.0 || x * x > -exparg(1))) return 0.0;
            // Squaring the reciprocal avoids an overflowing x * x for huge x.
            double t = (1.0 / x) * (1.0 / x);
            r = (c - t * TailRatio(t)) / ax;
        }
        if (ind != 0) {
            // Reflection erfc(x) = 2 - erfc(-x), with both sides multiplied by exp(x * x).
            if (x < 0.0) r = Fin(2.0 * Exp(x * x)) - r;
            return r;
        }
        // Removes the scaling before the reflection, which here applies to plain erfc.
        r = std::exp(-x * x) * r;
        if (x < 0.0) r = 2.0 - r;
        return r;
    } catch (...) {
        trail.PassOn();
    }
}

} // namespace qeldist::m_MathUtil
