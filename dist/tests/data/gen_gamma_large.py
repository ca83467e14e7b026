#!/usr/bin/env python3
"""Reference table of the incomplete gamma ratios at very large shapes.

Run once from this folder:  python3 gen_gamma_large.py
Writes gamma_large_ref.csv: shapes from 2^40 to 1e30, each with arguments
x = a + z sqrt(a) (rounded to doubles, and evaluated exactly as those doubles)
for z from -37 to 37, and x = a and its neighbouring doubles.

mpmath's own gammainc sums a hypergeometric series that does not settle at
these shapes, so the ratios come from quadrature of the density instead:
the smaller tail is integrated directly (see tails()) and the other one taken
from it. The density is formed in logarithms at 80 significant digits (a ln a
takes up to 32 of them at a = 1e30). The same quadrature is checked against
gammainc, both tails to 40 digits, at shapes where that settles.
"""
import math

import mpmath
from mpmath import mp, mpf

mp.dps = 80
DIG = 25
SHAPES = [2.0 ** 40, 1e15, 3e16, 1e18, 1e22, 1e26, 1e30]
ZS = [-37, -20, -8, -3, -1, -0.25, -1e-3, 1e-3, 0.5, 1, 3, 8, 20, 37]


def fmt(v):
    return mpmath.nstr(v, DIG, min_fixed=1, max_fixed=0) if v != 0 else "0"


def tails(a, x):
    """P(a, x) and Q(a, x): the smaller tail by quadrature, the other from it."""
    a, x = mpf(a), mpf(x)
    lead = mp.exp(a * mp.log(x) - x - mp.loggamma(a))  # x^a e^-x / Gamma(a)
    # With t = x (1 - v) below x and t = x (1 + v) above it, each tail is lead
    # times the integral of a bump that is 1 at v = 0 and falls at the rate
    # |x - a + 1| and within a width 1/sqrt(a): breakpoints that double from
    # a fraction of that scale keep every piece smooth at its own size.
    scale = 1 / (abs(x - a + 1) + mp.sqrt(a)) / 8
    def points(end):
        pts, v = [mpf(0)], scale
        while v < end:
            pts.append(v)
            v *= 2
        return pts + [end]
    if x <= a:
        P = lead * mp.quad(lambda v: mp.exp((a - 1) * mp.log1p(-v) + x * v), points(mpf(1)))
        return P, 1 - P
    Q = lead * mp.quad(lambda v: mp.exp((a - 1) * mp.log1p(v) - x * v), points(mpf(1)) + [mp.inf])
    return 1 - Q, Q


def check_quadrature():
    for a, x in [(1e4, 9.7e3), (1e5, 1e5 + 300), (1e5, 1e5 - 1500), (3e4, 3e4), (1e5, 1e5 - 6325),
                 (1e5, 1e5 + 6325), (1e5, 1e5 + 11700)]:
        P, Q = tails(a, x)
        want = mpmath.gammainc(mpf(a), 0, mpf(x), regularized=True)
        wantQ = mpmath.gammainc(mpf(a), mpf(x), mpmath.inf, regularized=True)
        assert abs(P - want) <= mpf(10) ** -40 * want, (a, x, P, want)
        assert abs(Q - wantQ) <= mpf(10) ** -40 * wantQ, (a, x, Q, wantQ)


def main():
    check_quadrature()
    rows = []
    for a in SHAPES:
        xs = {a, math.nextafter(a, 0), math.nextafter(a, math.inf)}
        for z in ZS:
            xs.add(a + z * math.sqrt(a))
        rows += [(a, x) for x in sorted(xs)]
    with open("gamma_large_ref.csv", "w") as f:
        f.write("# regularised incomplete gamma ratios at very large shapes\n")
        f.write(f"# source: mpmath {mpmath.__version__}, quadrature of the density at {mp.dps} significant "
                "digits; generator gen_gamma_large.py\n")
        f.write("# columns: a, x, P(a,x), Q(a,x)\n")
        for a, x in rows:
            P, Q = tails(a, x)
            f.write(f"{a!r},{x!r},{fmt(P)},{fmt(Q)}\n")


if __name__ == "__main__":
    main()
