/*
 * Computes the density, distribution function, inverse and truncated draw of the uniform
 * distribution. The draw maps u to a probability through the limits and inverts it; the density is
 * cut to 0 outside the limits but not rescaled.
 */
#include "qeldist/m_Uniform.h"

#include "family_support.h"

#include <utility>

namespace qeldist::m_Uniform {

using namespace detail;

double UniformPDF(double x, double a, double b, const qel::Variant& ltl, const qel::Variant& utl) {
    const qel::Trail trail("qeldist.m_Uniform.UniformPDF");
    try {
        if (b < a || x < a || x > b) return 0.0;
        if (a == b) return x == b ? 1.0 : 0.0;
        if (truncation::IsCutOff(x, ltl, utl)) return 0.0;
        return Div(1.0, b - a);
    } catch (...) {
        trail.PassOn();
    }
}

double UniformCDF(double x, double a, double b) {
    const qel::Trail trail("qeldist.m_Uniform.UniformCDF");
    try {
        // Reversed ends are swapped here and in the inverse, while the density and the draw answer
        // 0 for them.
        if (a > b) std::swap(a, b);
        // With a == b these two tests answer every number, so the division never sees a zero
        // width; x == a gives 0.
        if (x <= a) return 0.0;
        if (x >= b) return 1.0;
        return Div(x - a, b - a);
    } catch (...) {
        trail.PassOn();
    }
}

double UniformINV(double p, double a, double b) {
    const qel::Trail trail("qeldist.m_Uniform.UniformINV");
    try {
        if (a > b) std::swap(a, b);
        if (p <= 0.0) return a;
        if (p >= 1.0) return b;
        // With a = 2, b = 5 and p = 0.5 this gives 3.5.
        return Fin(a + Fin(b - a) * p);
    } catch (...) {
        trail.PassOn();
    }
}

double UniformVAL(double u, double a, double b, const qel::Variant& ltl, const qel::Variant& utl) {
    qel::Trail trail("qeldist.m_Uniform.UniformVAL");
    trail.Step(1);
    try {
        if (b < a) return 0.0;
        if (b == a) return a;
        trail.Step(2);
        const double p = MapThroughLimits(u, ltl, utl, [&](double x) { return UniformCDF(x, a, b); });
        trail.Step(3);
        return UniformINV(p, a, b);
    } catch (...) {
        trail.PassOn();
    }
}

} // namespace qeldist::m_Uniform
