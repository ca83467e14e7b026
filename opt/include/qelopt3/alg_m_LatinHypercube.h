// Latin hypercube sampling with induced rank correlation (Iman and Conover,
// Commun. Statist. B11(3), 1982, with the sample itself as score matrix), and
// the correlation-matrix routines behind it: completing a list of pairwise
// correlations with the ones that chains of pairs imply, building the matrix,
// Cholesky factorisation, and repair of a matrix that is not positive definite
// by clipping negative eigenvalues (cyclic Jacobi, Numerical Recipes 11.1).
#pragma once

#include "qelopt3/arrays.h"

#include <string>

namespace qelopt3::alg_m_LatinHypercube {

// Fills X (n trials by k inputs, sized by the caller) with probabilities in
// [0, 1]: plain draws or a Latin hypercube sample, then, on request, rearranged
// so that the columns' ranks follow the target correlation matrix C.
void CreateInputMatrix(Matrix& X, const Matrix& C, bool useLHS, bool useCorrelations);
// The rank step of CreateInputMatrix, X holding the mixed sample S * U: each
// column of X takes S's values of that column in the rank order of the mixed
// column. As if, for j = k down to 1, the rows of X were sorted by column j
// (whole rows moving, so columns already replaced travel with their rows) and
// column j then got S's column j in ascending order.
void InduceRankOrder(Matrix& X, const Matrix& S);
// (hi - lo) * NextUniform + lo, rounded to the nearest integer.
long RandomInteger(long lo, long hi);

inline constexpr long CHOL_OK = 0;
inline constexpr long CHOL_NOT_SQUARE = 1;
inline constexpr long CHOL_NOT_POSDEF = 2;
inline constexpr long CHOL_ERROR = 3;

// C = U'U with U upper triangular; answers one of the CHOL_ statuses.
long Cholesky(const Matrix& C, Matrix& U);
// Clips negative eigenvalues to 0 and rescales to a unit diagonal; errText is
// empty on success.
void FixCorrelations(Matrix& C, std::string& errText);
// Eigenvalues into d, eigenvectors into the columns of V; A's upper triangle is
// used as working storage.
void Jacobi(Matrix& A, Array1<double>& d, Matrix& V);

// The correlation list: 3 rows (first name, second name, coefficient as text)
// by one column per pair.
void AddImpliedCorrelations(StringMatrix& list);
bool CorrelationExists(const std::string& x, const std::string& y, const StringMatrix& list);
void MakeCorrMatrix(const StringMatrix& list, Matrix& C, Array1<std::string>& names);
long IndexOfName(const std::string& name, const Array1<std::string>& names);

void CopyMatrix(const Matrix& source, Matrix& dest);
void CopyStringMatrix(const StringMatrix& source, StringMatrix& dest);
// C = A * B; C is left alone when A's columns do not match B's rows.
void MultiplyMatrices(const Matrix& A, const Matrix& B, Matrix& C);
void TransposeMatrix(const Matrix& A, Matrix& B);
double ProductElement(const Matrix& A, const Matrix& B, long i, long j);

} // namespace qelopt3::alg_m_LatinHypercube
