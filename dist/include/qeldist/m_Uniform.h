// Uniform family on [Minimum, Maximum]. The distribution function and the inverse
// accept reversed bounds (they exchange them); the density and the value routine
// answer 0 for them. Truncation as in the triangular family.
#pragma once

#include "qel/variant.h"

namespace qeldist::m_Uniform {

double UniformPDF(double x, double Minimum, double Maximum, const qel::Variant& ltl, const qel::Variant& utl);
double UniformCDF(double x, double Minimum, double Maximum);
double UniformINV(double p, double Minimum, double Maximum);
double UniformVAL(double u, double Minimum, double Maximum, const qel::Variant& ltl, const qel::Variant& utl);

} // namespace qeldist::m_Uniform
