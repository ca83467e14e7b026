#!/usr/bin/env python3
"""Reference table of rlog1(v) = v - ln(1 + v) at 40 digits.

Run once from this folder:  python3 gen_rlog1.py
Writes rlog1_ref.csv: v (a double, evaluated exactly as that double) and
v - log1p(v), at seeded random points across the pieces of rlog1 from -0.39
to 3, where the value is not small beside its terms and one rounding of the
final subtraction is the error to expect.
"""
import random

import mpmath
from mpmath import mp, mpf

mp.dps = 40
random.seed(20261214)
# Denser where forming 1 + v (or a shift of v) would show: near -0.2 and
# above 0.57.
PIECES = [(-0.39, -0.22, 20), (-0.22, -0.18, 60), (-0.18, 0.18, 10), (0.18, 0.57, 10), (0.57, 1.2, 60),
          (1.2, 3.0, 20)]

with open("rlog1_ref.csv", "w") as out:
    out.write("# v, v - ln(1 + v)  (mpmath, 40 digits; gen_rlog1.py)\n")
    for lo, hi, n in PIECES:
        for _ in range(n):
            v = random.uniform(lo, hi)
            out.write("%r,%s\n" % (v, mpmath.nstr(mpf(v) - mpmath.log1p(mpf(v)), 25)))
