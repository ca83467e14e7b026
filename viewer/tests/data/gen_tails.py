#!/usr/bin/env python3
"""Fractions below an LSL and above a USL for the viewer's families, from
scipy.stats (independent of the C++ library). Limits beyond the support are
included: everything of a Uniform 0..1 lies below an LSL of 2.
Columns: viewer name, p1..p4, lsl, usl, fraction below lsl, fraction above usl.
Run: python3 gen_tails.py > tails_ref.csv
"""
import math
from scipy import stats

rows = []


def add(name, params, dist, lsl, usl):
    rows.append((name, params, lsl, usl, dist.cdf(lsl), dist.sf(usl)))


add("Normal", (0, 1, 0, 0), stats.norm(0, 1), -1.96, 1.96)
add("Normal", (10, 2.5, 0, 0), stats.norm(10, 2.5), 3, 11)
add("Uniform", (0, 1, 0, 0), stats.uniform(0, 1), 2, 3)
add("Uniform", (0, 1, 0, 0), stats.uniform(0, 1), -2, -1)
add("Uniform", (0, 1, 0, 0), stats.uniform(0, 1), 0.25, 0.9)
add("Exponential", (1, 0, 0, 0), stats.expon(0, 1), 0.1, 1)
add("Exponential", (2, 1, 0, 0), stats.expon(1, 0.5), 0.5, 2)
add("LogNormal", (0, 0.5, 1, 0), stats.lognorm(0.5, loc=1, scale=1), 0.5, 0.5)
add("LogNormal", (1, 0.25, 0, 0), stats.lognorm(0.25, loc=0, scale=math.e), 2, 4)
add("Weibull", (2, 10, 0, 0), stats.weibull_min(2, 0, 10), 1, 20)
add("Weibull", (1.5, 3, 5, 0), stats.weibull_min(1.5, 5, 3), 4, 40)
add("Triangular", (0, 2, 10, 0), stats.triang(0.2, 0, 10), 1, 9)
add("Triangular", (0, 2, 10, 0), stats.triang(0.2, 0, 10), 11, -1)
# Johnson curves are described by their moments; the curves below are the
# fits of gen_johnson.py for (0, 1, 0, 4) and (3, 1, 1, 4).
add("Johnson SU", (0, 1, 0, 4), stats.johnsonsu(0.0, 2.3211554814159127, 0, 2.1093813649464096), -1, 2)
add("Johnson SB", (3, 1, 1, 4), stats.johnsonsb(1.9820085944335125, 1.3638773247006588, 1.1755947130167698,
                                                 8.5885665381201322), 2, 5)

print("name,p1,p2,p3,p4,lsl,usl,below,above")
for name, p, lsl, usl, below, above in rows:
    print(f"{name},{p[0]},{p[1]},{p[2]},{p[3]},{lsl},{usl},{below!r},{above!r}")
