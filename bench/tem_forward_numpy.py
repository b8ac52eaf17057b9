#!/usr/bin/env python3
"""The TEM forward routine (src/forward/tem_forward.cpp) in vectorised NumPy: the same J1 filter
(read from src/forward/tem_filters.cpp), the same hyperbolic contour and constants (read from
tem_forward.cpp), the same closed forms, linear terms and weighting of the candidates, timed on the
two earths of bench_tem.cpp side by side with the C++ benchmark.

    bench/tem_forward_numpy.py BUILD_DIR [ROUNDS]

First checks, through BUILD_DIR/src/tem_forward_dump, that both give the same transients (a
square and a circular loop, with and without a ramp). Then runs ROUNDS (default 5) alternating
rounds of the NumPy timing and of the C++ benchmark (BUILD_DIR/bench/staticshift_bench
--benchmark_filter=TemForward) and prints the median time per call of each and their ratio.

The wavenumbers of each contour node are the C++ routine's (from a thirtieth of min(|k|, 1/r) up
to the block of eight where the top layer screens off the rest); NumPy takes them as one
rectangle of nodes by wavenumbers, those outside a node's range weighted 0, and the recursion
through every layer (the C++ routine stops where a layer screens off the rest below exp(-25)).
"""
import json
import math
import os
import re
import statistics
import subprocess
import sys
import timeit

import numpy as np

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
MU0 = 4e-7 * math.pi


def read_constants():
    """The filter and the constants of the C++ routine, from its sources."""
    text = open(os.path.join(ROOT, "src/forward/tem_filters.cpp"), encoding="ascii").read()
    body = text[text.index("kHankelJ1Weights["):]
    body = body[body.index("{") + 1:body.index("};")]
    weights = np.array([float(x) for x in body.replace(",", " ").split()])
    first, step = re.search(r"kHankelJ1\{(-?\d+) \* ([\d.]+), ([\d.]+),", text).group(1, 2)
    source = open(os.path.join(ROOT, "src/forward/tem_forward.cpp"), encoding="ascii").read()
    const = {}
    for name, value in re.findall(r"(k[A-Z]\w+) = ([-\d.e]+)[;,]", source):
        const[name] = float(value)
    const["log_first"] = int(first) * float(step)
    const["log_step"] = float(step)
    return weights, const


WEIGHTS, C = read_constants()
BLOCK = 8


def gauss_legendre(n):
    return np.polynomial.legendre.leggauss(n)


class Forward:
    """Prepared for a loop (square or circle, side or radius in m, ramp in s) and gate times."""

    def __init__(self, shape, size, ramp, times):
        self.ramp = ramp
        self.times = np.asarray(times, dtype=float)
        step = C["log_step"]
        taps = len(WEIGHTS)
        if shape == "circle":
            self.radius = np.array([size])
            self.ring_weight = np.array([size / 2])
            lam = np.exp(C["log_first"] + step * np.arange(taps)) / size
            coef = WEIGHTS / 2
        else:
            s = size / 2
            radii = 5
            gx, gw = gauss_legendre(int(C["kSidePoints"]))
            m = np.arange(taps + radii - 1)
            lam = np.exp(C["log_first"] - math.log(s) + (m - (radii - 2)) * step)
            coef = np.zeros(taps + radii - 1)
            y = s * (gx + 1) / 2
            r = np.hypot(s, y)
            self.radius = r
            self.ring_weight = 2 / math.pi * (s / r) * gw * s / 2
            for g in range(len(gx)):
                x = math.log(r[g] / s) / step + 1
                j0 = int(min(max(math.floor(x) - 1, 0), radii - 4))
                for j in range(j0, j0 + 4):
                    lj = 1.0
                    for i in range(j0, j0 + 4):
                        if i != j:
                            lj *= (x - i) / (j - i)
                    rj = s * math.exp((j - 1) * step)
                    coef[radii - 1 - j:radii - 1 - j + taps] += \
                        self.ring_weight[g] * lj / rj * WEIGHTS
        # kBlock more wavenumbers with coefficient 0.
        lam = np.concatenate([lam, lam[-1] * np.exp(step * np.arange(1, BLOCK + 1))])
        self.lam = lam
        self.coef = np.concatenate([coef, np.zeros(BLOCK)])
        self.scale = self.ring_weight * 2 / self.radius
        self._contours()

    def _contours(self):
        n = int(C["kContourNodes"])
        mu_c, alpha, h = C["kContourMu"], C["kContourAlpha"], C["kContourStep"]
        ramp, times = self.ramp, self.times
        points = sorted(list(times) + (list(times + ramp) if ramp > 0 else []))
        starts = []
        for t in points:
            if starts and t <= C["kWindow"] * starts[-1]:
                continue
            starts.append(t)
        k = np.arange(n + 1)
        z = -alpha + 1j * k * h
        s, factor = [], []
        for t0 in starts:
            mu = mu_c / t0
            s.append(mu * (1 + np.sin(z)))
            factor.append(np.where(k == 0, 0.5, 1.0) * h / math.pi * 1j * mu * np.cos(z))
        self.s = np.concatenate(s)
        per = n + 1
        ng = len(times)
        # Per gate, the coefficients over every node (0 outside the gate's segments).
        to_dhz = np.zeros((ng, len(self.s)), complex)
        to_hz = np.zeros((ng, len(self.s)), complex)

        def window_of(t):
            return int(np.searchsorted(starts, t, side="right")) - 1

        def add(to, i, w, t, power, scale, averaged):
            sw = self.s[w * per:(w + 1) * per]
            e = np.exp(sw * t)
            if averaged:
                x = sw * ramp
                e = e * np.where(np.abs(x) < 1e-3, 1 + x / 2 + x * x / 6,
                                 (np.exp(x) - 1) / np.where(x == 0, 1, x))
            to[i, w * per:(w + 1) * per] += -scale * factor[w] * e / sw ** power

        for i, t in enumerate(times):
            w = window_of(t)
            if ramp == 0 or t + ramp <= C["kWindow"] * starts[w]:
                add(to_dhz, i, w, t, 0, 1, ramp > 0)
                add(to_hz, i, w, t, 1, 1, ramp > 0)
                continue
            w2 = window_of(t + ramp)
            add(to_dhz, i, w, t, 1, -1 / ramp, False)
            add(to_dhz, i, w2, t + ramp, 1, 1 / ramp, False)
            add(to_hz, i, w, t, 2, -1 / ramp, False)
            add(to_hz, i, w2, t + ramp, 2, 1 / ramp, False)
        self.to = {False: to_dhz, True: to_hz}
        self.abs = {k: np.abs(v.real) + np.abs(v.imag) for k, v in self.to.items()}
        self.lin = {k: (v * self.s[None, :]).imag.sum(axis=1) for k, v in self.to.items()}

    # Closed forms over the rings.
    def halfspace_laplace(self, sigma):
        x = self.radius[:, None] * np.sqrt(self.s[None, :] * (MU0 * sigma))
        small = np.abs(x) < 0.7
        xs = np.where(small, x, 0)
        f_small = np.zeros_like(x)
        power, factorial = xs * xs, 24.0
        for n in range(4, 40):
            if n > 4:
                factorial *= n
            f_small = f_small + ((-1) ** (n + 1)) * (n - 1) * (n - 3) / factorial * power
            power = power * xs
        xl = np.where(small, 1, x)
        e, inv = np.exp(-xl), 1 / xl
        f_large = 3 * inv * inv - (3 * inv * inv + 3 * inv + 1) * e - 0.5
        f = np.where(small, f_small, f_large)
        return (self.scale[:, None] * f / self.radius[:, None]).sum(axis=0)

    def halfspace_time(self, sigma, t):
        """hz and dhz/dt of the step-off at each time t (array)."""
        t = np.asarray(t, float)
        hz = np.zeros_like(t)
        dhz = np.zeros_like(t)
        sp = 1 / math.sqrt(math.pi)
        m = np.arange(1, 30)
        sign = np.where(m % 2 == 1, 1.0, -1.0)
        factorial = np.cumprod(m.astype(float))
        for a, scale in zip(self.radius, self.scale):
            x = a * np.sqrt(MU0 * sigma / (4 * t))
            small = x < 1
            # The power series below x = 1, the closed form with erf above.
            xs = np.where(small, x, 0)[:, None]
            term = xs ** (2 * m + 1) / factorial
            h_small = (sign * 8.0 * m * term / ((2 * m + 1) * (2 * m + 3))).sum(axis=1)
            d_small = -(sign * 4.0 * m * (m - 1) * term / (2 * m + 1)).sum(axis=1)
            h_small = h_small * sp / (2 * a)
            d_small = -2 * sp * d_small / (MU0 * sigma * a ** 3)
            xl = np.where(small, 1, x)
            e = np.exp(-xl * xl)
            erf = np.array([math.erf(v) for v in xl])
            h_large = (3 * sp / xl * e + (1 - 1.5 / (xl * xl)) * erf) / (2 * a)
            d_large = -(3 * erf - 2 * sp * xl * (3 + 2 * xl * xl) * e) / (MU0 * sigma * a ** 3)
            hz += scale * np.where(small, h_small, h_large)
            dhz += scale * np.where(small, d_small, d_large)
        return hz, dhz

    def gate_halfspace(self, sigma, is_hz):
        t, ramp = self.times, self.ramp
        if ramp > 0 and not is_hz:
            h0, _ = self.halfspace_time(sigma, t)
            h1, _ = self.halfspace_time(sigma, t + ramp)
            return np.where(ramp > 1e-6 * t, (h1 - h0) / ramp, 0)
        if ramp > 0:
            raise NotImplementedError("Bz with a ramp")
        hz, dhz = self.halfspace_time(sigma, t)
        return hz if is_hz else dhz

    def linear_term(self, sigma, thickness):
        z = np.concatenate([[0.0], np.cumsum(thickness)])
        f1 = 0.0
        for a, scale in zip(self.radius, self.scale):
            phi = a * a / (np.sqrt(4 * z * z + a * a) + 2 * z)
            below = np.concatenate([phi[1:], [0.0]])
            f1 += scale * -(MU0 / 8) * np.sum(sigma * (phi - below))
        return f1

    def layered(self, rho, thickness):
        """What the layers below the top add at each node (the Hankel sums)."""
        rho, thickness = np.asarray(rho, float), np.asarray(thickness, float)
        sigma = 1 / rho
        step = C["log_step"]
        s = self.s[:, None]
        lam = self.lam[None, :]
        # Each node's wavenumbers.
        lowest = C["kLowWavenumber"] * np.minimum(np.sqrt(np.abs(self.s) * MU0 * sigma.min()),
                                                  1 / self.radius.max())
        first = np.maximum(np.ceil((np.log(lowest) - math.log(self.lam[0])) / step), 0)
        first = first.astype(int)
        k2 = s * (MU0 * sigma[:, None, None])  # layers, nodes, 1
        # Blocks of eight from each node's first: up to the first whose first wavenumber the top
        # layer screens off.
        decay_top = 2 * thickness[0] * np.sqrt(lam * lam + k2[0]).real
        count = len(self.lam)
        weight = np.zeros((len(self.s), count))
        last = 0
        for k in range(len(self.s)):
            m = first[k]
            while m + BLOCK <= count and decay_top[k, m] <= C["kScreened"]:
                weight[k, m:m + BLOCK] = self.coef[m:m + BLOCK]
                m += BLOCK
            last = max(last, m)
        # Only the wavenumbers some node needs.
        cols = slice(first.min(), max(last, first.min() + 1))
        lam, weight = lam[:, cols], weight[:, cols]
        u = np.sqrt(lam * lam + k2)
        # The admittance from the basement up, u1 - U1 without cancellation.
        up = u[-1]
        for n in range(len(rho) - 2, -1, -1):
            e = np.exp(-2 * u[n] * thickness[n])
            num = up * (1 + e) + u[n] * (1 - e)
            den = u[n] * (1 + e) + up * (1 - e)
            if n == 0:
                diff = u[0] * (u[0] - up) * 2 * e / den
            up = u[n] * num / den
        kernel = 2 * lam * lam * diff / ((lam + up) * (lam + u[0]))
        return (weight * kernel).sum(axis=1)

    def response(self, rho, thickness):
        """-dBz/dt (V/(A m^2)) and Bz (T/A), Bz only without a ramp."""
        rho = np.asarray(rho, float)
        sigma = 1 / rho
        a = self.layered(rho, thickness) if len(rho) > 1 else np.zeros(len(self.s), complex)
        b = self.halfspace_laplace(sigma[0])
        basement = len(rho) > 1
        c = self.halfspace_laplace(sigma[-1]) if basement else None
        lin_all = self.linear_term(sigma, thickness)
        lin = [lin_all, lin_all - self.linear_term(sigma[:1], []),
               lin_all - self.linear_term(sigma[-1:], [])]
        funcs = [a + b, a] + ([a + b - c] if basement else [])
        out = []
        for is_hz in (False, True):
            if is_hz and self.ramp > 0:
                out.append(None)
                continue
            to, size = self.to[is_hz], self.abs[is_hz]
            exact = [np.zeros(len(self.times)), self.gate_halfspace(sigma[0], is_hz)]
            if basement:
                exact.append(self.gate_halfspace(sigma[-1], is_hz))
            values, sizes = [], []
            for cand, f in enumerate(funcs):
                rest = (to * f[None, :]).imag.sum(axis=1)
                for with_lin in (False, True):
                    g = f - lin[cand] * self.s if with_lin else f
                    sizes.append((size * (np.abs(g.real) + np.abs(g.imag))[None, :]).sum(axis=1))
                    values.append(exact[cand] + rest -
                                  (lin[cand] * self.lin[is_hz] if with_lin else 0))
            sizes, values = np.array(sizes), np.array(values)
            least, largest = sizes.min(axis=0), sizes.max(axis=0)
            floor = 1e-14 * largest + 1e-300
            weight = 1 / ((sizes + floor) / (least + floor)) ** 2
            value = (weight * values).sum(axis=0) / weight.sum(axis=0)
            out.append(MU0 * value if is_hz else -MU0 * value)
        return out


def bench_cases():
    """The sounding and earths of bench_tem.cpp: 30 gates, a 100 m square loop."""
    times = [1e-5 * 10 ** (3.0 * i / 29) for i in range(30)]
    five = ([30, 100, 10, 300, 50], [20, 50, 100, 200])
    mesh = ([50 + 40 * math.sin(i / 4.0) for i in range(30)], [5 * 1.15 ** i for i in range(29)])
    return times, [("5Layers30Gates", *five), ("30Layers30Gates", *mesh)]


def check_same_transients(dump):
    """Exits with a message when the C++ and NumPy transients differ; returns the worst."""
    times, earths = bench_cases()
    earths = earths + [("resistive basement", [10, 1000], [30]),
                       ("conductor between", [300, 5, 300], [100, 40])]
    worst = 0.0
    for shape, size, ramp in (("square", 100, 0), ("circle", 50, 0), ("square", 360, 450e-6)):
        f = Forward(shape, size, ramp, times)
        for _, rho, thick in earths:
            args = [dump, shape, repr(size), repr(ramp), ",".join(map(repr, rho)),
                    ",".join(map(repr, thick)), "--"] + [repr(t) for t in times]
            rows = [list(map(float, line.split())) for line in
                    subprocess.run(args, check=True, capture_output=True, text=True)
                    .stdout.splitlines()]
            dbdt, bz = f.response(rho, thick)
            for i, row in enumerate(rows):
                worst = max(worst, abs(row[1] / dbdt[i] - 1))
                if bz is not None:
                    worst = max(worst, abs(row[2] / bz[i] - 1))
    if worst > 1e-8:
        sys.exit(f"the C++ and NumPy transients differ (worst relative difference {worst:.3g})")
    return worst


def numpy_us(forward, rho, thick):
    timer = timeit.Timer(lambda: forward.response(rho, thick))
    number, _ = timer.autorange()
    return min(timer.repeat(repeat=3, number=number)) / number * 1e6


def cpp_us(bench):
    out = subprocess.run([bench, "--benchmark_filter=TemForward", "--benchmark_format=json"],
                         check=True, capture_output=True, text=True).stdout
    result = {}
    for b in json.loads(out)["benchmarks"]:
        scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3}[b["time_unit"]]
        result[b["name"].removeprefix("BM_TemForward")] = b["cpu_time"] * scale
    return result


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    build = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    worst = check_same_transients(os.path.join(build, "src", "tem_forward_dump"))
    print(f"C++ and NumPy transients agree within {worst:.1e}")
    times, earths = bench_cases()
    forward = Forward("square", 100, 0, times)
    result = {name: ([], []) for name, *_ in earths}
    for _ in range(rounds):
        for name, rho, thick in earths:
            result[name][0].append(numpy_us(forward, rho, thick))
        for name, t in cpp_us(os.path.join(build, "bench", "staticshift_bench")).items():
            if name in result:
                result[name][1].append(t)
    print(f"{'earth':<18} {'NumPy us':>10} {'C++ us':>10} {'NumPy/C++':>10}")
    for name, (np_t, cpp_t) in result.items():
        n, c = statistics.median(np_t), statistics.median(cpp_t)
        print(f"{name:<18} {n:10.0f} {c:10.0f} {n / c:10.1f}")


if __name__ == "__main__":
    main()
