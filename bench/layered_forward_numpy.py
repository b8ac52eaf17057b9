#!/usr/bin/env python3
"""LayeredForward's recursion in plain NumPy (complex128), timed on the two models of
bench_forward.cpp, side by side with the C++ benchmark.

    bench/layered_forward_numpy.py BUILD_DIR [ROUNDS]

First checks, through BUILD_DIR/src/cli/staticshift-cli forward, that both give the same curves
(within double precision). Then runs ROUNDS (default 5) alternating rounds of the NumPy timing
and of the C++ benchmark (BUILD_DIR/bench/staticshift_bench --benchmark_filter=LayeredForward)
and prints the median time per call of each and their ratio."""
import json
import os
import math
import statistics
import subprocess
import sys
import tempfile
import timeit

import numpy as np

MU0 = 4e-7 * math.pi
# The displacement term and pi/4 as the C++ routine writes them.
EPS = 8.8534e-11
QUARTER_PI_AS_CUT = 0.7853981633975


def layered_forward(periods, rho, thickness):
    """Apparent resistivity, phase (degrees) and impedance at the periods, for layer
    resistivities rho (top down, the last one the basement) and the thicknesses of all layers
    but the basement."""
    omega = 2 * np.pi / periods
    k = np.sqrt(1j * (1 / rho[:, None] + EPS * omega[None, :]) * (MU0 * omega[None, :]))
    a = np.ones(periods.shape, dtype=np.complex128)
    for m in range(len(rho) - 2, -1, -1):
        x = k[m] / k[m + 1] * a
        b = (1 - x) / (1 + x)
        x = b * np.exp(2j * k[m] * thickness[m])
        a = (1 - x) / (1 + x)
    rhoa = np.abs(a) ** 2 * rho[0]
    theta = np.angle(a)
    phase = 45 - theta * 180 / np.pi
    z = np.sqrt(5 * rhoa / periods) * np.exp(1j * (QUARTER_PI_AS_CUT - theta))
    return rhoa, phase, z


def models():
    """The two models of bench_forward.cpp: (name, periods, rho, thickness)."""
    three = (np.array([10 ** (k / 5) for k in range(-20, 21)]),
             np.array([100.0, 10.0, 300.0]), np.array([500.0, 500.0]))
    layers = 30
    rho = np.array([10 + 90 * (1 + math.sin(m / 4)) for m in range(1, layers + 1)])
    thickness = np.array([10 * 1.2 ** m for m in range(1, layers)])
    periods = np.array([10 ** (-4 + 8 * (i - 1) / 149) for i in range(1, 151)])
    return [("3Layers41Periods", *three), ("30Layers150Periods", periods, rho, thickness)]


def check_same_curves(cli, periods, rho, thickness):
    """Exits with a message when the C++ forward and the NumPy one disagree."""
    with tempfile.TemporaryDirectory() as folder:
        model = os.path.join(folder, "model.mod")
        with open(model, "w", encoding="ascii") as f:
            for r, h in zip(rho, list(thickness) + [9999]):
                f.write(f"{r!r} {h!r}\n")
        out = subprocess.run([cli, "forward", model] + [repr(float(t)) for t in periods],
                             check=True, capture_output=True, text=True).stdout
    rows = [line.split() for line in out.splitlines() if not line.startswith("#")]
    rhoa, phase, _ = layered_forward(periods, rho, thickness)
    worst = max(max(abs(float(r[2]) / rhoa[i] - 1), abs(float(r[3]) - phase[i]) / 180)
                for i, r in enumerate(rows))
    if len(rows) != len(periods) or worst > 1e-9:
        sys.exit(f"the C++ and NumPy curves differ (worst relative difference {worst:.3g})")
    return worst


def numpy_us(periods, rho, thickness):
    """Microseconds per call: the best of several timings of many calls."""
    timer = timeit.Timer(lambda: layered_forward(periods, rho, thickness))
    number, _ = timer.autorange()
    return min(timer.repeat(repeat=5, number=number)) / number * 1e6


def cpp_us(bench):
    """Microseconds (CPU time) per call of each C++ benchmark, by model name."""
    out = subprocess.run([bench, "--benchmark_filter=LayeredForward", "--benchmark_format=json"],
                         check=True, capture_output=True, text=True).stdout
    result = {}
    for b in json.loads(out)["benchmarks"]:
        scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3}[b["time_unit"]]
        result[b["name"].removeprefix("BM_LayeredForward")] = b["cpu_time"] * scale
    return result


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    build = sys.argv[1]
    bench = os.path.join(build, "bench", "staticshift_bench")
    cli = os.path.join(build, "src", "cli", "staticshift-cli")
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    cases = models()
    for name, periods, rho, thickness in cases:
        worst = check_same_curves(cli, periods, rho, thickness)
        print(f"{name}: C++ and NumPy curves agree within {worst:.1e}")
    times = {name: ([], []) for name, *_ in cases}
    for _ in range(rounds):
        for name, periods, rho, thickness in cases:
            times[name][0].append(numpy_us(periods, rho, thickness))
        for name, t in cpp_us(bench).items():
            if name in times:
                times[name][1].append(t)
    print(f"{'model':<20} {'NumPy us':>10} {'C++ us':>10} {'NumPy/C++':>10}")
    for name, (np_t, cpp_t) in times.items():
        n, c = statistics.median(np_t), statistics.median(cpp_t)
        print(f"{name:<20} {n:10.1f} {c:10.1f} {n / c:10.2f}")


if __name__ == "__main__":
    main()
