// m_Exponential: the exponential family with rate lambda starting at minimum,
// f(x) = lambda * exp(-lambda * (x - minimum)) for x >= minimum. Closed forms, no state.
#pragma once

#include <qel/variant.h>

namespace qeldist::m_Exponential {

double ExponentialPDF(double x, double lambda, double minimum, const qel::Variant& ltl,
                      const qel::Variant& utl);
double ExponentialCDF(double x, double lambda, double minimum);
// minimum at p = 0; 0 for lambda <= 0 or p < 0; p >= 1 raises 5 (logarithm of 1 - p).
double ExponentialINV(double p, double lambda, double minimum);
double ExponentialVAL(double p, double lambda, double minimum, const qel::Variant& ltl,
                      const qel::Variant& utl);

} // namespace qeldist::m_Exponential
