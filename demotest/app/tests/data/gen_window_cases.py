#!/usr/bin/python3
"""Writes window_cases.csv: full planner calculations typed into the window and
the texts its result boxes must show, computed here with scipy/mpmath.

A test of n units with at most f failures demonstrates reliability R with
confidence C(n, f, R) = P(more than f failures) where a unit fails with 1 - R.
Columns: name, dontknow, distribution, goal, find, reliability, time, beta,
confidence, given1, given2, given3, decimals, result, scale."""
import csv
import math
import os

from mpmath import mp, gamma, mpf
from scipy.stats import beta as beta_dist, binom

mp.dps = 30


def conf(n, f, R):
    return 1.0 - binom.cdf(f, n, 1.0 - R)


def units(C, R, f):
    n = f + 1
    while conf(n, f, R) < C:
        n += 1
    return n


def fails(C, n, R):
    f = -1
    while f + 1 < n and conf(n, f + 1, R) >= C:
        f += 1
    return f


def r_test(C, n, f):
    # root of C(n, f, R) = C: the beta quantile of 1 - C with shapes n - f, f + 1
    return beta_dist.ppf(1.0 - C, n - f, f + 1)


def fmt(x, d):
    # Fixed point while it shows at least the value's first significant digit;
    # where the decimals would lose it, scientific notation with as many.
    first = float(f"{abs(x):.14e}")
    if x != 0 and first < 1 and -int(f"{first:.0e}".split("e")[1]) > d:
        return f"{x:.{d}E}"
    return f"{x:.{d}f}"


def eta_of(goal, rel, time, b):
    if goal == "MTBF":
        return float(mpf(time) / gamma(1 + mpf(1) / b))
    R = rel / 100.0 if goal == "Reliability" else (100.0 - rel) / 100.0
    return time / (-math.log(R)) ** (1.0 / b)


rows = []

# Distribution-free design.
def free(name, find, g1, g2, g3, d=2):
    if find == "TestTime":
        res = fmt(r_test(g1 / 100, int(g2), int(g3)) * 100, d)
    elif find == "TestUnits":
        res = str(units(g2 / 100, g1 / 100, int(g3)))
    elif find == "Failures":
        res = str(fails(g3 / 100, int(g2), g1 / 100))
    else:
        res = fmt(conf(int(g2), int(g3), g1 / 100) * 100, d)
    rows.append([name, 1, "Weibull", "Reliability", find, "", "", "", "", g1, g2, g3, d, res, ""])


free("free reliability", "TestTime", 90, 22, 0)
free("free reliability one failure", "TestTime", 95, 50, 1, 3)
free("free units", "TestUnits", 90, 90, 0)
free("free units high", "TestUnits", 99.9, 99, 0)
free("free failures", "Failures", 90, 38, 90)
free("free confidence", "Confidence", 90, 10, 0)


# Weibull and exponential design.
def param(name, dist, goal, rel, time, b, C, find, g1, g2, g3, d=2):
    bb = b if dist == "Weibull" else 1.0
    eta = eta_of(goal, rel, time, bb)
    scale = fmt(eta if dist == "Weibull" else 1.0 / eta, d)
    if find == "TestTime":
        Rt = r_test(C / 100, int(g1), int(g2))
        res = fmt(eta * (-math.log(Rt)) ** (1.0 / bb), d)
    else:
        Rt = math.exp(-((g1 / eta) ** bb))
        if find == "TestUnits":
            res = str(units(C / 100, Rt, int(g2)))
        elif find == "Failures":
            res = str(fails(C / 100, int(g2), Rt))
        else:
            res = fmt(conf(int(g2), int(g3), Rt) * 100, d)
    rows.append([name, 0, dist, goal, find, rel, time, b, C, g1, g2, g3, d, res, scale])


param("weibull time", "Weibull", "Reliability", 90, 1000, 2, 90, "TestTime", 22, 0, "")
param("weibull units", "Weibull", "Reliability", 90, 1000, 2, 90, "TestUnits", 1000, 0, "")
param("weibull failures", "Weibull", "Reliability", 90, 1000, 2, 90, "Failures", 1000, 38, "")
param("weibull confidence", "Weibull", "Reliability", 90, 1000, 2, "", "Confidence", 1000, 22, 0)
param("weibull bx", "Weibull", "BX", 10, 1000, 2, 90, "TestTime", 22, 0, "")
param("weibull mtbf", "Weibull", "MTBF", "", 1000, 2, 95, "TestUnits", 500, 1, "")
param("exponential time", "Exponential", "MTBF", "", 1000, "", 90, "TestTime", 24, 0, "", 3)
param("exponential units", "Exponential", "MTBF", "", 1000, "", 90, "TestUnits", 100, 0, "", 3)
param("exponential failures", "Exponential", "MTBF", "", 1000, "", 90, "Failures", 100, 40, "", 3)
param("exponential confidence", "Exponential", "MTBF", "", 1000, "", "", "Confidence", 100, 24, 0, 3)
param("exponential reliability goal", "Exponential", "Reliability", 95, 500, "", 80, "TestUnits", 200, 2, "", 4)

out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "window_cases.csv")
with open(out, "w", newline="") as fh:
    w = csv.writer(fh, lineterminator="\n")
    w.writerow(["name", "dontknow", "distribution", "goal", "find", "reliability", "time", "beta", "confidence",
                "given1", "given2", "given3", "decimals", "result", "scale"])
    w.writerows(rows)
print(out)
