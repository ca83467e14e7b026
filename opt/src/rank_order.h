// The rank step of the Latin hypercube sampler, for alg_m_LatinHypercube.cpp.
#pragma once

#include "qelopt3/arrays.h"

namespace qelopt3::alg_m_LatinHypercube {

// X holds a sample of probabilities (none negative) and U the upper
// triangular Cholesky factor of the target: X becomes the sample mixed by U
// (X * U) and rearranged by InduceRankOrder against the sample.
void MixAndInduceRankOrder(Matrix& X, const Matrix& U);

} // namespace qelopt3::alg_m_LatinHypercube
