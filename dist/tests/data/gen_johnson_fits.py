#!/usr/bin/python3
"""Reference Johnson curves for the moment fit (johnson_fits.csv).

For each row of (mean, sd, skewness, kurtosis) the script
  1. names the curve type that the moment fit chooses: the normal curve when
     |kurtosis - 3| <= 0.01 and |skewness| <= 0.01; otherwise the lognormal (SL)
     line, the kurtosis U of the lognormal curve with that skewness, decides:
     |U - kurtosis| <= 0.01 SL, kurtosis above the line SU, below it SB; rows that
     fail the input checks carry the check's message;
  2. solves independently for the curve with exactly those moments (SL in closed
     form from the skewness; SU and SB by root finding on moments obtained by
     numerical integration with mpmath at 30 digits, started from a scipy least-squares search);
  3. integrates the solved curve once more (mpmath quad over the normal variate)
     and writes its mean, sd, skewness and kurtosis, which must equal the inputs
     (SL rows: the kurtosis is the line's, within the 0.01 band of the input).
Curves: SL  x = xi + lam * exp((z - gamma) / delta)          (lam = +1 or -1)
        SU  x = xi + lam * sinh((z - gamma) / delta)
        SB  x = xi + lam / (1 + exp(-(z - gamma) / delta))
        Normal: gamma = sd, lambda = mean, delta = xi = 0.
Run: /usr/bin/python3 gen_johnson_fits.py > johnson_fits.csv
"""
import math
import sys

import mpmath as mp
import numpy as np
import scipy
from scipy import optimize

mp.mp.dps = 30

ROWS = [
    # name, mean, sd, skewness, kurtosis
    ("normal_exact", 5, 2, 0, 3),
    ("normal_band", 0, 1, -0.005, 3.005),
    ("normal_band2", 10, 3, 0.009, 2.995),
    ("sl_pos1", 0, 1, 1, None),
    ("sl_neg1", 0, 1, -1, None),
    ("sl_pos_half", 2, 0.5, 0.5, None),
    ("sl_pos2_band", 100, 10, 2, "+0.005"),
    ("sl_neg15_band", -3, 2, -1.5, "-0.004"),
    ("su_sym4", 0, 1, 0, 4),
    ("su_sym10", 7, 3, 0, 10),
    ("su_skew05", 0, 1, 0.5, 5),
    ("su_skew1", 10, 2, 1, 6),
    ("su_negskew1", 0, 1, -1, 6),
    ("su_skew2", 3, 0.5, 2, 12),
    ("su_near_normal", 0, 1, 0.2, 3.5),
    ("sb_sym25", 0, 1, 0, 2.5),
    ("sb_sym18", 1, 0.25, 0, 1.8),
    ("sb_skew05", 0, 1, 0.5, 2.8),
    ("sb_skew1", 5, 2, 1, 4),
    ("sb_negskew1", 0, 1, -1, 4),
    ("sb_skew15", 0, 1, 1.5, 5),
    ("sb_skew03_low", 20, 4, 0.3, 2.0),
    ("sb_sym_uniformlike", 0, 1, 0, 1.9),
    ("fail_kurt_below", 0, 1, 1, 1.9),
    ("fail_sd_zero", 0, 0, 0, 4),
    ("fail_sd_and_kurt", 0, 0, 0, 0),
    ("fail_kurt_negative", 0, 1, 0, -1),
]

TOL = 0.01


def lognormal_line(rb1):
    b1 = rb1 * rb1
    w = lognormal_w(rb1)
    return ((w + 2) * w + 3) * w * w - 3, w, b1


def lognormal_w(rb1):
    # w = exp(sigma^2) solves (w - 1)(w + 2)^2 = skewness^2 (w >= 1).
    b1 = rb1 * rb1
    return float(mp.findroot(lambda w: (w - 1) * (w + 2) ** 2 - b1, 1 + b1 / 4 + 1e-3)) if b1 > 0 else 1.0


def x_of(kind, g, d, lam, xi):
    if kind == "SL":
        return lambda z: xi + lam * mp.e ** ((z - g) / d)
    if kind == "SU":
        return lambda z: xi + lam * mp.sinh((z - g) / d)
    return lambda z: xi + lam / (1 + mp.e ** (-(z - g) / d))


def moments(f):
    phi = lambda z: mp.npdf(z)
    m1 = mp.quad(lambda z: f(z) * phi(z), [-mp.inf, -8, -3, 0, 3, 8, mp.inf])
    c = [mp.quad(lambda z, k=k: (f(z) - m1) ** k * phi(z), [-mp.inf, -8, -3, 0, 3, 8, mp.inf]) for k in (2, 3, 4)]
    sd = mp.sqrt(c[0])
    return m1, sd, c[1] / sd ** 3, c[2] / c[0] ** 2


def shape_moments(kind, g, d):
    _, _, s, k = moments(x_of(kind, mp.mpf(g), mp.mpf(d), 1, 0))
    return s, k


# Probabilists' Gauss-Hermite nodes for the quick double-precision start.
GH_Z, GH_W = np.polynomial.hermite_e.hermegauss(160)
GH_W = GH_W / math.sqrt(2 * math.pi)


def quick_shape(kind, g, d):
    t = np.clip((GH_Z - g) / d, -300, 300)
    x = np.sinh(t) if kind == "SU" else 1 / (1 + np.exp(-t))
    m = np.dot(GH_W, x)
    c2, c3, c4 = (np.dot(GH_W, (x - m) ** k) for k in (2, 3, 4))
    r = (c3 / c2 ** 1.5, c4 / c2 ** 2)
    return r if all(np.isfinite(r)) else (1e6, 1e6)


def solve_shape(kind, rb1, b2):
    # Start found in double precision by least squares from a grid of guesses,
    # then polished to 30 digits on mpmath's integrals.
    best = None
    for g0 in np.linspace(-3, 3, 7):
        for d0 in (0.3, 0.7, 1.5, 3.0):
            r = optimize.least_squares(
                lambda v: np.array(quick_shape(kind, v[0], math.exp(v[1]))) - (rb1, b2),
                [g0, math.log(d0)], xtol=1e-14, ftol=1e-14)
            if best is None or r.cost < best.cost:
                best = r
    g, d = best.x[0], math.exp(best.x[1])
    sol = mp.findroot(lambda g, d: [v - t for v, t in zip(shape_moments(kind, g, d), (rb1, b2))],
                      (mp.mpf(g), mp.mpf(d)))
    return sol[0], sol[1]


def main():
    out = sys.stdout
    out.write("# Johnson curves with given moments, solved independently of the fit under test.\n")
    out.write(f"# generator: gen_johnson_fits.py; mpmath {mp.__version__}, scipy {scipy.__version__}, 30 digits\n")
    out.write("# columns: name,mean,sd,skewness,kurtosis,type,fault,gamma,delta,lambda,xi,"
              "curve_mean,curve_sd,curve_skewness,curve_kurtosis\n")
    out.write("# type: SL SU SB Normal, or Error with the fault text; curve_*: moments of the solved curve\n")
    out.write("name,mean,sd,skewness,kurtosis,type,fault,gamma,delta,lambda,xi,"
              "curve_mean,curve_sd,curve_skewness,curve_kurtosis\n")
    for name, mean, sd, rb1, b2 in ROWS:
        U = lognormal_line(rb1)[0]
        if b2 is None:
            b2 = U
        elif isinstance(b2, str):
            b2 = U + float(b2)
        b2 = float(repr(b2)) if isinstance(b2, float) else b2
        B1 = rb1 * rb1
        fault = ""
        if sd <= 0:
            fault = "Standard Deviation is not greater than zero."
        if b2 <= 0:
            fault = "Kurtosis value is not greater than zero."
        if B1 + 1 > b2:
            fault = "Kurtosis less than skewness squared plus one."
        fmt = lambda v: mp.nstr(mp.mpf(v), 22, strip_zeros=False)
        if fault:
            out.write(f"{name},{mean!r},{sd!r},{rb1!r},{b2!r},Error,{fault},0,0,0,0,0,0,0,0\n")
            continue
        if abs(b2 - 3) <= TOL and abs(rb1) <= TOL:
            kind, g, d, lam, xi = "Normal", mp.mpf(sd), 0, mp.mpf(mean), 0
            cm = (mp.mpf(mean), mp.mpf(sd), mp.mpf(0), mp.mpf(3))
        else:
            X = U - b2
            if abs(X) <= TOL:
                kind = "SL"
                w = mp.findroot(lambda w: (w - 1) * (w + 2) ** 2 - B1, 1 + B1 / 4 + 1e-3)
                sigma = mp.sqrt(mp.log(w))
                mu = mp.mpf(0.5) * mp.log(mp.mpf(sd) ** 2 / (w * (w - 1)))
                lam = 1 if rb1 >= 0 else -1
                d = 1 / sigma
                g = -mu * d
                xi = mean - lam * mp.e ** (mu + sigma ** 2 / 2)
            else:
                kind = "SU" if X < 0 else "SB"
                g, d = solve_shape(kind, rb1, b2)
                f = x_of(kind, g, d, 1, 0)
                m1, s1, _, _ = moments(f)
                lam = mp.mpf(sd) / s1
                xi = mean - lam * m1
            cm = moments(x_of(kind, g, d, lam, xi))
        out.write(",".join([name, repr(mean), repr(sd), repr(rb1), repr(float(b2)), kind, "",
                            fmt(g), fmt(d), fmt(lam), fmt(xi)] + [fmt(v) for v in cm]) + "\n")
        out.flush()


if __name__ == "__main__":
    main()
