#!/usr/bin/env python3
"""Reference tails of the standard normal distribution for the statistics tests.

Writes normal_tails.csv: z, lower tail P(Z < z), upper tail P(Z > z), computed
with mpmath at 40 significant digits (erfc, so no tail is a difference of two
numbers near 1). Inputs are exactly representable doubles (multiples of 1/64)
and cover the three regions of the approximation: |z| <= 0.66291, up to sqrt(32),
and the asymptotic region up to 38.
"""
import mpmath

mpmath.mp.dps = 40
zs = sorted({k / 64 for k in range(-2432, 2433, 37)} | {0.0, 0.5, -0.5, 0.65625, -0.65625, 0.671875,
                                                      1.96, -1.96, 5.65625, 5.6875, -5.6875, 10.0, -10.0,
                                                      20.0, -20.0, 37.5, -37.5})
with open("normal_tails.csv", "w") as f:
    f.write("# source: mpmath %s, erfc at %d digits; columns: z, lower tail, upper tail\n"
            % (mpmath.__version__, mpmath.mp.dps))
    for z in zs:
        x = mpmath.mpf(z)
        lower = mpmath.erfc(-x / mpmath.sqrt(2)) / 2
        upper = mpmath.erfc(x / mpmath.sqrt(2)) / 2
        f.write("%r,%s,%s\n" % (z, mpmath.nstr(lower, 25), mpmath.nstr(upper, 25)))
