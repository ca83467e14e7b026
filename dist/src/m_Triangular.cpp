/*
 * Computes the density, distribution function, inverse and truncated draw of a triangle from a to
 * b with its peak at c. The draw turns u into a probability with the distribution function at the
 * limits, then sends it through the inverse. Only the density and the draw know the truncation
 * limits. Parameters out of order give 0.
 */
#include "qeldist/m_Triangular.h"

#include "family_support.h"

namespace qeldist::m_Triangular {

using namespace detail;

namespace {
// The peak may sit on either end; a NaN parameter fails.
bool Valid(double a, double c, double b) {
    return a <= c && c <= b;
}
} // namespace

double TriangularPDF(double x, double a, double c, double b, const qel::Variant& ltl,
                     const qel::Variant& utl) {
    const qel::Trail trail("qeldist.m_Triangular.TriangularPDF");
    try {
        if (!Valid(a, c, b) || x < a || x > b) return 0.0;
        // Zero width: a spike of height 1, answered before the truncation test.
        if (a == b) return x == b ? 1.0 : 0.0;
        if (truncation::IsCutOff(x, ltl, utl)) return 0.0;
        // Divided one width at a time: their product overflows for wide triangles.
        if (x >= c && c != b) return Div(Div(2.0 * (b - x), b - a), b - c);
        // Also serves the peak when c == b, where the falling side would divide by zero. With a ==
        // c the line above has already answered.
        return Div(Div(2.0 * (x - a), c - a), b - a);
    } catch (...) {
        trail.PassOn();
    }
}

double TriangularCDF(double x, double a, double c, double b) {
    const qel::Trail trail("qeldist.m_Triangular.TriangularCDF");
    try {
        if (!Valid(a, c, b)) return 0.0;
        if (x <= a) return 0.0;
        // The order of the tests keeps zero widths out of the divisors: c == a never gets here,
        // and c == b never gets to the next line. For 0, 1, 4 the value at the peak is 1/4.
        if (x <= c) return Div((x - a) * (x - a), (c - a) * (b - a));
        if (x <= b) return 1.0 - Div((b - x) * (b - x), (b - a) * (b - c));
        return 1.0;
    } catch (...) {
        trail.PassOn();
    }
}

double TriangularINV(double p, double a, double c, double b) {
    const qel::Trail trail("qeldist.m_Triangular.TriangularINV");
    try {
        if (!Valid(a, c, b)) return 0.0;
        // A width or product beyond the double range is an overflow, not an infinite value.
        const double w = Fin(b - a);
        // The probability at the peak decides which side is inverted.
        const double Fc = Div(c - a, w);
        if (p <= 0.0) return a;
        // For a = 0, c = 1, b = 4 and p = 0.16: sqrt(4 * 0.16 * 1) = 0.8.
        if (p <= Fc) return Fin(a + Sqrt(w * p * (c - a)));
        if (p <= 1.0) return Fin(b - Sqrt(w * (1.0 - p) * (b - c)));
        return b;
    } catch (...) {
        trail.PassOn();
    }
}

double TriangularVAL(double u, double a, double c, double b, const qel::Variant& ltl,
                     const qel::Variant& utl) {
    qel::Trail trail("qeldist.m_Triangular.TriangularVAL");
    trail.Step(1);
    try {
        if (b < a) return 0.0;
        // Answered here because the inverse divides by the width.
        if (b == a) return a;
        trail.Step(2);
        const double p = MapThroughLimits(u, ltl, utl, [&](double x) { return TriangularCDF(x, a, c, b); });
        trail.Step(3);
        return TriangularINV(p, a, c, b);
    } catch (...) {
        trail.PassOn();
    }
}

} // namespace qeldist::m_Triangular
