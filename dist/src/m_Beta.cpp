// m_Beta: the incomplete beta ratio and the beta family.
//
// References: A. R. DiDonato and A. H. Morris, "Algorithm 708: Significant
// digit computation of the incomplete beta function ratios", ACM TOMS 18(3)
// 1992, 360-373 (bratio and its workers bpser, bup, bfrac, bgrat, basym,
// apser, fpser, grat1, brcomp, brcmp1, betaln, algdiv, bcorr, gsumln, psi,
// rlog1, esum); the entry cdfbet/cumbet of DCDFLIB (Brown, Lovato, Russell).
// psi is W. J. Cody, A. J. Strecok and H. C. Thacher, Math. Comp. 27 (1973).
// Coefficients are the published ones; the decimal constants carry 15 digits.
// Departures: infinities and NaNs raise instead of escaping (Checked.h); only
// mode 1 of cdfbet is implemented; BetaCDF takes a z outside [0, 1] as the end
// it lies beyond instead of reporting cdfbet's status.
// Accuracy against the 50-digit table tests/data/beta_ref.csv: see m_Beta_test.cpp.
#include <qeldist/m_Beta.h>

#include <algorithm>
#include <cmath>

#include <qeldist/Truncation.h>
#include <qeldist/m_Gamma.h>
#include <qeldist/m_MathUtil.h>

#include "Checked.h"
#include "Kernels.h"

namespace qeldist::m_Beta {

using namespace qeldist::detail;
using m_Gamma::gam1;
using m_Gamma::gamln;
using m_Gamma::gamln1;
using m_MathUtil::alnrel;
using m_MathUtil::dmax1;
using m_MathUtil::dmin1;
using m_MathUtil::erfc1;
using m_MathUtil::exparg;
using m_MathUtil::rexp;
using m_MathUtil::spmpar;

namespace {
// Stirling correction coefficients shared by algdiv and bcorr.
constexpr double c0 = .833333333333333e-01, c1 = -.277777777760991e-02, c2 = .793650666825390e-03,
                 c3 = -.595202931351870e-03, c4 = .837308034031215e-03, c5 = -.165322962780713e-02;

// del(b) - del(a + b) of the Stirling remainder, with x = b/(a + b) (or its
// partner) and c the factor that the published routines fold in.
inline double DelDifference(double b, double c, double x) {
    // The sums s3 to s11 are built by Horner steps: s5 = 1 + x + x^2 s3 is 1 + x + x^2 + x^3 +
    // x^4, and so on. For x = 0.5, s3 is 1.75.
    double x2 = x * x;
    // s_n = (1 - x^n)/(1 - x)
    double s3 = 1.0 + (x + x2);
    double s5 = 1.0 + (x + x2 * s3);
    double s7 = 1.0 + (x + x2 * s5);
    double s9 = 1.0 + (x + x2 * s7);
    double s11 = 1.0 + (x + x2 * s9);
    double t = (1.0 / b) * (1.0 / b);
    double w = ((((c5 * s11 * t + c4 * s9) * t + c3 * s7) * t + c2 * s5) * t + c1 * s3) * t + c0;
    // Both callers pass c = 1 - x, the factor taken out of each 1 - x^n. Multiplying by it here
    // avoids subtracting two nearly equal remainders when a is small beside b.
    return w * (c / b);
}
} // namespace

double esum(int mu, double x) {
    // The trail carries the routine's name for the error path. PassOn has to leave by throwing,
    // since no value is returned after it; the same pattern closes the routines below.
    const qel::Trail trail("qeldist.m_Beta.esum");
    try {
        // exp(mu + x) without needless overflow: add first only when the signs differ.
        if (x > 0.0) {
            if (mu <= 0) {
                // With mu = -700 and x = 710, exp(x) alone would overflow, but the sum 10 is
                // harmless. A sum below 0 falls through to the product.
                double w = mu + x;
                if (w >= 0.0) return Exp(w);
            }
        } else if (mu >= 0) {
            double w = mu + x;
            // The exponent is at most 0 here, so the result can't exceed 1 and the plain exp needs
            // no overflow check.
            if (w <= 0.0) return std::exp(w);
        }
        return Fin(Exp(static_cast<double>(mu)) * Exp(x));
    } catch (...) {
        trail.PassOn();
    }
}

// x - ln(1 + x) for x > -1. Near 0 the two terms almost cancel, so the middle range goes to a
// kernel on a small argument h, and the direct formula serves the rest.
double rlog1(double x) {
    const qel::Trail trail("qeldist.m_Beta.rlog1");
    try {
        constexpr double a = .566749439387324e-01, b = .456512608815524e-01;
        if (x < -0.39 || x > 0.57) {
            // Adding 1 in two halves is a guard on the last digits of 1 + x.
            double w = (x + 0.5) + 0.5;
            return x - Log(w);
        }
        double h, w1;
        if (x < -0.18) {
            // Here 1 + x = 0.7(1 + h), so x = -0.3 becomes h = 0. w1 makes up the difference
            // between the function at x and at h.
            h = (x + 0.3) / 0.7;
            w1 = a - h * 0.3;
        } else if (x > 0.18) {
            // The matching shift on the positive side: 1 + x = (4/3)(1 + h), so x = 1/3 becomes h
            // = 0. In both shifted ranges |h| stays below 0.18.
            h = 0.75 * x - 0.25;
            w1 = b + h / 3.0;
        } else {
            h = x;
            w1 = 0.0;
        }
        return RlogKernel(h, w1);
    } catch (...) {
        trail.PassOn();
    }
}

// Digamma function. Arguments below 0.5 are reflected to 1 - x, with the cotangent term kept in
// aug; then a rational form serves up to 3 and an asymptotic one above. A returned 0 also stands
// for no value: at a pole, or for a negative argument too large to split.
double psi(double xx) {
    const qel::Trail trail("qeldist.m_Beta.psi");
    try {
        constexpr double dx0 = 1.46163214496836; // root of psi, 15 digits
        constexpr double piov4 = .785398163397448e0;
        constexpr double p1[7] = {.895385022981970e-02, .477762828042627e+01, .142441585084029e+03,
                                  .118645200713425e+04, .363351846806499e+04, .413810161269013e+04,
                                  .130560269827897e+04};
        constexpr double q1[6] = {.448452573429826e+02, .520752771467162e+03, .221000799247830e+04,
                                  .364127349079381e+04, .190831076596300e+04, .691091682714533e-05};
        constexpr double p2[4] = {-.212940445131011e+01, -.701677227766759e+01, -.448616543918019e+01,
                                  -.648157123766197e+00};
        constexpr double q2[4] = {.322703493791143e+02, .892920700481861e+02, .546117738103215e+02,
                                  .777788548522962e+01};
        double xmax1 = static_cast<double>(m_MathUtil::ipmpar(3));
        // The smaller of two ceilings. It bounds w before the cast to long below, and marks where
        // the correction to ln x is dropped.
        xmax1 = dmin1(xmax1, 1.0 / spmpar(1));
        constexpr double xsmall = 1.e-9;
        double x = xx, aug = 0.0;
        if (x < 0.5) {
            // Reflection: psi(1 - x) - pi*cot(pi*x).
            if (std::fabs(x) <= xsmall) {
                // psi has a pole at 0, so this 0 is a signal and not a function value.
                if (x == 0.0) return 0.0;
                // This close to 0, pi*cot(pi*x) is 1/x to working accuracy, which spares the
                // reduction below.
                aug = -(1.0 / x);
            } else {
                // sgn holds pi/4 with the sign the cotangent term needs; the factor 4 further down
                // turns it into pi. w becomes |x|.
                double w = -x, sgn = piov4;
                if (w <= 0.0) {
                    w = -w;
                    sgn = -sgn;
                }
                if (w >= xmax1) return 0.0;
                // The cotangent of pi*x repeats with period 1, so the whole part of w can go. What
                // is left is split into a quarter number nq from 0 to 3 and a position w inside
                // that quarter.
                long nq = static_cast<long>(w);
                w -= static_cast<double>(nq);
                nq = static_cast<long>(w * 4.0);
                w = 4.0 * (w - static_cast<double>(nq) * .25);
                long n = nq / 2;
                // In odd quarters the position is measured from the far end, which keeps z between
                // 0 and pi/4, where sine and cosine are accurate.
                if (n + n != nq) w = 1.0 - w;
                double z = piov4 * w;
                long m = n / 2;
                // The second half of the period, quarters 2 and 3, has the opposite sign.
                if (m + m != n) sgn = -sgn;
                n = (nq + 1) / 2;
                m = n / 2;
                m += m;
                // The outer quarters 0 and 3 use the cotangent, the middle ones the tangent. For x
                // = 0.25: nq = 1, z = pi/4, the tangent is 1 and aug = -pi, so psi(0.25) =
                // psi(0.75) - pi.
                if (m == n) {
                    // z is 0 here when x is a negative whole number, another pole; dividing by
                    // sin(z) has to be avoided.
                    if (z == 0.0) return 0.0;
                    aug = sgn * (std::cos(z) / std::sin(z) * 4.0);
                } else {
                    aug = sgn * (std::sin(z) / std::cos(z) * 4.0);
                }
            }
            x = 1.0 - x;
        }
        if (x <= 3.0) {
            double den = x, upper = p1[0] * x;
            for (int i = 1; i <= 5; ++i) {
                den = (den + q1[i - 1]) * x;
                upper = (upper + p1[i]) * x;
            }
            den = (upper + p1[6]) / (den + q1[5]);
            // The root of psi is kept as an explicit factor, so the rational part goes smoothly to
            // 0 there instead of losing its digits by cancellation.
            return den * (x - dx0) + aug;
        }
        if (x < xmax1) {
            // For 3 < x < xmax1 the correction to ln x is -1/(2x) plus a rational function of
            // 1/x^2. It joins the reflection term already in aug.
            double w = 1.0 / (x * x);
            double den = w, upper = p2[0] * w;
            for (int i = 1; i <= 3; ++i) {
                den = (den + q2[i - 1]) * w;
                upper = (upper + p2[i]) * w;
            }
            aug = upper / (den + q2[3]) - 0.5 / x + aug;
        }
        return aug + Log(x);
    } catch (...) {
        trail.PassOn();
    }
}

// del(a0) + del(b0) - del(a0 + b0), where del is the Stirling remainder of ln Gamma. Both
// arguments must be large; the callers here pass at least 8, since the series in 1/a^2 is an
// asymptotic one.
double bcorr(double a0, double b0) {
    const qel::Trail trail("qeldist.m_Beta.bcorr");
    try {
        // Sorting makes the result symmetric in its arguments and keeps h at or below 1.
        double a = dmin1(a0, b0), b = dmax1(a0, b0);
        double h = a / b;
        double c = h / (1.0 + h);
        double x = 1.0 / (1.0 + h);
        double w = DelDifference(b, c, x);
        double t = (1.0 / a) * (1.0 / a);
        // The polynomial over a is del of the smaller argument; w already holds the difference of
        // the other two remainders.
        return (((((c5 * t + c4) * t + c3) * t + c2) * t + c1) * t + c0) / a + w;
    } catch (...) {
        trail.PassOn();
    }
}

// ln(Gamma(b)/Gamma(a + b)) for b of at least 8. It works from the Stirling form directly, so two
// large log gammas need not be subtracted from each other.
double algdiv(double a, double b) {
    const qel::Trail trail("qeldist.m_Beta.algdiv");
    try {
        double h, c, x, d;
        // Either way x = b/(a + b), c = a/(a + b) and d = a + b - 0.5. The branch merely forms
        // them from a ratio h no greater than 1.
        if (a > b) {
            h = b / a;
            c = 1.0 / (1.0 + h);
            x = h / (1.0 + h);
            d = a + (b - 0.5);
        } else {
            h = a / b;
            c = h / (1.0 + h);
            x = 1.0 / (1.0 + h);
            d = b + (a - 0.5);
        }
        double w = DelDifference(b, c, x);
        double u = d * alnrel(a / b);
        double v = a * (Log(b) - 1.0);
        // The smaller of u and v comes off first, which keeps rounding down when the other one
        // dominates.
        if (u > v) return (w - v) - u;
        return (w - u) - v;
    } catch (...) {
        trail.PassOn();
    }
}

// ln Gamma(a + b) for a and b between 1 and 2, the range betaln reduces to.
double gsumln(double a, double b) {
    const qel::Trail trail("qeldist.m_Beta.gsumln");
    try {
        // x runs from 0 to 2, and the sought value is ln Gamma(2 + x). Each branch applies Gamma(t
        // + 1) = t Gamma(t) until gamln1, which is ln Gamma(1 + t), gets an argument of at most
        // 1.25. For a = b = 2, x = 2 and the last branch gives gamln1(1) + ln 6 = ln 6, which is
        // ln Gamma(4).
        double x = a + b - 2.e0;
        if (x <= 0.25) return gamln1(1.0 + x);
        if (x <= 1.25) return gamln1(x) + alnrel(x);
        return gamln1(x - 1.0) + Log(x * (1.0 + x));
    } catch (...) {
        trail.PassOn();
    }
}

// ln B(a0, b0). With both shapes at 8 or more it uses the Stirling form; otherwise shapes above 2
// are stepped down into 1 to 2 by recurrence, and algdiv takes over whenever the larger shape is
// at least 8.
double betaln(double a0, double b0) {
    const qel::Trail trail("qeldist.m_Beta.betaln");
    try {
        constexpr double e = .918938533204673e0; // 0.5*ln(2 pi)
        double a = dmin1(a0, b0), b = dmax1(a0, b0);
        if (a >= 8.0) {
            double w = bcorr(a, b);
            double h = a / b;
            double c = h / (1.0 + h);
            // u is -(a - 0.5) ln(a/(a + b)) and v is b ln(1 + a/b), the two large parts of -ln B;
            // the smaller is subtracted first.
            double u = -((a - 0.5) * Log(c));
            double v = b * alnrel(h);
            if (u > v) return (((-(0.5 * Log(b)) + e) + w) - v) - u;
            return (((-(0.5 * Log(b)) + e) + w) - u) - v;
        }
        if (a < 1.0) {
            // From b = 8 on, algdiv replaces the difference of the two log gammas, which would
            // cancel more and more as b grows.
            if (b < 8.0) return gamln(a) + (gamln(b) - gamln(a + b));
            return gamln(a) + algdiv(a, b);
        }
        // w becomes the logarithm of the product left by reducing a. It stays 0 if a is already at
        // most 2 and just b needs reducing.
        double w = 0.0;
        if (a <= 2.0) {
            if (b <= 2.0) return gamln(a) + gamln(b) - gsumln(a, b);
            if (b >= 8.0) return gamln(a) + algdiv(a, b);
        } else if (b > 1000.0) {
            // Reduce a when b is large.
            int n = static_cast<int>(a - 1.0);
            // Each step uses B(a + 1, b) = B(a, b) a/(a + b). The factor 1/b is left out of the
            // product and restored as n ln b, so w can't underflow for a huge b.
            w = 1.0;
            for (int i = 1; i <= n; ++i) {
                a -= 1.0;
                w *= a / (1.0 + a / b);
            }
            return (Log(w) - n * Log(b)) + (gamln(a) + algdiv(a, b));
        } else {
            int n = static_cast<int>(a - 1.0);
            // The same steps for moderate b, with 1/b kept in the product. For B(3, 4), a goes 3,
            // 2, 1 and the factors 1/3 and 1/5 give 1/15.
            w = 1.0;
            for (int i = 1; i <= n; ++i) {
                a -= 1.0;
                double h = a / b;
                w *= h / (1.0 + h);
            }
            w = Log(w);
            if (b >= 8.0) return w + gamln(a) + algdiv(a, b);
        }
        // Reduce b when b < 8.
        int n = static_cast<int>(b - 1.0);
        // Reducing b uses the mirrored recurrence, with a already at its final value. Continuing
        // B(3, 4) with a = 1: factors 3/4, 2/3 and 1/2 give 1/4, so the whole is 1/15 * 1/4 =
        // 1/60.
        double z = 1.0;
        for (int i = 1; i <= n; ++i) {
            b -= 1.0;
            z *= b / (a + b);
        }
        return w + Log(z) + (gamln(a) + (gamln(b) - gsumln(a, b)));
    } catch (...) {
        trail.PassOn();
    }
}

namespace {
// ln x and ln y for x + y = 1, each taken from the smaller of the two.
inline void LogPair(double x, double y, double& lnx, double& lny) {
    // alnrel(t) is ln(1 + t), so the logarithm of the value near 1 comes from its small partner
    // and keeps digits that 1 - x may have lost. Between the two cut-offs neither value is near 1.
    if (x <= 0.375) {
        lnx = Log(x);
        lny = alnrel(-x);
    } else if (y <= 0.375) {
        lnx = alnrel(-y);
        lny = Log(y);
    } else {
        lnx = Log(x);
        lny = Log(y);
    }
}

// x^a y^b / B(a, b) (times exp(mu) when scaled) for a, b >= 8, by the
// expansion about the mode (TOMS 708).
inline double LargeBoth(double a, double b, double x, double y, bool scaled, int mu) {
    constexpr double cnst = .398942280401433e0; // 1/sqrt(2 pi)
    double h, x0, y0, lambda;
    // x0 = a/(a + b) and y0 = b/(a + b) are the centre of the expansion. lambda is a - (a + b)x in
    // both branches, written through y when a > b; it is 0 at the centre.
    if (a > b) {
        h = b / a;
        x0 = 1.0 / (1.0 + h);
        y0 = h / (1.0 + h);
        lambda = (a + b) * y - b;
    } else {
        h = a / b;
        x0 = h / (1.0 + h);
        y0 = 1.0 / (1.0 + h);
        lambda = a - (a + b) * x;
    }
    double e = -(lambda / a);
    // e equals x/x0 - 1, so u is e - ln(1 + e) by either route, and v is the same for y/y0. Both
    // are at least 0, so the exponential below is at most 1 before scaling.
    double u = std::fabs(e) > 0.6 ? e - Log(x / x0) : rlog1(e);
    e = lambda / b;
    double v = std::fabs(e) > 0.6 ? e - Log(y / y0) : rlog1(e);
    double z = scaled ? esum(mu, -(a * u + b * v)) : std::exp(-(a * u + b * v));
    // For a = b = 10 and x = y = 0.5: lambda = 0, z = 1, b*x0 = 5, and 0.3989 * 2.236 *
    // exp(-0.0125) gives about 0.881.
    return Fin(cnst * std::sqrt(b * x0) * z * std::exp(-bcorr(a, b)));
}

// The shared body of brcomp (scaled = false) and brcmp1.
double Brcomp(double a, double b, double x, double y, bool scaled, int mu) {
    // The exponential that differs between the two entries: esum folds mu in before it can
    // overflow or underflow on its own.
    auto ex = [&](double z) { return scaled ? esum(mu, z) : Exp(z); };
    // Must come before LogPair, which would take the logarithm of 0.
    if (x == 0.0 || y == 0.0) return 0.0;
    double a0 = dmin1(a, b);
    if (a0 >= 8.0) return LargeBoth(a, b, x, y, scaled, mu);
    double lnx, lny;
    LogPair(x, y, lnx, lny);
    double z = a * lnx + b * lny;
    if (a0 >= 1.0) return ex(z - betaln(a, b));
    double b0 = dmax1(a, b);
    if (b0 >= 8.0) {
        // Gamma(a0) is written as Gamma(1 + a0)/a0. That puts a0 outside the exponential and keeps
        // accuracy when a0 is tiny.
        double u = gamln1(a0) + algdiv(a0, b0);
        return Fin(a0 * ex(z - u));
    }
    if (b0 <= 1.0) {
        double r = ex(z);
        if (r == 0.0) return 0.0;
        double apb = a + b;
        // 1 + gam1(t) is 1/Gamma(1 + t), and zz is 1/Gamma(1 + a + b), with one recurrence step if
        // a + b > 1 to keep gam1's argument at or below 1. For a = b = 1: zz = 1/2, c = 2, and the
        // result is r * 2/2 = r, as B(1, 1) = 1 requires.
        double zz = apb > 1.0 ? (1.0 + gam1(apb - 1.0)) / apb : 1.0 + gam1(apb);
        double c = (1.0 + gam1(a)) * (1.0 + gam1(b)) / zz;
        return Fin(r * (a0 * c) / (1.0 + a0 / b0));
    }
    // 1 < b0 < 8
    double u = gamln1(a0);
    // b0 is stepped down into 1 to 2 and the factors are gathered in c. For a0 = 0.5 and b0 = 3.5:
    // n = 2 and c = (2.5/3)(1.5/2) = 0.625.
    int n = static_cast<int>(b0 - 1.0);
    if (n >= 1) {
        double c = 1.0;
        for (int i = 1; i <= n; ++i) {
            b0 -= 1.0;
            c *= b0 / (a0 + b0);
        }
        u = Log(c) + u;
    }
    z -= u;
    // One more step takes b0 into 0 to 1 for gam1. Its factor isn't added to c, because t is
    // formed for 1 + a0 + b0 and already accounts for it.
    b0 -= 1.0;
    double apb = a0 + b0;
    double t = apb > 1.0 ? (1.0 + gam1(apb - 1.0)) / apb : 1.0 + gam1(apb);
    return Fin(a0 * ex(z) * (1.0 + gam1(b0)) / t);
}
} // namespace

// x^a y^b / B(a, b), the leading factor of the continued fraction in bfrac. x + y must be 1.
double brcomp(double a, double b, double x, double y) {
    const qel::Trail trail("qeldist.m_Beta.brcomp");
    try {
        return Brcomp(a, b, x, y, false, 0);
    } catch (...) {
        trail.PassOn();
    }
}

// exp(mu) times brcomp. bup uses it to cancel the exp(-mu) it puts on its own terms.
double brcmp1(int mu, double a, double b, double x, double y) {
    const qel::Trail trail("qeldist.m_Beta.brcmp1");
    try {
        return Brcomp(a, b, x, y, true, mu);
    } catch (...) {
        trail.PassOn();
    }
}

double fpser(double a, double b, double x, double eps) {
    const qel::Trail trail("qeldist.m_Beta.fpser");
    try {
        // I_x(a, b) for b tiny; 1/B(a, b) is then b.
        double r = 1.0;
        // For a smaller a, x^a is taken as 1 and r stays as set.
        if (a > 1.e-3 * eps) {
            double t = a * Log(x);
            // Below exparg(1) the power would underflow, and the whole ratio with it.
            if (t < exparg(1)) return 0.0;
            r = std::exp(t);
        }
        r = b / a * r;
        // The sum is multiplied by a at the end, so a term of size eps/a changes the result by
        // about eps relative to 1.
        double tol = eps / a;
        double an = a + 1.0, t = x, s = t / an, c;
        do {
            an += 1.0;
            t = x * t;
            c = t / an;
            s += c;
        } while (std::fabs(c) > tol);
        return Fin(r * (1.0 + a * s));
    } catch (...) {
        trail.PassOn();
    }
}

// The complement 1 - I_x(a, b) for a negligible beside b. bratio calls it with b*x at most 1 and x
// at most 0.5, which the shrinking terms rely on.
double apser(double a, double b, double x, double eps) {
    const qel::Trail trail("qeldist.m_Beta.apser");
    try {
        constexpr double g = .577215664901533e0; // Euler's constant
        double bx = b * x;
        double t = x - bx;
        // For very large b, psi(b) is replaced by ln b, which merges with ln x into Log(bx).
        double c = (b * eps <= 2.e-2) ? Log(x) + psi(b) + g + t : Log(bx) + g + t;
        double tol = 5.0 * eps * std::fabs(c);
        double j = 1.0, s = 0.0, aj;
        do {
            j += 1.0;
            // Multiplies the term by x(1 - b/j). The j = 1 term, x - bx, is already in c, so the
            // sum starts at j = 2.
            t *= x - bx / j;
            aj = t / j;
            s += aj;
        } while (std::fabs(aj) > tol);
        return -(a * (c + s));
    } catch (...) {
        trail.PassOn();
    }
}

// Power series for I_x(a, b): a leading factor r times 1 + a*sum. It suits b <= 1 or a small b*x,
// and bratio sends it just such cases.
double bpser(double a, double b, double x, double eps) {
    const qel::Trail trail("qeldist.m_Beta.bpser");
    try {
        if (x == 0.0) return 0.0;
        // The factor x^a / (a B(a, b)).
        double r;
        double a0 = dmin1(a, b);
        if (a0 >= 1.0) {
            double z = a * Log(x) - betaln(a, b);
            r = Exp(z) / a;
        } else {
            double b0 = dmax1(a, b);
            if (b0 >= 8.0) {
                // The Gamma bookkeeping of the branches below follows Brcomp, but without the
                // power of y and with a division by a; hence a0/a, which is 1 when a is the
                // smaller shape.
                double u = gamln1(a0) + algdiv(a0, b0);
                double z = a * Log(x) - u;
                r = a0 / a * Exp(z);
            } else if (b0 > 1.0) {
                double u = gamln1(a0);
                int m = static_cast<int>(b0 - 1.0);
                if (m >= 1) {
                    double c = 1.0;
                    for (int i = 1; i <= m; ++i) {
                        b0 -= 1.0;
                        c *= b0 / (a0 + b0);
                    }
                    u = Log(c) + u;
                }
                double z = a * Log(x) - u;
                b0 -= 1.0;
                double apb = a0 + b0;
                double t = apb > 1.0 ? (1.0 + gam1(apb - 1.0)) / apb : 1.0 + gam1(apb);
                r = Fin(Exp(z) * (a0 / a) * (1.0 + gam1(b0)) / t);
            } else {
                r = Pow(x, a);
                if (r == 0.0) return 0.0;
                double apb = a + b;
                double z = apb > 1.0 ? (1.0 + gam1(apb - 1.0)) / apb : 1.0 + gam1(apb);
                double c = (1.0 + gam1(a)) * (1.0 + gam1(b)) / z;
                r = Fin(r * (c * (b / apb)));
            }
        }
        // With a this small, a*sum can't change r at working accuracy.
        if (r == 0.0 || a <= 0.1 * eps) return r;
        // The series.
        double tol = eps / a;
        double n = 0.0, sum = 0.0, c = 1.0, w;
        do {
            n += 1.0;
            // Multiplies by (1 - b/n)x, so a whole b ends the series exactly. For a = 1, b = 2, x
            // = 0.5: r = 1, the terms are -0.25 and 0, and the result is 0.75 = 1 - 0.5^2.
            c *= (0.5 + (0.5 - b / n)) * x;
            w = c / (a + n);
            sum += w;
        } while (std::fabs(w) > tol);
        return Fin(r * (1.0 + a * sum));
    } catch (...) {
        trail.PassOn();
    }
}

// I_x(a, b) - I_x(a + n, b) for a whole n >= 1, as a finite sum of n terms, each got from the one
// before. bratio uses it to move a shape by whole steps into a range another method can handle.
double bup(double a, double b, double x, double y, int n, double eps) {
    const qel::Trail trail("qeldist.m_Beta.bup");
    try {
        // Scaling exp(-mu) keeps the terms representable when they are large.
        double apb = a + b, ap1 = a + 1.0;
        int mu = 0;
        double d = 1.0;
        if (n != 1 && a >= 1.0 && apb >= 1.1 * ap1) {
            // mu is the largest scale that both exp(mu) and exp(-mu) can hold. brcmp1 multiplies
            // by exp(mu) and the terms start from exp(-mu), so the two cancel in r * w.
            mu = static_cast<int>(std::fabs(exparg(1)));
            int k = static_cast<int>(exparg(0));
            if (k < mu) mu = k;
            d = std::exp(-static_cast<double>(mu));
        }
        double r = brcmp1(mu, a, b, x, y) / a;
        if (n == 1 || r == 0.0) return r;
        int nm1 = n - 1;
        double w = d;
        // k: the index of the largest term.
        int k = 0;
        // If b <= 1 the ratio of successive terms is below 1 from the start, so nothing grows and
        // k stays 0.
        if (b > 1.0) {
            if (y <= 1.e-4) {
                k = nm1;
            } else {
                // Terms grow up to index rr. For a = 2, b = 11 and x = y = 0.5, rr = 8: the step
                // to term 8 has ratio (20/10) * 0.5 = 1 and the next 0.95. For y near 0 the
                // quotient would be huge, so all terms are taken.
                double rr = (b - 1.0) * x / y - a;
                if (rr >= 1.0) {
                    k = nm1;
                    if (rr < static_cast<double>(nm1)) k = static_cast<int>(rr);
                }
            }
        }
        // Increasing terms first, then the rest until they no longer matter.
        for (int i = 1; i <= k; ++i) {
            double l = i - 1;
            d = (apb + l) / (ap1 + l) * x * d;
            w += d;
        }
        if (k != nm1) {
            for (int i = k + 1; i <= nm1; ++i) {
                double l = i - 1;
                d = (apb + l) / (ap1 + l) * x * d;
                w += d;
                // Stopping is allowed only past the peak; while terms still grow, a small one says
                // nothing about those to come.
                if (d <= eps * w) break;
            }
        }
        return Fin(r * w);
    } catch (...) {
        trail.PassOn();
    }
}

// Continued fraction for I_x(a, b) with both shapes above 1. lambda is (a + b)y - b and must not
// be negative, which bratio ensures by swapping the tails.
double bfrac(double a, double b, double x, double y, double lambda, double eps) {
    const qel::Trail trail("qeldist.m_Beta.bfrac");
    try {
        double r0 = brcomp(a, b, x, y);
        if (r0 == 0.0) return 0.0;
        double c = 1.0 + lambda;
        double ba = b / a;
        double cc1 = 1.0 + 1.0 / a;
        double yp1 = y + 1.0;
        // an/bn and anp1/bnp1 are successive convergents. r starts as the first, 1/(c/cc1).
        double n = 0.0, p = 1.0, s = a + 1.0, an = 0.0, bn = 1.0, anp1 = 1.0, bnp1 = c / cc1;
        double r = cc1 / c;
        for (;;) {
            n += 1.0;
            double t = n / a;
            double w = n * (b - n) * x;
            double e = a / s;
            double alpha = p * (p + ba) * e * e * (w * x);
            e = (1.0 + t) / (cc1 + t + t);
            double beta = n + w / s + e * (c + n * yp1);
            p = 1.0 + t;
            s += 2.0;
            // The three-term recurrence, first for the numerators and then for the denominators;
            // both need the same alpha and beta, so t is reused once beta is formed.
            t = alpha * an + beta * anp1;
            an = anp1;
            anp1 = t;
            t = alpha * bn + beta * bnp1;
            bn = bnp1;
            bnp1 = t;
            double rprev = r;
            r = Div(anp1, bnp1);
            if (std::fabs(r - rprev) <= eps * r) break;
            // Rescale to keep the recurrences in range.
            an /= bnp1;
            bn /= bnp1;
            anp1 = r;
            bnp1 = 1.0;
        }
        return Fin(r0 * r);
    } catch (...) {
        trail.PassOn();
    }
}

// The incomplete gamma ratios p and q = 1 - p for bgrat, with r = exp(-x) x^a / Gamma(a) handed in
// by the caller. bgrat's shape there is at most 1.
void grat1(double a, double x, double r, double& p, double& q, double eps) {
    const qel::Trail trail("qeldist.m_Beta.grat1");
    try {
        if (a * x == 0.0) {
            // One of a and x is 0. x = 0 gives p = 0, also when a is 0 too; a = 0 with x > 0 gives
            // p = 1.
            if (x <= a) {
                p = 0.0;
                q = 1.0;
            } else {
                p = 1.0;
                q = 0.0;
            }
            return;
        }
        if (a == 0.5) {
            GammaHalf(x, p, q);
            return;
        }
        if (x < 1.1) {
            GammaSmallX(a, x, 0.1 * eps / (a + 1.0), p, q);
            return;
        }
        GammaContinuedFraction(a, x, r, eps, p, q);
    } catch (...) {
        trail.PassOn();
    }
}

// Adds I_x(a, b) to w by an asymptotic expansion for a large and b at most 1. w must hold a value
// on entry, since the result is added to it. If ierr comes back 1 or 2, w is unchanged.
void bgrat(double a, double b, double x, double y, double& w, double eps, int& ierr) {
    const qel::Trail trail("qeldist.m_Beta.bgrat");
    try {
        double c[30], d[30];
        double bm1 = (b - 0.5) - 0.5;
        double nu = a + 0.5 * bm1;
        // y above 0.375 means x is well away from 1, so the plain logarithm will do; otherwise it
        // comes from y to keep its digits.
        double lnx = y > 0.375 ? Log(x) : alnrel(-y);
        double z = -(nu * lnx);
        if (b * z == 0.0) {
            ierr = 1;
            return;
        }
        // r = exp(-z) z^b / Gamma(b)
        double r = b * (1.0 + gam1(b)) * Exp(b * Log(z));
        // Supplies the exp(-z) of the formula, as z = -(a + (b - 1)/2) ln x splits into these two
        // exponents.
        r *= Exp(a * lnx) * Exp(0.5 * bm1 * lnx);
        // Turns u into r Gamma(a + b)/(Gamma(a) nu^b), the factor on the whole sum. The ratio of
        // large gammas goes through algdiv, so a must be at least 8.
        double u = algdiv(b, a) + b * Log(nu);
        u = r * Exp(-u);
        if (u == 0.0) {
            ierr = 1;
            return;
        }
        double p, q;
        grat1(b, z, r, p, q, eps);
        double v = 0.25 * (1.0 / nu) * (1.0 / nu);
        double t2 = 0.25 * lnx * lnx;
        // What w already holds, in units of u. It lets the loop stop early if the tail is small
        // beside the total.
        double l = w / u;
        double j = q / r;
        double sum = j, t = 1.0, cn = 1.0, n2 = 0.0;
        for (int n = 1; n <= 30; ++n) {
            double bp2n = b + n2;
            // The recurrence for j needs n2 and t as they were for the previous term, so both are
            // updated after it.
            j = (bp2n * (bp2n + 1.0) * j + (z + bp2n + 1.0) * t) * v;
            n2 += 2.0;
            t *= t2;
            // cn runs through 1/3!, 1/5!, 1/7!: the first pass divides by 2 * 3, the second by 4 *
            // 5.
            cn /= n2 * (n2 + 1.0);
            c[n - 1] = cn;
            double s = 0.0;
            if (n > 1) {
                double coef = b - n;
                // Each d[n - 1] is built from all earlier c and d, so both arrays are kept; their
                // size matches the loop's limit of 30.
                for (int i = 1; i <= n - 1; ++i) {
                    s += coef * c[i - 1] * d[n - i - 1];
                    coef += b;
                }
            }
            d[n - 1] = bm1 * cn + s / n;
            double dj = d[n - 1] * j;
            sum += dj;
            if (sum <= 0.0) {
                ierr = 2;
                return;
            }
            if (std::fabs(dj) <= eps * (sum + l)) break;
        }
        ierr = 0;
        w += u * sum;
    } catch (...) {
        trail.PassOn();
    }
}

// Asymptotic expansion for two large shapes with x near the mean, lambda >= 0. It sums products of
// d, a power of w0 and j, where d depends on the shape ratio and j on the distance from the mean.
double basym(double a, double b, double lambda, double eps) {
    const qel::Trail trail("qeldist.m_Beta.basym");
    try {
        constexpr double e0 = 1.12837916709551e0; // 2/sqrt(pi)
        constexpr double e1 = .353553390593274e0; // 2^(-3/2)
        constexpr int num = 20;
        // One slot more than num: each pass fills entries n and n + 1, so the last pass, n = 20,
        // reaches the 21st. num has to stay even for this.
        double a0[num + 1], b0[num + 1], c[num + 1], d[num + 1];
        double h, r0, r1, w0;
        // h is the ratio of the smaller shape to the larger.
        if (a < b) {
            h = a / b;
            r0 = 1.0 / (1.0 + h);
            r1 = (b - a) / b;
            w0 = 1.0 / std::sqrt(a * (1.0 + h));
        } else {
            h = b / a;
            r0 = 1.0 / (1.0 + h);
            r1 = (b - a) / a;
            w0 = 1.0 / std::sqrt(b * (1.0 + h));
        }
        // The same exponent as in LargeBoth. At the mean it is 0 and t is 1; far out t underflows
        // and the ratio is 0.
        double f = a * rlog1(-(lambda / a)) + b * rlog1(lambda / b);
        double t = std::exp(-f);
        if (t == 0.0) return 0.0;
        double z0 = std::sqrt(f);
        double z = 0.5 * (z0 / e1);
        double z2 = f + f;
        a0[0] = 2.0 / 3.0 * r1;
        c[0] = -(0.5 * a0[0]);
        d[0] = -c[0];
        // erfc1 with 1 as its first argument includes exp(z0^2), so j0 stays in range while the
        // decay sits in t alone.
        double j0 = 0.5 / e0 * erfc1(1, z0);
        double j1 = e1;
        double sum = j0 + d[0] * w0 * j1;
        double s = 1.0, h2 = h * h, hn = 1.0, w = w0, znm1 = z, zn = z2;
        for (int n = 2; n <= num; n += 2) {
            hn = h2 * hn;
            a0[n - 1] = 2.0 * r0 * (1.0 + h * hn) / (n + 2.0);
            int np1 = n + 1;
            s += hn;
            a0[np1 - 1] = 2.0 * r1 * s / (n + 3.0);
            // Computes coefficients for orders n and n + 1 together. b0 is rebuilt for each i
            // because r changes, and its entry m uses just the entries below m.
            for (int i = n; i <= np1; ++i) {
                double r = -(0.5 * (i + 1.0));
                b0[0] = r * a0[0];
                for (int m = 2; m <= i; ++m) {
                    double bsum = 0.0;
                    for (int jj = 1; jj <= m - 1; ++jj) {
                        int mmj = m - jj;
                        bsum += (jj * r - mmj) * a0[jj - 1] * b0[mmj - 1];
                    }
                    b0[m - 1] = r * a0[m - 1] + bsum / m;
                }
                c[i - 1] = b0[i - 1] / (i + 1.0);
                double dsum = 0.0;
                for (int jj = 1; jj <= i - 1; ++jj)
                    dsum += d[i - jj - 1] * c[jj - 1];
                d[i - 1] = -(dsum + c[i - 1]);
            }
            // j0 carries the even orders and j1 the odd ones, each from its own value two orders
            // back; znm1 and zn must therefore be advanced after both.
            j0 = e1 * znm1 + (n - 1.0) * j0;
            j1 = e1 * zn + n * j1;
            znm1 = z2 * znm1;
            zn = z2 * zn;
            // w0 is of the order of 1 over the root of the smaller shape, so each order shrinks by
            // that factor. w is multiplied twice per pass, once for each order.
            w = w0 * w;
            double t0 = d[n - 1] * w * j0;
            w = w0 * w;
            double t1 = d[np1 - 1] * w * j1;
            sum += t0 + t1;
            // Tests both orders together, because one of them alone may be small by chance; r1,
            // for instance, is 0 when a = b.
            if (std::fabs(t0) + std::fabs(t1) <= eps * sum) break;
        }
        double u = std::exp(-bcorr(a, b));
        return Fin(e0 * t * u * sum);
    } catch (...) {
        trail.PassOn();
    }
}

// Sets w = I_x(a, b) and w1 = 1 - w, with y = 1 - x passed separately to keep its digits. It
// checks the input, picks a method by region, computes the value or its complement and takes the
// other from 1. A nonzero ierr names the rejected input, and then w and w1 are both 0.
void bratio(double a, double b, double x, double y, double& w, double& w1, int& ierr) {
    const qel::Trail trail("qeldist.m_Beta.bratio");
    try {
        double eps = spmpar(1);
        w = w1 = 0.0;
        if (a < 0.0 || b < 0.0) {
            ierr = 1;
            return;
        }
        if (a == 0.0 && b == 0.0) {
            ierr = 2;
            return;
        }
        if (x < 0.0 || x > 1.0) {
            ierr = 3;
            return;
        }
        if (y < 0.0 || y > 1.0) {
            ierr = 4;
            return;
        }
        if (std::fabs(x + y - 0.5 - 0.5) > 3.0 * eps) {
            ierr = 5;
            return;
        }
        ierr = 0;
        // An end of the range, or a shape of 0: the ratio is 0 or 1 (undefined for 0 at its own end).
        if (x == 0.0 || y == 0.0 || a == 0.0 || b == 0.0) {
            if (x == 0.0 && a == 0.0) {
                ierr = 6;
            } else if (x != 0.0 && y == 0.0 && b == 0.0) {
                ierr = 7;
            } else {
                // Left here: x = 0 or b = 0 gives 0, while y = 0 or a = 0 gives 1.
                bool one = x != 0.0 && (y == 0.0 || a == 0.0);
                w = one ? 1.0 : 0.0;
                w1 = one ? 0.0 : 1.0;
            }
            return;
        }
        // Tolerances below 1e-15 would ask more than the 15-digit coefficients can give.
        eps = dmax1(eps, 1.e-15);
        if (dmax1(a, b) < 1.e-3 * eps) {
            // Both shapes negligible: the ratio tends to b/(a+b).
            w = b / (a + b);
            w1 = a / (a + b);
            return;
        }

        bool swapped = false;
        double a0 = a, b0 = b, x0 = x, y0 = y;
        // Uses I_x(a, b) = 1 - I_y(b, a). From here on the work is done on a0, b0, x0 and y0, and
        // the two results change places at the very end.
        auto swap = [&] {
            swapped = true;
            a0 = b;
            b0 = a;
            x0 = y;
            y0 = x;
        };
        // Outcomes shared by several regions.
        enum class Way { Done, PowerW, PowerW1, BgratW1, BgratW1NoBup } way = Way::Done;
        int n = 0;
        int ierr1 = 0;

        // The tests run in the published algorithm's order, repeated outcomes included.
        // NOLINTBEGIN(bugprone-branch-clone)
        if (dmin1(a0, b0) <= 1.0) {
            // With one shape at most 1, the swap keeps x0 at or below 0.5, where the series
            // converge quickly.
            if (x > 0.5) swap();
            if (b0 < dmin1(eps, eps * a0)) {
                w = fpser(a0, b0, x0, eps);
                w1 = 0.5 + (0.5 - w);
            } else if (a0 < dmin1(eps, eps * b0) && b0 * x0 <= 1.0) {
                w1 = apser(a0, b0, x0, eps);
                w = 0.5 + (0.5 - w1);
            } else if (dmax1(a0, b0) <= 1.0) {
                if (a0 >= dmin1(0.2, b0) || Pow(x0, a0) <= 0.9) {
                    way = Way::PowerW;
                } else if (x0 >= 0.3) {
                    way = Way::PowerW1;
                } else {
                    // Twenty steps of bup lift b0 above 15, the size bgrat's expansion is used
                    // from.
                    n = 20;
                    way = Way::BgratW1;
                }
            } else if (b0 <= 1.0) {
                way = Way::PowerW;
            } else if (x0 >= 0.3) {
                way = Way::PowerW1;
            } else if (x0 >= 0.1) {
                n = 20;
                way = Way::BgratW1;
            } else if (Pow(x0 * b0, a0) <= 0.7) {
                way = Way::PowerW;
            } else if (b0 > 15.0) {
                way = Way::BgratW1NoBup;
            } else {
                n = 20;
                way = Way::BgratW1;
            }
        } else {
            // Positive if x lies below the mean a/(a + b). For a negative value the other tail is
            // computed, so the methods below meet x0 on the lower side.
            double lambda = a > b ? (a + b) * y - b : a - (a + b) * x;
            if (lambda < 0.0) {
                swap();
                lambda = std::fabs(lambda);
            }
            if (b0 < 40.0 && b0 * x0 <= 0.7) {
                way = Way::PowerW;
            } else if (b0 < 40.0) {
                // Split off the whole part of b0 with bup, the rest by series or bgrat.
                n = static_cast<int>(b0);
                b0 -= n;
                // The remainder must be a positive shape, so a whole b0 gives back one step: 5.5
                // becomes n = 5 and 0.5, while 5 becomes n = 4 and 1.
                if (b0 == 0.0) {
                    n -= 1;
                    b0 = 1.0;
                }
                // With shapes exchanged, bup returns I(a0, b0 + n) - I(a0, b0) at x0. The branches
                // below add I(a0, b0) itself.
                w = bup(b0, a0, y0, x0, n, eps);
                if (x0 <= 0.7) {
                    w += bpser(a0, b0, x0, eps);
                } else {
                    if (a0 <= 15.0) {
                        n = 20;
                        // Adds I(a0, b0) - I(a0 + 20, b0), and bgrat then supplies the remaining
                        // I(a0 + 20, b0) on top of w.
                        w += bup(a0, b0, x0, y0, n, eps);
                        a0 += n;
                    }
                    bgrat(a0, b0, x0, y0, w, 15.0 * eps, ierr1);
                }
                w1 = 0.5 + (0.5 - w);
            } else {
                // The asymptotic form needs the smaller shape above 100 and lambda within 3
                // percent of it. For a0 = b0 = 200 the bound is 6: x0 = 0.49 gives lambda = 4 and
                // goes to basym, x0 = 0.48 gives 8 and goes to bfrac.
                bool useFrac =
                    a0 > b0 ? (b0 <= 100.0 || lambda > 0.03 * b0) : (a0 <= 100.0 || lambda > 0.03 * a0);
                if (useFrac) {
                    w = bfrac(a0, b0, x0, y0, lambda, 15.0 * eps);
                } else {
                    w = basym(a0, b0, lambda, 100.0 * eps);
                }
                w1 = 0.5 + (0.5 - w);
            }
        }
        // NOLINTEND(bugprone-branch-clone)

        switch (way) {
        case Way::PowerW:
            w = bpser(a0, b0, x0, eps);
            w1 = 0.5 + (0.5 - w);
            break;
        case Way::PowerW1:
            // Exchanging both shapes and arguments makes the series yield the complement, so w is
            // the one taken from 1.
            w1 = bpser(b0, a0, y0, eps);
            w = 0.5 + (0.5 - w1);
            break;
        case Way::BgratW1:
            w1 = bup(b0, a0, y0, x0, n, eps);
            // bup covered the difference between shapes b0 and b0 + n, so bgrat must go on from
            // the raised shape; the fall-through relies on that.
            b0 += n;
            [[fallthrough]];
        case Way::BgratW1NoBup:
            bgrat(b0, a0, y0, x0, w1, 15.0 * eps, ierr1);
            w = 0.5 + (0.5 - w1);
            break;
        case Way::Done:
            break;
        }
        if (swapped) std::swap(w, w1);
    } catch (...) {
        trail.PassOn();
    }
}

// Settles x <= 0 and y <= 0 itself, x first, and leaves the interior to bratio.
void cumbet(double x, double y, double a, double b, double& cum, double& ccum) {
    const qel::Trail trail("qeldist.m_Beta.cumbet");
    try {
        if (x <= 0.0) {
            cum = 0.0;
            ccum = 1.0;
            return;
        }
        if (y <= 0.0) {
            cum = 1.0;
            ccum = 0.0;
            return;
        }
        int ierr = 0;
        bratio(a, b, x, y, cum, ccum, ierr);
    } catch (...) {
        trail.PassOn();
    }
}

// Puts the lower tail in p and the upper in q for which = 1. A status of -k means the k-th
// argument is out of range, with bound the limit it crossed: a bad x gives -4. Status 4 means x +
// y is not 1, and 0 is success, where bound is left unset.
void cdfbet(int which, double& p, double& q, double& x, double& y, double& a, double& b, int& status,
            double& bound) {
    const qel::Trail trail("qeldist.m_Beta.cdfbet");
    try {
        if (which < 1 || which > 4) {
            status = -1;
            bound = which < 1 ? 1.0 : 4.0;
            return;
        }
        if (which != 1) {
            // Solving for x, a or b is not needed by the library.
            status = -1;
            bound = 1.0;
            return;
        }
        if (x < 0.0 || x > 1.0) {
            status = -4;
            bound = x < 0.0 ? 0.0 : 1.0;
            return;
        }
        if (y < 0.0 || y > 1.0) {
            status = -5;
            bound = y < 0.0 ? 0.0 : 1.0;
            return;
        }
        if (a <= 0.0) {
            status = -6;
            bound = 0.0;
            return;
        }
        if (b <= 0.0) {
            status = -7;
            bound = 0.0;
            return;
        }
        double xy = x + y;
        // Allows for the rounding in y = 1 - x, but no more.
        if (std::fabs(xy - 0.5 - 0.5) > 3.0 * spmpar(1)) {
            status = 4;
            bound = xy < 0.0 ? 0.0 : 1.0;
            return;
        }
        cumbet(x, y, a, b, p, q);
        status = 0;
    } catch (...) {
        trail.PassOn();
    }
}

// ---- the family ----

double BetaStdPDF(double z, double alpha, double beta) {
    // Any failure (zero to a negative power at an end, an overflow) gives 0; no error leaves.
    try {
        // Working with logarithms lets large shapes cancel before the exponential. For alpha = 2
        // and beta = 3 it is ln 12, so z = 0.5 gives 12 * 0.5 * 0.25 = 1.5.
        double lnc = gamln(alpha + beta) - gamln(alpha) - gamln(beta);
        return Fin(Exp(lnc) * Pow(z, alpha - 1.0) * Pow(1.0 - z, beta - 1.0));
    } catch (...) {
        return 0.0;
    }
}

double BetaPDF(double x, double alpha, double beta, double minimum, double maximum, const qel::Variant& ltl,
               const qel::Variant& utl) {
    const qel::Trail trail("qeldist.m_Beta.BetaPDF");
    try {
        // Written as a negated test so that a NaN in one of these values also gives 0.
        if (!(alpha > 0.0 && beta > 0.0 && maximum > minimum && minimum <= x && x <= maximum)) return 0.0;
        if (truncation::IsCutOff(x, ltl, utl)) return 0.0;
        double range = Fin(maximum - minimum);
        double z = (x - minimum) / range;
        // The change of variable from x to z costs a factor 1/range: 1.5 on [0, 1] becomes 0.15 on
        // [0, 10]. Limits cut the density to 0 outside but don't rescale it inside.
        return BetaStdPDF(z, alpha, beta) / range;
    } catch (...) {
        trail.PassOn();
    }
}

qel::Variant BetaCDF(double z, double alpha, double beta, bool upper) {
    const qel::Trail trail("qeldist.m_Beta.BetaCDF");
    try {
        // Nothing lies below 0 or above 1: the closed forms would leave [0, 1] there
        // (z = -1 on alpha = 1, beta = 2 gives -3) and cdfbet would refuse the value.
        // A NaN stays as it is, for cdfbet to refuse.
        if (z < 0.0) z = 0.0;
        if (z > 1.0) z = 1.0;
        if (alpha == 1.0 || beta == 1.0) {
            // Closed forms.
            double value = alpha == 1.0 ? 1.0 - Pow(1.0 - z, beta) : Pow(z, alpha);
            // Takes the upper tail from 1; the route through cdfbet returns q, computed together
            // with p.
            return upper ? 1.0 - value : value;
        }
        // cdfbet takes its arguments by reference, hence the local copies.
        double p = 0.0, q = 0.0, x = z, y = 1.0 - z, a = alpha, b = beta, bound = 0.0;
        int status = 0;
        cdfbet(1, p, q, x, y, a, b, status, bound);
        if (status == 0) return Fin(upper ? q : p);
        // The caller gets text instead of a number, and the sign stays in it: alpha = 0 with beta
        // = 2 reads "input parameter -6 is out of range".
        if (status < 0) return qel::Variant("input parameter " + std::to_string(status) + " is out of range");
        switch (status) {
        case 1:
            return qel::Variant("answer appears to be lower than lowest search bound");
        case 2:
            return qel::Variant("answer appears to be  higher than greatest search bound");
        case 3:
            return qel::Variant("p + q .ne. 1");
        case 4:
            return qel::Variant("x + y .ne. 1");
        default:
            return qel::Variant();
        }
    } catch (...) {
        trail.PassOn();
    }
}

// Solves BetaCDF(x) = p on [0, 1] by Brent's method: interpolation steps where they behave,
// bisection otherwise. Faults 3 to 6 leave x untouched; 7 means the passes ran out, with x the
// last estimate.
void PPFBET(double p, double alpha, double beta, double tol, int& fault, double& x) {
    const qel::Trail trail("qeldist.m_Beta.PPFBET");
    try {
        fault = 0;
        if (p < 0.0 || p > 1.0) {
            fault = 3;
            return;
        }
        if (dmin1(alpha, beta) <= 0.0) {
            fault = 4;
            return;
        }
        if (tol < 1.0E-8) {
            fault = 5;
            return;
        }
        // The CDF is 0 at 0 and 1 at 1, so the end values minus p are known without calling it.
        double a = 0.0, b = 1.0, fa = -p, fb = 1.0 - p;
        if (fa * fb > 0.0) {
            fault = 6;
            return;
        }
        double fc = fb, c = 0.0, d = 0.0, e = 0.0;
        for (int iter = 0; iter < 100; ++iter) {
            // b and c must enclose the root. If both have the same sign, c falls back to the
            // previous point a; starting with fc = fb forces this on the first pass unless fb is
            // 0.
            if (fb * fc > 0.0) {
                c = a;
                fc = fa;
                d = b - a;
                e = d;
            }
            // Makes b the better of the two ends, since b is what gets returned. For p = 0 this
            // moves b to 0 with fb = 0, and the answer 0 comes back on the first pass.
            if (std::fabs(fc) < std::fabs(fb)) {
                a = b;
                b = c;
                c = a;
                fa = fb;
                fb = fc;
                fc = fa;
            }
            double tol1 = 2.0e-12 * std::fabs(b) + 0.5 * tol;
            double xm = 0.5 * (c - b);
            if (std::fabs(xm) <= tol1 || fb == 0.0) {
                x = b;
                return;
            }
            // Bisects if the earlier step was already tiny or the last one brought no improvement.
            if (std::fabs(e) < tol1 || std::fabs(fa) <= std::fabs(fb)) {
                d = xm;
                e = d;
            } else {
                double s = Div(fb, fa), pp, q;
                // With just two distinct points the step is a secant; with three it is inverse
                // quadratic interpolation.
                if (a == c) {
                    pp = 2.0 * xm * s;
                    q = 1.0 - s;
                } else {
                    q = Div(fa, fc);
                    double r = Div(fb, fc);
                    pp = s * (2.0 * xm * q * (q - r) - (b - a) * (r - 1.0));
                    q = (q - 1.0) * (r - 1.0) * (s - 1.0);
                }
                // Moves the sign into q, so that the test below can work with pp >= 0.
                if (pp > 0.0) q = -q;
                pp = std::fabs(pp);
                // Accepts the step pp/q if it stays within about three quarters of the way to c
                // and is shorter than half the step before last; otherwise it bisects.
                if (2.0 * pp < dmin1(3.0 * xm * q - std::fabs(tol1 * q), std::fabs(e * q))) {
                    e = d;
                    d = Div(pp, q);
                } else {
                    d = xm;
                    e = d;
                }
            }
            a = b;
            fa = fb;
            // Moves by at least tol1 towards c, so the search can't stall on steps too small to
            // matter.
            b += std::fabs(d) > tol1 ? d : m_MathUtil::sign(tol1, xm);
            fb = qel::CDbl(BetaCDF(b, alpha, beta, false)) - p;
        }
        fault = 7;
        x = b;
    } catch (...) {
        trail.PassOn();
    }
}

// Inverse of BetaCDF on [0, 1]. Shapes of 1 have closed forms and the rest goes to PPFBET; a
// rejected input comes back as text in the Variant.
qel::Variant BetaINV(double p, double alpha, double beta, bool upper) {
    const qel::Trail trail("qeldist.m_Beta.BetaINV");
    try {
        if (upper) p = 1.0 - p;
        if (beta == 1.0) return Pow(p, Div(1.0, alpha));
        // Undoes 1 - (1 - z)^beta: for beta = 2 and p = 0.75 it gives 1 - 0.25^0.5 = 0.5.
        if (alpha == 1.0) return 1.0 - Pow(1.0 - p, Div(1.0, beta));
        int fault = 0;
        double x = 0.0;
        // 1.0E-8 is the tightest tolerance PPFBET accepts. It is absolute, on the [0, 1] scale.
        PPFBET(p, alpha, beta, 1.0E-8, fault, x);
        switch (fault) {
        case 0:
        // Running out of passes still counts as an answer, so the last estimate is returned like a
        // converged one.
        case 7:
            return Fin(x);
        case 3:
            return qel::Variant("input error, p<0 OR p>1");
        case 4:
            return qel::Variant("P<=0 OR bayta<=0");
        case 5:
            return qel::Variant("TOL<1.0E-8");
        case 6:
            return qel::Variant(std::string("THE CDF'S AT THE ENDPOINTS HAVE THE SAME SIGN - NO ") +
                                "VALUE OF X IS DEFINED (THIS SHOULD NEVER OCCUR)");
        default:
            return qel::Variant();
        }
    } catch (...) {
        trail.PassOn();
    }
}

// Value at probability p on [minimum, maximum], with optional limits: p is first mapped onto the
// probabilities the limits keep, then inverted and scaled back.
double BetaVAL(double p, double alpha, double beta, double minimum, double maximum, const qel::Variant& ltl,
               const qel::Variant& utl) {
    const qel::Trail trail("qeldist.m_Beta.BetaVAL");
    try {
        // A p of 0 or less, a bad shape, an empty range or a NaN among them gives minimum instead
        // of an error.
        if (!(p > 0.0 && alpha > 0.0 && beta > 0.0 && maximum > minimum)) return minimum;
        double range = Fin(maximum - minimum);
        const auto lim = truncation::ReadLimits(ltl, utl);
        // A limit outside [minimum, maximum] counts as the end it lies beyond (BetaCDF
        // gives 0 or 1 there), as in every family.
        auto cdfAt = [&](double limit) {
            return qel::CDbl(BetaCDF((limit - minimum) / range, alpha, beta, false));
        };
        // A missing limit keeps the full probability on its side. With alpha = beta = 1 on [0,
        // 10], limits 2 and 4 give 0.2 and 0.4.
        double lowP = lim.hasLo ? cdfAt(lim.lo) : 0.0;
        double highP = lim.hasHi ? cdfAt(lim.hi) : 1.0;
        double u = truncation::MapProbability(p, lowP, highP, lim.Both());
        return Fin(minimum + range * qel::CDbl(BetaINV(u, alpha, beta, false)));
    } catch (...) {
        trail.PassOn();
    }
}

} // namespace qeldist::m_Beta
