#!/usr/bin/python3
"""Writes distributions.tsv: formula, value, relative tolerance, for the
distribution functions. Values are computed with mpmath at 50 digits, from
the definitions (densities, regularised incomplete gamma and beta integrals,
sums of probabilities; inverses by bisection), independently of the engine and
of its distribution library. CI reads the committed table only.

Tolerances: 1e-13 relative wherever the library's routines carry full
precision; a wider figure is the documented accuracy of the routine under it
(noted beside the row group)."""
import math
from pathlib import Path

import mpmath as mp

mp.mp.dps = 50
rows = []


def add(formula, value, tol=1e-13):
    v = float(value)
    rows.append((formula, repr(v), "%g" % tol))


def bisect(f, target, lo, hi, increasing=True):
    lo, hi = mp.mpf(lo), mp.mpf(hi)
    for _ in range(400):
        mid = (lo + hi) / 2 if hi - lo < 1 or lo <= 0 else mp.sqrt(lo * hi)
        below = f(mid) < target
        if below == increasing:
            lo = mid
        else:
            hi = mid
        if hi - lo <= mp.mpf(10) ** -45 * abs(hi):
            break
    return (lo + hi) / 2


def ncdf(z):
    return mp.ncdf(z)


def gamma_p(a, x):
    return mp.gammainc(a, 0, x, regularized=True)


def gamma_q(a, x):
    return mp.gammainc(a, x, mp.inf, regularized=True)


def beta_i(a, b, x):
    return mp.betainc(a, b, 0, x, regularized=True)


def t_upper(t, v):
    t, v = mp.mpf(t), mp.mpf(v)
    return beta_i(v / 2, mp.mpf(1) / 2, v / (v + t * t)) / 2


def t_lower(t, v):
    return t_upper(-t, v) if t < 0 else 1 - t_upper(t, v)


def fmt(x):
    return repr(float(x)) if float(x) != int(float(x)) or abs(x) > 1e15 else str(int(float(x)))


# Normal (Cody's integral and AS 241).
for x, m, s in [(1.5, 0, 1), (-3, 1, 2), (42, 40, 1.5), (-10, 0, 1)]:
    add("=NORM.DIST(%s,%s,%s,TRUE)" % (x, m, s), ncdf((mp.mpf(x) - m) / s))
    add("=NORM.DIST(%s,%s,%s,FALSE)" % (x, m, s), mp.npdf(x, m, s))
for z in [0.5, -2.25, 6]:
    add("=NORM.S.DIST(%s,TRUE)" % z, ncdf(z))
    add("=NORM.S.DIST(%s,FALSE)" % z, mp.npdf(z))
for p in [0.025, 0.6, 1e-10, 0.999]:
    zq = bisect(ncdf, p, -40, 40)
    add("=NORM.S.INV(%r)" % p, zq)
    add("=NORM.INV(%r,10,2.5)" % p, 10 + 2.5 * zq)
# Lognormal.
for x, m, s in [(4, 1.2, 0.5), (0.01, 0, 1), (100, 3, 0.25)]:
    lx = mp.log(x)
    add("=LOGNORM.DIST(%s,%s,%s,TRUE)" % (x, m, s), ncdf((lx - m) / s))
    add("=LOGNORM.DIST(%s,%s,%s,FALSE)" % (x, m, s), mp.npdf(lx, m, s) / x)
    add("=LOGNORMDIST(%s,%s,%s)" % (x, m, s), ncdf((lx - m) / s))
for p in [0.05, 0.5, 0.9]:
    q = mp.exp(1.2 + 0.5 * bisect(ncdf, p, -40, 40))
    add("=LOGNORM.INV(%r,1.2,0.5)" % p, q)
    add("=LOGINV(%r,1.2,0.5)" % p, q)
# Weibull and exponential (closed forms).
for x, k, lam in [(105, 20, 100), (0.5, 0.7, 2), (3, 1, 1.5)]:
    x, k, lam = mp.mpf(x), mp.mpf(k), mp.mpf(lam)
    cdf = -mp.expm1(-((x / lam) ** k))
    pdf = k / lam * (x / lam) ** (k - 1) * mp.exp(-((x / lam) ** k))
    add("=WEIBULL.DIST(%s,%s,%s,TRUE)" % (fmt(x), fmt(k), fmt(lam)), cdf)
    add("=WEIBULL(%s,%s,%s,FALSE)" % (fmt(x), fmt(k), fmt(lam)), pdf)
for x, r in [(0.2, 10), (1e-5, 3), (4, 0.5)]:
    x, r = mp.mpf(x), mp.mpf(r)
    add("=EXPON.DIST(%r,%s,TRUE)" % (float(x), fmt(r)), -mp.expm1(-r * x))
    add("=EXPONDIST(%r,%s,FALSE)" % (float(x), fmt(r)), r * mp.exp(-r * x))
# Gamma: gratio and gamln carry full precision; the inverse is refined on gratio.
for x, a, b in [(10.00001131, 9, 2), (0.5, 0.3, 1), (150, 100, 1.25), (2, 1, 3)]:
    x, a, b = mp.mpf(x), mp.mpf(a), mp.mpf(b)
    add("=GAMMA.DIST(%s,%s,%s,TRUE)" % (fmt(x), fmt(a), fmt(b)), gamma_p(a, x / b))
    add("=GAMMADIST(%s,%s,%s,FALSE)" % (fmt(x), fmt(a), fmt(b)), x ** (a - 1) * mp.exp(-x / b) / (mp.gamma(a) * b ** a))
for p, a, b in [(0.068094, 9, 2), (0.5, 0.3, 1), (1e-8, 5, 1), (0.999, 100, 0.5)]:
    q = bisect(lambda u: gamma_p(a, u), p, 0, 10000) * b
    add("=GAMMA.INV(%r,%s,%s)" % (p, a, b), q)
    add("=GAMMAINV(%r,%s,%s)" % (p, a, b), q)
for x in [4, 0.5, 1e-5, 123.456, 1e10]:
    add("=GAMMALN(%r)" % x, mp.loggamma(x))
    add("=GAMMALN.PRECISE(%r)" % x, mp.loggamma(x))
# Beta: bratio carries full precision; the inverse is refined on bratio.
for x, a, b, lo, hi in [(2, 8, 10, 1, 3), (0.3, 0.5, 0.5, 0, 1), (0.999, 2, 50, 0, 1), (0.4, 200, 300, 0, 1)]:
    z = (mp.mpf(x) - lo) / (hi - lo)
    cdf = beta_i(a, b, z)
    pdf = z ** (a - 1) * (1 - z) ** (b - 1) / mp.beta(a, b) / (hi - lo)
    add("=BETA.DIST(%s,%s,%s,TRUE,%s,%s)" % (x, a, b, lo, hi), cdf)
    add("=BETA.DIST(%s,%s,%s,FALSE,%s,%s)" % (x, a, b, lo, hi), pdf)
    add("=BETADIST(%s,%s,%s,%s,%s)" % (x, a, b, lo, hi), cdf)
for p, a, b, lo, hi in [(0.685470581, 8, 10, 1, 3), (0.2, 0.5, 0.5, 0, 1), (1e-12, 2, 3, 0, 1), (0.99, 40, 2, -1, 1)]:
    z = bisect(lambda u: beta_i(a, b, u), p, 0, 1)
    add("=BETA.INV(%r,%s,%s,%s,%s)" % (p, a, b, lo, hi), lo + (hi - lo) * z)
    add("=BETAINV(%r,%s,%s,%s,%s)" % (p, a, b, lo, hi), lo + (hi - lo) * z)
# Binomial and Poisson: the beta and gamma ratios against exact sums.
for k, n, p in [(6, 10, 0.5), (0, 20, 0.1), (50, 100, 0.45), (3, 1000, 0.001)]:
    pmf = lambda j: mp.binomial(n, j) * mp.mpf(p) ** j * (1 - mp.mpf(p)) ** (n - j)
    add("=BINOM.DIST(%s,%s,%s,FALSE)" % (k, n, p), pmf(k))
    add("=BINOMDIST(%s,%s,%s,TRUE)" % (k, n, p), mp.fsum(pmf(j) for j in range(k + 1)))
for n, p, alpha in [(6, 0.5, 0.75), (100, 0.3, 0.05), (1000, 0.01, 0.999), (10, 0.2, 0)]:
    cum, k = mp.mpf(0), 0
    while True:
        cum += mp.binomial(n, k) * mp.mpf(p) ** k * (1 - mp.mpf(p)) ** (n - k)
        if cum >= alpha:
            break
        k += 1
    add("=BINOM.INV(%s,%s,%s)" % (n, p, alpha), k)
    add("=CRITBINOM(%s,%s,%s)" % (n, p, alpha), k)
for x, m in [(2, 5), (0, 0.5), (150, 120), (10, 1e-3)]:
    pmf = lambda j: mp.exp(-mp.mpf(m)) * mp.mpf(m) ** j / mp.factorial(j)
    add("=POISSON.DIST(%s,%s,FALSE)" % (x, m), pmf(x))
    add("=POISSON(%s,%s,TRUE)" % (x, m), mp.fsum(pmf(j) for j in range(x + 1)))
# POISSON past 2^53, where k + 1 is no longer a double. mpmath's gammainc does
# not settle at such shapes: the upper ratio Q(k+1, m) comes from quadrature of
# the density (as dist/tests/data/gen_gamma_large.py does); at k = 1e300 from
# the leading uniform asymptotic term, whose neglected terms are O(k^-1/2),
# 1e-150 relative.
def poisson_large(k, m):
    with mp.workdps(60 + int(mp.log10(k * math.log(k)))):
        K, M = mp.mpf(k), mp.mpf(m)
        pmf = mp.exp(K * mp.log(M) - M - mp.loggamma(K + 1))
        a = K + 1
        if K > 1e100:
            r = M / a
            eta = mp.sign(r - 1) * mp.sqrt(2 * (r - 1 - mp.log(r)))
            return pmf, mp.erfc(eta * mp.sqrt(a / 2)) / 2
        lead = mp.exp(a * mp.log(M) - M - mp.loggamma(a))
        scale = 1 / (abs(M - a + 1) + mp.sqrt(a)) / 8

        def points(end):
            pts, v = [mp.mpf(0)], scale
            while v < end:
                pts.append(v)
                v *= 2
            return pts + [end]

        if M <= a:
            P = lead * mp.quad(lambda v: mp.exp((a - 1) * mp.log1p(-v) + M * v), points(mp.mpf(1)))
            return pmf, 1 - P
        return pmf, lead * mp.quad(lambda v: mp.exp((a - 1) * mp.log1p(v) - M * v), points(mp.mpf(1)) + [mp.inf])


# Written as formulas: a typed number keeps only 15 significant digits.
for k, m in [("2^53", "2^53"), ("2^53", "2^53+80000000"), ("2^53", "2^53-80000000"), ("2^53", "9E+15"),
             ("2^53+2", "2^53+2"), ("2^54", "2^54"), ("1E+17", "1E+17+300000000"), ("1E+20", "1E+20"),
             ("1E+20", "1E+20+1E+10"), ("1E+300", "1E+300"), ("1E+300", "9.9E+299"), ("1E+300", "1E+150")]:
    pmf, cdf = poisson_large(*(float(eval(e.replace("^", "**"))) for e in (k, m)))
    add("=POISSON.DIST(%s,%s,FALSE)" % (k, m), pmf)
    add("=POISSON(%s,%s,TRUE)" % (k, m), cdf)
# Student's t.
for t, v in [(1.959999998, 60), (-2.5, 3), (0.1, 1), (8, 30), (50, 2)]:
    add("=T.DIST(%r,%s,TRUE)" % (t, v), t_lower(mp.mpf(t), v))
    dens = mp.gamma((mp.mpf(v) + 1) / 2) / (mp.sqrt(v * mp.pi) * mp.gamma(mp.mpf(v) / 2)) * (1 + mp.mpf(t) ** 2 / v) ** (-(mp.mpf(v) + 1) / 2)
    add("=T.DIST(%r,%s,FALSE)" % (t, v), dens)
    add("=T.DIST.RT(%r,%s)" % (t, v), 1 - t_lower(mp.mpf(t), v))
    if t >= 0:
        add("=T.DIST.2T(%r,%s)" % (t, v), 2 * t_upper(t, v))
        add("=TDIST(%r,%s,1)" % (t, v), t_upper(t, v))
        add("=TDIST(%r,%s,2)" % (t, v), 2 * t_upper(t, v))
# Far tails, where 1 - x would lose the digits of a small complement.
for t, v in [(1e6, 1), (3e4, 3), (1e3, 7)]:
    add("=T.DIST.RT(%r,%s)" % (t, v), 1 - t_lower(mp.mpf(t), v))
    add("=T.DIST(%r,%s,TRUE)" % (-t, v), t_lower(-mp.mpf(t), v))
for p, v in [(0.75, 2), (0.05, 10), (1e-9, 4), (0.999, 1), (0.4, 200)]:
    q = bisect(lambda u: t_lower(u, v), p, -1e12, 1e12)
    add("=T.INV(%r,%s)" % (p, v), q)
for p, v in [(0.546449, 60), (0.05, 10), (1e-12, 3), (0.9, 1)]:
    q = bisect(lambda u: 2 * t_upper(u, v), p, 0, 1e12, increasing=False)
    add("=T.INV.2T(%r,%s)" % (p, v), q)
    add("=TINV(%r,%s)" % (p, v), q)
# Many degrees of freedom, where the beta ratio's series give up: the upper
# tail integrated from the density, the ratio of gamma functions under its
# constant at a precision that grows with v; the quantile by the secant method
# on the logarithm of the two tails.
def t_inv_2t(p, v):
    with mp.workdps(50 + int(mp.log10(v))):
        v = mp.mpf(v)
        c = mp.exp(mp.loggamma((v + 1) / 2) - mp.loggamma(v / 2)) / mp.sqrt(v * mp.pi)
        logd = lambda s: -(v + 1) / 2 * mp.log1p(s * s / v)
        # The density at u taken out, so that the integral is near 1/u, not tiny.
        rest = lambda u: mp.quad(lambda w: mp.exp(logd(u + w) - logd(u)), [0, 1, 10, mp.inf])
        two = lambda u: 2 * c * mp.exp(logd(u)) * rest(u)
        z = -bisect(ncdf, mp.mpf(p) / 2, -40, 0)
        return +mp.findroot(lambda u: mp.log(two(u)) - mp.log(p), (z, z * 1.01))


for p, v in [(0.05, 1e6), (0.05, 1e8), (1e-9, 1e9), (0.05, 1e11), (0.5, 1e16), (1e-100, 1e20), (0.01, 1e300)]:
    q = t_inv_2t(p, v)
    add("=T.INV.2T(%r,%r)" % (p, v), q)
    add("=TINV(%r,%r)" % (p, v), q)
    add("=T.INV(%r,%r)" % (p / 2, v), -q)
    if p >= 0.01:  # 1 - p/2 rounds to a double too far from it below that
        add("=T.INV(%r,%r)" % (1 - p / 2, v), q)
add("=T.INV(0.75,1e20)", t_inv_2t(0.5, 1e20))
add("=CONFIDENCE.T(0.05,3,1e9)", t_inv_2t(0.05, 1e9 - 1) * 3 / mp.sqrt(1e9))
# Chi-squared.
for x, v in [(0.5, 1), (3, 2), (18.307, 10), (250, 200), (1e-3, 5)]:
    add("=CHISQ.DIST(%r,%s,TRUE)" % (x, v), gamma_p(mp.mpf(v) / 2, mp.mpf(x) / 2))
    dens = mp.mpf(x) ** (mp.mpf(v) / 2 - 1) * mp.exp(-mp.mpf(x) / 2) / (2 ** (mp.mpf(v) / 2) * mp.gamma(mp.mpf(v) / 2))
    add("=CHISQ.DIST(%r,%s,FALSE)" % (x, v), dens)
    add("=CHISQ.DIST.RT(%r,%s)" % (x, v), gamma_q(mp.mpf(v) / 2, mp.mpf(x) / 2))
    add("=CHIDIST(%r,%s)" % (x, v), gamma_q(mp.mpf(v) / 2, mp.mpf(x) / 2))
for p, v in [(0.93, 1), (0.05, 10), (1e-10, 3), (0.5, 250)]:
    lower = bisect(lambda u: gamma_p(mp.mpf(v) / 2, u / 2), p, 0, 10000)
    upper = bisect(lambda u: gamma_q(mp.mpf(v) / 2, u / 2), p, 0, 10000, increasing=False)
    add("=CHISQ.INV(%r,%s)" % (p, v), lower)
    add("=CHISQ.INV.RT(%r,%s)" % (p, v), upper)
    add("=CHIINV(%r,%s)" % (p, v), upper)
# Tails far from where the inverse starts.
for p, v in [(1e-300, 2), (1e-200, 50), (1e-30, 1)]:
    upper = bisect(lambda u: gamma_q(mp.mpf(v) / 2, u / 2), p, 0, 1e5, increasing=False)
    add("=CHISQ.INV.RT(%r,%s)" % (p, v), upper)
    add("=CHIINV(%r,%s)" % (p, v), upper)
for p, a in [(1e-300, 5), (1e-150, 0.5)]:
    w = bisect(lambda w: gamma_p(a, mp.exp(w)), p, -800, 5)  # on log x: the root is tiny
    add("=GAMMA.INV(%r,%s,2)" % (p, a), 2 * mp.exp(w))
# Shapes that put the answer out of a double's normal range: below it
# P(a, x) = x^a / Gamma(a + 1) (the next term is a x / (a + 1) of it), so the
# answer underflows to 0; far above, the median is a - 1/3 + O(1/a).
for p, a in [(0.5, 1e-300), (1e-300, 0.01), (0.9, 1e-300)]:
    add("=GAMMA.INV(%r,%r,1)" % (p, a), mp.exp((mp.log(p) + mp.loggamma(a + 1)) / a))
add("=GAMMA.INV(0.5,1e300,1)", mp.mpf(1e300) - mp.mpf(1) / 3)
# A subnormal x (a typed literal that small reads as 0, so it is computed).
x = mp.mpf(1e-300 * 1e-10)
add("=GAMMA.DIST(1e-300*1e-10,0.5,1,FALSE)", x ** -0.5 * mp.exp(-x) / mp.gamma(0.5))
# Trials past 2^53: for an even n and p = 1/2 the median n/2 follows from the
# symmetry P(X <= n/2 - 1) = P(X >= n/2 + 1) < 1/2 < P(X <= n/2).
for n in [1e16, 1e300]:
    add("=BINOM.INV(%r,0.5,0.5)" % n, mp.mpf(n) / 2)
    add("=CRITBINOM(%r,0.5,0.5)" % n, mp.mpf(n) / 2)
# Confidence intervals.
for alpha, sd, n in [(0.05, 2.5, 50), (0.01, 1, 3), (0.5, 10, 1000)]:
    z = -bisect(ncdf, mp.mpf(alpha) / 2, -40, 40)
    add("=CONFIDENCE.NORM(%s,%s,%s)" % (alpha, sd, n), z * sd / mp.sqrt(n))
    add("=CONFIDENCE(%s,%s,%s)" % (alpha, sd, n), z * sd / mp.sqrt(n))
    tq = bisect(lambda u: 2 * t_upper(u, n - 1), alpha, 0, 1e6, increasing=False)
    add("=CONFIDENCE.T(%s,%s,%s)" % (alpha, sd, n), tq * sd / mp.sqrt(n))

with open(Path(__file__).with_name("distributions.tsv"), "w", encoding="utf-8") as fh:
    for row in rows:
        fh.write("\t".join(row) + "\n")
print(len(rows), "rows")
