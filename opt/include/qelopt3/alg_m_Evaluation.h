// What a member of the population yields: per response its mean, standard
// deviation and probability of non-conformance (PNC), written into the
// member's row of genY (row 1 when the responses are not stored per member).
// One routine per statistical option: the cell's value with a plain limit
// test, Taylor propagation through numerical derivatives (first or second
// order) with normal tails, or a Monte Carlo run around the member whose PNC
// is the upper confidence bound. The two derivative routines fill the
// matrices of the Taylor propagation.
#pragma once

#include "qelopt3/GAData.h"
#include "qelopt3/arrays.h"

namespace qelopt3::alg_m_Evaluation {

// The options' Stats words.
inline constexpr const char* kNoStatistics = "No Statistics";
inline constexpr const char* kFirstOrder = "1st Order Sensitivity Analysis";
inline constexpr const char* kSecondOrder = "2nd Order Sensitivity Analysis";
inline constexpr const char* kMonteCarlo = "Monte Carlo Analysis";

// The inputs are in their cells and the model recalculated.
void Deterministic_Ys(GAData& d, long member);
// order 1 or 2.
void SensAnalysis_Ys(GAData& d, long member, long order);
// Writes the member's inputs (noise inputs are sampled by the run) and runs
// the Monte Carlo object of the record; 519 when the run reports failure.
void MonteCarlo_Ys(GAData& d, long member);

// firstDerivs and secondDerivs (CountY by CountX, zero-filled by the caller)
// receive the derivative of response i with respect to input j; inputs that
// are constant or have no spread keep zeros and untouched cells. Every
// perturbed cell ends as it was: a noise input's formula, else the value.
//
// One central difference per input, step 1/10000 of its value; one-sided
// differences where a response fails to give a number. An error leaves with
// the source "CalcAllDerivsQuick" and its number plus the platform's base
// for object errors.
void CalcAllDerivsQuick(GAData& d, Matrix& firstDerivs, Matrix& secondDerivs, const Array1<double>& xStDevs,
                        long order);
// Extrapolated differences per response and input; on any error the input is
// put back and the quick method computes the whole member instead.
void CalcAllDerivsAccurate(GAData& d, Matrix& firstDerivs, Matrix& secondDerivs,
                           const Array1<double>& xStDevs, long order);

} // namespace qelopt3::alg_m_Evaluation
