#!/usr/bin/env python3
"""Writes tests/data/halfspace.edi, a test fixture: a 30-frequency MT sounding over a uniform 100 ohm.m
half-space, in the layout "Get MT  tensor" reads, with a static shift on the off-diagonal
components (Zxy scaled by 0.6, Zyx by 1.8) and small non-zero diagonal components.

Impedance in mV/km per nT: Z = sqrt(5 * rho / T) * exp(i * pi / 4).
Run from the project root:  python3 tests/data/make_halfspace.py
"""
import cmath
import math
import os

RHO = 100.0
NFREQ = 30
freqs = [10 ** (3 - 0.2 * k) for k in range(NFREQ)]


def z_halfspace(f):
    period = 1.0 / f
    return math.sqrt(5.0 * RHO / period) * cmath.exp(1j * math.pi / 4)


def block(values):
    lines = []
    for start in range(0, len(values), 6):
        lines.append("".join(" %14.6E" % v for v in values[start:start + 6]))
    return lines


zxy = [0.6 * z_halfspace(f) for f in freqs]
zyx = [-1.8 * z_halfspace(f) for f in freqs]
zxx = [0.03 * z_halfspace(f) * cmath.exp(1j * 0.3) for f in freqs]
zyy = [-0.02 * z_halfspace(f) * cmath.exp(-1j * 0.2) for f in freqs]


def var(zs):
    return [(0.02 * abs(z)) ** 2 for z in zs]


out = [
    ">HEAD",
    '   DATAID="HALFSPACE"',
    '   ACQBY="staticshift sample generator"',
    "   FILEDATE=2026-12-16",
    "   EMPTY=1.0E+32",
    "",
    ">INFO",
    "   Synthetic sounding over a uniform 100 ohm.m half-space.",
    "   Zxy scaled by 0.6 and Zyx by 1.8: a static shift to correct.",
    "",
    ">=DEFINEMEAS",
    "   MAXCHAN=5",
    "   REFLOC=\"HALFSPACE\"",
    "",
    ">=MTSECT",
    '   SECTID="HALFSPACE"',
    "   NFREQ= %d" % NFREQ,
    "",
    ">!****FREQUENCIES****!",
    ">FREQ     //%d" % NFREQ,
]
out += block(freqs)
out += [">!****IMPEDANCE ROTATION ANGLES****!", ">ZROT     //%d" % NFREQ]
out += block([0.0] * NFREQ)
out += [">!****IMPEDANCES****!"]
for name, zs in (("ZXX", zxx), ("ZXY", zxy), ("ZYX", zyx), ("ZYY", zyy)):
    out += [">%sR ROT=ZROT //%d" % (name, NFREQ)] + block([z.real for z in zs])
    out += [">%sI ROT=ZROT //%d" % (name, NFREQ)] + block([z.imag for z in zs])
    out += [">%s.VAR ROT=ZROT //%d" % (name, NFREQ)] + block(var(zs))
out += [">END", ""]

path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "halfspace.edi")
with open(path, "w", newline="\n") as f:
    f.write("\n".join(out))
print("wrote", os.path.normpath(path))
