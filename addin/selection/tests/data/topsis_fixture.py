#!/usr/bin/env python3
"""Writes topsis_fixture.inc: the relative closeness of the five Options of a
4 x 5 TOPSIS matrix (a minimize Criterion, negative values, unequal
importances), computed in mpmath at 40 digits by the formulas the TOPSIS
calculation follows: importances divided by their sum, each Criterion's values
divided by the square root of their sum of squares, weighted, the ideals per
goal, the distances to them and S- / (S- + S+). Run once; the output is
committed."""
import mpmath

mpmath.mp.dps = 40

# importance, goal, values of Options 1..5
criteria = [
    ("3", "maximize", ["12.5", "9.75", "14", "-2.5", "11"]),
    ("1.5", "minimize", ["250", "310", "198", "275", "260"]),
    ("2", "maximize", ["-0.4", "0.3", "-1.2", "0.9", "0.05"]),
    ("0.75", "minimize", ["7", "7", "5.5", "9.25", "6"]),
]

weights = [mpmath.mpf(c[0]) for c in criteria]
total = sum(weights)
weights = [w / total for w in weights]
m = len(criteria[0][2])
v = []
best, worst = [], []
for (imp, goal, values), w in zip(criteria, weights):
    x = [mpmath.mpf(s) for s in values]
    norm = mpmath.sqrt(sum(xi * xi for xi in x))
    row = [w * xi / norm for xi in x]
    v.append(row)
    hi, lo = max(row), min(row)
    best.append(hi if goal == "maximize" else lo)
    worst.append(lo if goal == "maximize" else hi)

with open("topsis_fixture.inc", "w") as out:
    out.write("// The Options' closeness: written by topsis_fixture.py (mpmath, 40 digits).\n")
    for j in range(m):
        splus = mpmath.sqrt(sum((v[i][j] - best[i]) ** 2 for i in range(len(criteria))))
        sminus = mpmath.sqrt(sum((v[i][j] - worst[i]) ** 2 for i in range(len(criteria))))
        out.write("%s,\n" % mpmath.nstr(sminus / (sminus + splus), 20, min_fixed=0, max_fixed=0))
