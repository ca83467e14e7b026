#!/usr/bin/env python3
"""Reference values for the planner's two searches beyond their first 10000
tries: the smallest number of test units that reaches a confidence, and the
largest number of failures a test of n units may allow.

The confidence of a test of n units allowing f failures, each unit surviving
with probability R, is C(n, f, R) = 1 - sum_{i<=f} binom(n, i) (1-R)^i R^(n-i)
(mpmath, 40 digits, for f up to 50; scipy's regularised incomplete beta
I_{1-R}(f + 1, n - f) beyond, where a row is kept only when the confidence
lies at least 1e-11 away from the goal on both sides of the answer).
Searches are bisections over whole numbers on these independent values; for
no failures the units also follow the closed form n = ceil(ln(1 - C) / ln R).
Columns: kind (units: a = R, b = C, c = f; fails: a = R, b = C, c = n),
expected count, or "None" when no count up to 2E9 units reaches the goal.
Run: python3 gen_searches.py > searches_ref.csv
"""
from mpmath import mp, mpf, binomial, log, ceil, exp
from scipy.special import betainc

mp.dps = 40
MAX_UNITS = 2000000000


def confidence(n, f, R):
    if f <= 50:
        R = mpf(R)
        return 1 - sum(binomial(n, i) * (1 - R) ** i * R ** (n - i) for i in range(f + 1))
    return mpf(betainc(f + 1, n - f, 1 - float(R)))


def clear_of(c, C):
    return abs(c - C) > mpf("1e-11")


def boundary(lo, hi, on_lo_side):
    """The neighbours lo, lo + 1 where on_lo_side changes, given it holds at lo and not at hi."""
    while hi - lo > 1:
        mid = (lo + hi) // 2
        if on_lo_side(mid):
            lo = mid
        else:
            hi = mid
    return lo, hi


def units(R, C, f):
    if confidence(MAX_UNITS, f, R) < C:
        return None
    # f units fall short (no test at all); MAX_UNITS reach C.
    lo, hi = boundary(f, MAX_UNITS, lambda n: n == f or confidence(n, f, R) < C)
    assert clear_of(confidence(hi, f, R), C) and (lo == f or clear_of(confidence(lo, f, R), C))
    if f == 0:
        assert hi == int(ceil(log(1 - mpf(C)) / log(mpf(R))))
    return hi


def fails(R, C, n):
    if n <= 0 or confidence(n, 0, R) < C:
        return None
    if confidence(n, n - 1, R) >= C:
        return n - 1
    lo, hi = boundary(0, n - 1, lambda k: confidence(n, k, R) >= C)
    assert clear_of(confidence(n, lo, R), C) and clear_of(confidence(n, hi, R), C)
    return lo


rows = []
for R, C, f in [(0.9, 0.9, 0), (0.9999, 0.9, 0), (0.99999, 0.9, 0), (0.9999, 0.95, 2),
                (0.999999, 0.99, 1), (0.99999998, 0.9, 0), (0.9999999, 0.5, 3),
                (0.9999999999, 0.9, 0), (0.999999999, 0.99, 5), (0.99, 0.9, 200)]:
    rows.append(("units", R, C, f, units(R, C, f)))
# The exponential design of a test time of 20 MTBFs: R = exp(-20).
for R, C, n in [(float(exp(-20)), 0.9, 5), (float(exp(-0.1)), 0.9, 40), (0.01, 0.9, 5), (0.9, 0.9, 20),
                (0.9, 0.9, 0), (0.5, 0.9, 30000), (0.99, 0.95, 2000000), (0.3, 0.99, 12345)]:
    rows.append(("fails", R, C, n, fails(R, C, n)))

print("kind,a,b,c,expected")
for kind, a, b, c, e in rows:
    print(f"{kind},{a!r},{b!r},{c},{'None' if e is None else e}")
