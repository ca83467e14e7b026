// Checked arithmetic for the distribution routines: where IEEE arithmetic
// would give an infinity or a NaN, these raise the runtime's error instead
// (5 invalid argument, 6 overflow, 11 division by zero). Underflow gives 0.
// The error counts as raised at the calling statement, which the routine's
// trail line then names (qel/trail.h). Private to the library.
#pragma once

#include <cmath>

#include <qel/error.h>
#include <qel/trail.h>

namespace qeldist::detail {

inline double Fin(double v, qel::SourcePlace at = qel::SourcePlace::Here()) {
    if (!std::isfinite(v))
        qel::RaiseRuntime(std::isnan(v) ? qel::vb::InvalidProcedureCall : qel::vb::Overflow, {}, at);
    return v;
}

inline double Exp(double x, qel::SourcePlace at = qel::SourcePlace::Here()) {
    double r = std::exp(x);
    if (std::isinf(r) || std::isnan(r)) Fin(r, at);
    return r;
}

inline double Log(double x, qel::SourcePlace at = qel::SourcePlace::Here()) {
    if (!(x > 0.0)) qel::RaiseRuntime(qel::vb::InvalidProcedureCall, {}, at);
    return std::log(x);
}

inline double Sqrt(double x, qel::SourcePlace at = qel::SourcePlace::Here()) {
    if (x < 0.0 || std::isnan(x)) qel::RaiseRuntime(qel::vb::InvalidProcedureCall, {}, at);
    if (std::isinf(x)) qel::RaiseRuntime(qel::vb::Overflow, {}, at); // an overflowed radicand
    return std::sqrt(x);
}

inline double Div(double a, double b, qel::SourcePlace at = qel::SourcePlace::Here()) {
    if (b == 0.0) qel::RaiseRuntime(a == 0.0 ? qel::vb::Overflow : qel::vb::DivisionByZero, {}, at);
    double r = a / b;
    if (!std::isfinite(r)) Fin(r, at);
    return r;
}

// A negative base with a fractional power, and zero to a negative power, are invalid.
inline double Pow(double x, double y, qel::SourcePlace at = qel::SourcePlace::Here()) {
    if (x < 0.0 && y != std::trunc(y)) qel::RaiseRuntime(qel::vb::InvalidProcedureCall, {}, at);
    if (x == 0.0 && y < 0.0) qel::RaiseRuntime(qel::vb::InvalidProcedureCall, {}, at);
    double r = std::pow(x, y);
    if (!std::isfinite(r)) Fin(r, at);
    return r;
}

} // namespace qeldist::detail
