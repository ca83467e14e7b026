#!/usr/bin/python3
"""Writes ombrel-figures.csv: the figures that host/scenarios/ombrel-findings.txt
checks, computed here with numpy and scipy, apart from the program.

Columns: name, value, tolerance. A figure of a Monte Carlo run of n trials is
the distribution's own standard deviation; its tolerance is the upper end of
the two-sided 99.99 % interval of a sample standard deviation of n normal
values (chi-square with n - 1 degrees of freedom). The analytic figures carry
the tolerance of the program's numerical derivatives and moments.

  sa_sd_two           y = a + b, a and b normal (0, 1): Taylor propagation of
                      independent inputs, sqrt(g' I g) with g = (1, 1)
  mc_sd_correlated    the same y when a and b have the rank correlation 0.9:
                      normal inputs of rank correlation r have the product-moment
                      correlation 2 sin(pi r / 6) (Pearson 1907), so
                      sd = sqrt(g' C g)
  mc_sd_three         y = a + b + c, three independent normal (0, 1) inputs
  alloc_b             y = a + 2 b, a kept at a standard deviation of 0.05, the
                      desired 0.25: b takes the variance the kept a leaves,
                      sd(b) = sqrt(0.25^2 - 0.05^2) / 2
"""
import csv
import math
import os

import numpy as np
import scipy
from scipy.stats import chi2

TRIALS = 1000


def monte_carlo_tolerance(sd, n=TRIALS):
    return sd * (math.sqrt(chi2.ppf(1 - 0.5e-4, n - 1) / (n - 1)) - 1)


def main():
    g2 = np.array([1.0, 1.0])
    sa_sd_two = math.sqrt(g2 @ np.eye(2) @ g2)

    r_rank = 0.9
    r_pearson = 2 * math.sin(math.pi * r_rank / 6)
    c = np.array([[1.0, r_pearson], [r_pearson, 1.0]])
    mc_sd_correlated = math.sqrt(g2 @ c @ g2)

    g3 = np.ones(3)
    mc_sd_three = math.sqrt(g3 @ np.eye(3) @ g3)

    gradient = np.array([1.0, 2.0])
    kept = 0.05
    desired = 0.25
    kept_alone = abs(gradient[0]) * kept
    alloc_b = math.sqrt(desired**2 - kept_alone**2) / abs(gradient[1])

    rows = [
        ("sa_sd_two", sa_sd_two, 1e-3),
        ("mc_sd_correlated", mc_sd_correlated, monte_carlo_tolerance(mc_sd_correlated)),
        ("mc_sd_three", mc_sd_three, monte_carlo_tolerance(mc_sd_three)),
        ("alloc_b", alloc_b, 1e-6),
    ]
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "ombrel-figures.csv"), "w", newline="") as out:
        out.write("# Written by gen_ombrel_figures.py with numpy %s and scipy %s in double precision;\n"
                  % (np.__version__, scipy.__version__))
        out.write("# name: the figure, value: what it is, tolerance: how far the program's may lie from it.\n")
        w = csv.writer(out, lineterminator="\n")
        w.writerow(["name", "value", "tolerance"])
        for name, value, tolerance in rows:
            w.writerow([name, repr(float(value)), repr(float(tolerance))])


if __name__ == "__main__":
    main()
