#!/usr/bin/python3
"""Reference transients of layered earths by a route that uses no digital filter.

    /usr/bin/python3 tools/tem_reference.py > tests/data/tem_reference.txt

For each earth, the step-off transients at the centre of a circular loop of radius a (1 A) on
its surface, from the Laplace-domain response (Ward and Hohmann, 1988, ch. 4):
  F(s) = 1/(2a) + (a/2) int_0^inf lam r_TE(lam, s) J1(lam a) dlam,
  r_TE = (lam - U1) / (lam + U1), U carried up from the basement with u_n = sqrt(lam^2 + s mu0/rho_n).
The half-space of the top layer is taken in closed form in the Laplace domain (Ward and Hohmann,
eq. 4.94), the rest of the wavenumber integral by mpmath's adaptive quadrature between the zeros
of J1 (it decays as exp(-2 lam h1)); the time by the fixed Talbot inversion of the Laplace transform
(Abate and Valko, 2004: M nodes on a deformed Bromwich contour, about 0.6 M digits) of the
secondary field F(s) - F(0), F(0) = 1/(2a) being the primary, whose transform is a pulse at t = 0
(left in, it would cost the late gates of a resistive earth their digits):
  dhz/dt(t) = -L^-1[F(s) - F(0)](t),   hz(t) = L^-1[(F(0) - F(s)) / s](t),
and B = mu0 h. Nothing here is shared with the C++ routine (its filters, its closed forms in
time, its frequency grid and spline): the values are an independent
check of it. With 26 nodes at 22 digits the values agree with 40 nodes at 36 digits to 3e-7 at
the latest gate over the resistive basement, the hardest case here.
"""
import sys

import mpmath as mp

mp.mp.dps = 22
TALBOT_NODES = 26
MU0 = 4e-7 * mp.pi

EARTHS = [
    ("conductive basement", [100, 10], [50]),
    ("resistive basement", [10, 1000], [30]),
    ("conductive cover", [3, 300], [40]),
    ("resistive cover", [1000, 20], [150]),
    ("conductor between", [300, 5, 300], [100, 40]),
]
RADIUS = 50
TIMES = [mp.mpf(10) ** (mp.mpf(k) / 3) for k in range(-18, -2)]  # 1e-6 .. 0.1 s


def surface_admittance(lam, s, rho, thick):
    u = [mp.sqrt(lam * lam + s * MU0 / r) for r in rho]
    up = u[-1]
    for n in range(len(rho) - 2, -1, -1):
        t = mp.tanh(u[n] * thick[n])
        up = u[n] * (up + u[n] * t) / (u[n] + up * t)
    return up


def laplace(s, rho, thick):
    a = mp.mpf(RADIUS)
    # The half-space of the top layer in closed form (Ward and Hohmann, 1988, eq. 4.94, in the
    # Laplace variable: k = sqrt(s mu0 / rho1)), the rest by quadrature: what the layers below add
    # decays as exp(-2 lam h1), so the integral ends where that is below 1e-30.
    k = mp.sqrt(s * MU0 / rho[0])
    total = (3 - (3 + 3 * k * a + k * k * a * a) * mp.exp(-k * a)) / (k * k * a ** 3)
    if len(rho) == 1:
        return total

    def f(lam):
        up = surface_admittance(lam, s, rho, thick)
        u1 = mp.sqrt(lam * lam + k * k)
        return lam * ((lam - up) / (lam + up) - (lam - u1) / (lam + u1)) * mp.besselj(1, lam * a)

    end = 35 / mp.mpf(thick[0])
    points = [mp.mpf(0)]
    n = 1
    while True:
        z = mp.besseljzero(1, n) / a
        if z >= end:
            break
        points.append(z)
        n += 1
    points.append(end)
    return total + a / 2 * mp.quad(f, points)


def talbot(values, t):
    """The inverse Laplace transforms at t of functions given by values(s) -> list, at once."""
    m = TALBOT_NODES
    r = 2 * mp.mpf(m) / (5 * t)
    total = [v * mp.exp(r * t) / 2 for v in values(r)]
    for k in range(1, m):
        theta = k * mp.pi / m
        cot = mp.cot(theta)
        s = r * theta * (cot + 1j)
        sigma = theta + (theta * cot - 1) * cot
        factor = mp.exp(t * s) * (1 + 1j * sigma)
        for i, v in enumerate(values(s)):
            total[i] += mp.re(factor * v)
    return [x * r / m for x in total]


def transients(rho, thick, t):
    """-dBz/dt and Bz of the step-off at t."""
    a = mp.mpf(RADIUS)

    def values(s):
        f = laplace(s, rho, thick) - 1 / (2 * a)
        return [f, -f / s]

    dhz_neg, hz = talbot(values, t)
    return MU0 * dhz_neg, MU0 * hz


def main():
    print("# Step-off transients at the centre of a circular loop (radius %d m, 1 A) on layered"
          % RADIUS)
    print("# earths, from tools/tem_reference.py: an independent route (adaptive quadrature in")
    print("# wavenumber, Talbot's inverse Laplace transform, mpmath), no digital filter.")
    print("# earth: rho (ohm.m) ... / thickness (m) ...; then rows: t (s), -dBz/dt (V/(A m^2)),"
          " Bz (T/A)")
    for name, rho, thick in EARTHS:
        print("earth %s / %s  # %s" % (" ".join(str(r) for r in rho),
                                       " ".join(str(h) for h in thick), name))
        sys.stdout.flush()
        for t in TIMES:
            dbdt, bz = transients(rho, thick, t)
            print("%.6e %.12e %.12e" % (t, dbdt, bz))
            sys.stdout.flush()


if __name__ == "__main__":
    main()
