#!/usr/bin/env python3
"""Batches of trials for the Monte Carlo rank-correlation tests, with scipy's
Spearman coefficients as the reference.

spearman_batch.csv: one batch of 60 trials of three inputs and two responses,
small whole numbers (and one-decimal values) so that every column has ties;
spearman_reference.csv: scipy.stats.spearmanr of each input with each response.

variance_batches.csv: two batches of 100 trials of four inputs and one
response. The response is 1..100 in trial order; each input is a permutation
of 1..100 whose Spearman coefficient with it is exactly the target (searched
by swaps, checked with scipy): 0.8, 0.4, 0, 0 in the first batch, 0.6, 0.4,
0.2, 0.2 in the second, so the inputs' normalised squared coefficients are
0.8 and 0.6 for input 1.

Run with Debian's /usr/bin/python3 (python3-scipy) in this folder.
"""
import numpy as np
import scipy
from scipy.stats import spearmanr

rng = np.random.default_rng(4537)

# --- the tied batch ---
n = 60
x1 = rng.integers(0, 8, n).astype(float)
x2 = rng.integers(0, 25, n).astype(float)
x3 = np.round(rng.normal(0, 1, n), 1)
y1 = x1 + 0.5 * x2 + np.round(rng.normal(0, 2, n))
y2 = np.round(x3 * 3 - x1 + rng.integers(0, 4, n))
with open("spearman_batch.csv", "w") as f:
    f.write("# one batch of 60 trials with ties: x1,x2,x3,y1,y2 (gen_rank_batches.py)\n")
    for row in zip(x1, x2, x3, y1, y2):
        f.write(",".join(repr(float(v)) for v in row) + "\n")
with open("spearman_reference.csv", "w") as f:
    f.write("# scipy %s spearmanr (average ranks for ties); columns: input, response, rho\n"
            % scipy.__version__)
    for i, x in enumerate((x1, x2, x3), 1):
        for j, y in enumerate((y1, y2), 1):
            f.write("%d,%d,%r\n" % (i, j, float(spearmanr(x, y).correlation)))


# --- permutations with exact coefficients ---
def permutation_with(rho, m=100):
    """A permutation p of 1..m with sum((p_i - i)^2) = (1 - rho)(m^3 - m)/6."""
    target = round((1 - rho) * (m ** 3 - m) / 6)
    p = list(range(1, m + 1))
    d = 0
    while d != target:
        i, j = rng.integers(0, m, 2)
        if i == j:
            continue
        change = 2 * (p[i] - p[j]) * (i - j)
        if abs(d + change - target) < abs(d - target):
            p[i], p[j] = p[j], p[i]
            d += change
    y = np.arange(1, m + 1)
    assert abs(spearmanr(p, y).correlation - rho) < 1e-12, rho
    return p


with open("variance_batches.csv", "w") as f:
    f.write("# two batches of 100 trials: batch,x1,x2,x3,x4,y1 (gen_rank_batches.py); exact Spearman\n"
            "# coefficients of x with y: 0.8,0.4,0,0 then 0.6,0.4,0.2,0.2\n")
    for batch, targets in ((1, (0.8, 0.4, 0.0, 0.0)), (2, (0.6, 0.4, 0.2, 0.2))):
        xs = [permutation_with(r) for r in targets]
        for t in range(100):
            f.write("%d,%s,%d\n" % (batch, ",".join(str(x[t]) for x in xs), t + 1))
