// m_Gamma: the incomplete gamma ratios P(a, x) and Q(a, x) (gratio), apart
// from the rest of the family for their size: the series, continued fraction
// and Temme's uniform expansion, with their coefficient tables.
//
// Reference: A. R. DiDonato and A. H. Morris, "Computation of the incomplete
// gamma function ratios and their inverse", ACM TOMS 12(4) 1986, 377-393
// (Algorithm 654), arranged as in DCDFLIB; coefficients, split points and
// tolerances are DCDFLIB's. The large-shape branch takes x / a - 1 from the
// difference x - a, which keeps its tails to about 1e-13 at shapes up to 1e30
// (tests/data/gamma_large_ref.csv).
#include <qeldist/m_Gamma.h>

#include <cmath>
#include <cstddef>

#include <qeldist/m_MathUtil.h>

#include "Checked.h"
#include "Kernels.h"

namespace qeldist::m_Gamma {

using namespace qeldist::detail;
using m_MathUtil::dmax1;
using m_MathUtil::erfc1;
using m_MathUtil::rlog;
using m_MathUtil::rlog1;
using m_MathUtil::spmpar;

namespace {
// Temme expansion coefficients of gratio.
constexpr double d0[13] = {.833333333333333e-01,  -.148148148148148e-01, .115740740740741e-02,
                           .352733686067019e-03,  -.178755144032922e-03, .391926317852244e-04,
                           -.218544851067999e-05, -.185406221071516e-05, .829671134095309e-06,
                           -.176659527368261e-06, .670785354340150e-08,  .102618097842403e-07,
                           -.438203601845335e-08};
constexpr double d1[12] = {-.347222222222222e-02, .264550264550265e-02,  -.990226337448560e-03,
                           .205761316872428e-03,  -.401877572016461e-06, -.180985503344900e-04,
                           .764916091608111e-05,  -.161209008945634e-05, .464712780280743e-08,
                           .137863344691572e-06,  -.575254560351770e-07, .119516285997781e-07};
constexpr double d2[10] = {-.268132716049383e-02, .771604938271605e-03, .200938786008230e-05,
                           -.107366532263652e-03, .529234488291201e-04, -.127606351886187e-04,
                           .342357873409614e-07,  .137219573090629e-05, -.629899213838006e-06,
                           .142806142060642e-06};
constexpr double d3[8] = {.229472093621399e-03,  -.469189494395256e-03, .267720632062839e-03,
                          -.756180167188398e-04, -.239650511386730e-06, .110826541153473e-04,
                          -.567495282699160e-05, .142309007324359e-05};
constexpr double d4[6] = {.784039221720067e-03, -.299072480303190e-03, -.146384525788434e-05,
                          .664149821546512e-04, -.396836504717943e-04, .113757269706784e-04};
constexpr double d5[4] = {-.697281375836586e-04, .277275324495939e-03, -.199325705161888e-03,
                          .679778047793721e-04};
constexpr double d6[2] = {-.592166437353694e-03, .270878209671804e-03};
constexpr double d10 = -.185185185185185e-02, d20 = .413359788359788e-02, d30 = .649434156378601e-03,
                 d40 = -.861888290916712e-03, d50 = -.336798553366358e-03, d60 = .531307936463992e-03,
                 d70 = .344367606892378e-03;
constexpr double alog10 = 2.30258509299405e0, rt2pin = .398942280401433e0, rtpi = 1.77245385090552e0,
                 third = .333333333333333e0;
constexpr double acc0[3] = {5.e-15, 5.e-7, 5.e-4};
constexpr double big[3] = {20.0, 14.0, 10.0};
constexpr double e00[3] = {.25e-3, .25e-1, .14e0};
constexpr double x00[3] = {31.0, 17.0, 9.7};

// Horner from the highest listed coefficient down to k[0].
template <std::size_t N> inline double Horner(const double (&k)[N], int degree, double z) {
    double s = k[degree - 1];
    for (int i = degree - 2; i >= 0; --i)
        s = s * z + k[i];
    return s;
}

// Sums a series whose first terms are kept in wk (smallest added last-to-first) and whose tail is in sum.
inline double AddStored(double sum, const double* wk, int n) {
    for (int m = n - 1; m >= 1; --m)
        sum += wk[m - 1];
    return sum;
}
} // namespace

void gratio(double a, double x, double& ans, double& qans, int ind) {
    const qel::Trail trail("qeldist.m_Gamma.gratio");
    try {
        const double e = spmpar(1);
        if (a < 0.0 || x < 0.0 || (a == 0.0 && x == 0.0)) {
            ans = 2.0;
            return;
        }
        auto limits = [&] {
            if (x <= a) {
                ans = 0.0;
                qans = 1.0;
            } else {
                ans = 1.0;
                qans = 0.0;
            }
        };
        if (a * x == 0.0) {
            limits();
            return;
        }
        int iop = ind + 1;
        if (iop != 1 && iop != 2) iop = 3;
        const double acc = dmax1(acc0[iop - 1], e);
        const double e0 = e00[iop - 1];
        const double x0 = x00[iop - 1];
        double wk[20];
        double r = 0.0;

        // Temme's uniform expansion (general and l = 1 forms share the final assembly).
        double l = 0.0, s = 0.0, z = 0.0, y = 0.0, rta = 0.0;
        auto temmeFinal = [&](double c, double w, double t) {
            if (l < 1.0) {
                ans = c * (w - rt2pin * t / rta);
                qans = 0.5 + (0.5 - ans);
            } else {
                qans = c * (w + rt2pin * t / rta);
                ans = 0.5 + (0.5 - qans);
            }
        };
        // The short polynomials of the expansion, used near l = 1 with the c and w of either form.
        auto temmeShort = [&](double c, double w) {
            double u = 1.0 / a;
            double zz = std::sqrt(z + z);
            if (l < 1.0) zz = -zz;
            double t;
            if (iop == 1) {
                double c0 = Horner(d0, 7, zz) * zz - third;
                double c1 = Horner(d1, 6, zz) * zz + d10;
                double c2 = Horner(d2, 5, zz) * zz + d20;
                double c3 = Horner(d3, 4, zz) * zz + d30;
                double c4 = Horner(d4, 2, zz) * zz + d40;
                double c5 = Horner(d5, 2, zz) * zz + d50;
                double c6 = d6[0] * zz + d60;
                t = ((((((d70 * u + c6) * u + c5) * u + c4) * u + c3) * u + c2) * u + c1) * u + c0;
            } else if (iop == 2) {
                double c0 = (d0[1] * zz + d0[0]) * zz - third;
                double c1 = d1[0] * zz + d10;
                t = (d20 * u + c1) * u + c0;
            } else {
                t = d0[0] * zz - third;
            }
            temmeFinal(c, w, t);
        };
        // l within e0/sqrt(a) of 1: exp(-y) and the scaled erfc by their leading terms.
        auto temmeNearOne = [&]() {
            double c = 0.5 + (0.5 - y);
            double w = (0.5 - std::sqrt(y) * (0.5 + (0.5 - y / 3.0)) / rtpi) / c;
            temmeShort(c, w);
        };

        auto continuedFraction = [&]() { GammaContinuedFraction(a, x, r, dmax1(5.0 * e, acc), ans, qans); };

        if (a < 1.0) {
            if (a == 0.5) {
                GammaHalf(x, ans, qans);
                return;
            }
            if (x < 1.1) {
                GammaSmallX(a, x, 3.0 * acc / (a + 1.0), ans, qans);
                return;
            }
            double t1 = a * Log(x) - x;
            double u = a * std::exp(t1);
            if (u == 0.0) {
                ans = 1.0;
                qans = 0.0;
                return;
            }
            r = u * (1.0 + gam1(a));
            continuedFraction();
            return;
        }

        if (a < big[iop - 1]) {
            // Finite sums when 2a is whole and a <= x < x0.
            double twoa = a + a;
            long m = static_cast<long>(twoa);
            if (a <= x && x < x0 && twoa == static_cast<double>(m)) {
                long i = m / 2;
                double sum, t, c;
                long n;
                if (a == static_cast<double>(i)) {
                    sum = std::exp(-x);
                    t = sum;
                    n = 1;
                    c = 0.0;
                } else {
                    double rtx = std::sqrt(x);
                    sum = erfc1(0, rtx);
                    t = std::exp(-x) / (rtpi * rtx);
                    n = 0;
                    c = -0.5;
                }
                while (n != i) {
                    n += 1;
                    c += 1.0;
                    t = x * t / c;
                    sum += t;
                }
                qans = sum;
                ans = 0.5 + (0.5 - qans);
                return;
            }
            double t1 = a * Log(x) - x;
            r = Div(std::exp(t1), gamma(a));
        } else {
            l = x / a;
            if (l == 0.0) {
                ans = 0.0;
                qans = 1.0;
                return;
            }
            // Above l = 1/2, 1 - l from the difference a - x, exact while x
            // lies within a factor 2 of a: x / a rounded would move x by up to
            // a * eps, at a = 1e15 some 3e-9 standard deviations, which costs
            // the tails up to 1e-7 of their size. (Below, l itself is the
            // better number.) With s this exact the routine need not refuse
            // shapes above 3.28e-3 / eps^2 (about 7e28) as Algorithm 654 does.
            if (l >= 0.5) {
                s = (a - x) / a;
                z = rlog1(-s);
            } else {
                s = 0.5 + (0.5 - l);
                z = rlog(l);
            }
            if (z >= 700.0 / a) {
                limits();
                return;
            }
            y = a * z;
            rta = std::sqrt(a);
            if (std::fabs(s) <= e0 / rta) {
                temmeNearOne();
                return;
            }
            if (std::fabs(s) <= 0.4) {
                double c = std::exp(-y);
                double w = 0.5 * erfc1(1, std::sqrt(y));
                double u = 1.0 / a;
                double zz = std::sqrt(z + z);
                if (l < 1.0) zz = -zz;
                double t;
                if (iop == 1) {
                    if (std::fabs(s) <= 1.e-3) {
                        temmeShort(c, w);
                        return;
                    }
                    double c0 = Horner(d0, 13, zz) * zz - third;
                    double c1 = Horner(d1, 12, zz) * zz + d10;
                    double c2 = Horner(d2, 10, zz) * zz + d20;
                    double c3 = Horner(d3, 8, zz) * zz + d30;
                    double c4 = Horner(d4, 6, zz) * zz + d40;
                    double c5 = Horner(d5, 4, zz) * zz + d50;
                    double c6 = (d6[1] * zz + d6[0]) * zz + d60;
                    t = ((((((d70 * u + c6) * u + c5) * u + c4) * u + c3) * u + c2) * u + c1) * u + c0;
                } else if (iop == 2) {
                    double c0 = Horner(d0, 6, zz) * zz - third;
                    double c1 = Horner(d1, 4, zz) * zz + d10;
                    double c2 = d2[0] * zz + d20;
                    t = (c2 * u + c1) * u + c0;
                } else {
                    t = ((d0[2] * zz + d0[1]) * zz + d0[0]) * zz - third;
                }
                temmeFinal(c, w, t);
                return;
            }
            double t = (1.0 / a) * (1.0 / a);
            double t1 = (((0.75 * t - 1.0) * t + 3.5) * t - 105.0) / (a * 1260.0);
            t1 -= y;
            r = rt2pin * rta * std::exp(t1);
        }

        if (r == 0.0) {
            limits();
            return;
        }
        if (x <= dmax1(a, alog10)) {
            // Taylor series for P/r; the first terms are kept and added last.
            double apn = a + 1.0, t = x / apn;
            wk[0] = t;
            int n = 20;
            for (int k = 2; k <= 20; ++k) {
                apn += 1.0;
                t *= x / apn;
                if (t <= 1.e-3) {
                    n = k;
                    break;
                }
                wk[k - 1] = t;
            }
            double sum = t;
            double tol = 0.5 * acc;
            do {
                apn += 1.0;
                t *= x / apn;
                sum += t;
            } while (t > tol);
            sum = AddStored(sum, wk, n);
            ans = r / a * (1.0 + sum);
            qans = 0.5 + (0.5 - ans);
            return;
        }
        if (x < x0) {
            continuedFraction();
            return;
        }
        // Asymptotic expansion for Q/r.
        double amn = a - 1.0, t = amn / x;
        wk[0] = t;
        int n = 20;
        for (int k = 2; k <= 20; ++k) {
            amn -= 1.0;
            t *= amn / x;
            if (std::fabs(t) <= 1.e-3) {
                n = k;
                break;
            }
            wk[k - 1] = t;
        }
        double sum = t;
        while (std::fabs(t) > acc) {
            amn -= 1.0;
            t *= amn / x;
            sum += t;
        }
        sum = AddStored(sum, wk, n);
        qans = r / x * (1.0 + sum);
        ans = 0.5 + (0.5 - qans);
    } catch (...) {
        trail.PassOn();
    }
}

} // namespace qeldist::m_Gamma
