#!/usr/bin/env python3
"""Reference values for the planner's binomial and Weibull test design.

Computed with mpmath at 40 digits, independently of the C++ code: the
confidence by summing the binomial terms, searches by direct enumeration,
the demonstrated reliability by bisection on that sum.
Run: python3 gen_binomial.py > binomial_ref.csv
"""
from mpmath import mp, mpf, binomial, gamma, log, exp

mp.dps = 40


def confidence(n, f, R):
    """1 - P(at most f failures) for n units surviving with probability R."""
    R = mpf(R)
    return 1 - sum(binomial(n, i) * (1 - R) ** i * R ** (n - i) for i in range(f + 1))


def test_units(C, R, f):
    n = f + 1
    while confidence(n, f, R) < C:
        n += 1
    return n


def fails(C, n, R):
    """Largest f meeting C; -1 when even f = 0 misses it."""
    f = 0
    while f < n and confidence(n, f, R) >= C:
        f += 1
    return f - 1


def rtest(C, n, f):
    """Bisection on the confidence, which falls as R grows, to 2^-120."""
    lo, hi = mpf(0), mpf(1)
    for _ in range(120):
        mid = (lo + hi) / 2
        if confidence(n, f, mid) > C:
            lo = mid
        else:
            hi = mid
    return (lo + hi) / 2


rows = []
for n, f, R in [(10, 0, "0.9"), (10, 1, "0.9"), (22, 0, "0.9"), (22, 1, "0.9"), (38, 0, "0.9"), (38, 1, "0.9"),
                (20, 0, "0.9"), (50, 5, "0.95"), (200, 3, "0.99"), (1000, 10, "0.995"), (5, 4, "0.01"),
                (24, 0, exp(-mpf("0.1"))), (40, 1, exp(-mpf("0.1"))), (40, 2, exp(-mpf("0.1")))]:
    rows.append(("CL", n, f, R, confidence(n, f, R)))
for C, R, f in [("0.9", "0.9", 0), ("0.9", "0.9", 1), ("0.99", "0.999", 0), ("0.95", "0.95", 2), ("0.5", "0.8", 3),
                ("0.9", exp(-mpf("0.1")), 0), ("0.9", "0.9", 5)]:
    rows.append(("Units", C, R, f, test_units(mpf(C), mpf(R), f)))
for C, n, R in [("0.5", 10, "0.9"), ("0.9", 22, "0.9"), ("0.9", 38, "0.9"), ("0.9", 20, "0.9"),
                ("0.9", 40, exp(-mpf("0.1"))), ("0.8", 300, "0.98"), ("0.95", 100, "0.9")]:
    rows.append(("Fails", C, n, R, fails(mpf(C), n, mpf(R))))
for C, n, f in [("0.9", 22, 0), ("0.9", 38, 1), ("0.95", 100, 3), ("0.99", 4603, 0), ("0.6", 7, 6), ("0.9", 1, 0)]:
    rows.append(("Rtest", C, n, f, rtest(mpf(C), n, f)))
# Weibull and exponential design: eta from an MTBF (shape, MTBF) and from a
# reliability at a time (shape, R, time); the test time per unit that n units
# with f failures need at confidence C (shape, eta, n, f, C).
for beta, m in [(2, 1000), (1, 1000), ("0.5", 250), ("3.5", 80)]:
    rows.append(("EtaMTBF", beta, m, "", mpf(m) / gamma(1 + 1 / mpf(beta))))
for beta, R, t in [(2, "0.9", 1000), (1, "0.9", 1000), ("1.5", "0.99", 50)]:
    rows.append(("EtaRel", beta, R, t, mpf(t) / (-log(mpf(R))) ** (1 / mpf(beta))))
# Test time per unit (shape, units, failures) for the goal R 0.9 at time 1000
# and confidence 0.9: eta (-ln Rt)^(1/shape), Rt the demonstrated reliability.
for beta, n, f in [(2, 22, 0), (2, 38, 1), (1, 10, 0)]:
    eta = 1000 / (-log(mpf("0.9"))) ** (1 / mpf(beta))
    rows.append(("TestTime", beta, n, f, eta * (-log(rtest(mpf("0.9"), n, f))) ** (1 / mpf(beta))))

print("kind,a,b,c,expected")
for kind, a, b, c, e in rows:
    def s(v):
        return mp.nstr(mpf(v), 20) if not isinstance(v, str) or v else ""
    print(f"{kind},{s(a)},{s(b)},{s(c)},{mp.nstr(mpf(e), 20)}")
