#!/usr/bin/env python3
"""Fractions below an LSL and above a USL of Johnson curves drawn by moments,
from scipy.stats with the curve's parameters.

The parameters are those the viewer's moment fit gives for the moments in
each row (delta, gamma, lambda, xi in full, and as the parameter boxes show
them with six decimals). scipy evaluates the curves independently: johnsonsu
and johnsonsb with a = gamma, b = delta, loc = xi, scale = lambda; an SL
curve is xi + lambda * exp((Z - gamma) / delta) with lambda = +1 or -1, a
lognormal with s = 1 / delta and scale exp(-gamma / delta), mirrored about xi
for lambda = -1.
Columns: mean, sd, skewness, kurtosis, lsl, usl, family, the four parameters
in full, the four as shown, below and above with the full parameters, below
and above with the shown ones.
Run: python3 gen_curve_fractions.py > curve_fractions.csv
"""
import math
from scipy import stats

# mean, sd, skewness, kurtosis, lsl, usl, family, (delta, gamma, lambda, xi)
CURVES = [
    (0, 1, 1.5686, 10.41, -1.5, 2, "SU",
     (1.5172296365114497, -0.90248717331881101, 0.98724247504141105, -0.7734971047129755)),
    (10, 2, -0.8, 6, 5, 12.5, "SU",
     (1.7968611937683761, 0.66626690810611255, 2.827981486123484, 11.25248328954547)),
    (100, 15, 2, 12, 80, 150, "SU",
     (1.6044594624199617, -1.7274509302246159, 11.290318668521325, 82.216473946755002)),
    (0, 1, 0.5, 2.8, -1.5, 2, "SB",
     (1.4024199220909876, 1.0362753741061204, 6.8363499745335208, -2.3221179937529866)),
    (5, 1, -0.3, 2.2, 3.5, 6, "SB",
     (0.92095463722298199, -0.38722129029829661, 4.6298427249182534, 2.296504564537547)),
    # On the lognormal line (kurtosis 4.82930872502... for skewness +-1).
    (0, 1, 1, 4.829308725, -1, 1.5, "SL",
     (3.1820381433750793, -3.4469343424503096, 1, -3.1038034027355361)),
    (0, 1, -1, 4.829308725, -1.5, 1, "SL",
     (3.1820381433750793, -3.4469343424503096, -1, 3.1038034027355361)),
]


def shown(v):
    return f"{v:.6f}"


def fractions(family, delta, gamma, lam, xi, lsl, usl):
    if family == "SU":
        d = stats.johnsonsu(gamma, delta, loc=xi, scale=lam)
        return d.cdf(lsl), d.sf(usl)
    if family == "SB":
        d = stats.johnsonsb(gamma, delta, loc=xi, scale=lam)
        return d.cdf(lsl), d.sf(usl)
    w = stats.lognorm(1 / delta, scale=math.exp(-gamma / delta))
    if lam > 0:
        return w.cdf(lsl - xi), w.sf(usl - xi)
    return w.sf(xi - lsl), w.cdf(xi - usl)


print("mean,sd,skewness,kurtosis,lsl,usl,family,delta,gamma,lambda,xi,"
      "delta_shown,gamma_shown,lambda_shown,xi_shown,below,above,below_shown,above_shown")
for mean, sd, skew, kurt, lsl, usl, family, p in CURVES:
    texts = [shown(v) for v in p]
    below, above = fractions(family, *p, lsl, usl)
    below_s, above_s = fractions(family, *[float(t) for t in texts], lsl, usl)
    print(f"{mean},{sd},{skew},{kurt},{lsl},{usl},{family},{','.join(repr(v) for v in p)},{','.join(texts)},"
          f"{below!r},{above!r},{below_s!r},{above_s!r}")
