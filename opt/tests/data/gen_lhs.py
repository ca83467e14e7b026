#!/usr/bin/env python3
"""Reference Latin hypercube batches for the sampler tests.

An independent implementation in plain Python (IEEE doubles, the same order of
operations) of: MT19937 with the 1998 seeding (state[0] = seed, state[i] =
69069 * state[i-1] mod 2^32), 31-bit output divided by 2^31 - 1; the integer
draw round((hi - lo) * u + lo) with halves to even; the Latin hypercube fill
(shuffles input by input from the last trial down, then offsets trial by trial);
the Cholesky factor; the product with the factor; and the rank rearrangement
with the last-entry-pivot quicksort. Writes lhs_reference.csv: case, row,
then the row's values with 17 significant digits.
"""
import math

class MT:
    def __init__(self, seed):
        self.mt = [0] * 624
        self.mt[0] = abs(seed) & 0xFFFFFFFF
        for i in range(1, 624):
            self.mt[i] = (69069 * self.mt[i - 1]) & 0xFFFFFFFF
        self.i = 624

    def int31(self):
        if self.i >= 624:
            mt = self.mt
            for k in range(624):
                y = (mt[k] & 0x80000000) | (mt[(k + 1) % 624] & 0x7FFFFFFF)
                mt[k] = mt[(k + 397) % 624] ^ (y >> 1) ^ (0x9908B0DF if y & 1 else 0)
            self.i = 0
        y = self.mt[self.i]
        self.i += 1
        y ^= y >> 11
        y ^= (y << 7) & 0x9D2C5680
        y ^= (y << 15) & 0xEFC60000
        y ^= y >> 18
        return (y & 0xFFFFFFFF) >> 1

    def uniform(self):
        return self.int31() / 2147483647.0


def quicksort(key, swap, lo, hi, bound):
    # Pivot the last entry; the same scans and exchanges as the sampler's sort.
    if lo >= hi:
        return
    if lo == hi - 1:
        if key(lo) > key(hi):
            swap(lo, hi)
        return
    pivot = key(hi)
    i, j = lo, hi
    while True:
        while key(i) <= pivot and i < j:
            i += 1
        met = False
        while key(j) >= pivot:
            if i >= j:
                met = True
                break
            j -= 1
        if met or i >= j:
            break
        swap(i, j)
    if j < hi:
        swap(j, hi)
    p = j
    quicksort(key, swap, lo, p - 1, bound)
    if p < bound:
        quicksort(key, swap, p + 1, hi, bound)


def cholesky(C):
    n = len(C)
    U = [[0.0] * n for _ in range(n)]
    for i in range(n):
        for j in range(i, n):
            s = C[i][j]
            for k in range(i - 1, -1, -1):
                s = s - U[k][i] * U[k][j]
            if j == i:
                if not s > 0:
                    return None
                U[i][i] = math.sqrt(s)
            else:
                U[i][j] = s / U[i][i]
    return U


def batch(seed, n, k, C, lhs, corr):
    g = MT(seed)
    X = [[0.0] * k for _ in range(n)]
    if not lhs:
        for i in range(n):
            for j in range(k):
                X[i][j] = g.uniform()
    else:
        for i in range(n):
            for j in range(k):
                X[i][j] = float(i + 1)
        for j in range(k):
            for m in range(n, 1, -1):
                r = round((m - 1) * g.uniform() + 1)
                X[r - 1][j], X[m - 1][j] = X[m - 1][j], X[r - 1][j]
        for i in range(n):
            for j in range(k):
                u = g.uniform()
                X[i][j] = (X[i][j] - 1 + u) / n
    if not corr:
        return X
    U = cholesky(C)
    S = [row[:] for row in X]
    for i in range(n):
        for j in range(k):
            s = 0.0
            for l in range(k):
                s += S[i][l] * U[l][j]
            X[i][j] = s
    for j in range(k - 1, -1, -1):
        def swap_rows(a, b):
            X[a - 1], X[b - 1] = X[b - 1], X[a - 1]
        quicksort(lambda i: X[i - 1][j], swap_rows, 1, n, n)
        def swap_key(a, b):
            S[a - 1][j], S[b - 1][j] = S[b - 1][j], S[a - 1][j]
        quicksort(lambda i: S[i - 1][j], swap_key, 1, n, n)
        for i in range(n):
            X[i][j] = S[i][j]
    return X


C3 = [[1.0, 0.5, 0.2], [0.5, 1.0, 0.4], [0.2, 0.4, 1.0]]
cases = [
    ("lhs_corr", 4537, 12, 3, C3, True, True),
    ("lhs_plain", 99, 7, 2, None, True, False),
    ("uniform_corr", 123456789, 9, 3, C3, False, True),
]
with open("lhs_reference.csv", "w") as f:
    f.write("# source: gen_lhs.py (independent Python implementation, IEEE doubles); "
            "columns: case, seed, n, k, useLHS, useCorrelations, row, values (17 significant digits)\n")
    for name, seed, n, k, C, lhs, corr in cases:
        X = batch(seed, n, k, C, lhs, corr)
        for i, row in enumerate(X, 1):
            f.write(",".join([name, str(seed), str(n), str(k), str(int(lhs)), str(int(corr)), str(i)] +
                             ["%.17g" % v for v in row]) + "\n")
