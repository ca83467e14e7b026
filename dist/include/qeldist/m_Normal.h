// m_Normal: the normal family.
//
// NormalCDF is W. J. Cody's rational Chebyshev approximation ANORM (ACM TOMS
// 715) with a tail flag; NormINV16 is Wichura's AS 241 PPND16 (Applied
// Statistics 37, 1988, 477-484). No state.
#pragma once

#include <qel/variant.h>

namespace qeldist::m_Normal {

// Density at x, 0 where the limits cut x off; sigma <= 0 is a spike (1 at mu, else 0).
double NormalPDF(double x, double mu, double sigma, const qel::Variant& ltl, const qel::Variant& utl);

// Phi(z) for the lower tail (upper = false), 1 - Phi(z) computed directly for the upper.
double NormalCDF(double z, bool upper);

// z with P(tail) = p; p = 0 and 1 give -38.5 and 8.3 (mirrored for the upper tail).
double NormalINV(double p, bool upper);

// Phi^-1(p) by AS 241; 0 for p outside (0, 1).
double NormINV16(double p);

// The value of the normal distribution truncated to the limits at probability u.
double NormalVAL(double u, double mu, double sigma, const qel::Variant& ltl = qel::Variant("none"),
                 const qel::Variant& utl = qel::Variant("none"));

} // namespace qeldist::m_Normal
