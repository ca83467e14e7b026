#!/usr/bin/env python3
"""Reference figures for the comparison-matrix tests, computed independently
of the program: eigenvalues with mpmath's QR solver and numpy's LAPACK one,
not a power method.

    python3 make_tables.py eigen > eigenvalues.txt
    python3 make_tables.py index > random_index.txt   (a few minutes)

eigenvalues.txt: one reciprocal matrix per line, "n|a21 a31 a32 a41 ...|lambda":
the judgements below the diagonal row by row as fractions, and the largest
eigenvalue to 20 significant digits.

random_index.txt: the random index, the mean consistency index
(lambda_max - n) / (n - 1) of random reciprocal matrices of n items, each
judgement below the diagonal drawn uniformly from the scale's judgement
values (the values a judgement cell's list offers: the scale's values, then
the reciprocals of all but the last), its mirror above the diagonal its
reciprocal. Lines "scale|n|trials|mean|standard error"; lines from # are
notes.
"""
import platform
import random
import sys
from fractions import Fraction

import mpmath
import numpy

mpmath.mp.dps = 30

NINE = "9;8;7;6;5;4;3;2;1"


def judgement_values(scale):
    values = [Fraction(p) for p in scale.split(";") if p]
    return values + [1 / v for v in reversed(values[:-1])]


def lambda_max(matrix):
    eigenvalues = mpmath.eig(mpmath.matrix(matrix), left=False, right=False)
    return max(mpmath.re(e) for e in eigenvalues)


def reciprocal(n, below):
    m = [[Fraction(1)] * n for _ in range(n)]
    k = 0
    for i in range(n):
        for j in range(i):
            m[i][j] = below[k]
            m[j][i] = 1 / below[k]
            k += 1
    return m


def draw(values, rng, count):
    out = []
    for _ in range(count):
        u = rng.random()
        out.append(values[round(u * (len(values) - 1) + 1) - 1])
    return out


def eigen():
    rng = random.Random(20240605)
    values = judgement_values(NINE)
    for n in range(3, 13):
        for _ in range(2):
            below = draw(values, rng, n * (n - 1) // 2)
            m = reciprocal(n, below)
            lam = lambda_max([[mpmath.mpf(x.numerator) / x.denominator for x in row] for row in m])
            print(f"{n}|{' '.join(str(x) for x in below)}|{mpmath.nstr(lam, 20)}")


INDEX_SCALES = (NINE, "10;5;1", "9;7;5;3;1")
INDEX_TRIALS = 100_000
INDEX_SIZES = range(3, 13)


def index():
    rng = numpy.random.default_rng(20261217)
    print(f"# numpy {numpy.__version__} (LAPACK eigenvalues, double precision), python {platform.python_version()},")
    print(f"# numpy.random.default_rng(20261217), {INDEX_TRIALS} trials a line")
    print("# scale|n|trials|mean|standard error")
    for scale in INDEX_SCALES:
        values = numpy.array([float(v) for v in judgement_values(scale)])
        for n in INDEX_SIZES:
            below = numpy.tril_indices(n, -1)
            drawn = values[rng.integers(0, len(values), size=(INDEX_TRIALS, len(below[0])))]
            m = numpy.ones((INDEX_TRIALS, n, n))
            m[:, below[0], below[1]] = drawn
            m[:, below[1], below[0]] = 1 / drawn
            # The largest eigenvalue of a positive matrix is real (Perron).
            ci = (numpy.linalg.eigvals(m).real.max(axis=1) - n) / (n - 1)
            se = ci.std(ddof=1) / numpy.sqrt(INDEX_TRIALS)
            print(f"{scale}|{n}|{INDEX_TRIALS}|{ci.mean():.6f}|{se:.6f}")


if __name__ == "__main__":
    {"eigen": eigen, "index": index}[sys.argv[1]]()
