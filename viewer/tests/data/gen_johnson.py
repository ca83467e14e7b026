#!/usr/bin/env python3
"""Reference Johnson curves for moment sets in every region of the
skewness-kurtosis plane, solved independently of the C++ fitter.

For each (mean, sd, skewness, kurtosis): the region is decided against the
lognormal line (found by root finding on the lognormal's skewness), then the
shape parameters (gamma, delta) are found by 2-D root finding on the
standardised moments of the curve, each moment an mpmath quadrature of the
transformed standard normal; lambda and xi follow from the mean and sd.
Conventions: SU z = gamma + delta asinh((x - xi)/lambda); SB z = gamma +
delta ln(y/(1 - y)), y = (x - xi)/lambda; SL z = gamma + delta ln(x - xi) for
lambda = 1, mirrored for lambda = -1; Normal delta = 1/sd, gamma = -mean/sd.
Run with the system python (needs mpmath): python3 gen_johnson.py > johnson_ref.csv
"""
from mpmath import mp, mpf, quad, npdf, inf, sinh, exp, log, sqrt, findroot, cbrt

mp.dps = 20


def raw_moments(T):
    return [quad(lambda z: T(z) ** k * npdf(z), [-inf, -5, 0, 5, inf]) for k in (1, 2, 3, 4)]


def standardised(T):
    m1, m2, m3, m4 = raw_moments(T)
    var = m2 - m1 ** 2
    mu3 = m3 - 3 * m1 * m2 + 2 * m1 ** 3
    mu4 = m4 - 4 * m1 * m3 + 6 * m1 ** 2 * m2 - 3 * m1 ** 4
    return m1, sqrt(var), mu3 / var ** 1.5, mu4 / var ** 2


def su_T(g, d):
    return lambda z: sinh((z - g) / d)


def sb_T(g, d):
    return lambda z: 1 / (1 + exp(-(z - g) / d))


def lognormal_w(skew):
    """w = exp(sigma^2) of the lognormal with this skewness: (w + 2) sqrt(w - 1) = |skew|."""
    if skew == 0:
        return mpf(1)
    return findroot(lambda w: (w + 2) * sqrt(w - 1) - abs(skew), (mpf(1), 1 + max(1, skew ** 2)), solver="anderson")


def lognormal_kurtosis(skew):
    w = lognormal_w(skew)
    return w ** 4 + 2 * w ** 3 + 3 * w ** 2 - 3


def solve(T, skew, kurt, start):
    def eqs(g, d):
        _, _, s, k = standardised(T(g, d))
        return [s - skew, k - kurt]
    return findroot(eqs, start)


def fit(mean, sd, skew, kurt):
    mean, sd, skew, kurt = map(mpf, (mean, sd, skew, kurt))
    if abs(skew) <= mpf("1e-4") and abs(kurt - 3) <= mpf("1e-4"):
        return "Normal", -mean / sd, 1 / sd, 0, 0
    kl = lognormal_kurtosis(skew)
    if abs(kl - kurt) <= mpf("1e-4"):
        lam = 1 if skew > 0 else -1
        wv = lognormal_w(skew)
        delta = 1 / sqrt(log(wv))
        # X - xi = lam exp((lam z - gamma)/delta): variance e^(-2 gamma/delta) w (w - 1)
        gamma = delta / 2 * log(wv * (wv - 1) / sd ** 2)
        xi = mean - lam * exp((mpf(1) / 2 / delta - gamma) / delta)
        return "SL", gamma, delta, lam, xi
    # SU above the lognormal line (gamma opposite to the skewness), SB below it
    # (gamma with the skewness); the first start point that converges wins.
    sgn = 1 if skew >= 0 else -1
    if kurt > kl:
        return fit_shape("SU", su_T, mean, sd, skew, kurt, [-sgn * a for a in (0, 1, 0.5, 2)], (1.5, 2.5, 0.8, 4))
    return fit_shape("SB", sb_T, mean, sd, skew, kurt, [sgn * a for a in (0, 1, 2, 3, 0.5)], (1, 0.5, 2, 3))


def fit_shape(name, T, mean, sd, skew, kurt, gammas, deltas):
    for g0 in gammas:
        for d0 in deltas:
            try:
                g, d = solve(T, skew, kurt, (mpf(g0), mpf(d0)))
            except (ValueError, ZeroDivisionError):
                continue
            if d > 0:
                m1, s, _, _ = standardised(T(g, d))
                lam = sd / s
                return name, g, d, lam, mean - lam * m1
    raise RuntimeError(f"no {name} curve found for {mean}, {sd}, {skew}, {kurt}")

CASES = [
    (0, 1, 0, 3), (10, 2, 0, 3),
    (0, 1, 0, 4), (5, 2, 1, 6), (0, 1, -0.5, 5), (100, 10, 2, 15), (0, 1, 0.1, 3.2),
    (0, 1, 0, 2.5), (0.5, 0.1, 0.5, 2.8), (0, 1, -0.8, 3.2), (3, 1, 1, 4), (0, 1, 0, 1.8), (0, 1, 1.5, 5),
    (0, 1, 1, "4.82931"), (2, 3, -1, "4.82931"),
]

print("mean,sd,skewness,kurtosis,type,gamma,delta,lambda,xi")
for c in CASES:
    t, g, d, l, x = fit(*c)
    print(",".join(str(v) for v in c) + f",{t},{mp.nstr(g, 17)},{mp.nstr(d, 17)},{mp.nstr(l, 17)},{mp.nstr(x, 17)}")
