// m_MathUtil: machine constants and the elementary functions under the
// incomplete gamma and beta routines.
//
// Each routine follows the routine of the same name in DCDFLIB (Brown, Lovato
// and Russell), with that library's coefficients and split points. No state.
// Arithmetic that would give an infinity or a NaN raises a qel::Error instead
// (5 invalid argument, 6 overflow, 11 division by zero, 9 bad index), with the
// procedure's trail appended.
#pragma once

#include <cstdint>

namespace qeldist::m_MathUtil {

// Integer machine constants of IEEE arithmetic, rows 1..10; 9 outside.
std::int32_t ipmpar(int i);

// 1 or less: relative precision; 2: smallest normalised; 3 or more: largest finite.
double spmpar(int i);

// l = 0: largest w with exp(w) finite; else the most negative w with exp(w) > 0 (both times 0.99999).
double exparg(int l);

double dmin1(double a, double b); // the smaller; b when equal
double dmax1(double a, double b); // a when a > b, else b
double sign(double a, double b);  // |a| with the sign of b (b = 0 counts as positive)

double rlog(double x);           // x - 1 - ln x, x > 0
double rlog1(double v);          // v - ln(1 + v), v > -1: rlog(1 + v) without rounding 1 + v
double rexp(double x);           // exp(x) - 1
double alnrel(double a);         // ln(1 + a), a > -1
double erf(double x);            // error function
double erfc1(int ind, double x); // erfc(x) for ind = 0, exp(x*x)*erfc(x) otherwise

} // namespace qeldist::m_MathUtil
