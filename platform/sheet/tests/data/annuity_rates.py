"""What RATE gives, worked in mpmath: every rate whose balance is 0, Newton's
method from the guess as the engine runs it, and the root it ends at.

The balance at rate r = e^u - 1 is
    pv (1+r)^n + pmt (1 + r type) ((1+r)^n - 1) / r + fv,
and r times it is a sum of four powers of x = 1+r,
    g(x) = a x^(n+1) + b x^n + c x + d,
with (a, b, c, d) = (pv, pmt - pv, fv, -(pmt + fv)) at the end of each period
and (pv + pmt, -pv, fv - pmt, -fv) at the start. g(1) = 0. The roots come from
the powers themselves, not from a grid: h(x) = x^(1-n) g'(x) = (n+1) a x + n b
+ c x^(1-n) has a slope with at most one root, in closed form, so h is
monotone either side of it; g' has the roots of h, and g is monotone between
them. Each stretch where g is monotone and r keeps its sign holds at most one
root of the balance, found by bisection in u.

RATE (the engine's rule): Newton's method from the guess, 50 steps to within
1E-7, then up to 10 more while its steps shrink; where it converges to a rate
above -100 % whose balance is 0, that root; otherwise the root nearest the guess
among ln(1+r) in [-37, 50]; none: #NUM!.

Numbers are taken as the doubles the formula's text gives. A case is fragile
where doubles may decide otherwise than exact arithmetic: a Newton step within
1E-6 of its tolerance, a power within 1E-3 of the double range's end, two roots
the same distance from the guess, two roots whose balance between them is
within 1E-10 of its terms, a root near the ends of the rates searched, or a
guess 1E-12 away that ends elsewhere.
"""
import sys

import mpmath as mp

HUGE = mp.mpf(sys.float_info.max)
SEARCHED = (-37, 50)  # ln(1+r) of the rates RATE searches where Newton's method fails
OUTER = (-40, 710)  # ln(1+r) of every rate a double holds above -100 %


class Annuity:
    def __init__(self, nper, pmt, pv, fv=0, typ=0):
        self.n, self.pmt, self.pv, self.fv = (mp.mpf(v) for v in (nper, pmt, pv, fv))
        self.typ = 1 if typ else 0
        if self.typ:
            self.coef = (self.pv + self.pmt, -self.pv, self.fv - self.pmt, -self.fv)
        else:
            self.coef = (self.pv, self.pmt - self.pv, self.fv, -(self.pmt + self.fv))

    def balance(self, u):
        """The balance at r = e^u - 1, and the sum of its terms' sizes."""
        if u == 0:
            terms = [self.pv, self.pmt * self.n, self.fv]
        else:
            r = mp.expm1(u)
            terms = [self.pv * mp.exp(self.n * u), self.pmt * (1 + r * self.typ) * mp.expm1(self.n * u) / r,
                     self.fv]
        return mp.fsum(terms), mp.fsum(abs(t) for t in terms)

    def h(self, u):
        a, b, c, _ = self.coef
        n = self.n
        return (n + 1) * a * mp.exp(u) + n * b + c * mp.exp((1 - n) * u)

    def roots(self):
        """Every u in OUTER where the balance is 0; None where it is 0 at every rate."""
        a, b, c, d = self.coef
        if a == b == c == d == 0:
            return None
        lo, hi = (mp.mpf(v) for v in OUTER)
        splits = [lo, hi]
        if self.n != 1 and c != 0:
            ratio = (self.n + 1) * a / (c * (self.n - 1))
            if ratio > 0:
                splits.append(-mp.log(ratio) / self.n)  # where h's slope is 0
        splits = sorted(s for s in splits if lo <= s <= hi)
        critical = [x for p, q in zip(splits, splits[1:]) for x in crossings(self.h, p, q)]
        ends = sorted(set([lo, hi, mp.mpf(0)] + critical))
        found = []
        for p, q in zip(ends, ends[1:]):
            found += crossings(lambda u: self.balance(u)[0], p, q)
        return sorted(set(found))


def crossings(f, lo, hi):
    """The root of f in [lo, hi] where f is monotone there: [] where its ends have one sign."""
    flo, fhi = f(lo), f(hi)
    if flo == 0:
        return [lo]
    if fhi == 0:
        return [hi]
    if (flo < 0) == (fhi < 0):
        return []
    for _ in range(mp.mp.prec + 20):
        mid = (lo + hi) / 2
        if mid in (lo, hi):
            break
        fmid = f(mid)
        if fmid == 0:
            return [mid]
        if (fmid < 0) == (flo < 0):
            lo = mid
        else:
            hi = mid
    return [(lo + hi) / 2]


class Fragile(Exception):
    pass


def near_the_edge(x):
    if abs(x) > HUGE:
        return True
    if abs(x) > HUGE / 1000:
        raise Fragile("a power near the end of the double range")
    return False


def balance_and_slope(an, r):
    """The engine's balance and slope at r in exact arithmetic; None where doubles overflow."""
    n, pmt, pv, fv, t = an.n, an.pmt, an.pv, an.fv, an.typ
    if 1 + r < 0 and n != int(n):
        return None  # a power of a negative number
    if r == 0:
        return pv + pmt * n + fv, pv * n + pmt * (n * (n - 1) / 2 + t * n)
    # The slope's quotient loses twice the digits of a small rate.
    with mp.workdps(mp.mp.dps + 2 * max(0, int(-mp.log10(abs(r)))) + 10):
        if 1 + r > 0:
            g, gm1 = mp.exp(n * mp.log1p(r)), mp.expm1(n * mp.log1p(r))
            dg = n * g / (1 + r)
        else:
            g = (1 + r) ** n
            gm1 = g - 1
            dg = n * (1 + r) ** (n - 1) if 1 + r != 0 or n >= 1 else mp.inf
        if any(near_the_edge(x) for x in (g, dg, dg * r)):
            return None
        ann, dann = gm1 / r, (dg * r - gm1) / (r * r)
        y = pv * g + pmt * (1 + r * t) * ann + fv
        dy = pv * dg + pmt * t * ann + pmt * (1 + r * t) * dann
    if any(near_the_edge(x) for x in (y, dy)):
        return None
    return +y, +dy


TOLERANCE = mp.mpf(1e-7)
STEPS = 50


def newton(an, guess):
    """Where RATE's Newton's method from the guess stops: a rate, or None where it fails."""
    x = mp.mpf(guess)
    for _ in range(STEPS):
        v = balance_and_slope(an, x)
        if v is None or v[1] == 0:
            return None
        step = v[0] / v[1]
        if abs(abs(step) / TOLERANCE - 1) < 1e-6:
            raise Fragile("a step at the tolerance")
        nxt = x - step
        if abs(nxt) > HUGE:
            return None
        if abs(step) < TOLERANCE:
            last = abs(step)
            for _ in range(10):
                v = balance_and_slope(an, nxt)
                if v is None or v[1] == 0:
                    break
                step = v[0] / v[1]
                if step == 0 or abs(step) >= last:
                    break
                last = abs(step)
                nxt -= step
            return nxt
        x = nxt
    return None


def newton_root(an, guess, roots):
    """The root Newton's method from the guess gives; None where it gives none."""
    x = newton(an, guess)
    if x is None or x <= -1:
        return None
    rates = [mp.expm1(u) for u in roots]
    close = [r for r in rates if abs(r - x) <= 1e-12 * max(abs(r), mp.mpf(1e-300))]
    if close:
        return close[0]
    if any(abs(r - x) <= 1e-6 * abs(r) for r in rates):
        raise Fragile("Newton's method stops near a root but not at it")
    return None


def rate(args, guess=0.1):
    """RATE(nper, pmt, pv, fv, type, guess) exactly, None for #NUM!; raises
    Fragile where doubles may decide otherwise."""
    an = Annuity(*args)
    if an.n <= 0:
        return None
    roots = an.roots()
    if roots is None:
        return None
    guess = mp.mpf(guess)
    outcomes = [newton_root(an, g, roots) for g in (guess, guess * (1 + mp.mpf(1e-12)) + mp.mpf(1e-300))]
    if outcomes[0] != outcomes[1]:
        raise Fragile("Newton's method ends elsewhere from a guess nearby")
    if outcomes[0] is not None:
        return outcomes[0]
    for u in roots:
        if SEARCHED[0] - 1 < u < SEARCHED[0] + 1 or SEARCHED[1] - 1 < u < SEARCHED[1] + 1:
            raise Fragile("a root near the ends of the rates searched")
    roots = [u for u in roots if SEARCHED[0] < u < SEARCHED[1]]
    for a, b in zip(roots, roots[1:]):
        value, size = an.balance((a + b) / 2)
        if abs(value) <= 1e-10 * size:
            raise Fragile("two roots too close for doubles to part")
    rates = sorted((abs(mp.expm1(u) - guess), mp.expm1(u)) for u in roots)
    if not rates:
        return None
    if len(rates) > 1 and rates[1][0] - rates[0][0] <= 1e-9 * rates[1][0]:
        raise Fragile("two roots as near the guess")
    return rates[0][1]


# ------------------------------------------------------------- random loans
def two_rate_loan(n, r1, r2, pv, typ):
    """The payment and future value that make the balance 0 at both rates."""
    def powers(r):
        g = (1 + r) ** n
        return g, (1 + r * typ) * (g - 1) / r
    (g1, a1), (g2, a2) = powers(mp.mpf(r1)), powers(mp.mpf(r2))
    pmt = -pv * (g1 - g2) / (a1 - a2)
    return pmt, -pv * g1 - pmt * a1


FAR_GUESSES = ["-0.9", "-0.5", "0.5", "1", "2", "5", "10"]


def random_loan(rng, kind, wide=False):
    """RATE's arguments as typed, the guess last where there is one. kind: "two"
    (two rates, some close, before rounding the payment and future value to 12
    digits), "one" (an ordinary loan, its payment to the cent) or "any" (every
    number random). wide: more periods and guesses anywhere."""
    n = rng.randint(2, 10000 if wide and rng.random() < 0.2 else 480)
    typ = rng.randint(0, 1)
    pv = rng.randint(100, 1000000)
    if kind == "two":
        r1 = rng.uniform(-0.05, 0.05)
        r2 = r1 + 10 ** rng.uniform(-3.5 if n < 200 else -4, -1)
        pmt, fv = two_rate_loan(n, r1, r2, pv, typ)
        args = [str(n), "%.12g" % pmt, str(pv), "%.12g" % fv, str(typ)]
    elif kind == "one":
        r = rng.uniform(-0.02, 0.2) if rng.random() < 0.5 else 10 ** rng.uniform(-6, -0.7)
        fv = rng.choice([0, 0, -rng.randint(1, 1000000), rng.randint(1, 1000000)])
        g = (1 + mp.mpf(r)) ** n
        pmt = -mp.mpf(r) * (fv + pv * g) / ((1 + r * typ) * (g - 1))
        args = [str(n), "%.2f" % pmt, str(pv), str(fv), str(typ)]
    else:
        sizes = [rng.choice([-1, 1]) * 10 ** rng.uniform(0, 6) for _ in range(3)]
        args = [str(n)] + ["%.6g" % s for s in sizes] + [str(typ)]
    guess = rng.choice([None, "0.1"] + FAR_GUESSES)
    if wide and rng.random() < 0.3:
        guess = "%.6g" % rng.choice([rng.uniform(-0.999, 1), 10 ** rng.uniform(-8, 2), rng.uniform(-3, -1)])
    return args + ([guess] if guess else [])


def numbers_of(args):
    """RATE's five annuity numbers and its guess, as typed."""
    numbers = [mp.mpf(float(a)) for a in args]
    return numbers[:5], numbers[5] if len(numbers) > 5 else mp.mpf(0.1)


def rate_of_text(args):
    """rate() of arguments as typed."""
    return rate(*numbers_of(args))


def rounding_reach(args, r):
    """How far the root moves, relative to itself, where the balance's terms
    move by what doubles lose in them: one part in 2^52 of their sizes, times
    1 + n |ln(1+r)| where the power (1+r)^n is formed from its logarithm; over
    the balance's slope times the rate."""
    an = Annuity(*numbers_of(args)[0])
    u = mp.log1p(r)
    _, size = an.balance(u)
    slope = mp.diff(lambda x: an.balance(mp.log1p(x))[0], r)
    if r == 0 or slope == 0:
        return mp.inf
    return size * (1 + an.n * abs(u)) / abs(slope * r) * mp.mpf(2) ** -52
