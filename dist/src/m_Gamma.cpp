// m_Gamma: incomplete gamma ratios, their inverse, the gamma function and the
// gamma family.
//
// References: A. R. DiDonato and A. H. Morris, "Computation of the incomplete
// gamma function ratios and their inverse", ACM TOMS 12(4) 1986, 377-393
// (Algorithm 654: gratio, gaminv); DiDonato and Morris, ACM TOMS 18(3) 1992
// (Algorithm 708: gamln, gamln1, gam1); arranged as in DCDFLIB (Brown, Lovato,
// Russell: cdfgam, cumgam, gamma, rcomp). Coefficients, split points and
// tolerances are DCDFLIB's.
// Departures: infinities and NaNs raise instead of escaping (Checked.h);
// GammaPDF works in logarithms (see there); GammaCDF takes a negative x as 0
// instead of reporting cdfgam's status. gratio, for its size, is in
// m_GammaRatio.cpp.
// Accuracy against the 50-digit table tests/data/gamma_ref.csv: see m_Gamma_test.cpp.
#include <qeldist/m_Gamma.h>

#include <cmath>

#include <qeldist/Truncation.h>
#include <qeldist/m_MathUtil.h>
#include <qeldist/m_RootFinding.h>

#include "Checked.h"
#include "Kernels.h"

namespace qeldist::m_Gamma {

using namespace qeldist::detail;
using m_MathUtil::alnrel;
using m_MathUtil::dmax1;
using m_MathUtil::exparg;
using m_MathUtil::rlog;
using m_MathUtil::spmpar;

// Evaluates the gamma distribution from the bottom up: series for the gamma function and its
// logarithm feed rcomp and gaminv, cumgam and cdfgam turn those into status-coded answers, and
// GammaPDF, GammaCDF, GammaINV and GammaVAL add scale, minimum and truncation limits. Results of
// the lower layer travel through reference parameters with an integer code, which must be read
// before the value is used. Each function opens a trail and hands exceptions to PassOn, which must
// not return, since the value-returning functions have no return after it. The shape search in
// cdfgam also relies on state kept inside m_RootFinding between calls.
double gam1(double a) {
    const qel::Trail trail("qeldist.m_Gamma.gam1");
    try {
        constexpr double s1 = .273076135303957e+00, s2 = .559398236957378e-01;
        constexpr double p[7] = {.577215664901533e+00, -.409078193005776e+00, -.230975380857675e+00,
                                 .597275330452234e-01, .766968181649490e-02,  -.514889771323592e-02,
                                 .589597428611429e-03};
        constexpr double q[5] = {.100000000000000e+01, .427569613095214e+00, .158451672430138e+00,
                                 .261132021441447e-01, .423244297896961e-02};
        constexpr double r[9] = {-.422784335098468e+00, -.771330383816272e+00, -.244757765222226e+00,
                                 .118378989872749e+00,  .930357293360349e-03,  -.118290993445146e-01,
                                 .223047661158249e-02,  .266505979058923e-03,  -.132674909766242e-03};
        // The result is 1/Gamma(1+a) - 1. For a above 0.5 the argument is shifted down by one, so
        // t stays near zero where the fits hold: a = 1.25 gives t = 0.25, a = 0.75 gives t =
        // -0.25.
        double d = a - 0.5;
        double t = d > 0.0 ? d - 0.5 : a;
        // a = 0 and a = 1 both land here, and both are exact zeros because Gamma(1) = Gamma(2) =
        // 1.
        if (t == 0.0) return 0.0;
        if (t > 0.0) {
            double top = (((((p[6] * t + p[5]) * t + p[4]) * t + p[3]) * t + p[2]) * t + p[1]) * t + p[0];
            double bot = (((q[4] * t + q[3]) * t + q[2]) * t + q[1]) * t + 1.0;
            double w = top / bot;
            // With a = 1 + t, Gamma(1+a) is a * Gamma(1+t), so (1 + t*w)/a - 1 reduces to t*(w -
            // 1)/a. Writing it this way keeps digits that subtracting 1 from a value near 1 would
            // lose.
            if (d > 0.0) return t / a * ((w - 0.5) - 0.5);
            return a * w;
        }
        double top =
            (((((((r[8] * t + r[7]) * t + r[6]) * t + r[5]) * t + r[4]) * t + r[3]) * t + r[2]) * t + r[1]) *
                t +
            r[0];
        // The negative side has its own fit, in which w + 1 plays the part that w plays above.
        // That is why the 1 vanishes from the shifted result and appears in the unshifted one.
        double bot = (s2 * t + s1) * t + 1.0;
        double w = top / bot;
        if (d > 0.0) return t * w / a;
        return a * ((w + 0.5) + 0.5);
    } catch (...) {
        trail.PassOn();
    }
}

// Gives ln Gamma(1+a) from two rational fits that meet at 0.6. The callers here pass values
// between -0.2 and 1.25, and a new caller has to stay in that span, since nothing checks it.
double gamln1(double a) {
    const qel::Trail trail("qeldist.m_Gamma.gamln1");
    try {
        constexpr double p0 = .577215664901533e+00, p1 = .844203922187225e+00, p2 = -.168860593646662e+00,
                         p3 = -.780427615533591e+00, p4 = -.402055799310489e+00, p5 = -.673562214325671e-01,
                         p6 = -.271935708322958e-02;
        constexpr double q1 = .288743195473681e+01, q2 = .312755088914843e+01, q3 = .156875193295039e+01,
                         q4 = .361951990101499e+00, q5 = .325038868253937e-01, q6 = .667465618796164e-03;
        constexpr double r0 = .422784335098467e+00, r1 = .848044614534529e+00, r2 = .565221050691933e+00,
                         r3 = .156513060486551e+00, r4 = .170502484022650e-01, r5 = .497958207639485e-03;
        constexpr double s1 = .124313399877507e+01, s2 = .548042109832463e+00, s3 = .101552187439830e+00,
                         s4 = .713309612391000e-02, s5 = .116165475989616e-03;
        if (a < 0.6) {
            double w = ((((((p6 * a + p5) * a + p4) * a + p3) * a + p2) * a + p1) * a + p0) /
                       ((((((q6 * a + q5) * a + q4) * a + q3) * a + q2) * a + q1) * a + 1.0);
            // The factor a makes the result exactly 0 at a = 0 and keeps its relative accuracy
            // close to that root.
            return -(a * w);
        }
        // The second root of ln Gamma(1+a) is at a = 1, so this fit runs in x = a - 1 and has x as
        // a factor for the same reason.
        double x = (a - 0.5) - 0.5;
        double w = (((((r5 * x + r4) * x + r3) * x + r2) * x + r1) * x + r0) /
                   (((((s5 * x + s4) * x + s3) * x + s2) * x + s1) * x + 1.0);
        return x * w;
    } catch (...) {
        trail.PassOn();
    }
}

// Gives ln Gamma(a) for positive a by picking the cheapest route to gamln1, or Stirling's series
// from 10 upwards. Unlike gamma it has a finite answer for large arguments, so GammaPDF and gaminv
// can work with large shapes.
double gamln(double a) {
    const qel::Trail trail("qeldist.m_Gamma.gamln");
    try {
        constexpr double c0 = .833333333333333e-01, c1 = -.277777777760991e-02, c2 = .793650666825390e-03,
                         c3 = -.595202931351870e-03, c4 = .837308034031215e-03, c5 = -.165322962780713e-02;
        constexpr double d = .418938533204673e0;
        // Uses Gamma(a) = Gamma(1+a)/a. The logarithm needs a > 0, so callers must have refused
        // zero and negative shapes beforehand.
        if (a <= 0.8) return gamln1(a) - Log(a);
        if (a <= 2.25) return gamln1((a - 0.5) - 0.5);
        if (a < 10.0) {
            // Steps a down until t lies in [1.25, 2.25), gathering the factors in w. For a = 5.5,
            // n is 4, t ends at 1.5 and w = 4.5 * 3.5 * 2.5 * 1.5 = 59.0625, so the answer is ln
            // Gamma(1.5) + ln 59.0625.
            int n = static_cast<int>(a - 1.25);
            double t = a, w = 1.0;
            for (int i = 1; i <= n; ++i) {
                t -= 1.0;
                w = t * w;
            }
            return gamln1(t - 1.0) + Log(w);
        }
        // Stirling's series: w is the correction in powers of 1/a², and d absorbs the constant
        // left over by writing the main term as (a - 0.5)(ln a - 1).
        double t = (1.0 / a) * (1.0 / a);
        double w = (((((c5 * t + c4) * t + c3) * t + c2) * t + c1) * t + c0) / a;
        return d + w + (a - 0.5) * (Log(a) - 1.0);
    } catch (...) {
        trail.PassOn();
    }
}

// Gives Gamma(a) itself, for negative arguments too. 0 is the failure value, returned at poles and
// where the result would overflow; Gamma has no zeros, so it cannot be mistaken for an answer. The
// callers here pass a between 1 and 20, where this does not arise.
double gamma(double a) {
    const qel::Trail trail("qeldist.m_Gamma.gamma");
    try {
        constexpr double d = .41893853320467274178e0; // 0.5*(ln(2 pi) - 1)
        constexpr double pi = 3.1415926535898e0;
        constexpr double r1 = .820756370353826e-03, r2 = -.595156336428591e-03, r3 = .793650663183693e-03,
                         r4 = -.277777777770481e-02, r5 = .833333333333333e-01;
        constexpr double p[7] = {.539637273585445e-03,
                                 .261939260042690e-02,
                                 .204493667594920e-01,
                                 .730981088720487e-01,
                                 .279648642639792e+00,
                                 .553413866010467e+00,
                                 1.0e0};
        constexpr double q[7] = {-.832979206704073e-03,
                                 .470059485860584e-02,
                                 .225211131035340e-01,
                                 -.170458969313360e+00,
                                 -.567902761974940e-01,
                                 .113062953091122e+01,
                                 1.0e0};
        double x = a;
        if (std::fabs(a) < 15.0) {
            // Reduce to Gamma(1 + x), 0 <= x < 1, collecting the factors in t.
            double t = 1.0;
            // m counts how far a must come down: a = 3.5 gives m = 2, the factors 2.5 and 1.5 make
            // t = 3.75, and x ends at 0.5. The result is then Gamma(1.5) * 3.75, about 3.323.
            long m = static_cast<long>(std::trunc(a)) - 1;
            if (m > 0) {
                for (long j = 1; j <= m; ++j) {
                    x -= 1.0;
                    t = x * t;
                }
                x -= 1.0;
            } else if (m == 0) {
                x -= 1.0;
            } else {
                // For a < 1 the factors are divided out instead of multiplied in. With a = -2.5, x
                // climbs through -1.5 and -0.5 to 0.5 while t becomes -0.9375, and Gamma(1.5)/t is
                // about -0.945.
                t = a;
                if (a <= 0.0) {
                    long n = -m - 1;
                    for (long j = 1; j <= n; ++j) {
                        x += 1.0;
                        t = x * t;
                    }
                    x += 1.0;
                    t = x * t;
                    // Zero and the negative integers are poles. For a = -2 the factors are -2, -1
                    // and 0, so t is exactly 0 and must be caught before it is used as a divisor.
                    if (t == 0.0) return 0.0;
                }
                // With t this small, x is so close to 0 or 1 that the fitted factor is 1 to
                // working precision, and 1/t is the whole answer. The product with the largest
                // double tests whether that reciprocal would overflow, without forming it.
                if (std::fabs(t) < 1.e-30) {
                    if (std::fabs(t) * spmpar(3) <= 1.0001) return 0.0;
                    return 1.0 / t;
                }
            }
            double top = p[0], bot = q[0];
            for (int i = 1; i < 7; ++i) {
                top = p[i] + x * top;
                bot = q[i] + x * bot;
            }
            double g = top / bot;
            return Fin(a < 1.0 ? g / t : g * t);
        }
        if (std::fabs(a) >= 1.e3) return 0.0;
        double s = 0.0;
        // Negative arguments go through reflection: Gamma(-x) = -pi / (x * sin(pi*x) * Gamma(x)).
        // Here s holds the sine over pi with the sign already folded in, which depends on whether
        // the whole part n is even or odd.
        if (a <= 0.0) {
            x = -a;
            long n = static_cast<long>(x);
            double t = x - static_cast<double>(n);
            // sin(pi*t) equals sin(pi*(1 - t)), and the smaller argument keeps the sine accurate
            // when x is just below an integer.
            if (t > 0.9) t = 1.0 - t;
            s = std::sin(pi * t) / pi;
            if (n % 2 == 0) s = -s;
            if (s == 0.0) return 0.0;
        }
        double t = 1.0 / (x * x);
        double g = ((((r1 * t + r2) * t + r3) * t + r4) * t + r5) / x;
        g = d + g + (x - 0.5) * (Log(x) - 1.0);
        // Tests the logarithm before exponentiating, so an overflowing Gamma comes back as 0
        // instead of raising in Exp.
        if (g > 0.99999 * exparg(0)) return 0.0;
        double r = Exp(g);
        if (a < 0.0) r = Div(Div(1.0, r * s), x);
        return r;
    } catch (...) {
        trail.PassOn();
    }
}

// Computes x^a * e^-x / Gamma(a), which is x times the standard gamma density. gaminv divides by
// it to turn an error in probability into a relative step in x.
double rcomp(double a, double x) {
    const qel::Trail trail("qeldist.m_Gamma.rcomp");
    try {
        constexpr double rt2pin = .398942280401433e0;
        if (a < 20.0) {
            double t = a * Log(x) - x;
            // 1/Gamma(a) is a/Gamma(1+a), and gam1 supplies 1/Gamma(1+a) - 1. This avoids a huge
            // Gamma(a) when a is near 0.
            if (a < 1.0) return Fin(a * Exp(t) * (1.0 + gam1(a)));
            return Div(Exp(t), gamma(a));
        }
        // For larger a the power and Gamma(a) would each grow out of range although their quotient
        // is moderate. Stirling's formula cancels them in advance, leaving sqrt(a/(2 pi)) * exp(-a
        // * (u - 1 - ln u)) and a small correction held in t1.
        double u = x / a;
        // A ratio that has underflowed to 0 must stop here, because rlog takes the logarithm of u.
        if (u == 0.0) return 0.0;
        double t = (1.0 / a) * (1.0 / a);
        double t1 = (((0.75 * t - 1.0) * t + 3.5) * t - 105.0) / (a * 1260.0);
        t1 -= a * rlog(u);
        return Fin(rt2pin * std::sqrt(a) * Exp(t1));
    } catch (...) {
        trail.PassOn();
    }
}

// Finds x such that the lower gamma ratio is p and the upper one is q; both are passed so that a
// tiny tail keeps its digits. A positive x0 is used as the starting guess, otherwise one is worked
// out. On return ierr is the number of iterations when it is 0 or more, and a failure code when
// negative. x may hold a value even after a failure, so test ierr first.
void gaminv(double a, double& x, double x0, double p, double q, int& ierr) {
    const qel::Trail trail("qeldist.m_Gamma.gaminv");
    try {
        constexpr double a0 = 3.31125922108741e0, a1 = 11.6616720288968e0, a2 = 4.28342155967104e0,
                         a3 = .213623493715853e0;
        constexpr double b1 = 6.61053765625462e0, b2 = 6.40691597760039e0, b3 = 1.27364489782223e0,
                         b4 = .036117081018842e0;
        constexpr double c = .577215664901533e0, ln10 = 2.302585e0, tol = 1.e-5;
        constexpr double amin[2] = {500.0, 100.0}, bmin[2] = {1.e-28, 1.e-13}, dmin[2] = {1.e-06, 1.e-04},
                         emin[2] = {2.e-03, 6.e-03}, eps0[2] = {1.e-10, 1.e-08};
        const double e = spmpar(1), xmin = spmpar(2), xmax = spmpar(3);

        x = 0.0;
        if (a <= 0.0) {
            ierr = -2;
            return;
        }
        if (std::fabs(p + q - 1.e0) > e) {
            ierr = -4;
            return;
        }
        ierr = 0;
        if (p == 0.0) return;
        if (q == 0.0) {
            x = xmax;
            return;
        }
        if (a == 1.0) {
            // Shape 1 is the exponential distribution, so x = -ln q directly. For q close to 1 the
            // logarithm is taken from p instead: p = 0.05 gives -ln(1 - 0.05), about 0.0513,
            // without depending on the rounding in q.
            x = q >= 0.9 ? -alnrel(-p) : -Log(q);
            return;
        }
        const double e2 = 2.0 * e;
        const double amax = 0.4e-10 / (e * e);
        // Picks the row of tolerances by machine precision. For doubles iop is 1, so the first
        // entry of each pair applies, for example eps = 1e-10.
        const int iop = e > 1.e-10 ? 2 : 1;
        const double eps = eps0[iop - 1];
        double xn = x0;

        // Where the iteration starts: on P (lower tail) or on Q.
        enum class Next { OnP, OnQ, PIfSmall } next = Next::PIfSmall;

        // Cornish-Fisher-type series in 1/y shared by the small-a branch and the p > 0.5 branch.
        auto seriesInY = [&](double y, double s, double z) {
            // Rests on the upper tail behaving like x^(a-1) * e^-x / Gamma(a). Solving that for x
            // gives y - (1-a) * ln y as the leading part, with y = -ln(q * Gamma(a)); callers pass
            // s = 1 - a and z = ln y. The remaining terms are corrections in 1/y, so the series
            // needs a large y.
            double c1 = -(s * z);
            double c2 = -(s * (1.0 + c1));
            double c3 = s * ((0.5 * c1 + (2.0 - a)) * c1 + (2.5 - 1.5 * a));
            double c4 = -(s * (((c1 / 3.0 + (2.5 - 1.5 * a)) * c1 + ((a - 6.0) * a + 7.0)) * c1 +
                               ((11.0 * a - 46.0) * a + 47.0) / 6.0));
            double c5 = -(
                s * ((((-(c1 / 4.0) + (11.0 * a - 17.0) / 6.0) * c1 + ((-(3.0 * a) + 13.0) * a - 13.0)) * c1 +
                      0.5 * (((2.0 * a - 25.0) * a + 72.0) * a - 61.0)) *
                         c1 +
                     (((25.0 * a - 195.0) * a + 477.0) * a - 379.0) / 12.0));
            return (((c5 / y + c4) / y + c3) / y + c2) / y + c1 + y;
        };

        if (x0 <= 0.0) {
            if (a <= 1.0) {
                // Initial approximation for a < 1.
                double g = gamma(a + 1.0);
                double qg = q * g;
                if (qg == 0.0) {
                    x = xmax;
                    ierr = -8;
                    return;
                }
                // b equals q * Gamma(a), because Gamma(1+a)/a is Gamma(a). Its size tells whether
                // the answer lies near zero or out in the upper tail, and so selects the starting
                // formula below.
                double b = qg / a;
                bool large = qg > 0.6 * a;
                if (!large && a < 0.30 && b >= 0.35) {
                    double t = std::exp(-(b + c));
                    double u = t * std::exp(t);
                    xn = t * std::exp(u);
                    next = Next::PIfSmall;
                } else if (!large && b < 0.45) {
                    if (b == 0.0) {
                        x = xmax;
                        ierr = -8;
                        return;
                    }
                    double y = -Log(b);
                    double s = 0.5 + (0.5 - a);
                    double z = Log(y);
                    double t = y - s * z;
                    if (b >= 0.15) {
                        xn = y - s * Log(t) - Log(1.0 + s / (t + 1.0));
                    } else if (b > 0.01) {
                        double u =
                            ((t + 2.0 * (3.0 - a)) * t + (2.0 - a) * (3.0 - a)) / ((t + (5.0 - a)) * t + 2.0);
                        xn = y - s * Log(t) - Log(u);
                    } else {
                        xn = seriesInY(y, s, z);
                        // So far out in the tail the series is already accurate enough, so it is
                        // returned with no iteration and ierr still 0.
                        if (b <= bmin[iop - 1]) {
                            x = xn;
                            return;
                        }
                    }
                    next = Next::OnQ;
                } else {
                    // Near zero the lower ratio is about x^a / Gamma(1+a), so x is (p *
                    // Gamma(1+a))^(1/a). The three forms compute the same quantity: the first two
                    // avoid taking ln p from a p that has rounded close to 1, where most of the
                    // information sits in q.
                    if (b * q <= 1.e-8) {
                        xn = std::exp(-(q / a + c));
                    } else if (p > 0.9) {
                        xn = Exp((alnrel(-q) + gamln1(a)) / a);
                    } else {
                        xn = Exp(Log(p * g) / a);
                    }
                    if (xn == 0.0) {
                        ierr = -3;
                        return;
                    }
                    // Allows for the next term of the series around zero by dividing by 1 -
                    // xn/(a+1). With a = 0.5 and xn = 0.15, t is 0.9 and the guess rises to about
                    // 0.167.
                    double t = 0.5 + (0.5 - xn / (a + 1.0));
                    xn /= t;
                    next = Next::PIfSmall;
                }
            } else {
                // Initial approximation for a > 1: a normal deviate, then a Cornish-Fisher expansion.
                double w = q > 0.5 ? Log(p) : Log(q);
                double t = std::sqrt(-(2.0 * w));
                double s =
                    t - (((a3 * t + a2) * t + a1) * t + a0) / ((((b4 * t + b3) * t + b2) * t + b1) * t + 1.0);
                if (q > 0.5) s = -s;
                double rta = std::sqrt(a);
                double s2 = s * s;
                xn = a + s * rta + (s2 - 1.0) / 3.0 + s * (s2 - 7.0) / (36.0 * rta) -
                     ((3.0 * s2 + 7.0) * s2 - 16.0) / (810.0 * a) +
                     s * ((9.0 * s2 + 256.0) * s2 - 433.0) / (38880.0 * a * rta);
                // For small shapes and low p the expansion can fall below zero, which is outside
                // the distribution.
                xn = dmax1(xn, 0.0);
                // For shapes of 500 and more the expansion is taken as final when it lies within
                // one part in a million of a. Otherwise iteration goes on from the same guess.
                if (a >= amin[iop - 1]) {
                    x = xn;
                    double d = 0.5 + (0.5 - x / a);
                    if (std::fabs(d) <= dmin[iop - 1]) return;
                }
                if (p > 0.5) {
                    if (xn < 3.0 * a) {
                        next = Next::OnQ;
                    } else {
                        // Far in the upper tail, w is ln q, so y is -ln(q * Gamma(a)). A y that is
                        // large compared with a² suits the 1/y series; otherwise the tail formula
                        // is solved for x by two rounds of substitution.
                        double y = -(w + gamln(a));
                        double d = dmax1(2.0, a * (a - 1.0));
                        if (y >= ln10 * d) {
                            double ss = 1.0 - a;
                            double z = Log(y);
                            xn = seriesInY(y, ss, z);
                        } else {
                            double tt = a - 1.0;
                            xn = y + tt * Log(xn) - alnrel(-(tt / (xn + 1.0)));
                            xn = y + tt * Log(xn) - alnrel(-(tt / (xn + 1.0)));
                        }
                        next = Next::OnQ;
                    }
                } else {
                    double ap1 = a + 1.0;
                    next = Next::OnP;
                    if (xn <= 0.70 * ap1) {
                        // w now becomes ln(p * Gamma(a+1)). The lower ratio is x^a * e^-x /
                        // Gamma(a+1) times a sum starting 1 + x/(a+1), so x = exp((w + x - ln
                        // sum)/a), which the steps below apply repeatedly.
                        w += gamln(ap1);
                        bool series = true;
                        if (xn <= 0.15 * ap1) {
                            double ap2 = a + 2.0, ap3 = a + 3.0;
                            // Below shape 500 x is still the 0 set at the top, so the first pass
                            // gives the leading term exp(w/a). Each later pass feeds the previous
                            // x back in, and the last one takes one more term of the sum.
                            x = Exp((w + x) / a);
                            x = Exp((w + x - Log(1.0 + x / ap1 * (1.0 + x / ap2))) / a);
                            x = Exp((w + x - Log(1.0 + x / ap1 * (1.0 + x / ap2))) / a);
                            x = Exp((w + x - Log(1.0 + x / ap1 * (1.0 + x / ap2 * (1.0 + x / ap3)))) / a);
                            xn = x;
                            if (xn <= 1.e-2 * ap1) {
                                // At or below 0.002 * (a+1) the short sum is accurate enough to be
                                // the answer. Up to 0.01 * (a+1) it is a good enough start, and
                                // the longer series below is skipped.
                                if (xn <= emin[iop - 1] * ap1) return;
                                series = false;
                            }
                        }
                        if (series) {
                            double apn = ap1, tt = xn / apn, sum = 1.0 + tt;
                            // Adds terms of the same sum until one drops to 1e-4 or less; a rough
                            // sum is enough because the result is refined by iteration.
                            do {
                                apn += 1.0;
                                tt *= xn / apn;
                                sum += tt;
                            } while (tt > 1.e-4);
                            tt = w - Log(sum);
                            xn = Exp((xn + tt) / a);
                            xn *= 1.0 - (a * Log(xn) - xn - tt) / (a - 1.0);
                        }
                    }
                }
            }
        }
        // Works on the smaller tail when the starting formula did not settle the side, so that the
        // residual is not a difference of two numbers close to 1.
        if (next == Next::PIfSmall) next = p > 0.5 ? Next::OnQ : Next::OnP;

        // Schroder iteration on P (lower tail) or on Q.
        const bool onP = next == Next::OnP;
        // A target this close to the smallest normal double leaves no room for a meaningful
        // residual, so no iteration is attempted.
        if ((onP ? p : q) <= 1.e10 * xmin) {
            ierr = -8;
            return;
        }
        const double am1 = (a - 0.5) - 0.5;
        for (;;) {
            // For enormous shapes, an xn that agrees with a to within rounding cannot be improved
            // by evaluating the ratios, so the search gives up.
            if (a > amax) {
                double d = 0.5 + (0.5 - xn / a);
                if (std::fabs(d) <= e2) {
                    ierr = -8;
                    return;
                }
            }
            // ierr doubles as the iteration counter, so a caller sees how many rounds were needed.
            // The test comes before the increment, which allows twenty full rounds.
            if (ierr >= 20) {
                ierr = -6;
                return;
            }
            ierr += 1;
            double pn, qn;
            gratio(a, xn, pn, qn, 0);
            if (pn == 0.0 || qn == 0.0) {
                ierr = -8;
                return;
            }
            double r = rcomp(a, xn);
            if (r == 0.0) {
                ierr = -8;
                return;
            }
            // r is xn times the derivative of the lower ratio, so t is the Newton step as a
            // fraction of xn. The upper ratio falls where the lower one rises, hence the swapped
            // difference in the second form.
            double t = onP ? (pn - p) / r : (q - qn) / r;
            double w = 0.5 * (am1 - xn);
            double d;
            // The second-order term w * t is added only while both quantities are small. Further
            // away it could spoil the step, so plain Newton is used.
            if (std::fabs(t) <= 0.1 && std::fabs(w * t) <= 0.1) {
                double h = t * (1.0 + w * t);
                x = xn * (1.0 - h);
                if (x <= 0.0) {
                    ierr = -7;
                    return;
                }
                // When the second-order part of the correction is itself within eps, another round
                // would change x by less than that, so x is accepted.
                if (std::fabs(w) >= 1.0 && std::fabs(w) * t * t <= eps) return;
                d = std::fabs(h);
            } else {
                x = xn * (1.0 - t);
                if (x <= 0.0) {
                    ierr = -7;
                    return;
                }
                d = std::fabs(t);
            }
            xn = x;
            // A relative step above 1e-5 calls for another round, and one of at most 1e-10 is
            // finished. In between, say 1e-6, x is accepted if the probability before the step was
            // already within 1e-5 of the target, relatively.
            if (d > tol) continue;
            if (d <= eps) return;
            if (onP ? std::fabs(p - pn) <= tol * p : std::fabs(q - qn) <= tol * q) return;
        }
    } catch (...) {
        trail.PassOn();
    }
}

// Gives both tails at x. The test for x <= 0 precedes gratio, so nothing but a positive or NaN x
// reaches it from here.
void cumgam(double x, double a, double& cum, double& ccum) {
    const qel::Trail trail("qeldist.m_Gamma.cumgam");
    try {
        if (x <= 0.0) {
            cum = 0.0;
            ccum = 1.0;
            return;
        }
        gratio(a, x, cum, ccum, 0);
    } catch (...) {
        trail.PassOn();
    }
}

// Solves for one unknown of the gamma distribution given the others: which = 1 for p and q, 2 for
// x, 3 for shape, 4 for scale. scale multiplies x, so it acts as a rate. status is 0 on success,
// negative when an argument is refused, positive when solving fails. bound holds the limit
// concerned, but is left untouched when status is 0 or 10.
void cdfgam(int which, double& p, double& q, double& x, double& shape, double& scale, int& status,
            double& bound) {
    const qel::Trail trail("qeldist.m_Gamma.cdfgam");
    try {
        if (which < 1 || which > 4) {
            status = -1;
            bound = which < 1 ? 1.0 : 4.0;
            return;
        }
        if (which != 1) {
            if (p < 0.0 || p > 1.0) {
                status = -2;
                bound = p < 0.0 ? 0.0 : 1.0;
                return;
            }
            if (q <= 0.0 || q > 1.0) {
                status = -3;
                bound = q <= 0.0 ? 0.0 : 1.0;
                return;
            }
        }
        if (which != 2 && x < 0.0) {
            status = -4;
            bound = 0.0;
            return;
        }
        if (which != 3 && shape <= 0.0) {
            status = -5;
            bound = 0.0;
            return;
        }
        if (which != 4 && scale <= 0.0) {
            status = -6;
            bound = 0.0;
            return;
        }
        if (which != 1) {
            double pq = p + q;
            // The two tails may miss a sum of 1 by three rounding units. gaminv allows one, so a
            // pair in between passes here and comes back as status 10 from the inverse.
            if (std::fabs(pq - 0.5 - 0.5) > 3.0 * spmpar(1)) {
                status = 3;
                bound = pq < 0.0 ? 0.0 : 1.0;
                return;
            }
        }
        if (which == 1) {
            cumgam(Fin(x * scale), shape, p, q);
            status = 0;
            return;
        }
        if (which == 2 || which == 4) {
            double xx;
            int ierr;
            // The -1.0 asks gaminv to find its own starting point. It solves for the product of x
            // and scale, and the division below then isolates whichever of the two is unknown.
            gaminv(shape, xx, -1.0, p, q, ierr);
            if (ierr < 0) {
                status = 10;
                return;
            }
            if (which == 2) {
                x = Div(xx, scale);
            } else {
                scale = Div(xx, x);
            }
            status = 0;
            return;
        }
        // which = 3: search the shape with the monotone inverse search.
        const bool qporq = p <= q;
        shape = 5.0;
        // Sets range, step sizes, starting point and tolerances for the search, and must run
        // before the first dinvr call, which receives none of them. Starting another search inside
        // the loop would disturb this one.
        m_RootFinding::dstinv(1e-100, 1e100, 0.5, 0.5, 5.0, 1e-50, 1e-8);
        status = 0;
        double fx = 0.0, cum = 0.0, ccum = 0.0;
        bool qleft = false, qhi = false;
        // Control is inverted: dinvr proposes a shape and returns status 1 to ask for fx at that
        // point. The loop evaluates it and calls back until status changes, with 0 for a root and
        // -1 for none within the range.
        m_RootFinding::dinvr(status, shape, fx, qleft, qhi);
        while (status == 1) {
            cumgam(Fin(x * scale), shape, cum, ccum);
            // Matches the smaller of the two tails, where a given relative error is easiest to
            // see.
            fx = qporq ? cum - p : ccum - q;
            // A tail above 1.5 cannot be a probability, so it is taken as a failed evaluation and
            // not as a residual.
            if ((qporq && cum > 1.5) || (!qporq && ccum > 1.5)) {
                status = 10;
                return;
            }
            m_RootFinding::dinvr(status, shape, fx, qleft, qhi);
        }
        if (status == -1) {
            // qleft tells at which end the search ran out, and so which limit is reported to the
            // caller.
            if (qleft) {
                status = 1;
                bound = 1e-100;
            } else {
                status = 2;
                bound = 1e100;
            }
        }
    } catch (...) {
        trail.PassOn();
    }
}

double GammaPDF(double x, double shape, double scale, double minimum, const qel::Variant& ltl,
                const qel::Variant& utl) {
    const qel::Trail trail("qeldist.m_Gamma.GammaPDF");
    try {
        if (!(shape > 0.0 && scale > 0.0 && x > minimum)) return 0.0;
        if (truncation::IsCutOff(x, ltl, utl)) return 0.0;
        // Reduces to the standard form with minimum 0 and scale 1; the division by scale at the
        // end converts the density back. For shape 2 and scale 1, t = 3 gives ln 3 - 3 = -1.901
        // and a density of about 0.149.
        double t = Div(x - minimum, scale);
        // In logarithms throughout: forming t^(k-1)*e^-t first would underflow to 0
        // (and then fail in the logarithm) far in the upper tail, or overflow for
        // large shapes, where the density itself is representable.
        double lnf = (shape - 1.0) * Log(t) - t - gamln(shape);
        // Plain std::exp lets a density too small for a double come out as 0.
        return Div(std::exp(lnf), scale);
    } catch (...) {
        trail.PassOn();
    }
}

// Takes a rate, not a scale, and x measured from 0, so callers subtract the minimum themselves.
// The Variant holds a number on success and a text for a refused argument, so it has to be checked
// or converted before use.
qel::Variant GammaCDF(double x, double shape, double rate, bool upper) {
    const qel::Trail trail("qeldist.m_Gamma.GammaCDF");
    try {
        double p = 0.0, q = 0.0, bound = 0.0;
        int status = 0;
        // Below 0 there is nothing: the ratio at 0, not cdfgam's refusal of a
        // negative bound (a NaN stays, for cdfgam to refuse).
        if (x < 0.0) x = 0.0;
        cdfgam(1, p, q, x, shape, rate, status, bound);
        switch (status) {
        case 0:
            return Fin(upper ? q : p);
        case 1:
            return qel::Variant("answer appears to be lower than lowest search bound");
        case 2:
            return qel::Variant("answer appears to be  higher than greatest search bound");
        case -1:
        case -2:
            return qel::Variant("probability is out of range");
        case -4:
            return qel::Variant("upper_limit is out of range");
        case -5:
            return qel::Variant("deg_freedom is out of range");
        // A rate that is not positive arrives here as status -6 and yields an empty Variant.
        default:
            return qel::Variant();
        }
    } catch (...) {
        trail.PassOn();
    }
}

// Inverse of GammaCDF with the same rate convention. Where GammaCDF returns a text for an argument
// it refuses, this raises an error carrying the message.
qel::Variant GammaINV(double p, double shape, double rate, bool upper) {
    const qel::Trail trail("qeldist.m_Gamma.GammaINV");
    try {
        // The given probability goes unchanged to the tail it belongs to. An upper p of 1e-20
        // keeps its value in qq although pp rounds to 1, and gaminv then works from qq.
        double pp = upper ? 1.0 - p : p;
        double qq = upper ? p : 1.0 - p;
        double x = 0.0;
        int ierr = 0;
        gaminv(shape, x, -1.0, pp, qq, ierr);
        if (ierr >= 0) return Div(x, rate);
        std::string message;
        switch (ierr) {
        case -2:
            message = "input error, dShape <=0";
            break;
        case -3:
            message = "no solution obtained. the ratio q/dShape is too large.";
            break;
        case -4:
            message = "input error, p + q <> 1";
            break;
        case -6:
            message = std::string("20 iterations were performed. the most recent value obtained ") +
                      "for x is given.  this cannot occur if x0 <=0";
            break;
        case -7:
            message = "iteration failed. no value is given for x.";
            break;
        case -8:
            message = std::string("a value for x has been obtained, but the routine is not certain ") +
                      "of its accuracy. iteration cannot be performed in this case.";
            break;
        default:
            break;
        }
        // The routine's own trail line goes on before it raises; its handler
        // below adds the usual one too.
        const auto here = qel::SourcePlace::Here();
        qel::Error err(qel::vb::TypeMismatch, "", message, 0, here);
        qel::AppendTrail(err, trail.Procedure(), here.line);
        throw err;
    } catch (...) {
        trail.PassOn();
    }
}

double GammaVAL(double p, double shape, double scale, double minimum, const qel::Variant& ltl,
                const qel::Variant& utl) {
    const qel::Trail trail("qeldist.m_Gamma.GammaVAL");
    try {
        if (!(shape > 0.0 && scale > 0.0)) return minimum;
        const auto lim = truncation::ReadLimits(ltl, utl);
        double lowP = 0.0, highP = 1.0;
        // A limit below the minimum cuts nothing off: GammaCDF gives 0 there.
        if (lim.hasLo) lowP = qel::CDbl(GammaCDF(Div(lim.lo - minimum, scale), shape, 1.0, false));
        if (lim.hasHi) highP = qel::CDbl(GammaCDF(Div(lim.hi - minimum, scale), shape, 1.0, false));
        double u = truncation::MapProbability(p, lowP, highP, lim.Both());
        // Undoes the standard form. With shape 1, scale 2, minimum 1 and u = 0.5 the inverse is ln
        // 2 = 0.693, so the result is 1 + 2 * 0.693 = 2.386.
        return Fin(minimum + scale * qel::CDbl(GammaINV(u, shape, 1.0, false)));
    } catch (...) {
        trail.PassOn();
    }
}

} // namespace qeldist::m_Gamma
