#!/usr/bin/python3
"""Writes three conformance tables in conformance.tsv's columns (formula,
expected, LibreOffice's value, note), cases found by comparing the engine with
independent calculations:

conformance_squares.tsv  every function that forms a sum of squares or
    products, on ordinary data, data near 1E+100, 1E+200 and 1E+300 and data
    near 1E-160 and 1E-300.
conformance_days.tsv     DAYS of serials with times of day and of date texts.
conformance_rate.tsv     RATE where one or two rates in (-1, inf) make the balance 0, or
    none does, from guesses near and far; random loans among them.
conformance_annuity.tsv  FV, PV, PMT, NPER, IPMT, PPMT and RATE at rates small enough
    that (1+r)^n - 1 formed by a power and a subtraction loses digits, and at
    ordinary rates beside them; amounts of 0 where (1+r)^n leaves the range.
conformance_annuity_range.tsv  the same over the double range: NPER where the
    quotient whose logarithm it takes lies near 1 (to within 1E-14) and far from
    it (4E-14 to 3E+4), rates down to 1E-300, and periods so many that (1+r)^n leaves the
    range while the value does not. Left out: values that the next double above
    the rate moves by more than 1E-15 of themselves, as (1+r)^n with n ln(1+r)
    in the hundreds (the principal part halfway through a loan of 1E+9
    periods): double arithmetic keeps about 16 digits of such a power less
    those of n ln(1+r).

Expected values: mpmath at 60 digits, rounded to a double once; the annuities
are calculated at 120 digits too, and must agree. The sums of
squares follow the rule the engine states: a sum a function forms that leaves
the double range is #NUM!; one below the normal range (2.2E-308) that divides
or stands under a root has underflowed to 0. The inputs keep clear of those
borders, so that exact sums and the engine's doubles fall on the same side.
Rows whose result itself would be below the normal range are left out: such a
result keeps only the digits the double arithmetic leaves it.

RATE's roots come from the powers of 1+r its balance sums, and the root it
gives from its Newton's method run in mpmath (annuity_rates.py); random loans
whose 15 digits doubles cannot fix, as the roundings of (1+r)^n reach further,
are left out.

LibreOffice's values come from conformance_lo.py; CI reads the committed
tables only. Run with Debian's python3 (python3-mpmath, python3-uno).
"""
import math
import random
import sys
from pathlib import Path

import mpmath as mp

from annuity_rates import Fragile, random_loan, rate_of_text, rounding_reach
from conformance_lo import libreoffice_values, same, write_table

mp.mp.dps = 60
HUGE = mp.mpf(sys.float_info.max)
NORMAL = mp.mpf(sys.float_info.min)


class CellError(Exception):
    pass


def num_error():
    return CellError("#NUM!")


def div0():
    return CellError("#DIV/0!")


def encode(value_or_error):
    if isinstance(value_or_error, CellError):
        return "e:" + str(value_or_error)
    v = value_or_error
    if abs(v) > HUGE:
        return "e:#NUM!"
    return "n:" + repr(float(v))


def evaluate(fn, *args):
    try:
        return encode(fn(*args))
    except CellError as e:
        return encode(e)


# ------------------------------------------------------------ sums of squares
def numbers(text):
    return [mp.mpf(t) for t in text.strip("{}").split(",")]


def formed(v):
    """A sum of squares or products (or of the numbers, for a mean) the function forms."""
    if abs(v) > HUGE:
        raise num_error()
    return v


def divisor(v):
    """Such a sum that divides or stands under a root."""
    v = formed(v)
    return mp.mpf(0) if abs(v) < NORMAL else v


def mean(xs):
    return formed(mp.fsum(xs)) / len(xs)


def devsq(xs):
    m = mean(xs)
    return formed(mp.fsum((x - m) ** 2 for x in xs))


def pair_sums(ys, xs):
    mx, my = mean(xs), mean(ys)
    sxx = mp.fsum((x - mx) ** 2 for x in xs)
    syy = mp.fsum((y - my) ** 2 for y in ys)
    sxy = mp.fsum((x - mx) * (y - my) for x, y in zip(xs, ys))
    return len(xs), mx, my, sxx, syy, sxy


def correl(ys, xs):
    n, _, _, sxx, syy, sxy = pair_sums(ys, xs)
    if n < 2:
        raise div0()
    formed(sxy)
    sxx, syy = divisor(sxx), divisor(syy)
    if sxx == 0 or syy == 0:
        raise div0()
    return sxy / mp.sqrt(sxx * syy)


def slope_of(ys, xs):
    n, mx, my, sxx, _, sxy = pair_sums(ys, xs)
    formed(sxy)
    sxx = divisor(sxx)
    if sxx == 0:
        raise div0()
    return sxy / sxx, mx, my


def intercept(ys, xs):
    b, mx, my = slope_of(ys, xs)
    return my - b * mx


def forecast(x, ys, xs):
    b, mx, my = slope_of(ys, xs)
    return my + b * (x - mx)


def steyx(ys, xs):
    n, _, _, sxx, syy, sxy = pair_sums(ys, xs)
    if n < 3:
        raise div0()
    formed(sxy)
    sxx, syy = divisor(sxx), divisor(syy)
    if sxx == 0:
        raise div0()
    return mp.sqrt(max(0, (syy - sxy * sxy / sxx) / (n - 2)))


def covariance(ys, xs, sample):
    n, _, _, _, _, sxy = pair_sums(ys, xs)
    if n < (2 if sample else 1):
        raise div0()
    return formed(sxy) / (n - (1 if sample else 0))


def sum_pairs(xs, ys, term):
    return formed(mp.fsum(term(formed(x), formed(y)) for x, y in zip(xs, ys)))


def squares_of(v):
    return formed(v * v)


def spread(xs, sample, root):
    k = len(xs) - (1 if sample else 0)
    if k < 1:
        raise div0()
    v = devsq(xs) / k
    return mp.sqrt(divisor(v)) if root else v


def standardised_power_sum(xs, count, p):
    m = mean(xs)
    sd = mp.sqrt(divisor(devsq(xs) / count))
    if sd == 0:
        raise div0()
    return mp.fsum(((x - m) / sd) ** p for x in xs)


def skew(xs, sample):
    k = len(xs)
    if k < 3:
        raise div0()
    s3 = standardised_power_sum(xs, k - 1 if sample else k, 3)
    return mp.mpf(k) / ((k - 1) * (k - 2)) * s3 if sample else s3 / k


def kurt(xs):
    k = mp.mpf(len(xs))
    if k < 4:
        raise div0()
    s4 = standardised_power_sum(xs, k - 1, 4)
    return k * (k + 1) / ((k - 1) * (k - 2) * (k - 3)) * s4 - 3 * (k - 1) ** 2 / ((k - 2) * (k - 3))


PAIR_DATA = [  # (first array, second array, what it shows)
    ("{1,3,2,5}", "{1,2,3,4}", "ordinary"),
    ("{1,2,3}", "{1,2,1E+300}", "the squares of the second array overflow"),
    ("{1E+100,2E+100,4E+100}", "{1E+100,2E+100,3E+100}", "sums near 1E+200, their product beyond the range"),
    ("{1E-300,2E-300,4E-300}", "{1,2,3}", "the squares of the first array underflow to 0"),
    ("{1,2,4}", "{1E-300,2E-300,3E-300}", "the squares of the second array underflow to 0"),
    ("{1E-160,2E-160,4E-160}", "{1,2,3}", "the squares of the first array fall below the normal range"),
]
# (name, value from (first, second)); the regression functions take known y first, then known x.
PAIR_FUNCTIONS = [
    ("CORREL", lambda y, x: correl(y, x)),
    ("PEARSON", lambda y, x: correl(y, x)),
    ("SLOPE", lambda y, x: slope_of(y, x)[0]),
    ("INTERCEPT", intercept),
    ("RSQ", lambda y, x: correl(y, x) ** 2),
    ("STEYX", steyx),
    ("FORECAST", None),
    ("FORECAST.LINEAR", None),
    ("COVAR", lambda y, x: covariance(y, x, False)),
    ("COVARIANCE.P", lambda y, x: covariance(y, x, False)),
    ("COVARIANCE.S", lambda y, x: covariance(y, x, True)),
    ("SUMX2MY2", lambda a, b: sum_pairs(a, b, lambda p, q: squares_of(p) - squares_of(q))),
    ("SUMX2PY2", lambda a, b: sum_pairs(a, b, lambda p, q: squares_of(p) + squares_of(q))),
    ("SUMXMY2", lambda a, b: sum_pairs(a, b, lambda p, q: squares_of(formed(p - q)))),
]
LIST_DATA = [
    ("1,2,4,8,3", "ordinary"),
    ("1,2,3,1E+300", "the squared deviations overflow"),
    ("1E+308,1E+308,1,2", "the sum for the mean overflows"),
    ("1E+100,2E+100,4E+100,8E+100", "sums near 1E+200"),
    ("1E+200,2E+200,4E+200,8E+200", "the squared deviations overflow"),
    ("1E-160,2E-160,4E-160,8E-160", "the squared deviations fall below the normal range"),
    ("1E-300,2E-300,4E-300,8E-300", "the squared deviations underflow to 0"),
]
LIST_FUNCTIONS = [
    ("SKEW", lambda xs: skew(xs, True)),
    ("SKEW.P", lambda xs: skew(xs, False)),
    ("KURT", kurt),
    ("DEVSQ", devsq),
    ("VAR", lambda xs: spread(xs, True, False)),
    ("VAR.S", lambda xs: spread(xs, True, False)),
    ("VAR.P", lambda xs: spread(xs, False, False)),
    ("VARP", lambda xs: spread(xs, False, False)),
    ("STDEV", lambda xs: spread(xs, True, True)),
    ("STDEV.S", lambda xs: spread(xs, True, True)),
    ("STDEV.P", lambda xs: spread(xs, False, True)),
    ("STDEVP", lambda xs: spread(xs, False, True)),
    ("SUMSQ", lambda xs: formed(mp.fsum(squares_of(x) for x in xs))),
]
FORECAST_AT = 7


def below_normal(encoded):
    return encoded.startswith("n:") and 0 < abs(float(encoded[2:])) < sys.float_info.min


squares = []
for first, second, _ in PAIR_DATA:
    for name, fn in PAIR_FUNCTIONS:
        if fn is None:
            formula = "=%s(%d,%s,%s)" % (name, FORECAST_AT, first, second)
            want = evaluate(forecast, mp.mpf(FORECAST_AT), numbers(first), numbers(second))
        else:
            formula = "=%s(%s,%s)" % (name, first, second)
            want = evaluate(fn, numbers(first), numbers(second))
        if not below_normal(want):
            squares.append((formula, want, ""))
for data, _ in LIST_DATA:
    for name, fn in LIST_FUNCTIONS:
        want = evaluate(fn, numbers(data))
        if not below_normal(want):
            squares.append(("=%s(%s)" % (name, data), want, ""))

# ------------------------------------------------------------------------ DAYS
# Numbers are end minus start, times of day kept; a date text is its whole day.
days = [
    ("=DAYS(45292.75,45351)", "n:-58.25", ""),
    ("=DAYS(44562.5,44210)", "n:352.5", ""),
    ("=DAYS(45351,45292.75)", "n:58.25", ""),
    ("=DAYS(45351.125,45351)", "n:0.125", ""),
    ("=DAYS(2958465.75,0.5)", "n:2958465.25", ""),
    ("=DAYS(\"3/4/2024 18:00\",\"3/1/2024 6:00\")", "n:3.0", ""),
    ("=DAYS(\"3/4/2024\",45351.5)", "n:3.5", ""),
    ("=DAYS(45355.75,\"3/1/2024 12:00\")", "n:3.75", ""),
    ("=DAYS(B5,B2)", "n:3.0", ""),
    ("=DAYS(-0.5,1)", "e:#NUM!", ""),
    ("=DAYS(2958466,1)", "e:#NUM!", ""),
    ("=DAYS(\"x\",1)", "e:#VALUE!", ""),
    # F1 holds the text 2020-01-15 08:30: read from a cell it is the same whole day.
    ("=DAYS(F1,\"2020-01-15 08:30\")", "n:0.0", ""),
    ("=DAYS(F1,0)", "n:43845.0", ""),
    ("=DAYS(45000.5,F1)", "n:1155.5", ""),
]

# ------------------------------------------------------------------------ RATE


def rate_value(args):
    """RATE of its arguments as typed, encoded."""
    try:
        r = rate_of_text(args)
    except Fragile as e:
        sys.exit("RATE(%s): %s" % (",".join(args), e))
    return "e:#NUM!" if r is None else encode(r)


def digits_fixed(args, r):
    """Whether the 15 digits shown of rate r stay where the balance's roundings
    move it as far as they reach (annuity_rates.rounding_reach)."""
    if r is None:
        return True
    reach = rounding_reach(args, r)
    return len({"%.14e" % float(r * (1 + k * reach)) for k in (-1, 0, 1)}) == 1


RATE_CASES = [  # (arguments, formula's extra text, note)
    ((255, -55.5, 10000), "", ""),
    ((124, 250, -1000, 1000, 1), "", ""),
    ((124, 250, -1000, 1000, 1), ",0", ""),
    ((48, -200, 8000), "", ""),
    ((360, -600, 100000), "", ""),
    ((360, -1000, 100000, 0, 1), "", ""),
    ((600, -10, 1000), "", ""),
    ((10, -50, 1000), "", ""),
    ((10, 0, -1000, 2000), "", ""),
    ((2, 0, 1, -4), "", ""),
    ((10, 100, 100), "", ""),
    # No rate: the balance is pv (1+r)^n, which only underflows to 0 near -100 %.
    ((248, 0, 0.5, 0), "", ""),
    ((50, 0, 100), "", ""),
    ((1000, 0, 1), "", ""),
    ((5, 0, 100), "", ""),
    # A rate whose (1+r)^n is near the bottom of the double range is still one.
    ((248, 0, 0.5, "-1E-300"), "", ""),
    # No payment and no present value: the balance is fv at every rate.
    ((1000, 0, 0, -1000), "", ""),
    ((1000000, 0, 0, -1000), "", ""),
    ((10, 0, 0, 0), "", ""),
    # So many periods that (1+r)^n leaves the range a little way from the root.
    (("1E+12", 0, 910, -5000), "", ""),
    (("1E+12", 0, 910, -5000), ",0,1E-12", ""),  # Newton's first step from it is below its tolerance 1E-7
    (("1E+15", 0, 1, -3), "", ""),
    (("1E+9", -1, "1E+6"), "", ""),
    (("1E+6", -50, 1000), "", ""),
    (("1E+12", -1.5, "1E+12"), "", ""),
    ((2600000000, -0.1932, 0, 25310000, 1), "", ""),  # a slope beyond the range where the balance is not
    # 1+r = 4E-9, where one step of the rate's last digit moves the balance by 1E-7 of its terms.
    ((5, 0, 100, "-1E-40"), "", ""),
    ((0, -100, 1000), "", ""),
    # Newton's method from the guess does not reach the root in its 20 steps.
    ((48, -200, 8000), ",0,0,1", ""),
    ((360, -536.821623012139, 100000), ",0,0,0.1", ""),
    ((360, -536.821623012139, 100000), "", ""),
    # Two rates, 0.013 apart (-2 % and -0.68 %) and 0.0037 apart; a quarter
    # step of ln(1+r) holds both.
    ((360, -101.458505490433, 100000, 5000), "", ""),
    ((360, -101.458505490433, 100000, 5000), ",0,-0.05", ""),  # Newton's method reaches the farther
    ((360, -101.458505490433, 100000, 5000), ",0,-0.5", ""),
    ((180, -82.48, 5152, 11259.33, 0), "", ""),
    ((180, -82.48, 5152, 11259.33, 0), ",0", ""),
    ((180, -82.48, 5152, 11259.33, 0), ",-0.5", ""),
    # Newton's method from the guess needs 23 steps, and reaches the root
    # farther from the guess.
    ((234, 48, -276.06, -19555.98, 0), "", ""),
]
rates = []
for args, extra, note in RATE_CASES:
    formula = "=RATE(%s%s)" % (",".join(str(a) for a in args), extra)
    rates.append((formula, rate_value(formula[6:-1].split(",")), note))
# Random loans: two rates, some close; ordinary loans to the cent; every number
# random; guesses far from the rates. Left out where doubles may decide
# otherwise than exact arithmetic (annuity_rates.Fragile) or cannot fix 15 digits.
random_rates = random.Random(20260)
for kind, count in (("two", 24), ("one", 12), ("any", 12)):
    kept = 0
    while kept < count:
        args = random_loan(random_rates, kind)
        try:
            r = rate_of_text(args)
        except Fragile:
            continue
        if digits_fixed(args, r):
            rates.append(("=RATE(%s)" % ",".join(args), "e:#NUM!" if r is None else encode(r), ""))
            kept += 1

# --------------------------------------------------------------------- annuities


def argument(text):
    """A number as the formula's text gives it to the engine: the nearest double."""
    return mp.mpf(float(text))


def growth(r, n):
    """(1+r)^n and (1+r)^n - 1; the difference through expm1, as 60 digits do not
    hold 1 + 1E-300."""
    l = n * mp.log1p(r)
    return mp.exp(l), mp.expm1(l)


def fv_of(r, n, pmt, pv=0, typ=0):
    if r == 0:
        return -(pv + pmt * n)
    g, gm1 = growth(r, n)
    return -(pv * g + pmt * (1 + r * typ) * gm1 / r)


def pv_of(r, n, pmt, fv=0, typ=0):
    if r == 0:
        return -(fv + pmt * n)
    g, gm1 = growth(r, n)
    return -(fv + pmt * (1 + r * typ) * gm1 / r) / g


def pmt_of(r, n, pv, fv=0, typ=0):
    if r == 0:
        return -(pv + fv) / n
    g, gm1 = growth(r, n)
    return -r * (fv + pv * g) / ((1 + r * typ) * gm1)


def nper_of(r, pmt, pv, fv=0, typ=0):
    if r == 0:
        return -(pv + fv) / pmt
    p = pmt * (1 + r * typ)
    q = (p - fv * r) / (p + pv * r)
    if q <= 0:
        raise num_error()
    x = -r * (fv + pv) / (p + pv * r)  # q - 1, which 60 digits do not hold near q = 0
    return (mp.log1p(x) if abs(x) < 0.5 else mp.log(q)) / mp.log1p(r)


def balance_after(r, k, n, pv, fv):
    """What is left of the loan after k of its n periods at the annuity's payment:
    (pv ((1+r)^k - (1+r)^n) + fv ((1+r)^k - 1)) / ((1+r)^n - 1), each difference
    through expm1, so that many periods cancel no digits."""
    if r == 0:
        return -(pv - (pv + fv) * k / n)
    l = mp.log1p(r)
    return (-pv * mp.exp(k * l) * mp.expm1((n - k) * l) + fv * mp.expm1(k * l)) / mp.expm1(n * l)


def ipmt_of(r, per, n, pv, fv=0, typ=0):
    if per == 1:
        return 0 if typ else -pv * r
    if typ:
        return (balance_after(r, per - 2, n, pv, fv) - pmt_of(r, n, pv, fv, typ)) * r
    return balance_after(r, per - 1, n, pv, fv) * r


def ppmt_of(r, per, n, pv, fv=0, typ=0):
    """What the balance falls by in the period: -(pv + fv) r (1+r)^j / ((1+r)^n - 1),
    j the periods that accrue before it; the payment less the interest cancels
    early in a long loan."""
    if typ and per == 1:
        return pmt_of(r, n, pv, fv, typ)
    if r == 0:
        return -(pv + fv) / n
    l = mp.log1p(r)
    return -(pv + fv) * r * mp.exp((per - 1 - typ) * l) / mp.expm1(n * l)


ANNUITY_FUNCTIONS = {"FV": fv_of, "PV": pv_of, "PMT": pmt_of, "NPER": nper_of, "IPMT": ipmt_of, "PPMT": ppmt_of}
ANNUITY_CASES = [  # (function, arguments as typed)
    # Small rates: (1+r)^n - 1 is n r plus a little.
    ("FV", "1E-9,360,-100"),
    ("FV", "1E-6,360,-100,-1000,1"),
    ("FV", "1E-300,10,-100"),
    ("FV", "-1E-7,120,-50,2000"),
    ("PV", "1E-300,10,-100"),
    ("PV", "1E-8,240,-1000"),
    ("PV", "1E-6,360,-500,1000,1"),
    ("PMT", "1E-6,360,100000"),
    ("PMT", "1E-16,360,100000"),
    ("PMT", "1E-300,360,100000"),
    ("PMT", "1E-7,120,5000,-1000,1"),
    ("NPER", "1E-10,-100,1000"),
    ("NPER", "1E-300,-100,1000"),
    ("NPER", "1E-7,-50,0,10000"),
    ("NPER", "1E-6,-100,1000,0,1"),
    ("IPMT", "1E-6,1,360,100000"),
    ("IPMT", "1E-6,180,360,100000"),
    ("IPMT", "1E-6,360,360,100000"),
    ("IPMT", "1E-8,359,360,100000,0,1"),
    ("PPMT", "1E-6,360,360,100000"),
    ("PPMT", "1E-9,2,360,100000"),
    ("PPMT", "1E-7,100,120,5000,-1000,1"),
    # Ordinary rates, and the end of a loan, where the balance left is small.
    ("FV", "0.05,10,-100,-1000,1"),
    ("FV", "-0.05,10,-100"),
    ("PV", "0.08/12,240,-1000"),
    ("PMT", "0.06/12,360,200000"),
    ("PMT", "-0.01,12,1000"),
    ("NPER", "0.01,-100,1000"),
    ("NPER", "0.12/12,-100,-1000,10000,1"),
    ("IPMT", "0.1/12,1,36,8000"),
    ("IPMT", "0.1/12,36,36,8000"),
    ("IPMT", "0.1/12,36,36,8000,0,1"),
    ("IPMT", "0.05,30,30,100000,-20000"),
    ("IPMT", "-0.1886,2,189,-96990"),  # counted back, the balance would carry the rounding of (1+r)^-188
    ("PPMT", "0.1/12,36,36,8000"),
    ("PPMT", "0.1/12,2,36,8000,0,1"),
    # NPER's quotient far below 1; the payment part of a rate near the bottom of
    # the range; (1+r)^n beyond the range.
    ("NPER", "0.1,100,1E+15"),
    ("NPER", "-0.5,-100,1E+15"),
    ("NPER", "0.1,0,1E+15,-0.01"),
    ("IPMT", "1E-300,2,12,1E+10"),
    ("PPMT", "1E-300,2,12,1E+10"),
    ("PV", "1E-6,1E+9,-100,1000"),
    ("PMT", "0.05,1000000,10000,-500"),
    # No present value, (1+r)^k beyond the range: the balance counted back from fv.
    ("IPMT", "0.1,7500,7501,0,1000000"),
    ("IPMT", "0.1,7500,7501,0,1000000,1"),
    ("IPMT", "2,700,701,0,1000000"),
    ("IPMT", "2,700,701,0,1000000,1"),
    # A payment below the double range, which underflows to 0: the balance counted back from fv.
    ("IPMT", "1,1000,1100,0,1000000"),
    ("IPMT", "1,996,1115,0,-5000,1"),
    ("IPMT", "0.5,1500,1900,0,1E+20"),
    # Amounts of 0 where (1+r)^n or (1+r)^-n leaves the range: 0 whatever the
    # power; where one amount is not 0, it alone decides, within the range or not.
    ("FV", "2,800,0,0"),
    ("FV", "2,800,0,0,1"),
    ("FV", "-0.5,-2000,0,0"),
    ("FV", "2,800,-1,0"),
    ("FV", "2,800,0,-1"),
    ("PV", "-0.5,2000,0,0"),
    ("PV", "-0.5,2000,0,0,1"),
    ("PV", "2,-800,0,0"),
    ("PV", "2,800,0,0"),
    ("PV", "2,800,-1,0"),
    ("PV", "2,800,-1,0,1"),
    ("PV", "-0.5,2000,-1,0"),
    ("PMT", "2,800,0,0"),
    ("PMT", "-0.5,2000,0,0,1"),
    ("PMT", "2,800,1,0"),
    ("PMT", "-0.5,2000,0,1"),
    ("NPER", "2,-1,0,0"),
    ("IPMT", "2,700,701,0,0"),
    ("IPMT", "-0.5,1999,2000,0,0,1"),
    ("IPMT", "2,700,701,1,0"),
    ("PPMT", "2,700,701,0,0"),
    ("PPMT", "-0.5,1999,2000,0,0,1"),
    ("PPMT", "2,700,701,1,0"),
    # The same amounts at ordinary powers.
    ("FV", "0.05,10,0,0"),
    ("FV", "0.05,10,-100,0,1"),
    ("FV", "0.05,10,0,-1000"),
    ("PV", "0.05,10,0,0"),
    ("PV", "0.05,10,-100,0,1"),
    ("PV", "0.05,10,0,1000"),
    ("PMT", "0.05,10,0,0"),
    ("PMT", "0.05,10,0,1000,1"),
    ("NPER", "0.05,-100,0,1000"),
    ("IPMT", "0.05,3,10,0,0"),
    ("IPMT", "0.05,3,10,0,1000"),
    ("PPMT", "0.05,3,10,0,0"),
    ("PPMT", "0.05,3,10,1000,0,1"),
]


def annuity_argument(text):
    if "/" in text:  # a quotient the engine forms in doubles
        a, b = text.split("/")
        return mp.mpf(float(a) / float(b))
    return argument(text)


def annuity_value(name, text, rate_step=0):
    """The function's value, encoded; at 60 and 120 digits, which must agree.
    rate_step: the rate taken that many doubles up."""
    args = [annuity_argument(t) for t in text.split(",")]
    for _ in range(rate_step):
        args[0] = mp.mpf(math.nextafter(float(args[0]), math.inf))
    values = []
    for digits in (60, 120):
        with mp.workdps(digits):
            try:
                values.append(ANNUITY_FUNCTIONS[name](*args))
            except CellError as e:
                return encode(e)
    if abs(values[0] - values[1]) > mp.mpf(10) ** -40 * abs(values[1]):
        sys.exit("60 digits are not enough: %s(%s)" % (name, text))
    return encode(values[1])


annuities = [("=%s(%s)" % (name, text), annuity_value(name, text), "") for name, text in ANNUITY_CASES]
# RATE's own evaluation at small rates: the payment a little above or below the zero-rate one.
for args in [(360, -277.78, 100000), (360, -277.7778, 100000), (120, -833.3334, 100000),
             (360, -277.77, 100000), (48, -200.0001, 9600)]:
    formula = "=RATE(%s)" % ",".join(str(a) for a in args)
    annuities.append((formula, rate_value(formula[6:-1].split(",")), ""))

# The same over the double range.
NPER_RANGE = [  # rates, payments, present values, future values: each combination whose quotient is positive
    ["0.1", "-0.5", "1E-6", "2.5", "-1E-9"],
    ["100", "-100"],
    ["1E+15", "1E+9", "-1E+9", "1200", "-1200", "-950", "1", "-1E-6"],
    ["0", "-0.01", "1E+6"],
]
TINY_RATES = ["1E-300", "-1E-300", "3E-295", "1E-290", "1E-250", "1E-200", "1E-100", "1E-20"]
MANY_PERIODS = ["1E+5", "1E+6", "1E+9", "1E+12", "1E+15"]
RATES_OVER_MANY = ["0.05", "0.5", "1E-6", "-1E-6", "1E-9"]


def nper_quotient(r, pmt, pv, fv, typ):
    r, pmt, pv, fv = (argument(t) for t in (r, pmt, pv, fv))
    p = pmt * (1 + r * typ)
    return None if p + pv * r == 0 else (p - fv * r) / (p + pv * r)


range_cases = []
for r in NPER_RANGE[0]:
    for pmt in NPER_RANGE[1]:
        for pv in NPER_RANGE[2]:
            for fv in NPER_RANGE[3]:
                for typ in (0, 1):
                    q = nper_quotient(r, pmt, pv, fv, typ)
                    if q is not None and q > 0:
                        range_cases.append(("NPER", ",".join([r, pmt, pv, fv] + ["1"] * typ)))
for r in TINY_RATES:
    for per, n in [(1, 12), (2, 12), (12, 12), (180, 360)]:
        for rest in ["1E+10", "1E+10,-5E+9,1"]:
            range_cases += [(f, "%s,%d,%d,%s" % (r, per, n, rest)) for f in ("IPMT", "PPMT")]
    for typ in ("", ",1"):
        range_cases += [("PV", r + ",12,-1E+8,1E+10" + typ), ("PMT", r + ",12,1E+10,-5E+9" + typ),
                        ("FV", r + ",12,-1E+8,1E+10" + typ), ("NPER", r + ",-1E+8,1E+10,-5E+9" + typ)]
for r in RATES_OVER_MANY:
    for n in MANY_PERIODS:
        half = "%d" % (float(n) / 2)
        range_cases += [("PV", "%s,%s,-100,1000" % (r, n)), ("FV", "%s,%s,-100,1000" % (r, n)),
                        ("PMT", "%s,%s,10000,-500" % (r, n)), ("PMT", "%s,%s,10000,-500,1" % (r, n))]
        for per in ("2", half, n):
            range_cases += [(f, "%s,%s,%s,10000,-500" % (r, per, n)) for f in ("IPMT", "PPMT")]
def moved_by_the_rate(value, name, text):
    """Whether the next double above the rate moves the value by more than 1E-15 of it."""
    up = annuity_value(name, text, 1)
    if not (value.startswith("n:") and up.startswith("n:")):
        return False
    x, y = float(value[2:]), float(up[2:])
    return abs(y - x) > 1e-15 * abs(x)


annuity_range = []
for name, text in range_cases:
    value = annuity_value(name, text)
    # A value below the normal range keeps only the digits the double arithmetic leaves it.
    if not below_normal(value) and not moved_by_the_rate(value, name, text):
        annuity_range.append(("=%s(%s)" % (name, text), value, ""))

# Where LibreOffice is known to give something else, and why.
PRODUCT = "LibreOffice multiplies the two sums of squares, which overflows, and gives 0"
LOST = "the sum of squares is below the normal range: LibreOffice's value is wrong from the fifth digit"
SD_ZERO = "the deviation underflows to 0: #DIV/0! as for equal numbers; LibreOffice gives Err:502"
LOST_ROOT = "the variance is below the normal range and counts as 0; LibreOffice's root of it is wrong in the fifth or sixth digit"
LOOSE = "LibreOffice stops its iteration about 1E-11 away from the root"
SMALL_BALANCE = "LibreOffice stops where the balance is below its tolerance, far from any root"
TEXT_DAY = "a date text counts as its whole day, as DATEVALUE reads it; LibreOffice keeps its time"
KNOWN = {
    "=CORREL({1E+100,2E+100,4E+100},{1E+100,2E+100,3E+100})": PRODUCT,
    "=PEARSON({1E+100,2E+100,4E+100},{1E+100,2E+100,3E+100})": PRODUCT,
    "=RSQ({1E+100,2E+100,4E+100},{1E+100,2E+100,3E+100})": PRODUCT,
    "=STEYX({1E+100,2E+100,4E+100},{1E+100,2E+100,3E+100})":
        "LibreOffice squares the sum of products, which overflows; as the slope times it, it stays in range",
    "=STEYX({1E-160,2E-160,4E-160},{1,2,3})":
        "the sums of squares are below the normal range and count as 0; LibreOffice's value is wrong from the fourth digit",
    "=SKEW(1E-160,2E-160,4E-160,8E-160)": LOST,
    "=SKEW.P(1E-160,2E-160,4E-160,8E-160)": LOST,
    "=KURT(1E-160,2E-160,4E-160,8E-160)": LOST,
    "=SKEW(1E-300,2E-300,4E-300,8E-300)": SD_ZERO,
    "=SKEW.P(1E-300,2E-300,4E-300,8E-300)": SD_ZERO,
    "=DAYS(\"3/4/2024 18:00\",\"3/1/2024 6:00\")": TEXT_DAY,
    "=DAYS(45355.75,\"3/1/2024 12:00\")": TEXT_DAY,
    **{"=%s(1E-160,2E-160,4E-160,8E-160)" % f: LOST_ROOT for f in ("STDEV", "STDEV.S", "STDEV.P", "STDEVP")},
    "=DAYS(-0.5,1)": "target: a serial before 0 is no date",
    "=DAYS(2958466,1)": "target: a serial after 31 December 9999 is no date",
    "=RATE(124,250,-1000,1000,1,0)":
        "Newton's method from the guess 0 reaches -2, no rate; the one rate in (-1, inf) is 1/3. "
        "LibreOffice does not converge (Err:523)",
    "=RATE(10,100,100)": "LibreOffice's Err:523 (no convergence) stands for the target's #NUM!",
    "=RATE(48,-200,8000)": LOOSE,
    "=RATE(600,-10,1000)": LOOSE,
    "=RATE(0,-100,1000)": "LibreOffice's Err:502 stands for the target's #NUM!",
    **{f: "target: pv (1+r)^n is never 0, though it underflows near -100 %; " + SMALL_BALANCE
       for f in ("=RATE(248,0,0.5,0)", "=RATE(50,0,100)", "=RATE(1000,0,1)", "=RATE(5,0,100)")},
    "=RATE(248,0,0.5,-1E-300)": SMALL_BALANCE,
    "=RATE(5,0,100,-1E-40)": SMALL_BALANCE,
    **{f: "LibreOffice's Err:523 (no convergence) stands for the target's #NUM!"
       for f in ("=RATE(1000,0,0,-1000)", "=RATE(1000000,0,0,-1000)")},
    "=RATE(1E+12,0,910,-5000,0,1E-12)": "LibreOffice stops within its tolerance of the guess, far from the root",
    "=RATE(10,0,0,0)": "the balance is 0 at every rate, so no one rate; LibreOffice gives the guess",
    **{f: "LibreOffice does not converge (Err:523) from the guess 10 %, where (1+rate)^nper is beyond the double range"
       for f in ("=RATE(1E+12,0,910,-5000)", "=RATE(1E+15,0,1,-3)", "=RATE(1E+9,-1,1E+6)", "=RATE(1E+6,-50,1000)",
                 "=RATE(1E+12,-1.5,1E+12)", "=RATE(2600000000,-0.1932,0,25310000,1)")},
    "=DAYS(F1,0)": TEXT_DAY,
    "=DAYS(45000.5,F1)": TEXT_DAY,
}
SMALL_RATE = ("LibreOffice forms (1+rate)^nper - 1 by a power and a subtraction, "
              "which loses digits at small rates")


def rate_note(want, got):
    """Why LibreOffice differs on a row of the RATE table."""
    if got == "e:Err:523":
        if want == "e:#NUM!":
            return "LibreOffice's Err:523 (no convergence) stands for the target's #NUM!"
        return "LibreOffice does not converge (Err:523) from the guess"
    if got.startswith("n:") and float(got[2:]) <= -1 + 1e-9:
        return "LibreOffice's iteration from the guess ends at -100 %, which is no rate"
    if want.startswith("n:") and got.startswith("n:"):
        x, y = float(want[2:]), float(got[2:])
        if abs(x - y) <= 1e-9 * abs(x):
            return LOOSE
    return ""


def range_note(formula, want, got):
    """Why LibreOffice differs on a row of the range table."""
    if got.startswith("e:") and want.startswith("n:"):
        return "LibreOffice gives an error where (1+rate)^nper leaves the double range though the value does not"
    if abs(float(formula.split("(")[1].split(",")[0])) < 1e-3:
        return SMALL_RATE
    if formula.startswith("=NPER("):
        return "LibreOffice loses digits where the quotient whose logarithm NPER takes is near 1"
    if formula.startswith("=PPMT("):
        return "early in a long loan the principal part is a small difference, whose digits LibreOffice loses"
    return ""

tables = {"conformance_squares.tsv": squares, "conformance_days.tsv": days, "conformance_rate.tsv": rates,
          "conformance_annuity.tsv": annuities, "conformance_annuity_range.tsv": annuity_range}
if "--list" in sys.argv:  # the tables' rows without LibreOffice
    for name, rows in tables.items():
        for row in rows:
            print(name, *row, sep="\t")
    sys.exit(0)
lo = libreoffice_values([f for rows in tables.values() for f, _, _ in rows])
for f, want, _ in rates:
    if not same(want, lo[f], 0):
        KNOWN.setdefault(f, rate_note(want, lo[f]))
for f, want, _ in annuities:
    if not same(want, lo[f], 0):
        KNOWN.setdefault(f, range_note(f, want, lo[f]) or SMALL_RATE)
for f, want, _ in annuity_range:
    if not same(want, lo[f], 0):
        KNOWN.setdefault(f, range_note(f, want, lo[f]))
for name, rows in tables.items():
    write_table(Path(__file__).with_name(name), rows, lo, KNOWN, floor=0)  # numbers near 1E-300 too
