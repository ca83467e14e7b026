// Three-parameter lognormal family: ln(X - Minimum) is normal with mean Location
// and standard deviation Scale; the density is 0 at and below Minimum. Rests on
// the standard normal of m_Normal. Truncation and value mapping as in the
// triangular family.
#pragma once

#include "qel/variant.h"

namespace qeldist::m_Lognormal {

double LognormalPDF(double x, double Location, double Scale, double Minimum, const qel::Variant& ltl,
                    const qel::Variant& utl);
// upper: false P(X <= x), true P(X > x). A failure adds "lnCDF: (x,Location,Scale,Minimum,flag)"
// to the error's description.
double LognormalCDF(double x, double Location, double Scale, double Minimum, bool upper);
// p = 0 and 1 give the finite exp(-38.5 Scale + Location) + Minimum and exp(8.3 Scale + Location) + Minimum.
double LognormalINV(double p, double Location, double Scale, double Minimum, bool upper);
double LognormalVAL(double u, double Location, double Scale, double Minimum, const qel::Variant& ltl,
                    const qel::Variant& utl);

} // namespace qeldist::m_Lognormal
