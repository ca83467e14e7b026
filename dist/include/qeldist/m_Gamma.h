// m_Gamma: the incomplete gamma ratios, their inverse, the gamma function and
// its logarithm, and the gamma family built on them.
//
// gratio and gaminv are A. H. Morris's implementation of DiDonato and Morris,
// ACM TOMS Algorithm 654 (12(4), 1986, 377-393), as arranged in DCDFLIB
// (Brown, Lovato and Russell); gamln, gamln1 and gam1 are those of ACM TOMS
// Algorithm 708 (DiDonato and Morris, 18(3), 1992). No state.
//
// The low-level routines report through status codes (cdfgam: status/bound,
// gaminv: ierr, gratio: ans = 2). Arithmetic failures raise qel::Error with
// the trail "qeldist.m_Gamma.<routine>".
#pragma once

#include <qel/variant.h>

namespace qeldist::m_Gamma {

// DCDFLIB's gamma distribution entry; the argument of the ratio is x * scale
// (scale acts as a rate). which = 1: p, q from x; 2: x; 3: shape; 4: scale.
void cdfgam(int which, double& p, double& q, double& x, double& shape, double& scale, int& status,
            double& bound);

// cum = P(a, x), ccum = Q(a, x); x <= 0 gives 0 and 1.
void cumgam(double x, double a, double& cum, double& ccum);

// ans = P(a, x), qans = Q(a, x). ind: 0 full accuracy, 1 six digits, else three.
// ans = 2 on an invalid argument (qans unchanged).
void gratio(double a, double x, double& ans, double& qans, int ind);

// x with P(a, x) = p (q = 1 - p); x0 <= 0 lets it find its own start. ierr: 0 or the
// number of iterations when solved; -2 a <= 0; -3 q/a too large; -4 p + q != 1;
// -6 20 iterations done; -7 iteration failed; -8 accuracy uncertain.
void gaminv(double a, double& x, double x0, double p, double q, int& ierr);

double gamma(double a);           // Gamma(a), 0 when it cannot be computed
double gamln(double a);           // ln Gamma(a), a > 0
double gamln1(double a);          // ln Gamma(1 + a), -0.2 <= a <= 1.25
double rcomp(double a, double x); // exp(-x) * x^a / Gamma(a)
double gam1(double a);            // 1/Gamma(a + 1) - 1, -0.5 <= a <= 1.5

// The family: shape k, scale, shifted to start at minimum.
double GammaPDF(double x, double shape, double scale, double minimum, const qel::Variant& ltl,
                const qel::Variant& utl);
// P(shape, x * rate) (Q when upper), 0 (1) for x < 0; a message text when cdfgam reports a
// problem, empty for -6.
qel::Variant GammaCDF(double x, double shape, double rate, bool upper);
// x / rate with P(shape, x) = p (1 - p when upper); a failure of gaminv raises 13 with its message.
qel::Variant GammaINV(double p, double shape, double rate, bool upper);
double GammaVAL(double p, double shape, double scale, double minimum, const qel::Variant& ltl,
                const qel::Variant& utl);

} // namespace qeldist::m_Gamma
