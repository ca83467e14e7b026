#include "qeldist/m_Triangular.h"

#include "family_support.h"

namespace qeldist::m_Triangular {

using namespace detail;

namespace {
bool Valid(double a, double c, double b) {
    return a <= c && c <= b;
}
} // namespace

double TriangularPDF(double x, double a, double c, double b, const qel::Variant& ltl,
                     const qel::Variant& utl) {
    try {
        if (!Valid(a, c, b) || x < a || x > b) return 0.0;
        // Zero width: a spike of height 1, answered before the truncation test.
        if (a == b) return x == b ? 1.0 : 0.0;
        if (truncation::IsCutOff(x, ltl, utl)) return 0.0;
        // Divided one width at a time: their product overflows for wide triangles.
        if (x >= c && c != b) return Div(Div(2.0 * (b - x), b - a), b - c);
        return Div(Div(2.0 * (x - a), c - a), b - a);
    } catch (...) {
        Retrail("m_Triangular.TriangularPDF", 1);
    }
}

double TriangularCDF(double x, double a, double c, double b) {
    try {
        if (!Valid(a, c, b)) return 0.0;
        if (x <= a) return 0.0;
        if (x <= c) return Div((x - a) * (x - a), (c - a) * (b - a));
        if (x <= b) return 1.0 - Div((b - x) * (b - x), (b - a) * (b - c));
        return 1.0;
    } catch (...) {
        Retrail("m_Triangular.TriangularCDF", 1);
    }
}

double TriangularINV(double p, double a, double c, double b) {
    try {
        if (!Valid(a, c, b)) return 0.0;
        // A width or product beyond the double range is an overflow, not an infinite value.
        const double w = Fin(b - a);
        const double Fc = Div(c - a, w);
        if (p <= 0.0) return a;
        if (p <= Fc) return Fin(a + Sqrt(w * p * (c - a)));
        if (p <= 1.0) return Fin(b - Sqrt(w * (1.0 - p) * (b - c)));
        return b;
    } catch (...) {
        Retrail("m_Triangular.TriangularINV", 2);
    }
}

double TriangularVAL(double u, double a, double c, double b, const qel::Variant& ltl,
                     const qel::Variant& utl) {
    long line = 1;
    try {
        if (b < a) return 0.0;
        if (b == a) return a;
        line = 2;
        const double p = MapThroughLimits(u, ltl, utl, [&](double x) { return TriangularCDF(x, a, c, b); });
        line = 3;
        return TriangularINV(p, a, c, b);
    } catch (...) {
        Retrail("m_Triangular.TriangularVAL", line);
    }
}

} // namespace qeldist::m_Triangular
