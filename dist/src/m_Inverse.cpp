// Safeguarded Newton refinement of the incomplete ratio inverses (see m_Inverse.h).
#include <qeldist/m_Beta.h>
#include <qeldist/m_Gamma.h>
#include <qeldist/m_Inverse.h>

#include <cfloat>
#include <cmath>

namespace qeldist::m_Inverse {

namespace {

constexpr int kMaxSteps = 400;

// Narrows [lo, hi] around the root of f (increasing in u) from the start u and returns it.
// f gives the residual and the derivative; a step that leaves the bracket is replaced by a
// bisection (geometric while the bracket spans decades, so far tails are reached quickly).
template <class F> bool Refine(double& u, double lo, double hi, F f) {
    for (int step = 0; step < kMaxSteps; ++step) {
        double slope = 0;
        double r = f(u, slope);
        if (std::isnan(r)) return false;
        if (r == 0) return true;
        if (r < 0)
            lo = u;
        else
            hi = u;
        double next = slope > 0 ? u - r / slope : NAN;
        if (!(next > lo && next < hi)) {
            if (std::isinf(hi))
                next = 2 * u + 1;
            else if (lo > 0 && hi / lo > 4)
                next = std::sqrt(lo * hi);
            else if (lo == 0)
                next = hi / 16;
            else
                next = lo + (hi - lo) / 2;
        }
        if (std::fabs(next - u) <= 2 * DBL_EPSILON * std::fabs(u) || next == lo || next == hi) {
            u = next;
            return true;
        }
        u = next;
    }
    return false;
}

} // namespace

bool GammaRatioInverse(double a, double p, double q, double& x) {
    if (!(a > 0 && p >= 0 && q >= 0 && p <= 1 && q <= 1)) return false;
    if (p == 0) {
        x = 0;
        return true;
    }
    if (q == 0) return false;
    // Beyond here x = a + z sqrt(a) + O(1) rounds to a for every p a double holds.
    if (a >= 1e40) {
        x = a;
        return true;
    }
    // Below the normal range P(a, x) = x^a / Gamma(a + 1) to every digit.
    const double logX = ((p > 0.5 ? std::log1p(-q) : std::log(p)) + m_Gamma::gamln(a + 1)) / a;
    if (logX < std::log(DBL_MIN)) {
        x = std::exp(logX);
        return true;
    }
    int ierr = 0;
    double start = 0;
    m_Gamma::gaminv(a, start, -1.0, p, q, ierr);
    if (!(start > 0 && std::isfinite(start))) start = a;
    const bool lower = p <= q; // solve in the smaller tail
    x = start;
    // On the logarithm of the tail, Newton's steps stay long where the tail falls
    // exponentially (a tiny probability far from the start).
    return Refine(x, 0.0, INFINITY, [&](double u, double& slope) {
        double P = 0, Q = 0;
        m_Gamma::gratio(a, u, P, Q, 0);
        const double density = m_Gamma::rcomp(a, u) / u, tail = lower ? P : Q;
        slope = tail > 0 ? density / tail : 0;
        // Q falls as u grows.
        return lower ? std::log(P) - std::log(p) : std::log(q) - std::log(Q);
    });
}

bool BetaRatioInverse(double a, double b, double p, double q, double& x, double& y) {
    if (!(a > 0 && b > 0 && p >= 0 && q >= 0 && p <= 1 && q <= 1)) return false;
    if (p == 0 || q == 0) {
        x = p == 0 ? 0 : 1;
        y = 1 - x;
        return true;
    }
    // With the larger probability below, solve the mirrored ratio I_y(b, a) = q for y.
    const bool swap = p > q;
    const double aa = swap ? b : a, bb = swap ? a : b, target = swap ? q : p;
    int fault = 0;
    double u = 0;
    m_Beta::PPFBET(target, aa, bb, 1.0E-8, fault, u);
    if (!(u > 1e-6 && u < 1)) {
        // Far in the tail I_u(aa, bb) ~ u^aa / (aa B(aa, bb)).
        u = std::exp((std::log(target) + std::log(aa) + m_Beta::betaln(aa, bb)) / aa);
        if (!(u > 0 && u < 1)) u = 0.5;
    }
    // Above one half the unknown is 1 - u, so that a small complement keeps its digits.
    const bool nearOne = u > 0.5;
    double v = nearOne ? 0.5 + (0.5 - u) : u;
    bool ok = Refine(v, 0.0, 1.0, [&](double t, double& slope) {
        const double xx = nearOne ? 0.5 + (0.5 - t) : t, yy = nearOne ? t : 0.5 + (0.5 - t);
        double w = 0, w1 = 0;
        int ierr = 0;
        m_Beta::bratio(aa, bb, xx, yy, w, w1, ierr);
        slope = m_Beta::brcomp(aa, bb, xx, yy) / (xx * yy);
        return ierr ? NAN : nearOne ? target - w : w - target;
    });
    if (!ok || !(v >= 0 && v <= 1)) return false;
    const double xx = nearOne ? 0.5 + (0.5 - v) : v, yy = nearOne ? v : 0.5 + (0.5 - v);
    x = swap ? yy : xx;
    y = swap ? xx : yy;
    return true;
}

} // namespace qeldist::m_Inverse
