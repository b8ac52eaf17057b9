#!/usr/bin/python3
"""Designs the digital filters of the TEM forward routine and writes them as C++ source.

    /usr/bin/python3 tools/make_tem_filters.py > src/forward/tem_filters.cpp

A Hankel transform F(r) = int_0^inf f(lam) J_nu(lam r) dlam becomes a convolution in log variables
(x = ln r, lam = exp(-y)): r F(r) = int f(exp(-y)) h(x - y) dy with h(x) = exp(x) J_nu(exp(x)).
Sampling f(exp(-y)) every `delta` and interpolating it with sinc functions turns the integral into a
sum, F(r) = (1/r) sum_n w_n f(b_n / r) with b_n = exp(n delta), whose weights are the values of h
convolved with the sinc function: w(z) = (delta/pi) int_0^(pi/delta) Re[H(k) exp(i k z)] T(k) dk,
where H(k) = int h(x) exp(-i k x) dx = 2^(-ik) Gamma((nu+1-ik)/2) / Gamma((nu+1+ik)/2) is the
transfer function of the J_nu transform (Mellin transform of J_nu) and T a taper that goes smoothly
(infinitely differentiable) from 1 to 0 over the upper half of the band, so that the weights decay
fast away from the centre and the filter can be cut short. This is the approach of Ghosh (1971)
and Johansen and Sorensen (1979); see also Anderson (1979) and Key (2012) for the use of such
filters in EM.

The sine and cosine transforms are the J_(1/2) and J_(-1/2) transforms:
sin(x) = sqrt(pi x / 2) J_(1/2)(x) and cos(x) = sqrt(pi x / 2) J_(-1/2)(x), so
int_0^inf g(w) sin(w t) dw = (1/t) sum_n [w_n sqrt(pi b_n / 2)] g(b_n / t), and likewise for cos:
the factor sqrt(pi b_n / 2) is folded into the weights written out.

The weights are cut where they fall below a tolerance of the largest; the script checks each filter
on transform pairs known in closed form and prints the worst relative error to stderr.
"""
import sys

import mpmath as mp
import numpy as np

mp.mp.dps = 25


def transfer(nu, k):
    """H(k) = int_0^inf u^(-ik) J_nu(u) du, the Fourier transform of exp(x) J_nu(exp(x))."""
    nu = mp.mpf(nu)
    k = mp.mpf(k)
    return complex(mp.exp(-1j * k * mp.log(2) + mp.loggamma((nu + 1 - 1j * k) / 2)
                          - mp.loggamma((nu + 1 + 1j * k) / 2)))


def taper(k, k1, kmax):
    """1 below k1, 0 at kmax, infinitely differentiable in between."""
    x = np.clip((k - k1) / (kmax - k1), 1e-300, 1 - 1e-16)
    with np.errstate(over="ignore"):
        s = 1 / (1 + np.exp(1 / (1 - x) - 1 / x))
    return np.where(k <= k1, 1.0, s)


def design(nu, delta, alpha, zlim, tol):
    """Weights w(n delta) for |n delta| <= zlim, cut where |w| < tol * max |w|."""
    kmax = np.pi / delta
    nodes, gauss = np.polynomial.legendre.leggauss(24)
    edges = np.linspace(0, kmax, 801)
    k = np.concatenate([(b - a) / 2 * nodes + (a + b) / 2 for a, b in zip(edges[:-1], edges[1:])])
    dk = np.concatenate([(b - a) / 2 * gauss for a, b in zip(edges[:-1], edges[1:])])
    h = np.array([transfer(nu, kk) for kk in k]) * taper(k, (1 - alpha) * kmax, kmax) * dk
    n = np.arange(-int(round(zlim / delta)), int(round(zlim / delta)) + 1)
    w = np.array([delta / np.pi * np.sum(np.real(h * np.exp(1j * k * nn * delta))) for nn in n])
    keep = np.nonzero(np.abs(w) > tol * np.abs(w).max())[0]
    n, w = n[keep[0]:keep[-1] + 1], w[keep[0]:keep[-1] + 1]
    return n[0], w


def check_hankel(first, w, delta):
    b = np.exp((first + np.arange(len(w))) * delta)
    worst = 0.0
    for r in np.logspace(-2, 2, 81):
        lam = b / r
        pairs = [(np.exp(-lam), (np.sqrt(1 + r * r) - 1) / (r * np.sqrt(1 + r * r))),
                 (lam * np.exp(-lam), r / (1 + r * r) ** 1.5)]
        if 0.5 < r < 3:  # a Gaussian in log variables is wider in band than EM kernels
            pairs.append((lam * lam * np.exp(-lam * lam), r / 4 * np.exp(-r * r / 4)))
        for f, exact in pairs:
            worst = max(worst, abs(np.sum(w * f) / r / exact - 1))
    return worst


def check_fourier(first, w, delta, sine):
    b = np.exp((first + np.arange(len(w))) * delta)
    worst = 0.0
    for t in np.logspace(-3, np.log10(3), 61):
        om = b / t
        if sine:
            pairs = [(om / (1 + om * om), np.pi / 2 * np.exp(-t)), (np.exp(-om), t / (1 + t * t)),
                     (om * np.exp(-om), 2 * t / (1 + t * t) ** 2)]
        else:
            pairs = [(1 / (1 + om * om), np.pi / 2 * np.exp(-t)), (np.exp(-om), 1 / (1 + t * t))]
        for f, exact in pairs:
            worst = max(worst, abs(np.sum(w * f) / t / exact - 1))
    return worst


def main():
    delta = 0.2      # 11.5 samples per decade
    alpha = 0.5      # taper over the upper half of the band
    tol = 1e-8
    out = []
    filters = []
    for name, nu, what in (("kHankelJ1", 1.0, "J1"), ("kSine", 0.5, "sine"),
                           ("kCosine", -0.5, "cosine")):
        first, w = design(nu, delta, alpha, 40.0, tol)
        if what != "J1":
            w = w * np.sqrt(np.pi * np.exp((first + np.arange(len(w))) * delta) / 2)
            err = check_fourier(first, w, delta, what == "sine")
        else:
            err = check_hankel(first, w, delta)
        print(f"{name}: {len(w)} weights from b = exp({first} * {delta}), worst relative error "
              f"on the test pairs {err:.2e}", file=sys.stderr)
        filters.append((name, what, first, w, err))
    out.append("// Generated by tools/make_tem_filters.py: do not edit. Digital filters of the TEM")
    out.append("// forward routine, designed from the transfer function of the J_nu transform with a")
    out.append("// smooth taper over the upper half of the band (Ghosh 1971; Johansen and Sorensen 1979);")
    out.append(f"// {delta} apart in ln b, weights below {tol:g} of the largest cut off.")
    out.append('#include "forward/tem_filters.h"')
    out.append("")
    out.append("namespace ss {")
    out.append("")
    out.append("namespace {")
    for name, what, first, w, err in filters:
        out.append("")
        out.append(f"// {what}: worst relative error {err:.1e} on the transform pairs of the generator.")
        out.append(f"constexpr double {name}Weights[{len(w)}] = {{")
        for i in range(0, len(w), 3):
            out.append("    " + " ".join(f"{x:.17e}," for x in w[i:i + 3]))
        out.append("};")
    out.append("")
    out.append("}  // namespace")
    out.append("")
    for name, what, first, w, err in filters:
        out.append(f"const DigitalFilter {name}{{{first} * {delta}, {delta}, {name}Weights}};")
    out.append("")
    out.append("}  // namespace ss")
    print("\n".join(out))


if __name__ == "__main__":
    main()
