#!/usr/bin/python3
"""RATE on random loans against mpmath, through sheetcalc; not part of CI.

    platform/sheet/fuzz/rate_check.py SHEETCALC [--count N] [--seed S] [--jobs J]

Loans of the three kinds in tests/data/annuity_rates.py (two rates, some close;
ordinary loans paid to the cent; every number random), guesses anywhere. A
value agrees when the 15 digits sheetcalc shows are those of the exact rate,
as the conformance tables check them. Cases where doubles may decide otherwise
than exact arithmetic (annuity_rates.Fragile) are counted and left out.
Run with Debian's python3 (python3-mpmath).
"""
import argparse
import collections
import math
import multiprocessing
import random
import subprocess
import sys
import tempfile
from pathlib import Path

import mpmath as mp

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tests" / "data"))
from annuity_rates import Fragile, random_loan, rate_of_text, rounding_reach  # noqa: E402

KINDS = ["two", "one", "any"]


def expected(case):
    """The exact rate as a float, None for #NUM!, or the reason the case is fragile."""
    mp.mp.dps = 60
    try:
        r = rate_of_text(case)
    except Fragile as e:
        return str(e)
    return None if r is None else (float(r), float(rounding_reach(case, r)))


def exactly(x):
    """A formula for the double x that the engine forms without rounding: its
    53-bit significand as two integers of 27 bits, times a power of 2."""
    m, e = math.frexp(x)
    m = int(m * 2 ** 53)
    return "((%d*67108864%+d)*POWER(2,%d))" % (m >> 26, m & (2 ** 26 - 1), e - 53)


def shows_digits_of(shown, exact):
    """As ShowsDigitsOf in conformance_test.cpp."""
    if exact == 0:
        return shown == 0
    unit = 10.0 ** (math.floor(math.log10(abs(exact))) - 14)
    step = math.nextafter(abs(exact), math.inf) - abs(exact)
    return abs(shown - exact) <= unit / 2 + 2 * step


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("sheetcalc")
    ap.add_argument("--count", type=int, default=50000)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--jobs", type=int, default=3)
    opt = ap.parse_args()
    rng = random.Random(opt.seed)
    cases = [(kind, random_loan(rng, kind, wide=True)) for kind in (rng.choice(KINDS) for _ in range(opt.count))]
    with multiprocessing.Pool(opt.jobs) as pool:
        wants = pool.map(expected, [args for _, args in cases], chunksize=200)
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as fh:
        for i, ((_, args), want) in enumerate(zip(cases, wants)):
            fh.write("Sheet1!A%d\t=RATE(%s)\n" % (i + 1, ",".join(args)))
            if isinstance(want, tuple) and want[0] != 0:  # the error relative to the exact rate's double
                fh.write("Sheet1!B%d\t=(A%d-%s)/%s\n" % (i + 1, i + 1, exactly(want[0]), exactly(want[0])))
    out = subprocess.run([opt.sheetcalc, fh.name], capture_output=True, text=True, check=True).stdout.splitlines()
    Path(fh.name).unlink()
    cells = dict(line.split("\t", 1) for line in out)
    tally = collections.Counter()
    fragile = collections.Counter()
    wrong, reaches = [], []
    for i, ((kind, args), want) in enumerate(zip(cases, wants)):
        got = cells["Sheet1!A%d" % (i + 1)]
        if isinstance(want, str):
            fragile[want] += 1
            continue
        if want is None:
            ok = within = got == "#NUM!"
        else:
            exact, reach = want
            ok = got != "#NUM!" and shows_digits_of(float(got), exact)
            error = cells.get("Sheet1!B%d" % (i + 1), "0")
            error = abs(float(error)) if got != "#NUM!" and error != "#NUM!" else math.inf
            within = error <= 4 * reach + 2.3e-16
            if got != "#NUM!":
                reaches.append((error / reach if reach else 0, args))
        tally[kind, "root" if want is not None else "none", ok, within] += 1
        if not within:
            wrong.append("=RATE(%s) gives %s, exact %r" % (",".join(args), got, want))
    print("cases %d, fragile (left out) %d" % (len(cases), sum(fragile.values())))
    for reason, count in fragile.most_common():
        print("  fragile: %s: %d" % (reason, count))
    print("kind what   15 digits  within 4 rounding reaches  neither")
    for kind in KINDS:
        for what in ("root", "none"):
            row = [tally[kind, what, ok, within] for ok, within in ((True, True), (False, True), (True, False), (False, False))]
            if any(row):
                print("%-4s %-5s %9d  %9d  (15 digits but beyond the reach %d)  %d" % (kind, what, row[0], row[1], row[2], row[3]))
    reaches.sort(key=lambda e: e[0])
    if reaches:
        print("error over the rounding reach: median %.3g, 99th percentile %.3g, largest %.3g at =RATE(%s)" % (
            reaches[len(reaches) // 2][0], reaches[len(reaches) * 99 // 100][0], reaches[-1][0], ",".join(reaches[-1][1])))
    print("beyond 4 rounding reaches or wrong: %d" % len(wrong))
    for w in wrong[:40]:
        print("  " + w)
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
