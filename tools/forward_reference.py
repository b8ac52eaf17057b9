#!/usr/bin/env python3
"""Independent reference values for the layered-earth MT forward routine (LayeredForward).

What it computes
    The magnetotelluric surface response of the forward check model -- resistivities 100, 10 and
    300 ohm.m from the top down, thicknesses 500 m and 500 m, the third layer the basement -- at
    the 41 check periods 10^(k/5) s, k = -20..20, each rounded to six significant digits: the
    apparent resistivity (ohm.m), the phase (degrees) and the real and imaginary parts of the
    impedance (mV/km per nT), with the routine's own definitions of these quantities (see
    "Mapping to the routine" below).

Why it is independent
    Nothing here comes from running the program. The response is worked out from the physics,
    with the classic Wait impedance recursion on intrinsic impedances in SI units, and
    evaluated in decimal arithmetic with WORK_DIGITS significant digits (the standard library's
    decimal module; pi, sin, cos and atan are summed here from their series). Every value is
    computed twice, at WORK_DIGITS and at WORK_DIGITS + 20 digits, and the script stops unless
    the two agree to CHECK_DIGITS significant digits.

How to run it (from the project root)
    python3 tools/forward_reference.py
        writes tests/data/forward_reference.txt: a '#' comment header, then one line per period
        with the period, rho_a, phase, Re Z and Im Z, each with 20 significant digits.
    python3 tools/forward_reference.py --check-table src/forward/forward_check.cpp
        also lists the rows of kForwardCheckExpected in that file whose six-digit values differ
        from the reference rounded to six significant digits.
    python3 tools/forward_reference.py --output FILE
        writes FILE instead.

Physics (time factor exp(-i omega t), SI units)
    In layer m, of conductivity sigma_m, a plane wave E_x(z) = a exp(-gamma z) + b exp(gamma z)
    (z positive downward) has H_y = (1 / (i omega mu0)) dE_x/dz, gamma_m^2 = -i omega mu0
    sigma_m, and intrinsic impedance zeta_m = E_x/H_y of the down-going wave
    = -i omega mu0 / gamma_m = omega mu0 / k_m, with k_m = i gamma_m, k_m^2 = i omega mu0 sigma_m.
    In the basement only the down-going wave exists, so the impedance at its top is zeta_L.
    Across a layer of thickness h_m the impedance at the top follows from the one at the bottom
    (the classic Wait recursion):
        Z_m = zeta_m (Z_{m+1} + zeta_m tanh(gamma_m h_m)) / (zeta_m + Z_{m+1} tanh(gamma_m h_m)),
    with gamma_m = -i k_m (tanh(gamma h) = tanh(-i k h); Re gamma > 0, the field decays with
    depth). The surface impedance is Z_1.

The routine's modelling choices, reproduced here because its stored values depend on them
    * sigma_m = 1/rho_m + eps * omega with eps = 8.8534e-11: the displacement term enters as an
      extra real conductivity, and eps is not the vacuum permittivity (8.8541878e-12). So
      gamma_m^2 = -i omega mu0 (1/rho_m + eps omega) and k_m = sqrt(t_m) exp(i pi/4) with
      t_m = (1/rho_m + eps omega) mu0 omega. mu0 = 4 pi 1e-7 and omega = 2 pi / T exactly.
    * The apparent resistivity is rho_1 |Z_1 / zeta_1|^2, the squared modulus of the surface
      impedance normalised by the top layer's intrinsic impedance times rho_1. The textbook
      |Z_1|^2 / (omega mu0) equals rho_1 |Z_1/zeta_1|^2 / (1 + eps omega rho_1); at 1e-4 s the
      factor is 1.00056, which shows in the sixth digit.
    * The impedance angle uses 0.7853981633975 (pi/4 cut to 13 decimals), not pi/4.

Mapping to the routine
    The routine carries the normalised impedance A = Z / zeta (impedance at the top of a layer
    over that layer's intrinsic impedance) from the basement (A = 1) up to the surface, in the
    reflection-coefficient form; with theta = arg(Z_1 / zeta_1) in radians, in (-pi, pi]:
        rho_a  = rho_1 |Z_1 / zeta_1|^2                                   (ohm.m)
        phase  = 45 - theta * 180 / pi                                    (degrees)
        Z      = sqrt(5 rho_a / T) * (cos(0.7853981633975 - theta)
                                      + i sin(0.7853981633975 - theta))   (mV/km per nT)
    Since arg zeta_1 = -pi/4 exactly, theta = arg Z_1 + pi/4 and the phase is -arg Z_1 in
    degrees: the phase of the exp(+i omega t) convention, 45 degrees over a half-space.
    The factor 5 is the practical-unit form of rho_a = |Z|^2 / (omega mu0): with E in mV/km
    (1e-6 V/m) and B = mu0 H in nT (1e-9 T), Z_practical = Z_SI * 1e-6 / (1e-9 mu0)
    = Z_SI / (4 pi 1e-4), so |Z_SI|^2 / (omega mu0) = |Z_practical|^2 (4 pi 1e-4)^2 T
    / (2 pi 4 pi 1e-7) = 0.2 T |Z_practical|^2, that is |Z_practical| = sqrt(5 rho_a / T).

Periods
    The routine receives the periods as binary64 doubles; the response is evaluated at the exact
    value of the double nearest to each six-digit period, and that value is what the period
    column holds (to 20 digits).
"""

import argparse
import decimal
import os
import re
import sys
from decimal import Decimal as D

WORK_DIGITS = 50      # working precision, significant decimal digits
CHECK_DIGITS = 30     # agreement required between the two evaluations
OUT_DIGITS = 20       # significant digits written

MODEL_RHO = ["100", "10", "300"]   # ohm.m, top layer first; the last one is the basement
MODEL_H = ["500", "500"]           # m, every layer but the basement
EPS = "8.8534e-11"
ANGLE_OFFSET = "0.7853981633975"

DEFAULT_OUTPUT = os.path.join("tests", "data", "forward_reference.txt")


# ---------------------------------------------------------------------------------------------
# Real functions in the current decimal context (exp, ln and sqrt come with Decimal).

def pi():
    """Machin: pi = 16 atan(1/5) - 4 atan(1/239)."""
    return 16 * _atan_series(D(1) / 5) - 4 * _atan_series(D(1) / 239)


def _atan_series(x):
    """atan x = x - x^3/3 + x^5/5 - ..., for |x| well below 1."""
    eps = D(10) ** -(decimal.getcontext().prec + 2)
    x2 = x * x
    term = x
    total = D(0)
    n = 1
    while abs(term) > eps:
        total += term / n
        term = -term * x2
        n += 2
    return total


def atan(x):
    """atan x for any real x: halve the angle until the series converges fast."""
    if x < 0:
        return -atan(-x)
    doublings = 0
    while x > D("0.1"):
        x = x / (1 + (1 + x * x).sqrt())   # tan(a/2) from tan(a)
        doublings += 1
    return _atan_series(x) * (2 ** doublings)


def atan2(y, x, pi_value):
    """Argument of x + i y in (-pi, pi]."""
    if x > 0:
        return atan(y / x)
    if x < 0:
        return atan(y / x) + pi_value if y >= 0 else atan(y / x) - pi_value
    if y > 0:
        return pi_value / 2
    if y < 0:
        return -pi_value / 2
    return D(0)


def sin_cos(x, pi_value):
    """(sin x, cos x) from the Taylor series after reducing x to [-pi, pi]."""
    two_pi = 2 * pi_value
    x = x - two_pi * (x / two_pi).to_integral_value(rounding=decimal.ROUND_HALF_EVEN)
    eps = D(10) ** -(decimal.getcontext().prec + 2)
    x2 = x * x
    s, c = D(0), D(0)
    term_s, term_c = x, D(1)
    n = 0
    while abs(term_s) > eps or abs(term_c) > eps:
        s += term_s
        c += term_c
        term_s = -term_s * x2 / ((2 * n + 2) * (2 * n + 3))
        term_c = -term_c * x2 / ((2 * n + 1) * (2 * n + 2))
        n += 1
    return s, c


# ---------------------------------------------------------------------------------------------
# Complex numbers as (re, im) pairs of Decimals.

class C:
    __slots__ = ("re", "im")

    def __init__(self, re, im=D(0)):
        self.re = D(re)
        self.im = D(im)

    def __add__(self, o):
        return C(self.re + o.re, self.im + o.im)

    def __sub__(self, o):
        return C(self.re - o.re, self.im - o.im)

    def __mul__(self, o):
        return C(self.re * o.re - self.im * o.im, self.re * o.im + self.im * o.re)

    def __truediv__(self, o):
        d = o.re * o.re + o.im * o.im
        return C((self.re * o.re + self.im * o.im) / d, (self.im * o.re - self.re * o.im) / d)

    def abs2(self):
        return self.re * self.re + self.im * self.im


def c_exp(z, pi_value):
    s, c = sin_cos(z.im, pi_value)
    r = z.re.exp()
    return C(r * c, r * s)


def c_tanh(z, pi_value):
    """tanh z = (1 - e^(-2z)) / (1 + e^(-2z)); e^(-2z) is small for Re z > 0."""
    e = c_exp(C(-2 * z.re, -2 * z.im), pi_value)
    one = C(1)
    return (one - e) / (one + e)


# ---------------------------------------------------------------------------------------------
# The response.

def response(period, rho, h, digits):
    """(rho_a, phase in degrees, Re Z, Im Z) of the layered model at the period (Decimals),
    evaluated with the given number of significant digits."""
    with decimal.localcontext() as ctx:
        ctx.prec = digits
        p = pi()
        mu0 = 4 * p * D("1e-7")
        eps = D(EPS)
        omega = 2 * p / period
        zeta, gamma = [], []
        for r in rho:
            t = (1 / D(r) + eps * omega) * mu0 * omega
            a = (t / 2).sqrt()                   # k = a (1 + i) = sqrt(t) e^(i pi/4)
            k = C(a, a)
            gamma.append(C(a, -a))               # gamma = -i k
            zeta.append(C(omega * mu0) / k)      # zeta = omega mu0 / k = -i omega mu0 / gamma
        z = zeta[-1]                             # top of the basement
        for m in range(len(rho) - 2, -1, -1):
            th = c_tanh(gamma[m] * C(D(h[m])), p)
            z = zeta[m] * (z + zeta[m] * th) / (zeta[m] + z * th)
        a_surface = z / zeta[0]
        rho_a = D(rho[0]) * a_surface.abs2()
        theta = atan2(a_surface.im, a_surface.re, p)
        phase = 45 - theta * 180 / p
        modulus = (5 * rho_a / period).sqrt()
        s, c = sin_cos(D(ANGLE_OFFSET) - theta, p)
        return rho_a, phase, modulus * c, modulus * s


def check_periods():
    """The 41 check periods as the routine receives them: the doubles nearest to 10^(k/5) s
    rounded to six significant digits, as exact Decimals."""
    periods = []
    for k in range(-20, 21):
        with decimal.localcontext() as ctx:
            ctx.prec = 60
            exact = D(10) ** (D(k) / 5)
            ctx.prec = 6
            six = +exact
        periods.append(D(float(six)))
    return periods


def agree(a, b, digits):
    if a == b:
        return True
    return abs(a - b) <= abs(a) * D(10) ** (-digits)


def compute():
    periods = check_periods()
    rows = []
    for period in periods:
        low = response(period, MODEL_RHO, MODEL_H, WORK_DIGITS)
        high = response(period, MODEL_RHO, MODEL_H, WORK_DIGITS + 20)
        for x, y in zip(low, high):
            if not agree(x, y, CHECK_DIGITS):
                sys.exit("precision check failed at %s s: %s vs %s" % (period, x, y))
        rows.append((period,) + high)
    return rows


def sanity_half_space():
    """One layer: the routine's definitions give rho_a = rho and a phase of 45 degrees, and the
    textbook |Z|^2/(omega mu0) is rho / (1 + eps omega rho)."""
    for period in (D("1e-4"), D(1), D(1e4)):
        rho_a, phase, _, _ = response(period, ["100"], [], WORK_DIGITS)
        if not (agree(rho_a, D(100), 40) and abs(phase - 45) < D("1e-40")):
            sys.exit("half-space check failed at %s s: %s, %s" % (period, rho_a, phase))


def fmt(x):
    return "{:.{}e}".format(x, OUT_DIGITS - 1)


def write(rows, path):
    lines = [
        "# Layered-earth MT response of the forward check model, from tools/forward_reference.py:",
        "# an independent evaluation (Wait impedance recursion) in %d-digit decimal arithmetic,"
        % WORK_DIGITS,
        "# confirmed to %d significant digits by a second evaluation with %d digits."
        % (CHECK_DIGITS, WORK_DIGITS + 20),
        "# Model: resistivities 100, 10, 300 ohm.m from the top down; thicknesses 500 m, 500 m;",
        "# the third layer is the basement. eps = %s added to the conductivity as eps*omega," % EPS,
        "# mu0 = 4 pi 1e-7, impedance angle offset %s." % ANGLE_OFFSET,
        "# Periods: 10^(k/5) s, k = -20..20, rounded to six significant digits, then to the",
        "# nearest double (the exact value of that double is listed).",
        "# rho_a = rho_1 |Z/zeta_1|^2; phase = 45 - theta*180/pi, theta = arg(Z/zeta_1);",
        "# Z = sqrt(5 rho_a / T) (cos(%s - theta) + i sin(%s - theta))." % (ANGLE_OFFSET,
                                                                            ANGLE_OFFSET),
        "# columns: period (s), rho_a (ohm.m), phase (degrees), Re Z, Im Z (mV/km per nT)",
    ]
    for row in rows:
        lines.append(" ".join(fmt(x) for x in row))
    with open(path, "w", encoding="ascii", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


ROW_RE = re.compile(r"\{\s*([-+0-9.eE]+)L\s*,\s*([-+0-9.eE]+)L\s*,\s*([-+0-9.eE]+)L\s*\}\s*,"
                    r"\s*//\s*(\d+):")


def round6(x):
    with decimal.localcontext() as ctx:
        ctx.prec = 6
        ctx.rounding = decimal.ROUND_HALF_EVEN
        return +x


def check_table(rows, path):
    """Lists the rows of kForwardCheckExpected in the C++ file that differ from the reference
    rounded to six significant digits. Returns the number of differing values."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    start = text.find("kForwardCheckExpected = {{")
    if start < 0:
        sys.exit("no kForwardCheckExpected definition in " + path)
    end = text.find("}};", start)
    table = {}
    for m in ROW_RE.finditer(text, start, end):
        table[int(m.group(4))] = tuple(D(m.group(g)) for g in (1, 2, 3))
    if sorted(table) != list(range(1, 42)):
        sys.exit("expected rows 1..41 in %s, found %s" % (path, sorted(table)))
    names = ("rho_a", "phase", "Re Z")
    differences = 0
    for i, row in enumerate(rows, start=1):
        reference = (row[1], row[2], row[3])
        for name, stored, exact in zip(names, table[i], reference):
            if stored != round6(exact):
                differences += 1
                print("row %2d (%s s): %-5s stored %s, reference %s (%s)"
                      % (i, round6(row[0]), name, stored, round6(exact),
                         "{:.12g}".format(exact)))
    print("%d value(s) of %d differ from the reference rounded to six digits"
          % (differences, 3 * len(rows)))
    return differences


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--output", default=DEFAULT_OUTPUT,
                        help="file to write (default: %(default)s)")
    parser.add_argument("--check-table", metavar="FORWARD_CHECK_CPP",
                        help="list the rows of kForwardCheckExpected in this file that differ "
                             "from the reference rounded to six significant digits")
    args = parser.parse_args()
    sanity_half_space()
    rows = compute()
    write(rows, args.output)
    print("wrote %s (%d periods)" % (args.output, len(rows)))
    if args.check_table:
        check_table(rows, args.check_table)


if __name__ == "__main__":
    main()
