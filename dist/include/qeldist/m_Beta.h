// m_Beta: the beta family and the incomplete beta ratio under it.
//
// bratio and its workers are DiDonato and Morris, ACM TOMS Algorithm 708
// (Significant digit computation of the incomplete beta function ratios,
// 18(3), 1992, 360-373), in the arrangement of DCDFLIB (cdfbet, cumbet).
// PPFBET inverts the distribution function by Brent's method. No state.
//
// Arithmetic failures raise qel::Error with the trail "qeldist.m_Beta.<routine>".
#pragma once

#include <qel/variant.h>

namespace qeldist::m_Beta {

// ---- the family ----

// Density on [minimum, maximum]; 0 for bad parameters, x outside, or x cut off by the limits.
double BetaPDF(double x, double alpha, double beta, double minimum, double maximum, const qel::Variant& ltl,
               const qel::Variant& utl);
// Standard density on [0, 1]; any arithmetic failure inside gives 0.
double BetaStdPDF(double z, double alpha, double beta);
// I_z(alpha, beta) (the complement when upper), z outside [0, 1] counting as the end it
// lies beyond; a message text for a cdfbet status.
qel::Variant BetaCDF(double z, double alpha, double beta, bool upper);
// Standardised value in [0, 1] with BetaCDF = p (1 - p when upper); a message text for a PPFBET fault.
qel::Variant BetaINV(double p, double alpha, double beta, bool upper);
// Brent root of BetaCDF(x) - p on [0, 1]; fault 0 ok, 3 bad p, 4 bad shape, 5 tol < 1e-8,
// 6 no sign change, 7 100 iterations (x is the last iterate).
void PPFBET(double p, double alpha, double beta, double tol, int& fault, double& x);
double BetaVAL(double p, double alpha, double beta, double minimum, double maximum, const qel::Variant& ltl,
               const qel::Variant& utl);

// ---- the incomplete beta ratio ----

// DCDFLIB's entry; only which = 1 (p, q from x, y, a, b) is implemented, other
// selectors in 2..4 give status -1 with bound 1.
void cdfbet(int which, double& p, double& q, double& x, double& y, double& a, double& b, int& status,
            double& bound);
void cumbet(double x, double y, double a, double b, double& cum, double& ccum);
// w = I_x(a, b), w1 = 1 - w; ierr 0, or 1..7 for invalid arguments.
void bratio(double a, double b, double x, double y, double& w, double& w1, int& ierr);

// ---- TOMS 708 workers (assume valid arguments) ----
double apser(double a, double b, double x, double eps);
double fpser(double a, double b, double x, double eps);
double bpser(double a, double b, double x, double eps);
double bup(double a, double b, double x, double y, int n, double eps);
double bfrac(double a, double b, double x, double y, double lambda, double eps);
void bgrat(double a, double b, double x, double y, double& w, double eps, int& ierr);
double basym(double a, double b, double lambda, double eps);
double psi(double x);
double betaln(double a0, double b0);
double algdiv(double a, double b);
double brcomp(double a, double b, double x, double y);
double brcmp1(int mu, double a, double b, double x, double y);
void grat1(double a, double x, double r, double& p, double& q, double eps);
double rlog1(double x);
double bcorr(double a0, double b0);
double gsumln(double a, double b);
double esum(int mu, double x);

} // namespace qeldist::m_Beta
