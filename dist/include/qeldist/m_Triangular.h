// Triangular family: Minimum a, Likely (mode) c, Maximum b; valid when a <= c <= b.
// PDF takes truncation limits (numbers, or any text for an open side) and is not
// rescaled by them; VAL maps a probability into the part the limits keep and
// inverts there (inverse-transform sampling of the truncated distribution).
#pragma once

#include "qel/variant.h"

namespace qeldist::m_Triangular {

double TriangularPDF(double x, double Minimum, double Likely, double Maximum, const qel::Variant& ltl,
                     const qel::Variant& utl);
double TriangularCDF(double x, double Minimum, double Likely, double Maximum);
double TriangularINV(double p, double Minimum, double Likely, double Maximum);
double TriangularVAL(double u, double Minimum, double Likely, double Maximum, const qel::Variant& ltl,
                     const qel::Variant& utl);

} // namespace qeldist::m_Triangular
