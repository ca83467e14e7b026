// m_Inverse: the incomplete gamma and beta ratios inverted to full double
// precision. gaminv and PPFBET stop at about ten digits (PPFBET at an absolute
// 1e-8); their roots start safeguarded Newton steps on gratio and bratio
// here, kept inside a bracket that every step narrows. The unknown is solved
// in the tail holding the smaller probability, so small tails keep their digits.
// No state; arithmetic failures raise qel::Error as the routines under them do.
#pragma once

namespace qeldist::m_Inverse {

// x >= 0 with P(a, x) = p and Q(a, x) = q (p + q = 1). False for a <= 0, p or q outside
// [0, 1], or no convergence; q = 0 has no finite answer (false).
bool GammaRatioInverse(double a, double p, double q, double& x);
// x in [0, 1] with I_x(a, b) = p, 1 - I_x(a, b) = q (p + q = 1), y = 1 - x computed
// alongside. False for a or b <= 0, p or q outside [0, 1], or no convergence.
bool BetaRatioInverse(double a, double b, double p, double q, double& x, double& y);

} // namespace qeldist::m_Inverse
