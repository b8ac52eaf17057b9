#!/usr/bin/python3
"""The hyperbola of the TEM forward routine's inverse Laplace transform: its error, and a search for
its parameters (src/forward/tem_contour.h).

    /usr/bin/python3 tools/tem_contour_search.py [N] [MU ALPHA H]

The transient is the Bromwich integral along s(theta) = mu (1 + sin(i theta - alpha)),
mu = MU / t0, by the trapezoidal rule at theta_k = k H, k = -N..N (Weideman and Trefethen, 2007),
for every time of a window [t0, 10 t0]. The measure of a contour is the largest relative error of
hz = -L^-1[F / s] and dhz/dt = -L^-1[F] at the centre of a circular loop of 50 m on half-spaces of
1 to 1000 ohm.m, from 1 us to 0.1 s, wherever the time lies in its window, against the closed
forms in time (Ward and Hohmann, 1988, eqs. 4.97-4.98). F is the secondary field in the Laplace
domain (eq. 4.94), taken whole or with its term linear in s removed, whichever leaves less to
the transform, as the routine does. The half-space makes the problem depend on t / (mu0 sigma
a^2) alone, so the grid runs over that. Double precision, as the routine; the closed forms by
their series where they cancel.

It prints the measure of the routine's parameters with N nodes (default 18, the routine's), then
runs a Nelder-Mead search over (MU, ALPHA, H) from MU ALPHA H (default the routine's) and prints
the parameters it ends at with their measure. The routine's parameters come from an earlier
search of this kind with N = 16; with the routine's N = 18 they measure 2.6e-6 here, and the
search from them ends at 2.3e-6 (with N = 16: 3.7e-4, and 2.1e-5 after the search).
"""
import math
import sys
from fractions import Fraction

import numpy as np

ROUTINE = (2.63532, 1.14450, 0.152166)  # kContourMu, kContourAlpha, kContourStep
MU0 = 4e-7 * math.pi
RADIUS = 50.0
RHO = (1.0, 1000.0)
TIMES = (1e-6, 0.1)
WINDOW = 10.0


def secondary(x):
    """a F(s) of the half-space, x = a sqrt(s mu0 sigma): 3/x^2 - (3/x^2 + 3/x + 1) e^-x - 1/2."""
    x = np.asarray(x, complex)
    out = np.empty_like(x)
    small = np.abs(x) < 0.7
    xb = x[~small]
    e, inv = np.exp(-xb), 1 / xb
    out[~small] = 3 * inv * inv - (3 * inv * inv + 3 * inv + 1) * e - 0.5
    xs = x[small]
    f, power, factorial = np.zeros_like(xs), xs * xs, 24.0  # power = x^(n-2)
    for n in range(4, 40):
        if n > 4:
            factorial *= n
        f += (1 if n % 2 else -1) * (n - 1) * (n - 3) / factorial * power
        power = power * xs
    out[small] = f
    return out


def series(kind, terms=30):
    """Coefficients of the closed forms' power series in x where they cancel (exact rationals)."""
    c = {}
    for n in range(terms):
        er = Fraction((-1) ** n, math.factorial(n) * (2 * n + 1))  # erf: 2/sqrt(pi) x^(2n+1)
        ex = Fraction((-1) ** n, math.factorial(n))  # exp(-x^2): x^(2n)
        if kind == "dhz":  # 3 erf(x) - 2/sqrt(pi) x (3 + 2 x^2) exp(-x^2), over 2/sqrt(pi)
            c[2 * n + 1] = c.get(2 * n + 1, 0) + 3 * er - 3 * ex
            c[2 * n + 3] = c.get(2 * n + 3, 0) - 2 * ex
        else:  # 3/sqrt(pi) x exp(-x^2) + (x^2 - 3/2) erf(x), over 1/sqrt(pi)
            c[2 * n + 1] = c.get(2 * n + 1, 0) + 3 * ex - 3 * er
            c[2 * n + 3] = c.get(2 * n + 3, 0) + 2 * er
    return [(p, float(v)) for p, v in sorted(c.items()) if v != 0]


DHZ_SERIES, HZ_SERIES = series("dhz"), series("hz")


def closed_forms(tau):
    """hz and dhz/dt at tau = t / (mu0 sigma a^2), for a = 1 and mu0 sigma = 1."""
    x = 1 / (2 * np.sqrt(tau))
    e, sp = np.exp(-x * x), math.sqrt(math.pi)
    erf = np.array([math.erf(v) for v in x])
    hz = (3 / (sp * x) * e + (1 - 1.5 / (x * x)) * erf) / 2
    dhz = -(3 * erf - 2 / sp * x * (3 + 2 * x * x) * e)
    small = x < 0.6
    xs = x[small]
    dhz[small] = -2 / sp * sum(v * xs**p for p, v in DHZ_SERIES)
    hz[small] = sum(v * xs**p for p, v in HZ_SERIES) / (2 * sp * xs * xs)
    return hz, dhz


def transients(tau, u, params, nodes):
    """hz and dhz/dt at tau by the contour of the window that starts at tau / u."""
    mu_t0, alpha, h = params
    k = np.arange(nodes + 1)
    z = -alpha + 1j * k * h
    mu = (mu_t0 * u / tau)[:, None]
    s = mu * (1 + np.sin(z))[None, :]
    # w_k s'_k / (2 pi i), with k and -k (conjugates) taken together.
    factor = np.where(k == 0, 0.5, 1.0)[None, :] * h / math.pi * 1j * mu * np.cos(z)[None, :]
    f = secondary(np.sqrt(s).ravel()).reshape(s.shape)
    e = np.exp(s * tau[:, None])
    out = []
    for power in (1, 0):
        best_size, best = None, None
        for g in (f, f + s / 8):  # whole, or without its linear term -s/8
            terms = e * factor * g / s**power
            size = np.sum(np.abs(terms), axis=1)
            value = -np.imag(np.sum(terms, axis=1))
            if best is None:
                best_size, best = size, value
            else:
                best = np.where(size < best_size, value, best)
                best_size = np.minimum(size, best_size)
        out.append(best)
    return out


def measure(params, nodes, taus, positions):
    hz, dhz = closed_forms(taus)
    worst = 0.0
    for u in positions:
        h, d = transients(taus, u, params, nodes)
        worst = max(worst, np.max(np.abs(d / dhz - 1)), np.max(np.abs(h / hz - 1)))
    return worst


def nelder_mead(f, x0, step, iterations):
    points = [np.array(x0, float)] + [np.array(x0, float) + np.eye(3)[i] * step[i] for i in range(3)]
    values = [f(p) for p in points]
    for _ in range(iterations):
        order = np.argsort(values)
        points, values = [points[i] for i in order], [values[i] for i in order]
        centre = np.mean(points[:-1], axis=0)
        reflected = centre + (centre - points[-1])
        fr = f(reflected)
        if fr < values[0]:
            expanded = centre + 2 * (centre - points[-1])
            fe = f(expanded)
            points[-1], values[-1] = (expanded, fe) if fe < fr else (reflected, fr)
        elif fr < values[-2]:
            points[-1], values[-1] = reflected, fr
        else:
            contracted = centre + 0.5 * (points[-1] - centre)
            fc = f(contracted)
            if fc < values[-1]:
                points[-1], values[-1] = contracted, fc
            else:
                points = [points[0] + 0.5 * (p - points[0]) for p in points]
                values = [f(p) for p in points]
    best = int(np.argmin(values))
    return points[best]


def main():
    nodes = int(sys.argv[1]) if len(sys.argv) > 1 else 18
    start = tuple(float(v) for v in sys.argv[2:5]) if len(sys.argv) > 4 else ROUTINE
    q = (MU0 * RADIUS**2 / RHO[1], MU0 * RADIUS**2 / RHO[0])  # mu0 sigma a^2, s
    span = (math.log10(TIMES[0] / q[1]), math.log10(TIMES[1] / q[0]))
    taus, positions = np.logspace(*span, 120), np.logspace(0, math.log10(WINDOW), 11)
    coarse_taus, coarse_positions = np.logspace(*span, 60), np.logspace(0, math.log10(WINDOW), 9)
    print(f"N = {nodes}: the routine's parameters {ROUTINE}: {measure(ROUTINE, nodes, taus, positions):.2g}")
    found = nelder_mead(lambda p: math.log10(measure(p, nodes, coarse_taus, coarse_positions)),
                        start, (0.2, 0.05, 0.01), 150)
    print(f"N = {nodes}: searched from {start}: mu {found[0]:.6g}, alpha {found[1]:.6g}, "
          f"h {found[2]:.6g}: {measure(found, nodes, taus, positions):.2g}")


if __name__ == "__main__":
    main()
