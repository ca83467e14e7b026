#!/usr/bin/env python3
"""Writes normcdf_table.inc: the standard normal distribution function, lower
and upper, at z from -37 to 37, from mpmath at 40 digits. The C++ test compares
the worksheet library's own approximation with it. Run once; the output is
committed, so the build needs no Python."""
import mpmath

mpmath.mp.dps = 40

zs = set()
k = -37.0
while k <= 37.0:
    zs.add(round(k, 4))
    k += 0.125
# Where the approximation changes its formula, and either side of it.
for b in (0.66291, 5.656854248):
    for s in (-1, 1):
        for d in (0.0, 1e-9, -1e-9):
            zs.add(s * (b + d))
zs.update([0.0, 1.96, -1.96, 1e-17, -1e-17, 0.5, -0.5, 3.0, -3.0, 10.0, -10.0, 36.99, -36.99])

with open("normcdf_table.inc", "w") as out:
    out.write("// z, lower, upper: written by normcdf_table.py (mpmath, 40 digits).\n")
    for z in sorted(zs):
        mz = mpmath.mpf(z)
        lower = mpmath.ncdf(mz)
        upper = mpmath.ncdf(-mz)
        out.write("{%s, %s, %s},\n" % (repr(z), mpmath.nstr(lower, 20, min_fixed=0, max_fixed=0),
                                       mpmath.nstr(upper, 20, min_fixed=0, max_fixed=0)))
