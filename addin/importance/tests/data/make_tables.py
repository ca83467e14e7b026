#!/usr/bin/env python3
"""Reference figures for the comparison-matrix tests, computed independently
with mpmath (its QR eigenvalue solver, not a power method).

    python3 make_tables.py eigen > eigenvalues.txt
    python3 make_tables.py index > random_index.txt   (several minutes)

eigenvalues.txt: one reciprocal matrix per line, "n|a21 a31 a32 a41 ...|lambda":
the judgements below the diagonal row by row as fractions, and the largest
eigenvalue to 20 significant digits.

random_index.txt: "scale|n|trials|mean|standard error" of the consistency
index (lambda_max - n) / (n - 1) of random reciprocal matrices: each
judgement below the diagonal is entry round(u*(m-1)+1) (halves to even) of
the scale's judgement values (its values, then the reciprocals of all but the
last, from the last but one back to the first), u uniform on [0, 1).
"""
import random
import sys
from fractions import Fraction

import mpmath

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


def index():
    mpmath.mp.dps = 15
    rng = random.Random(7)
    n, trials = 10, 4000
    for scale in (NINE, "10;5;1"):
        values = [float(v) for v in judgement_values(scale)]
        cis = []
        for _ in range(trials):
            below = draw(values, rng, n * (n - 1) // 2)
            m = [[1.0] * n for _ in range(n)]
            k = 0
            for i in range(n):
                for j in range(i):
                    m[i][j], m[j][i] = below[k], 1 / below[k]
                    k += 1
            cis.append((float(lambda_max(m)) - n) / (n - 1))
        mean = sum(cis) / trials
        sd = (sum((c - mean) ** 2 for c in cis) / (trials - 1)) ** 0.5
        print(f"{scale}|{n}|{trials}|{mean:.6f}|{sd / trials ** 0.5:.6f}")


if __name__ == "__main__":
    {"eigen": eigen, "index": index}[sys.argv[1]]()
