// Johnson fit by moments (AS 99) as the distribution library does it. The
// viewer's fit (viewer/src/johnson_fit.cpp) takes other steps, so the two stay
// apart: tolerance 0.01 here against 0.0001 there, no two-point (ST) curve,
// at most 50 SB steps, and faults as texts rather than codes.
#include "qeldist/m_Johnson.h"

#include "family_support.h"
#include "qeldist/m_Normal.h"

#include <cmath>

namespace qeldist::m_Johnson {

using namespace detail;

namespace {
// AS 99's tolerance for the normal test, the lognormal band, the symmetric case
// of both curve fits and the convergence of the SU iteration.
constexpr double kTol = 0.01;

double RootTwoPi() {
    static const double v = std::sqrt(6.28318530717958);
    return v;
}

// The SL, SU, SB type names by code.
const char* TypeNameOf(std::int16_t code) {
    switch (code) {
    case 1:
        return "SL";
    case 2:
        return "SU";
    case 3:
        return "SB";
    case 4:
        return "Normal";
    default:
        return "Error";
    }
}
} // namespace

double CopySign(double a, double b) {
    return b >= 0.0 ? std::fabs(a) : -std::fabs(a);
}

void CalcJohnson(double mean, double sd, double skewness, double kurtosis, JohnsonParams& params) {
    const qel::Trail trail("qeldist.m_Johnson.CalcJohnson");
    try {
        JNSN(mean, sd, skewness, kurtosis, params.typeCode, params.gamma, params.delta, params.lambda,
             params.xi, params.fault);
        params.typeName = params.fault.empty() ? TypeNameOf(params.typeCode) : "Error";
    } catch (...) {
        trail.PassOn();
    }
}

void JNSN(double mean, double sd, double rb1, double bb2, std::int16_t& typeCode, double& gamma,
          double& delta, double& lambda, double& xi, std::string& fault) {
    qel::Trail trail("qeldist.m_Johnson.JNSN");
    trail.Step(1);
    try {
        xi = lambda = gamma = delta = 0.0;
        fault.clear();
        const double B1 = rb1 * rb1;
        if (sd <= 0.0) fault = "Standard Deviation is not greater than zero.";
        if (bb2 <= 0.0) fault = "Kurtosis value is not greater than zero.";
        if (B1 + 1.0 > bb2) fault = "Kurtosis less than skewness squared plus one.";
        if (!fault.empty()) return;

        if (std::fabs(bb2 - 3.0) <= kTol && std::fabs(rb1) <= kTol) {
            typeCode = 4;
            lambda = mean;
            gamma = sd;
            return;
        }

        double B2 = bb2;
        bool retry = false;
        for (;;) {
            trail.Step(2);
            // w = exp(sigma^2) of the lognormal curve with this skewness; U its kurtosis.
            const double x = B1 / 2.0 + 1.0;
            const double y = std::fabs(rb1) * Sqrt(B1 / 4.0 + 1.0);
            double w = Pow(x + y, 1.0 / 3.0);
            w = Div(1.0, w) + w - 1.0;
            const double U = ((w + 2.0) * w + 3.0) * w * w - 3.0;
            if (retry) B2 = U;
            const double X = U - B2;

            if (std::fabs(X) <= kTol) {
                trail.Step(3);
                typeCode = 1;
                lambda = CopySign(1.0, rb1);
                const double u = lambda * mean;
                delta = Div(1.0, Sqrt(Log(w)));
                gamma = 0.5 * delta * Log(Div(w * (w - 1.0), sd * sd));
                xi = lambda * (u - Exp(Div(Div(0.5, delta) - gamma, delta)));
                return;
            }
            if (X < 0.0) {
                trail.Step(4);
                typeCode = 2;
                SUFIT(mean, sd, rb1, B2, gamma, delta, lambda, xi);
                return;
            }
            trail.Step(5);
            typeCode = 3;
            bool failed = false;
            sbfit(mean, sd, rb1, B2, gamma, delta, lambda, xi, failed, fault);
            if (!failed) return;
            if (B2 <= B1 + 2.0) {
                fault = "Failure in fitting SB.";
                return;
            }
            retry = true; // far enough from the lower bound: take the lognormal curve
        }
    } catch (...) {
        trail.PassOn();
    }
}

void SUFIT(double mean, double sd, double rb1, double b2, double& gamma, double& delta, double& lambda,
           double& xi) {
    qel::Trail trail("qeldist.m_Johnson.SUFIT");
    trail.Step(1);
    try {
        const double B1 = rb1 * rb1;
        const double B3 = b2 - 3.0;
        double w = Sqrt(Sqrt(2.0 * b2 - 2.8 * B1 - 2.0) - 1.0);
        double y = 0.0;
        if (std::fabs(rb1) > kTol) {
            trail.Step(2);
            double z = 0.0;
            do {
                // Johnson's iteration, y standing for his M.
                const double w1 = w + 1.0;
                const double wm1 = w - 1.0;
                z = w1 * B3;
                double v = w * (6.0 + w * (3.0 + w));
                const double a = 8.0 * (wm1 * (3.0 + w * (7.0 + v)) - z);
                const double b = 16.0 * (wm1 * (6.0 + v) - B3);
                y = Div(Sqrt(a * a - 2.0 * b * (wm1 * (3.0 + w * (9.0 + w * (10.0 + v))) - 2.0 * w1 * z)) - a,
                        b);
                const double t = 4.0 * (w + 2.0) * y + 3.0 * w1 * w1;
                z = Div(y * wm1 * t * t, 2.0 * Pow(2.0 * y + w1, 3.0));
                v = w * w;
                w = Sqrt(Sqrt(1.0 - 2.0 * (1.5 - b2 + Div(B1 * (b2 - 1.5 - v * (1.0 + 0.5 * v)), z))) - 1.0);
            } while (std::fabs(B1 - z) > kTol);
            trail.Step(3);
            y = Div(y, w);
            y = Log(Sqrt(y) + Sqrt(y + 1.0));
            if (rb1 > 0.0) y = -y;
        }
        trail.Step(4);
        delta = Sqrt(Div(1.0, Log(w)));
        gamma = y * delta;
        y = Exp(y);
        const double z = y * y;
        lambda = Div(sd, Sqrt(0.5 * (w - 1.0) * (0.5 * w * (z + Div(1.0, z)) + 1.0)));
        xi = 0.5 * Sqrt(w) * (y - Div(1.0, y)) * lambda + mean;
    } catch (...) {
        trail.PassOn();
    }
}

void sbfit(double mean, double sd, double rb1, double b2, double& gamma, double& delta, double& lambda,
           double& xi, bool& failed, std::string& fault) {
    // Starting-value coefficients of AS 99.
    constexpr double a1 = 0.0124, a2 = 0.0623, a3 = 0.4043, a4 = 0.408, a5 = 0.479, a6 = 0.485, a7 = 0.5291,
                     a8 = 0.5955, a9 = 0.626, a10 = 0.64, a11 = 0.7077, a12 = 0.7466, a13 = 0.8, a14 = 0.9281,
                     a15 = 1.0614, a16 = 1.25, a17 = 1.7973, a18 = 1.8, a19 = 2.163, a20 = 2.5, a21 = 8.5245,
                     a22 = 11.346;
    constexpr double TT = 1.0e-4;
    constexpr int kLimit = 50;
    try {
        const bool neg = rb1 < 0.0;
        const double rb = std::fabs(rb1);
        const double B1 = rb * rb;

        // First estimate of delta.
        double E = B1 + 1.0;
        double x = 0.5 * B1 + 1.0;
        double y = rb * Sqrt(0.25 * B1 + 1.0);
        double u = Pow(x + y, 1.0 / 3.0);
        double w = u + Div(1.0, u) - 1.0;
        double F = w * w * (3.0 + w * (2.0 + w)) - 3.0;
        E = Div(b2 - E, F - E);
        double D = 0.0;
        if (rb <= kTol) {
            F = 2.0;
        } else {
            D = Div(1.0, Sqrt(Log(w)));
            F = D < a10 ? a16 * D : 2.0 - Div(a21, D * (D * (D - a19) + a22));
        }
        F = E * F + 1.0;
        D = F < a18 ? a13 * (F - 1.0) : (a9 * F - a4) * Pow(3.0 - F, -a5);

        // First estimate of gamma.
        double G = 0.0;
        if (B1 >= TT) {
            if (D <= 1.0) {
                G = (a12 * Pow(D, a17) + a8) * Pow(B1, a6);
            } else {
                if (D <= a20) {
                    u = a2;
                    y = a3;
                } else {
                    u = a1;
                    y = a7;
                }
                G = Pow(B1, u * D + y) * (a14 + D * (a15 * D - a11));
            }
        }

        double hmu[6] = {0, 0, 0, 0, 0, 0};
        double h2 = 0.0;
        for (int m = 1;; ++m) {
            if (m > kLimit) {
                failed = true;
                return;
            }
            MOM(G, D, hmu, failed, fault);
            if (failed) return;
            double s = hmu[0] * hmu[0];
            h2 = hmu[1] - s;
            if (h2 <= 0.0) {
                failed = true;
                return;
            }
            double t = Sqrt(h2);
            const double h2a = t * h2;
            const double h2b = h2 * h2;
            const double h3 = hmu[2] - hmu[0] * (3.0 * hmu[1] - 2.0 * s);
            const double rbet = Div(h3, h2a);
            const double h4 = hmu[3] - hmu[0] * (4.0 * hmu[2] - hmu[0] * (6.0 * hmu[1] - 3.0 * s));
            const double bet2 = Div(h4, h2b);
            w = G * D;
            u = D * D;

            // Derivatives of (rbet, bet2) with respect to gamma (j = 1) and delta (j = 2).
            double deriv[4];
            for (int j = 1; j <= 2; ++j) {
                double dd[4];
                for (int k = 1; k <= 4; ++k) {
                    t = k;
                    if (j == 1)
                        s = hmu[k] - hmu[k - 1];
                    else
                        s = Div((w - t) * (hmu[k - 1] - hmu[k]) + (t + 1.0) * (hmu[k] - hmu[k + 1]), u);
                    dd[k - 1] = Div(t * s, D);
                }
                t = 2.0 * hmu[0] * dd[0];
                s = hmu[0] * dd[1];
                y = dd[1] - t;
                deriv[j - 1] =
                    Div(dd[2] - 3.0 * (s + hmu[1] * dd[0] - t * hmu[0]) - Div(1.5 * h3 * y, h2), h2a);
                deriv[j + 1] = Div(dd[3] - 4.0 * (dd[2] * hmu[0] + dd[0] * hmu[2]) +
                                       6.0 * (hmu[1] * t + hmu[0] * (s - t * hmu[0])) - Div(2.0 * h4 * y, h2),
                                   h2b);
            }
            t = Div(1.0, deriv[0] * deriv[3] - deriv[1] * deriv[2]);
            u = (deriv[3] * (rbet - rb) - deriv[1] * (bet2 - b2)) * t;
            y = (deriv[0] * (bet2 - b2) - deriv[2] * (rbet - rb)) * t;
            G = G - u;
            if (B1 == 0.0 || G < 0.0) G = 0.0;
            D = D - y;
            if (!(std::fabs(u) > TT || std::fabs(y) > TT)) break;
        }
        delta = D;
        lambda = Div(sd, Sqrt(h2));
        if (neg) {
            gamma = -G;
            hmu[0] = 1.0 - hmu[0];
        } else {
            gamma = G;
        }
        xi = mean - lambda * hmu[0];
    } catch (...) {
        fault = "Unexpected error in sbfit";
        failed = true;
    }
}

void MOM(double g, double d, double hmu[6], bool& failed, std::string& fault) {
    constexpr double ZZ = 1.0e-5, VV = 1.0e-8, EXPA = 700.0, EXPB = 23.7, RRTPI = 0.5641895835;
    constexpr int LIMIT = 10000;
    const double RTTWO = std::sqrt(2.0);
    double* a = hmu;
    double b[6], c[6] = {0, 0, 0, 0, 0, 0};
    failed = false;
    auto fail = [&](const char* why) {
        failed = true;
        fault = why;
    };
    const double w = Div(g, d);
    if (w > EXPA) return fail("Zero coefficient in a()");
    const double e = Exp(w) + 1.0;
    const double r = Div(RTTWO, d);
    double h = d < 3.0 ? 0.25 * d : 0.75;
    int k = 1;
    for (;;) {
        // Trapezoidal sum of the series with step h.
        double t = w, u = t;
        double y = h * h;
        const double x = 2.0 * y;
        a[0] = Div(1.0, e);
        for (int i = 1; i < 6; ++i)
            a[i] = Div(a[i - 1], e);
        double v = y;
        const double f = r * h;
        int m = 0;
        for (;;) {
            if (++m > LIMIT) return fail("exceeded iteration");
            for (int i = 0; i < 6; ++i)
                b[i] = a[i];
            u -= f;
            double z = 1.0;
            if (u > -EXPB) z += Exp(u);
            t += f;
            bool l = t > EXPB;
            double s = 0.0;
            if (!l) s = Exp(t) + 1.0;
            double p = Exp(-v);
            double q = p;
            for (int i = 0; i < 6; ++i) {
                double aa = a[i];
                p = Div(p, z);
                double ab = aa;
                aa += p;
                if (aa == ab) break;
                if (!l) {
                    q = Div(q, s);
                    ab = aa;
                    aa += q;
                    l = aa == ab;
                }
                a[i] = aa;
            }
            y += x;
            v += y;
            bool again = false;
            for (int i = 0; i < 6; ++i) {
                if (a[i] == 0.0) return fail("Zero coefficient in a()");
                if (std::fabs(Div(a[i] - b[i], a[i])) > VV) {
                    again = true;
                    break;
                }
            }
            if (!again) break;
        }
        v = RRTPI * h;
        for (int i = 0; i < 6; ++i)
            a[i] *= v;
        bool again = false;
        for (int i = 0; i < 6; ++i) {
            if (a[i] == 0.0) return fail("Zero coefficient in a()");
            if (std::fabs(Div(a[i] - c[i], a[i])) > ZZ) {
                again = true;
                break;
            }
        }
        if (!again) return;
        if (++k > LIMIT) return fail("Zero coefficient in a()");
        for (int i = 0; i < 6; ++i)
            c[i] = a[i];
        h *= 0.5;
    }
}

void SNV(double x, std::int16_t typeCode, double gamma, double delta, double lambda, double xi, int& fault,
         double& z) {
    const qel::Trail trail("qeldist.m_Johnson.SNV");
    try {
        fault = 1;
        if (typeCode < 1 || typeCode > 3) return;
        fault = 0;
        double w = 0.0;
        switch (typeCode) {
        case 1: // SL
            w = lambda * (x - xi);
            if (w <= 0.0) break;
            z = lambda * (Log(w) * delta + gamma);
            return;
        case 2: // SU; far left, w + sqrt(w^2 + 1) is -0.5 / w to working precision
            w = Div(x - xi, lambda);
            w = w > -63.0 ? Sqrt(w * w + 1.0) + w : Div(-0.5, w);
            z = Log(w) * delta + gamma;
            return;
        default: { // SB
            w = x - xi;
            const double v = lambda - w;
            if (w <= 0.0 || v <= 0.0) break;
            z = Log(Div(w, v)) * delta + gamma;
            return;
        }
        }
        fault = 2;
    } catch (...) {
        trail.PassOn();
    }
}

void AJV(double z, std::int16_t typeCode, double gamma, double delta, double lambda, double xi, int& fault,
         double& x) {
    const qel::Trail trail("qeldist.m_Johnson.AJV");
    try {
        fault = 1;
        if (typeCode < 1 || typeCode > 3) return;
        fault = 0;
        switch (typeCode) {
        case 1:
            x = Fin(lambda * Exp(Div(lambda * z - gamma, delta)) + xi);
            break;
        case 2: {
            double w = Exp(Div(z - gamma, delta));
            w = 0.5 * (w - Div(1.0, w));
            x = Fin(lambda * w + xi);
            break;
        }
        default: {
            const double w = Div(z - gamma, delta);
            double v = Exp(-std::fabs(w));
            v = Div(1.0 - v, 1.0 + v);
            x = Fin((CopySign(v, w) + 1.0) * 0.5 * lambda + xi);
            break;
        }
        }
    } catch (...) {
        trail.PassOn();
    }
}

double JohnsontoNormal(double x, double delta, double gamma, double lambda, double xi,
                       std::int16_t typeCode) {
    const qel::Trail trail("qeldist.m_Johnson.JohnsontoNormal");
    try {
        if (typeCode == 4) return gamma == 0.0 ? 0.0 : Div(x - lambda, gamma);
        int fault = 0;
        double z = 0.0;
        SNV(x, typeCode, gamma, delta, lambda, xi, fault, z);
        return fault == 0 ? z : 0.0;
    } catch (...) {
        trail.PassOn();
    }
}

double NormaltoJohnson(double z, double delta, double gamma, double lambda, double xi,
                       std::int16_t typeCode) {
    const qel::Trail trail("qeldist.m_Johnson.NormaltoJohnson");
    try {
        if (typeCode == 4) return gamma == 0.0 ? 0.0 : Fin(gamma * z + lambda);
        int fault = 0;
        double x = 0.0;
        AJV(z, typeCode, gamma, delta, lambda, xi, fault, x);
        return fault == 0 ? x : 0.0;
    } catch (...) {
        trail.PassOn();
    }
}

double jPDF(double x, const JohnsonParams& P) {
    const qel::Trail trail("qeldist.m_Johnson.jPDF");
    try {
        const double k = RootTwoPi();
        if (P.typeName == "SB") {
            if (P.lambda <= 0.0) return 0.0;
            const double u = Div(x - P.xi, P.lambda);
            if (u <= 0.0 || u >= 1.0) return 0.0;
            const double z = P.gamma + P.delta * Log(Div(u, 1.0 - u));
            return Div(P.delta, P.lambda * k * u * (1.0 - u)) * std::exp(-z * z / 2.0);
        }
        if (P.typeName == "SU") {
            if (P.lambda <= 0.0) return 0.0;
            const double u = Div(x - P.xi, P.lambda);
            const double r = Sqrt(u * u + 1.0);
            // Same far-left guard as SNV: r + u loses every digit there.
            const double z = P.gamma + P.delta * Log(u > -63.0 ? r + u : Div(-0.5, u));
            return Div(P.delta, P.lambda * k * r) * std::exp(-z * z / 2.0);
        }
        if (P.typeName == "SL") {
            // lambda is the direction: +1 puts the curve above xi, -1 below it.
            const double w = P.lambda * (x - P.xi);
            if (P.delta <= 0.0 || w <= 0.0) return 0.0;
            const double z = P.gamma + P.delta * Log(w);
            return Div(P.delta, w * k) * std::exp(-z * z / 2.0);
        }
        if (P.typeName == "Normal") return m_Normal::NormalPDF(x, P.lambda, P.gamma, "none", "none");
        return 0.0;
    } catch (...) {
        trail.PassOn();
    }
}

double JohnsonPDF(double x, const JohnsonParams& params, const qel::Variant& ltl, const qel::Variant& utl) {
    const qel::Trail trail("qeldist.m_Johnson.JohnsonPDF");
    try {
        if (truncation::IsCutOff(x, ltl, utl)) return 0.0;
        return jPDF(x, params);
    } catch (...) {
        trail.PassOn();
    }
}

double JohnsonCDF(double x, const JohnsonParams& P) {
    const qel::Trail trail("qeldist.m_Johnson.JohnsonCDF");
    try {
        const auto Phi = [](double z) { return m_Normal::NormalCDF(z, false); };
        const auto toZ = [&] { return JohnsontoNormal(x, P.delta, P.gamma, P.lambda, P.xi, P.typeCode); };
        if (P.typeName == "SB") {
            if (P.lambda <= 0.0) return 0.0;
            const double u = Div(x - P.xi, P.lambda);
            if (u <= 0.0) return 0.0;
            if (u >= 1.0) return 1.0;
            return Phi(toZ());
        }
        if (P.typeName == "SU") return Phi(toZ());
        if (P.typeName == "SL") {
            // Outside the curve's side of xi: nothing below it (lambda +1) or everything (lambda -1).
            if (P.delta <= 0.0) return 0.0;
            if (P.lambda * (x - P.xi) <= 0.0) return P.lambda < 0.0 ? 1.0 : 0.0;
            return Phi(toZ());
        }
        if (P.typeName == "Normal") return Phi(Div(x - P.lambda, P.gamma));
        return 0.0;
    } catch (...) {
        trail.PassOn();
    }
}

double JohnsonINV(double p, const JohnsonParams& P) {
    const qel::Trail trail("qeldist.m_Johnson.JohnsonINV");
    try {
        return NormaltoJohnson(m_Normal::NormalINV(p, false), P.delta, P.gamma, P.lambda, P.xi, P.typeCode);
    } catch (...) {
        trail.PassOn();
    }
}

double JohnsonVal(double p, const JohnsonParams& params, const qel::Variant& ltl, const qel::Variant& utl) {
    qel::Trail trail("qeldist.m_Johnson.JohnsonVal");
    trail.Step(1);
    try {
        if (!(p >= 0.0)) p = 0.0;
        if (p > 1.0) p = 1.0;
        trail.Step(2);
        const double q = MapThroughLimits(p, ltl, utl, [&](double x) { return JohnsonCDF(x, params); });
        trail.Step(3);
        return JohnsonINV(q, params);
    } catch (...) {
        trail.PassOn();
    }
}

} // namespace qeldist::m_Johnson
