#!/usr/bin/env python3
"""Densities of the named families at parameters far out in the doubles,
where the density is a double although squares or powers formed on the way
to it are not (the normal with mean and spread 1e300 among them). Closed
forms in mpmath (30 digits), at the three points the viewer's curve data asks
for: xmin, xmin + (xmax - xmin) / 2 and xmax, computed in doubles as it does.
Columns: viewer name, p1, p2, p3, xmin, xmax, the three densities (rounded
to doubles: 0 below their range).
Run: python3 gen_extreme_densities.py > extreme_densities.csv
"""
from mpmath import mp, mpf, exp, log, sqrt, pi

mp.dps = 30


def normal(x, mu, sd):
    z = (mpf(x) - mpf(mu)) / mpf(sd)
    return exp(-z * z / 2) / (sqrt(2 * pi) * mpf(sd))


def lognormal(x, mu, sd, m):
    if x <= m:
        return mpf(0)
    z = (log(mpf(x) - mpf(m)) - mpf(mu)) / mpf(sd)
    return exp(-z * z / 2) / ((mpf(x) - mpf(m)) * mpf(sd) * sqrt(2 * pi))


def exponential(x, rate, m):
    return mpf(rate) * exp(-mpf(rate) * (mpf(x) - mpf(m))) if x >= m else mpf(0)


def weibull(x, k, scale, m):
    if x <= m:
        return mpf(0)
    lnz = log((mpf(x) - mpf(m)) / mpf(scale))
    if mpf(k) * lnz > 800:
        return mpf(0)  # exp(-z^k) with z^k > e^800: far below the doubles
    return mpf(k) / mpf(scale) * exp((mpf(k) - 1) * lnz - exp(mpf(k) * lnz))


def triangular(x, a, c, b):
    x, a, c, b = mpf(x), mpf(a), mpf(c), mpf(b)
    if x < a or x > b:
        return mpf(0)
    return 2 * (x - a) / ((c - a) * (b - a)) if x < c else 2 * (b - x) / ((b - a) * (b - c))


ROWS = [
    ("Normal", (1e300, 1e300, 0), -1.6e300, 3.6e300, lambda x, p: normal(x, p[0], p[1])),
    ("Normal", (0, 1e-300, 0), -1e-300, 3e-300, lambda x, p: normal(x, p[0], p[1])),
    ("LogNormal", (0, 1e-200, 0), 0.5, 1.5, lambda x, p: lognormal(x, *p)),
    ("Exponential", (1e300, 0, 0), 0.0, 2e-300, lambda x, p: exponential(x, p[0], p[1])),
    ("Exponential", (1e300, 0, 0), 0.0, 2e10, lambda x, p: exponential(x, p[0], p[1])),
    ("Weibull", (3e9, 10, 0), 9.0, 11.0, lambda x, p: weibull(x, *p)),
    ("Triangular", (-1, 0.5, 1e300), -1.0, 1e299, lambda x, p: triangular(x, *p)),
]

print("name,p1,p2,p3,xmin,xmax,y1,y2,y3")
for name, p, a, b, f in ROWS:
    xs = [a, a + 1 * (b - a) / 2, a + 2 * (b - a) / 2]
    ys = [f(x, p) for x in xs]
        # A density below the doubles' range is 0 in doubles.
    print(f"{name},{p[0]!r},{p[1]!r},{p[2]!r},{a!r},{b!r}," + ",".join(repr(float(y)) for y in ys))
