#!/usr/bin/env python3
"""Reference table of values at a probability inside truncation limits, for
limits on and beyond the ends of each family's support.

Run once from this folder:  python3 gen_truncated_values.py
Writes truncated_values_ref.csv. Each family's distribution function F and its
inverse are written out here in mpmath (60 significant digits) from their
textbook definitions; a limit beyond an end of the support gets F = 0 or 1
there, like the end itself. The value at probability p is F^-1(u) with
u = F(ltl) + p (F(utl) - F(ltl)), or, when F(ltl) > F(utl) (the limits keep
the two outer pieces), u = p m for p <= s and F(ltl) + (p - s)(1 - F(ltl))/(1 - s)
otherwise, m = 1 - F(ltl) + F(utl), s = F(utl)/m. An open side is written
"-Infinity" or "+Infinity". Inputs are exact doubles; values carry 25 digits.
"""
import mpmath
from mpmath import mp, mpf

mp.dps = 60
DIG = 25


def fmt(v):
    return mpmath.nstr(v, DIG, min_fixed=1, max_fixed=0) if v != 0 else "0"


def bisect(f, lo, hi, steps=220):
    """Root of an increasing f on [lo, hi] by plain bisection."""
    lo, hi = mpf(lo), mpf(hi)
    for _ in range(steps):
        mid = (lo + hi) / 2
        if f(mid) < 0:
            lo = mid
        else:
            hi = mid
    return (lo + hi) / 2


def clamp01(v):
    return min(max(v, mpf(0)), mpf(1))


# Each family: (F, inverse of F on (0, 1), lower end of the support).
def gamma(k, scale, minimum):
    k, scale, minimum = mpf(k), mpf(scale), mpf(minimum)

    def F(x):
        t = (mpf(x) - minimum) / scale
        return mpf(0) if t <= 0 else mpmath.gammainc(k, 0, t, regularized=True)

    def inv(u):
        if u == 0:
            return minimum
        return minimum + scale * bisect(lambda t: mpmath.gammainc(k, 0, t, regularized=True) - u, 0, 200)
    return F, inv


def beta(a, b, lo, hi):
    a, b, lo, hi = mpf(a), mpf(b), mpf(lo), mpf(hi)

    def F(x):
        z = clamp01((mpf(x) - lo) / (hi - lo))
        return mpmath.betainc(a, b, 0, z, regularized=True)

    def inv(u):
        if u == 0:
            return lo
        return lo + (hi - lo) * bisect(lambda z: mpmath.betainc(a, b, 0, z, regularized=True) - u, 0, 1)
    return F, inv


def exponential(lam, minimum):
    lam, minimum = mpf(lam), mpf(minimum)

    def F(x):
        return mpf(0) if mpf(x) <= minimum else 1 - mpmath.exp(-lam * (mpf(x) - minimum))

    def inv(u):
        return minimum - mpmath.log(1 - u) / lam
    return F, inv


def weibull(k, scale, minimum):
    k, scale, minimum = mpf(k), mpf(scale), mpf(minimum)

    def F(x):
        return mpf(0) if mpf(x) <= minimum else 1 - mpmath.exp(-((mpf(x) - minimum) / scale) ** k)

    def inv(u):
        return minimum + scale * (-mpmath.log(1 - u)) ** (1 / k)
    return F, inv


def lognormal(mu, sigma, minimum):
    mu, sigma, minimum = mpf(mu), mpf(sigma), mpf(minimum)

    def F(x):
        return mpf(0) if mpf(x) <= minimum else mpmath.ncdf((mpmath.log(mpf(x) - minimum) - mu) / sigma)

    def inv(u):
        z = mpmath.sqrt(2) * mpmath.erfinv(2 * u - 1)
        return minimum + mpmath.exp(mu + sigma * z)
    return F, inv


def uniform(lo, hi):
    lo, hi = mpf(lo), mpf(hi)

    def F(x):
        return clamp01((mpf(x) - lo) / (hi - lo))

    def inv(u):
        return lo + u * (hi - lo)
    return F, inv


def triangular(a, c, b):
    a, c, b = mpf(a), mpf(c), mpf(b)

    def F(x):
        x = mpf(x)
        if x <= a:
            return mpf(0)
        if x <= c:
            return (x - a) ** 2 / ((b - a) * (c - a))
        if x < b:
            return 1 - (b - x) ** 2 / ((b - a) * (b - c))
        return mpf(1)

    def inv(u):
        if u <= (c - a) / (b - a):
            return a + mpmath.sqrt(u * (b - a) * (c - a))
        return b - mpmath.sqrt((1 - u) * (b - a) * (b - c))
    return F, inv


FAMILIES = {
    "Gamma": gamma,
    "Beta": beta,
    "Exponential": exponential,
    "Weibull": weibull,
    "Lognormal": lognormal,
    "Uniform": uniform,
    "Triangular": triangular,
}

NEG, POS = "-Infinity", "+Infinity"

# (family, parameters, ltl, utl); every limit pair is used with each probability.
CASES = [
    ("Gamma", (2.0, 3.0, 1.0), 0.0, POS),        # a lower limit below the minimum
    ("Gamma", (2.0, 3.0, 1.0), -5.0, 10.0),
    ("Gamma", (2.0, 3.0, 1.0), 4.0, 0.0),        # two outer pieces, the lower one empty
    ("Gamma", (0.5, 2.0, -1.0), -3.0, 2.0),
    ("Exponential", (1.0, 5.0), NEG, 5.0),       # an upper limit on the minimum
    ("Exponential", (1.0, 5.0), 0.0, POS),
    ("Exponential", (1.0, 5.0), 2.0, 7.0),
    ("Beta", (2.0, 3.0, 1.0, 4.0), 0.0, 5.0),    # both beyond the ends
    ("Beta", (2.0, 3.0, 1.0, 4.0), 0.0, 2.0),
    ("Beta", (2.0, 3.0, 1.0, 4.0), 5.0, 2.0),    # two outer pieces, the upper one empty
    ("Beta", (1.0, 2.0, 0.0, 1.0), -1.0, 0.5),
    ("Beta", (3.0, 1.0, 0.0, 1.0), 0.5, 2.0),
    ("Weibull", (2.0, 1.5, 1.0), 0.0, POS),
    ("Weibull", (2.0, 1.5, 1.0), -3.0, 2.0),
    ("Lognormal", (0.5, 0.4, 1.0), 0.0, POS),
    ("Lognormal", (0.5, 0.4, 1.0), 0.5, 3.0),
    ("Uniform", (2.0, 5.0), 0.0, 10.0),
    ("Uniform", (2.0, 5.0), 1.0, 3.0),
    ("Uniform", (2.0, 5.0), 3.0, 6.0),
    ("Triangular", (0.0, 1.0, 4.0), -2.0, 6.0),
    ("Triangular", (0.0, 1.0, 4.0), -1.0, 2.0),
]
PROBABILITIES = [0.1, 0.5, 0.9]


def value(F, inv, ltl, utl, p):
    p = mpf(p)
    lowP = F(ltl) if ltl not in (NEG, POS) else mpf(0)
    highP = F(utl) if utl not in (NEG, POS) else mpf(1)
    both = ltl not in (NEG, POS) and utl not in (NEG, POS)
    if both and lowP > highP:
        m = 1 - lowP + highP
        s = highP / m
        u = p * m if p <= s else lowP + (p - s) * (1 - lowP) / (1 - s)
    else:
        u = lowP + p * (highP - lowP)
    return inv(u)


def main():
    with open("truncated_values_ref.csv", "w") as f:
        f.write("# values at probability p of a family truncated to [ltl, utl], limits on and beyond the support\n")
        f.write(f"# source: mpmath {mpmath.__version__}, {mp.dps} significant digits; "
                "generator gen_truncated_values.py\n")
        f.write("# columns: type, param1 .. param4 (unused ones 0), ltl, utl, p, value\n")
        for name, params, ltl, utl in CASES:
            F, inv = FAMILIES[name](*params)
            padded = list(params) + [0.0] * (4 - len(params))
            for p in PROBABILITIES:
                cells = [name] + [repr(v) for v in padded]
                cells += [ltl if isinstance(ltl, str) else repr(ltl), utl if isinstance(utl, str) else repr(utl)]
                cells += [repr(p), fmt(value(F, inv, ltl, utl, p))]
                f.write(",".join(cells) + "\n")


if __name__ == "__main__":
    main()
