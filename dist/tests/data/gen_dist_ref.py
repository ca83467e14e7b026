#!/usr/bin/env python3
"""Reference tables for the qeldist special-function tests.

Run once from this folder:  python3 gen_dist_ref.py
Writes normal_cdf_ref.csv, normal_inv_ref.csv, gamma_ref.csv, gamma_inv_ref.csv,
beta_ref.csv and beta_inv_ref.csv. Inputs are Python floats (exact doubles) and
are evaluated exactly as those doubles; expected values are computed with mpmath
at 60 significant digits and written with 25.
"""
import mpmath
from mpmath import mp, mpf

mp.dps = 60
DIG = 25


def fmt(v):
    return mpmath.nstr(v, DIG, min_fixed=1, max_fixed=0) if v != 0 else "0"


def header(f, what, cols):
    f.write(f"# {what}\n")
    f.write(f"# source: mpmath {mpmath.__version__}, {mp.dps} significant digits; generator gen_dist_ref.py\n")
    f.write(f"# columns: {cols}\n")


def normal_cdf():
    zs = []
    z = -37.5
    while z <= 37.5:
        zs.append(z)
        z += 0.125
    zs += [-0.66291, 0.66291, -5.656854248, 5.656854248, -1.96, 1.96, 1e-17, -1e-17, 0.3, -2.5, 6.01, -6.01]
    with open("normal_cdf_ref.csv", "w") as f:
        header(f, "standard normal distribution function", "z, P(Z <= z), P(Z > z)")
        for z in sorted(set(zs)):
            lo = mpmath.ncdf(mpf(z))
            up = mpmath.ncdf(-mpf(z))
            f.write(f"{z!r},{fmt(lo)},{fmt(up)}\n")


def bisect(f, lo, hi, steps=200):
    """Root of an increasing f on [lo, hi] by plain bisection (slow but certain)."""
    lo, hi = mpf(lo), mpf(hi)
    for _ in range(steps):
        mid = (lo + hi) / 2
        if f(mid) < 0:
            lo = mid
        else:
            hi = mid
    return (lo + hi) / 2


def normal_quantile(p):
    # Solved on the logarithm of the tail from a bracket, so no outside guess is needed.
    p = mpf(p)
    if p == mpf(0.5):
        return mpf(0)
    if p < 0.5:
        return bisect(lambda z: mpmath.log(mpmath.ncdf(z)) - mpmath.log(p), mpf(-40), mpf(0))
    return -normal_quantile_upper(1 - p)


def normal_quantile_upper(q):
    return bisect(lambda z: mpmath.log(mpmath.ncdf(z)) - mpmath.log(q), mpf(-40), mpf(0))


def normal_inv():
    ps = [10.0 ** (-k) for k in range(1, 301, 3)]
    ps += [1e-300, 2.5e-300, 0.5, 0.499, 0.45, 0.425, 0.0749, 0.075, 0.076, 0.3, 0.2, 0.025, 0.975, 0.9]
    ps += [1.0 - 10.0 ** (-k) for k in range(2, 16)]
    with open("normal_inv_ref.csv", "w") as f:
        header(f, "standard normal quantile (lower tail)", "p, z with P(Z <= z) = p")
        for p in sorted(set(ps)):
            f.write(f"{p!r},{fmt(normal_quantile(p))}\n")


SHAPES = [1e-3, 0.01, 0.1, 0.3, 0.5, 0.9, 1.0, 1.5, 2.0, 3.7, 5.0, 10.0, 19.5, 20.0, 25.0, 50.0, 100.0,
          500.0, 1000.0, 1e4, 1e5]
RATIOS = [1e-3, 0.01, 0.1, 0.5, 0.8, 0.9, 0.99, 0.999, 1.0, 1.001, 1.01, 1.1, 1.5, 2.0, 5.0, 10.0, 30.0]


def gamma_ratio():
    rows = set()
    for a in SHAPES:
        for r in RATIOS:
            rows.add((a, a * r))
        for x in [0.05, 0.2, 1.0, 1.09, 2.0, 3.0, 10.0, 30.0, 35.0]:
            rows.add((a, x))
    with open("gamma_ref.csv", "w") as f:
        header(f, "regularised incomplete gamma ratios",
               "a, x, P(a,x), Q(a,x), condition numbers x*f(x)/P and x*f(x)/Q (f the density)")
        for a, x in sorted(rows):
            # The smaller tail is computed directly and the other one from it (60 digits spare).
            if x <= a:
                P = mpmath.gammainc(mpf(a), 0, mpf(x), regularized=True)
                Q = 1 - P
            else:
                Q = mpmath.gammainc(mpf(a), mpf(x), mpmath.inf, regularized=True)
                P = 1 - Q
            xf = mpmath.exp(-mpf(x) + mpf(a) * mpmath.log(x) - mpmath.loggamma(a))
            kP = xf / P if P != 0 else mpf(0)
            kQ = xf / Q if Q != 0 else mpf(0)
            f.write(f"{a!r},{x!r},{fmt(P)},{fmt(Q)},{mpmath.nstr(kP, 6)},{mpmath.nstr(kQ, 6)}\n")


def gamma_inv():
    with open("gamma_inv_ref.csv", "w") as f:
        header(f, "inverse of the incomplete gamma ratio", "a, p, x with P(a,x) = p")
        for a in [0.05, 0.3, 0.9, 1.5, 3.7, 10.0, 50.0, 200.0, 1000.0]:
            for p in [1e-10, 1e-4, 0.01, 0.1, 0.3, 0.5, 0.7, 0.9, 0.99, 0.9999]:
                # Solved for u = ln x on a bracket.
                u = bisect(
                    lambda u: mpmath.log(mpmath.gammainc(mpf(a), 0, mpmath.exp(u), regularized=True)) - mpmath.log(p),
                    mpf(-1500), mpmath.log(mpf(a) + 100 * mpmath.sqrt(a) + 100))
                x = mpmath.exp(u)
                f.write(f"{a!r},{p!r},{fmt(x)}\n")


BETA_SHAPES = [1e-20, 1e-5, 0.01, 0.2, 0.5, 0.9, 1.5, 2.5, 5.6, 15.0, 16.0, 39.5, 60.0, 150.0, 1000.0, 5000.0]
BETA_X = [1e-10, 1e-4, 0.01, 0.05, 0.1, 0.2, 0.3, 0.45, 0.5, 0.55, 0.7, 0.8, 0.9, 0.99, 0.9999]


def beta_cf(a, b, x):
    """I_x(a, b) by its continued fraction (DLMF 8.17.22), evaluated by the
    modified Lentz method; used on the side x < (a+1)/(a+b+2) where it converges."""
    a, b, x = mpf(a), mpf(b), mpf(x)
    tiny = mpf(10) ** (-300)
    front = mpmath.exp(a * mpmath.log(x) + b * mpmath.log1p(-x)
                       - (mpmath.loggamma(a) + mpmath.loggamma(b) - mpmath.loggamma(a + b))) / a
    f, C, D = mpf(1), mpf(1), mpf(0)
    for i in range(0, 200000):
        m = i // 2
        if i == 0:
            d = mpf(1)
        elif i % 2 == 0:
            d = m * (b - m) * x / ((a + 2 * m - 1) * (a + 2 * m))
        else:
            d = -(a + m) * (a + b + m) * x / ((a + 2 * m) * (a + 2 * m + 1))
        D = 1 + d * D
        D = tiny if D == 0 else D
        C = 1 + d / C
        C = tiny if C == 0 else C
        D = 1 / D
        delta = C * D
        f *= delta
        if abs(delta - 1) < mpf(10) ** (-mp.dps + 3):
            break
    else:
        raise RuntimeError("continued fraction did not converge")
    return front * (f - 1)


def beta_both(a, b, x):
    """I_x(a, b) and 1 - I_x(a, b), each from the side where the fraction converges."""
    if mpf(x) < (mpf(a) + 1) / (mpf(a) + mpf(b) + 2):
        I = beta_cf(a, b, x)
        return I, 1 - I
    J = beta_cf(b, a, 1 - mpf(x))
    return 1 - J, J


def beta_ratio():
    rows = set()
    for a in BETA_SHAPES:
        for b in BETA_SHAPES:
            for x in BETA_X:
                rows.add((a, b, x))
    # Around the mean of large shapes, where basym and bfrac take over.
    for a, b in [(150.0, 150.0), (1000.0, 1500.0), (5000.0, 4000.0), (200.0, 200.0), (60.0, 900.0)]:
        m = a / (a + b)
        for d in [-0.02, -0.005, -0.001, 0.0, 0.001, 0.005, 0.02]:
            rows.add((a, b, round(m + d, 6)))
    with open("beta_ref.csv", "w") as f:
        header(f, "regularised incomplete beta ratio (continued fraction DLMF 8.17.22 in mpmath arithmetic)",
               "a, b, x, I_x(a,b), 1 - I_x(a,b), condition numbers x*f(x)/I and x*f(x)/(1-I) (f the density)")
        for a, b, x in sorted(rows):
            I, J = beta_both(a, b, x)
            xf = mpmath.exp(mpf(a) * mpmath.log(x) + mpf(b) * mpmath.log1p(-mpf(x))
                            - (mpmath.loggamma(a) + mpmath.loggamma(b) - mpmath.loggamma(mpf(a) + mpf(b))))
            kI = xf / I if I != 0 else mpf(0)
            kJ = xf / J if J != 0 else mpf(0)
            f.write(f"{a!r},{b!r},{x!r},{fmt(I)},{fmt(J)},{mpmath.nstr(kI, 6)},{mpmath.nstr(kJ, 6)}\n")


def beta_inv():
    with open("beta_inv_ref.csv", "w") as f:
        header(f, "inverse of the incomplete beta ratio", "a, b, p, x with I_x(a,b) = p")
        for a, b in [(2.0, 3.0), (0.5, 0.5), (0.3, 4.0), (5.6, 2.5), (20.0, 30.0), (200.0, 150.0)]:
            for p in [1e-6, 0.01, 0.1, 0.25, 0.5, 0.75, 0.9, 0.99, 0.999999]:
                # Solved for the logit u of x on a bracket.
                def g(u):
                    t = 1 / (1 + mpmath.exp(-u))
                    return mpmath.log(beta_both(a, b, t)[0]) - mpmath.log(p)
                u = bisect(g, mpf(-700), mpf(60))
                x = 1 / (1 + mpmath.exp(-u))
                f.write(f"{a!r},{b!r},{p!r},{fmt(x)}\n")


if __name__ == "__main__":
    normal_cdf()
    normal_inv()
    gamma_ratio()
    gamma_inv()
    beta_ratio()
    beta_inv()
