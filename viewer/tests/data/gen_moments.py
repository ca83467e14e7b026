#!/usr/bin/env python3
"""Moments of named families by numerical integration of their densities
(mpmath quad), independent of the closed forms in the C++ code.
Columns: family code, p1, p2, p3, mean, sd, skewness, kurtosis (full, 3 for normal).
Run: python3 gen_moments.py > moments_ref.csv
"""
from mpmath import mp, mpf, quad, exp, log, sqrt, pi, inf

mp.dps = 30


def moments(pdf, points):
    m = [quad(lambda x: x ** k * pdf(x), points) for k in range(5)]
    mean = m[1] / m[0]
    c2 = quad(lambda x: (x - mean) ** 2 * pdf(x), points)
    c3 = quad(lambda x: (x - mean) ** 3 * pdf(x), points)
    c4 = quad(lambda x: (x - mean) ** 4 * pdf(x), points)
    return mean, sqrt(c2), c3 / c2 ** 1.5, c4 / c2 ** 2


def triangular(a, c, b):
    a, c, b = map(mpf, (a, c, b))
    def pdf(x):
        if x < a or x > b:
            return mpf(0)
        return 2 * (x - a) / ((b - a) * (c - a)) if x < c else 2 * (b - x) / ((b - a) * (b - c))
    return pdf, [a, c, b]


def lognormal(mu, s, m):
    mu, s, m = map(mpf, (mu, s, m))
    return (lambda x: exp(-(log(x - m) - mu) ** 2 / (2 * s * s)) / ((x - m) * s * sqrt(2 * pi)) if x > m else mpf(0)), [m, m + exp(mu), inf]


def weibull(k, eta, m):
    k, eta, m = map(mpf, (k, eta, m))
    return (lambda x: k / eta * ((x - m) / eta) ** (k - 1) * exp(-((x - m) / eta) ** k) if x > m else mpf(0)), [m, m + eta, inf]


def exponential(lam, m):
    lam, m = mpf(lam), mpf(m)
    return (lambda x: lam * exp(-lam * (x - m)) if x >= m else mpf(0)), [m, inf]


def uniform(a, b):
    a, b = mpf(a), mpf(b)
    return (lambda x: 1 / (b - a) if a <= x <= b else mpf(0)), [a, b]


rows = [
    (2, (0, 0, 1), triangular(0, 0, 1)), (2, (1, 3, 10), triangular(1, 3, 10)), (2, (-5, 4, 5), triangular(-5, 4, 5)),
    (4, (0, "0.5", 1), lognormal(0, "0.5", 1)), (4, (1, "0.25", 0), lognormal(1, "0.25", 0)),
    (5, (2, 10, 0), weibull(2, 10, 0)), (5, ("0.8", 3, 1), weibull("0.8", 3, 1)), (5, ("3.5", 100, 50), weibull("3.5", 100, 50)),
    (5, (1, 2, 0), weibull(1, 2, 0)),
    (3, (2, 1, ""), exponential(2, 1)), (6, (0, 1, ""), uniform(0, 1)),
]
print("code,p1,p2,p3,mean,sd,skewness,kurtosis")
for code, p, (pdf, pts) in rows:
    vals = moments(pdf, pts)
    print(f"{code},{p[0]},{p[1]},{p[2]}," + ",".join(mp.nstr(v, 17) for v in vals))
