// Three-parameter Weibull family: X - Minimum is Weibull with Shape k and Scale
// lambda; the density is 0 at and below Minimum. Truncation and value mapping as
// in the triangular family.
#pragma once

#include "qel/variant.h"

namespace qeldist::m_Weibull {

double WeibullPDF(double x, double Shape, double Scale, double Minimum, const qel::Variant& ltl,
                  const qel::Variant& utl);
double WeibullCDF(double x, double Shape, double Scale, double Minimum);
// p = 1 uses ln(1e-300) for ln(0), so the inverse at 1 is finite.
double WeibullINV(double p, double Shape, double Scale, double Minimum);
double WeibullVAL(double u, double Shape, double Scale, double Minimum, const qel::Variant& ltl,
                  const qel::Variant& utl);

} // namespace qeldist::m_Weibull
