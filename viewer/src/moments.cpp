#include "common/lanczos.h"
#include "qelShapeview/distributions.h"

#include "common/format.h"

#include "qel/error.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>

namespace qelShapeview {

namespace m_NumRecipes {

double gammln(double x) {
    return qelcommon::LanczosLogGamma(x);
}

double Gamma(double x) {
    return qel::CheckedFinite(std::exp(gammln(x)));
}

} // namespace m_NumRecipes

namespace m_Distributions {

namespace {

using qel::CheckedDivide;
using qel::CheckedFinite;

double Sqrt(double x) {
    if (x < 0.0) qel::RaiseRuntime(qel::vb::InvalidProcedureCall);
    return std::sqrt(x);
}

// Runs a formula; any run-time error leaves with the member's full name as its source.
template <class F> double Guarded(const char* member, F formula) {
    try {
        return CheckedFinite(formula());
    } catch (...) {
        qel::Error e = qel::CurrentError();
        e.SetSource(std::string("Shapeview.m_Distributions.") + member);
        throw e;
    }
}

double TriangularD(double a, double c, double b) {
    return a * a + b * b + c * c - a * b - a * c - b * c;
}

// The triangular's minimum, likeliest and maximum divided by their largest
// magnitude s, so that D (of the order of s^2) cannot overflow; s is 0 for a
// triangle at the origin.
struct ScaledTriangle {
    double s, a, c, b;
};
ScaledTriangle Scaled(double a, double c, double b) {
    const double s = std::max({std::fabs(a), std::fabs(c), std::fabs(b)});
    if (s == 0.0 || !std::isfinite(s)) return {s, a, c, b};
    return {s, a / s, c / s, b / s};
}

// G_k = Gamma(1 + k / shape) of the Weibull moments.
double WeibullG(double shape, int k) {
    return m_NumRecipes::Gamma(1.0 + CheckedDivide(k, shape));
}

// From this shape on, the Weibull's central moments come from a series: the
// closed form subtracts G_k of nearly equal size, which leaves the rounding
// of the log-gamma approximation (kurtosis -3E+08 for a shape of 1E+06).
constexpr double kSeriesShape = 10.0;

// E[(X / E X - 1)^n] for n = 2, 3, 4 of a Weibull of shape k >= kSeriesShape,
// from ln Gamma(1 + t) = -gamma t + sum_{j>=2} (-1)^j zeta(j) t^j / j: with
// e = 1 / k, E[(X / E X)^n] = exp(D_n), D_n = sum_j (-1)^j zeta(j) (n^j - n) e^j / j,
// whose power series are combined term by term.
struct WeibullCentral {
    double m2, m3, m4;
};
WeibullCentral WeibullCentralMoments(double shape) {
    constexpr int J = 48; // n e <= 0.4: the terms beyond are below 1e-19
    // zeta(2..8) as constants; beyond, a sum with an integral for its tail.
    const double pi = qelcommon::m_Interface::Pi();
    std::array<double, J + 1> zeta{};
    const double known[] = {pi * pi / 6.0,           1.2020569031595942854,   std::pow(pi, 4) / 90.0,
                            1.0369277551433699263,   std::pow(pi, 6) / 945.0, 1.0083492773819228268,
                            std::pow(pi, 8) / 9450.0};
    for (int j = 2; j <= J; ++j) {
        if (j <= 8) {
            zeta[static_cast<std::size_t>(j)] = known[j - 2];
            continue;
        }
        double sum = 0.0;
        for (int n = 1; n <= 20; ++n)
            sum += std::pow(n, -j);
        zeta[static_cast<std::size_t>(j)] = sum + std::pow(20.5, 1 - j) / (j - 1);
    }
    const double e = 1.0 / shape;
    // exp of a series a_2 + a_3 + ... (a_j of order e^j): b_0 = 1, m b_m = sum j a_j b_{m-j}.
    const auto expTerms = [&](int n) {
        std::array<double, J + 1> a{}, b{};
        for (int j = 2; j <= J; ++j)
            a[static_cast<std::size_t>(j)] = (j % 2 == 0 ? 1.0 : -1.0) * zeta[static_cast<std::size_t>(j)] *
                                             (std::pow(n, j) - n) * std::pow(e, j) / j;
        b[0] = 1.0;
        for (int m = 1; m <= J; ++m) {
            double sum = 0.0;
            for (int j = 2; j <= m; ++j)
                sum += j * a[static_cast<std::size_t>(j)] * b[static_cast<std::size_t>(m - j)];
            b[static_cast<std::size_t>(m)] = sum / m;
        }
        return b;
    };
    const auto e2 = expTerms(2), e3 = expTerms(3), e4 = expTerms(4);
    // Smallest terms first. The terms of e^2 in m3 and of e^2 and e^3 in m4 are
    // 0 (m4 = 3 m2^2 + a fourth cumulant of order e^4), which their rounding would not be.
    WeibullCentral out{0.0, 0.0, 0.0};
    for (std::size_t m = J; m >= 2; --m) {
        out.m2 += e2[m];
        if (m >= 3) out.m3 += e3[m] - 3.0 * e2[m];
        if (m >= 4) out.m4 += e4[m] - 4.0 * e3[m] + 6.0 * e2[m];
    }
    return out;
}

} // namespace

double mean(long code, double p1, double p2, double p3) {
    return Guarded("mean", [&]() -> double {
        switch (code) {
        case 1:
            return p1;
        case 2:
            return (p1 + p2 + p3) / 3.0;
        case 3:
            return CheckedDivide(1.0, p1) + p2;
        case 4:
            return std::exp(p1 + p2 * p2 / 2.0) + p3;
        case 5:
            return p2 * WeibullG(p1, 1) + p3;
        case 6:
            return (p1 + p2) / 2.0;
        default:
            return 0.0;
        }
    });
}

double StDev(long code, double p1, double p2, double p3) {
    return Guarded("StDev", [&]() -> double {
        switch (code) {
        case 1:
            return p2;
        // Each written so that no intermediate square overflows where the
        // standard deviation itself is a double.
        case 2: {
            const ScaledTriangle t = Scaled(p1, p2, p3);
            return t.s * Sqrt(TriangularD(t.a, t.c, t.b) / 18.0);
        }
        case 3:
            return CheckedDivide(1.0, std::fabs(p1));
        case 4:
            // exp(sd^2) - 1 as expm1: subtracted, it is 0 for an sd below about 1e-8.
            return std::exp(p1 + p2 * p2 / 2.0) * Sqrt(std::expm1(p2 * p2));
        case 5: {
            const double g1 = WeibullG(p1, 1);
            if (p1 >= kSeriesShape) return std::fabs(p2) * g1 * std::sqrt(WeibullCentralMoments(p1).m2);
            return std::fabs(p2) * Sqrt(WeibullG(p1, 2) - g1 * g1);
        }
        case 6:
            return std::fabs(p2 - p1) / std::sqrt(12.0);
        default:
            return 0.0;
        }
    });
}

double Skewness(long code, double p1, double p2, double p3) {
    return Guarded("Skewness", [&]() -> double {
        switch (code) {
        case 1:
            return 0.0;
        case 2: {
            // p1, p2, p3 are minimum, likeliest, maximum (a, c, b); the
            // skewness does not depend on their scale.
            const ScaledTriangle t = Scaled(p1, p2, p3);
            const double a = t.a, c = t.c, b = t.b;
            return CheckedDivide(std::sqrt(2.0) * (a + c - 2 * b) * (2 * a - c - b) * (a - 2 * c + b),
                                 5.0 * std::pow(TriangularD(a, c, b), 1.5));
        }
        case 3:
            return 2.0;
        case 4: {
            const double w = std::exp(p2 * p2);
            return Sqrt(std::expm1(p2 * p2)) * (w + 2.0);
        }
        case 5: {
            if (p1 >= kSeriesShape) {
                const WeibullCentral c = WeibullCentralMoments(p1);
                return CheckedDivide(c.m3, std::pow(c.m2, 1.5));
            }
            const double g1 = WeibullG(p1, 1), g2 = WeibullG(p1, 2), g3 = WeibullG(p1, 3);
            return CheckedDivide(g3 - 3 * g1 * g2 + 2 * g1 * g1 * g1, std::pow(g2 - g1 * g1, 1.5));
        }
        case 6:
            return 0.0;
        default:
            return 0.0;
        }
    });
}

double Kurtosis(long code, double p1, double p2, double p3) {
    (void)p3;
    return Guarded("Kurtosis", [&]() -> double {
        switch (code) {
        case 1:
            return 3.0;
        case 2:
            return 2.4;
        case 3:
            return 9.0;
        case 4: {
            const double w = std::exp(p2 * p2);
            return (w * w * w + 3 * w * w + 6 * w + 6) * std::expm1(p2 * p2) + 3.0;
        }
        case 5: {
            if (p1 >= kSeriesShape) {
                const WeibullCentral c = WeibullCentralMoments(p1);
                return CheckedDivide(c.m4, c.m2 * c.m2);
            }
            const double g1 = WeibullG(p1, 1), g2 = WeibullG(p1, 2), g3 = WeibullG(p1, 3),
                         g4 = WeibullG(p1, 4);
            const double var = g2 - g1 * g1;
            return CheckedDivide(g4 - 4 * g1 * g3 + 6 * g1 * g1 * g2 - 3 * g1 * g1 * g1 * g1, var * var);
        }
        case 6:
            return 1.8;
        default:
            return 0.0;
        }
    });
}

namespace {
const double kRootTwoPi = std::sqrt(2.0 * qelcommon::m_Interface::Pi());
}

double Normal_PDF(double x, double mean, double stdev) {
    return Guarded("Normal_PDF", [&] {
        // Standardised first: (x - mean)^2 overflows long before the density does.
        if (stdev == 0.0) CheckedDivide(x - mean, stdev);
        double z = (x - mean) / stdev;
        if (!std::isfinite(z)) z = x / stdev - mean / stdev;
        if (!std::isfinite(z)) return 0.0;
        return std::exp(-z * z / 2.0) / kRootTwoPi / stdev;
    });
}

double JohnsonSB_PDF(double x, double Delta, double Gamma, double Lamda, double Xi) {
    return Guarded("JohnsonSB_PDF", [&]() -> double {
        if (Lamda <= 0.0) return 0.0;
        const double z = (x - Xi) / Lamda;
        if (z <= 0.0 || z >= 1.0) return 0.0;
        const double u = Gamma + Delta * std::log(z / (1.0 - z));
        return Delta / (kRootTwoPi * Lamda * z * (1.0 - z)) * std::exp(-0.5 * u * u);
    });
}

double JohnsonSU_PDF(double x, double Delta, double Gamma, double Lamda, double Xi) {
    return Guarded("JohnsonSU_PDF", [&]() -> double {
        if (Lamda <= 0.0) return 0.0;
        const double z = (x - Xi) / Lamda;
        const double u = Gamma + Delta * std::asinh(z);
        return Delta / (kRootTwoPi * Lamda * std::hypot(z, 1.0)) * std::exp(-0.5 * u * u);
    });
}

double JohnsonSL_PDF(double x, double Delta, double Gamma, double Lamda, double Xi) {
    return Guarded("JohnsonSL_PDF", [&]() -> double {
        // The moment fit gives lambda -1 for a negative skewness: the curve
        // then lies below xi, mirrored.
        if (Delta <= 0.0 || Lamda == 0.0) return 0.0;
        const double z = (x - Xi) / Lamda;
        if (z <= 0.0) return 0.0;
        const double u = Gamma + Delta * std::log(z);
        return Delta / (kRootTwoPi * std::fabs(Lamda) * z) * std::exp(-0.5 * u * u);
    });
}

bool CheckParam1(const std::string& dist, double p1, double p2, double p3, std::string& message) {
    // "p <= 0" is written as !(p > 0) so a value that is not a number fails too.
    if (dist == "Exponential" && !(p1 > 0))
        message = "Scale parameter for an Exponential distribution must be greater than zero.";
    else if (dist == "Weibull" && !(p1 > 0))
        message = "Shape parameter for a Weibull distribution must be greater than zero.";
    else if (dist == "Triangular" && p1 > p3)
        message = "Minimum must be less than Maximum for a Triangular distribution.";
    else if (dist == "Uniform" && p1 > p2)
        message = "Minimum must be less than Maximum for a Uniform distribution.";
    else
        return true;
    return false;
}

bool CheckParam2(const std::string& dist, double p1, double p2, double p3, std::string& message) {
    if ((dist == "Normal" || dist == "LogNormal") && !(p2 > 0))
        message = "Standard deviation must be greater than zero.";
    else if (dist == "Weibull" && !(p2 > 0))
        message = "Scale parameter for a Weibull distribution must be greater than zero.";
    else if (dist == "Triangular" && (p2 < p1 || p2 > p3))
        message = "Likeliest value must be between Minimum and Maximum for a Triangular distribution.";
    else if (dist == "Uniform" && p2 < p1)
        message = "Minimum must be less than Maximum for a Uniform distribution.";
    else
        return true;
    return false;
}

bool CheckParam3(const std::string& dist, double p1, double p2, double p3, std::string& message) {
    (void)p2;
    if (dist == "Triangular" && p3 < p1) {
        message = "Maximum must be greater than Minimum for a Triangular distribution.";
        return false;
    }
    return true;
}

long FamilyCode(const std::string& dist) {
    static const char* const names[] = {"Normal",  "Triangular", "Exponential", "LogNormal", "Weibull",
                                        "Uniform", "Johnson SB", "Johnson SU",  "Johnson SL"};
    for (long i = 0; i < 9; ++i)
        if (dist == names[i]) return i + 1;
    return 0;
}

std::string LibraryName(long code) {
    static const char* const names[] = {"Normal",  "Triangular", "Exponential", "Lognormal", "Weibull",
                                        "Uniform", "Johnson",    "Johnson",     "Johnson"};
    return code >= 1 && code <= 9 ? names[code - 1] : "";
}

} // namespace m_Distributions

} // namespace qelShapeview
