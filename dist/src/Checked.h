// Checked arithmetic for the distribution routines: where IEEE arithmetic
// would give an infinity or a NaN, these raise the runtime's error instead
// (5 invalid argument, 6 overflow, 11 division by zero). Underflow gives 0.
// Private to the library.
#pragma once

#include <cmath>

#include <qel/error.h>

namespace qeldist::detail {

// Every family routine and special function wraps its body in these so that an
// error leaving it carries one trail line naming it.
#define QELDIST_TRY try {
#define QELDIST_CATCH(procedure)                                                                             \
    }                                                                                                        \
    catch (...) {                                                                                            \
        qel::RethrowWithTrail(procedure, __LINE__);                                                          \
    }

inline double Fin(double v) {
    if (!std::isfinite(v))
        qel::RaiseRuntime(std::isnan(v) ? qel::vb::InvalidProcedureCall : qel::vb::Overflow);
    return v;
}

inline double Exp(double x) {
    double r = std::exp(x);
    if (std::isinf(r) || std::isnan(r)) Fin(r);
    return r;
}

inline double Log(double x) {
    if (!(x > 0.0)) qel::RaiseRuntime(qel::vb::InvalidProcedureCall);
    return std::log(x);
}

inline double Sqrt(double x) {
    if (x < 0.0 || std::isnan(x)) qel::RaiseRuntime(qel::vb::InvalidProcedureCall);
    if (std::isinf(x)) qel::RaiseRuntime(qel::vb::Overflow); // an overflowed radicand
    return std::sqrt(x);
}

inline double Div(double a, double b) {
    if (b == 0.0) qel::RaiseRuntime(a == 0.0 ? qel::vb::Overflow : qel::vb::DivisionByZero);
    double r = a / b;
    if (!std::isfinite(r)) Fin(r);
    return r;
}

// A negative base with a fractional power, and zero to a negative power, are invalid.
inline double Pow(double x, double y) {
    if (x < 0.0 && y != std::trunc(y)) qel::RaiseRuntime(qel::vb::InvalidProcedureCall);
    if (x == 0.0 && y < 0.0) qel::RaiseRuntime(qel::vb::InvalidProcedureCall);
    double r = std::pow(x, y);
    if (!std::isfinite(r)) Fin(r);
    return r;
}

} // namespace qeldist::detail
