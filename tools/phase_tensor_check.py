#!/usr/bin/env python3
"""The phase tensor of real EDI files, computed here from the paper and compared with the program.

Usage: phase_tensor_check.py STATICSHIFT_CLI FILE_OR_FOLDER...

For every EDI file (folders are searched for *.edi), this script reads the impedances itself (the
>ZXXR ... >ZYYI blocks with their .VAR blocks; else the cross-power >SPECTRA blocks; else the
apparent resistivity and phase blocks), computes the phase tensor of every row with NumPy
(Caldwell, Bibby and Brown 2004: Phi = X^-1 Y for Z = X + iY; its invariants from Phi_1 =
tr/2, Phi_2 = sqrt(det), Phi_3 = skew/2) and its standard errors by a numerical Jacobian of the
whole computation, and compares them with `staticshift-cli phase-tensor FILE`, row by row matched
by frequency. A file the program refuses is listed and not compared.

Agreement: phi_min, phi_max and beta within 0.01 degree, the ellipticity within 1e-4; the rows
the program does not know are those whose four components are not all here; the dimensions
agree; where the file carries variances (and the ellipticity is 1e-3 or more: at 0 the invariants
have no derivative), the standard errors of the four within 0.1% (or 1e-9).

Exit code 0 when every file read by the program agrees, 1 otherwise. Independent of the C++: no
code of the program is called but the command whose output is checked.
"""

import csv
import io
import math
import pathlib
import re
import subprocess
import sys

import numpy as np

DEG = 180 / math.pi
PLACEHOLDER = 1e32  # |value| at or above it stands for a missing number

COMPONENTS = ["XX", "XY", "YX", "YY"]


# ---------------------------------------------------------------------------------------------
# EDI reading

def number(token):
    """A data word as a float; None for words that are no number or stand for a missing one."""
    try:
        v = float(token.replace("D", "E").replace("d", "e"))
    except ValueError:
        return None
    if not math.isfinite(v) or abs(v) >= PLACEHOLDER:
        return None
    return v


class Block:
    def __init__(self, header):
        self.header = header  # the ">" line without the ">"
        words = header.split()
        self.name = words[0].upper() if words else ""
        self.lines = []

    def option(self, key):
        m = re.search(r"(?i)\b" + re.escape(key) + r"\s*=\s*(\S+)", self.header)
        return m.group(1) if m else None

    def values(self):
        out = []
        for line in self.lines:
            s = line.strip()
            if not s or s.startswith("//") or s.startswith("!"):
                continue
            out.extend(number(t) for t in s.split())
        return out


def blocks_of(text):
    """Every block of the text in order (comment blocks ">!" left out)."""
    blocks = []
    current = None
    for raw in text.splitlines():
        line = raw.strip()
        if line.startswith(">"):
            current = Block(line[1:])
            if current.name.startswith("!"):
                current = None
            else:
                blocks.append(current)
        elif current is not None:
            current.lines.append(raw)
    return blocks


def empty_value(blocks):
    for b in blocks:
        if b.name == "HEAD":
            m = re.search(r"(?i)\bEMPTY\s*=\s*(\S+)", "\n".join(b.lines))
            if m:
                try:
                    return float(m.group(1).replace("D", "E"))
                except ValueError:
                    return None
    return None


def named(blocks, name):
    for b in blocks:
        if b.name == name:
            return b
    return None


def series(blocks, name, n, empty):
    """The block's first n values (None for missing), or None without the block."""
    b = named(blocks, name)
    if b is None:
        return None
    v = b.values()[:n]
    v += [None] * (n - len(v))
    if empty is not None:
        v = [None if (x is not None and math.isclose(x, empty, rel_tol=1e-6)) else x for x in v]
    return v


def rows_from_impedances(blocks, freq, empty):
    n = len(freq)
    z = np.full((n, 4), np.nan, dtype=complex)
    var = np.full((n, 4), np.nan)
    for c, name in enumerate(COMPONENTS):
        re_ = series(blocks, "Z" + name + "R", n, empty)
        im_ = series(blocks, "Z" + name + "I", n, empty)
        va = series(blocks, "Z" + name + ".VAR", n, empty)
        for i in range(n):
            if re_ is not None and im_ is not None and re_[i] is not None and im_[i] is not None:
                z[i, c] = complex(re_[i], im_[i])
            if va is not None and va[i] is not None:
                var[i, c] = va[i]
    return z, var


def rows_from_rho_phase(blocks, freq, empty):
    """|Z| = sqrt(5 f rho) in mV/km per nT, the argument the phase as written."""
    n = len(freq)
    z = np.full((n, 4), np.nan, dtype=complex)
    for c, name in enumerate(COMPONENTS):
        rho = series(blocks, "RHO" + name, n, empty)
        phs = series(blocks, "PHS" + name, n, empty)
        if rho is None or phs is None:
            continue
        for i in range(n):
            if rho[i] is not None and phs[i] is not None and rho[i] >= 0:
                z[i, c] = math.sqrt(5 * freq[i] * rho[i]) * np.exp(1j * phs[i] / DEG)
    return z, np.full((n, 4), np.nan)


def channel_types(blocks):
    types = {}
    for b in blocks:
        if b.name in ("HMEAS", "EMEAS"):
            ident, kind = b.option("ID"), b.option("CHTYPE")
            if ident and kind:
                types[ident] = kind.upper()
    return types


def same_id(a, b):
    if a == b:
        return True
    try:
        return float(a) == float(b)
    except ValueError:
        return False


def rows_from_spectra(blocks):
    """Z = <E R*> <H R*>^-1 from each >SPECTRA block's cross powers: autopowers on the diagonal,
    the real part of <X_i X_j*> below it (i > j) and its imaginary part above it."""
    section = named(blocks, "=SPECTRASECT")
    if section is None:
        return None
    ids = []
    started = False
    for line in section.lines:
        s = line.strip()
        if s.startswith("//"):
            started = True
            continue
        if started and s:
            ids.extend(s.split())
    types = channel_types(blocks)
    kinds = []
    for ident in ids:
        kind = next((k for i, k in types.items() if same_id(i, ident)), None)
        kinds.append(kind)
    positions = {}
    for p, k in enumerate(kinds):
        positions.setdefault(k, []).append(p)

    def first(kind, k=0):
        p = positions.get(kind, [])
        return p[k] if len(p) > k else None

    ex, ey, hx, hy = first("EX"), first("EY"), first("HX"), first("HY")
    if first("RX") is not None and first("RY") is not None:
        rx, ry = first("RX"), first("RY")
    elif first("RHX") is not None and first("RHY") is not None:
        rx, ry = first("RHX"), first("RHY")
    elif first("HX", 1) is not None and first("HY", 1) is not None:
        rx, ry = first("HX", 1), first("HY", 1)
    elif first("EX", 1) is not None and first("EY", 1) is not None:
        rx, ry = first("EX", 1), first("EY", 1)
    else:
        rx, ry = hx, hy
    nchan = len(ids)
    freq, zs = [], []
    for b in blocks:
        if b.name != "SPECTRA":
            continue
        f = number(b.option("FREQ") or "")
        values = b.values()
        if f is None or len(values) < nchan * nchan or None in values[: nchan * nchan]:
            continue
        s = np.array(values[: nchan * nchan]).reshape(nchan, nchan)
        c = np.zeros((nchan, nchan), dtype=complex)
        for i in range(nchan):
            c[i, i] = s[i, i]
            for j in range(i):
                c[i, j] = s[i, j] + 1j * s[j, i]
                c[j, i] = np.conj(c[i, j])
        er = np.array([[c[ex, rx], c[ex, ry]], [c[ey, rx], c[ey, ry]]])
        hr = np.array([[c[hx, rx], c[hx, ry]], [c[hy, rx], c[hy, ry]]])
        z = er @ np.linalg.inv(hr)
        freq.append(f)
        zs.append([z[0, 0], z[0, 1], z[1, 0], z[1, 1]])
    if not freq:
        return None
    return freq, np.array(zs, dtype=complex), np.full((len(freq), 4), np.nan)


def read_edi(path):
    """(frequencies, Z as rows of xx, xy, yx, yy with NaN where missing, variances) of a file."""
    text = pathlib.Path(path).read_bytes().decode("latin-1")
    blocks = blocks_of(text)
    empty = empty_value(blocks)
    fb = named(blocks, "FREQ")
    if fb is not None:
        freq = fb.values()
        if any(named(blocks, "Z" + c + "R") for c in COMPONENTS):
            z, var = rows_from_impedances(blocks, freq, empty)
            return freq, z, var
        if any(named(blocks, "RHO" + c) for c in COMPONENTS):
            z, var = rows_from_rho_phase(blocks, freq, empty)
            return freq, z, var
    spectra = rows_from_spectra(blocks)
    if spectra is not None:
        return spectra
    raise ValueError("no impedances, spectra or resistivities")


# ---------------------------------------------------------------------------------------------
# The phase tensor

def invariants(z):
    """phi_min, phi_max, beta (degrees) and the ellipticity of the tensor z (xx, xy, yx, yy)."""
    Z = np.array([[z[0], z[1]], [z[2], z[3]]])
    phi = np.linalg.solve(Z.real, Z.imag)
    tr = phi[0, 0] + phi[1, 1]
    sk = phi[0, 1] - phi[1, 0]
    det = np.linalg.det(phi)
    phi1, phi3 = tr / 2, sk / 2
    phi2_squared = det
    a = math.sqrt(phi1 ** 2 + phi3 ** 2)
    b = math.sqrt(max(phi1 ** 2 + phi3 ** 2 - phi2_squared, 0.0))
    pmax, pmin = a + b, a - b
    beta = 0.5 * math.atan2(sk, tr) * DEG
    ellipticity = (pmax - pmin) / (pmax + pmin)
    return np.array([math.atan(pmin) * DEG, math.atan(pmax) * DEG, beta, ellipticity])


def errors(z, var):
    """Standard errors of the invariants: a central-difference Jacobian in the eight real parts
    of Z, each with variance var / 2."""
    grads = []
    for c in range(4):
        for part in (1, 1j):
            h = 1e-6 * max(abs(z[c]), np.max(np.abs(z)) * 1e-3)
            up, down = z.copy(), z.copy()
            up[c] += h * part
            down[c] -= h * part
            grads.append((invariants(up) - invariants(down)) / (2 * h))
    g = np.array(grads)  # 8 x 4
    w = np.repeat(var / 2, 2)
    return np.sqrt((g ** 2 * w[:, None]).sum(axis=0))


# ---------------------------------------------------------------------------------------------
# The comparison

NAMES = ["phi_min", "phi_max", "beta", "ellipticity"]
TOLERANCE = [0.01, 0.01, 0.01, 1e-4]


def dimension(v):
    if abs(v[2]) >= 3:
        return "3D"
    return "1D" if v[3] < 0.1 else "2D"


def program_rows(cli, path):
    run = subprocess.run([cli, "phase-tensor", str(path)], capture_output=True, text=True)
    if run.returncode != 0:
        return None, run.stderr.strip().splitlines()[-1] if run.stderr.strip() else "failed"
    return list(csv.DictReader(io.StringIO(run.stdout))), None


def value(row, name):
    return float(row[name]) if row[name] != "" else math.nan


def check_file(cli, path, summary):
    rows, refusal = program_rows(cli, path)
    if rows is None:
        print(f"{path}: not read by the program ({refusal}); not compared")
        summary["refused"] += 1
        return True
    freq, z, var = read_edi(path)
    ours = []
    for i, f in enumerate(freq):
        # A phase tensor needs the four components and an X with an inverse (a row of zeros
        # written for missing values has none).
        known = (f is not None and f > 0 and bool(np.all(np.isfinite(z[i])))
                 and np.linalg.det(np.array([[z[i][0].real, z[i][1].real],
                                             [z[i][2].real, z[i][3].real]])) != 0)
        ours.append({"freq": f, "z": z[i], "var": var[i], "known": known, "used": False})
    worst = [0.0] * 4
    worst_err = 0.0
    ok = True
    problems = []
    compared = 0
    for row in rows:
        f = float(row["frequency"])
        candidates = [o for o in ours if not o["used"] and o["freq"] is not None
                      and math.isclose(o["freq"], f, rel_tol=1e-9)]
        if not candidates:
            problems.append(f"{f} Hz: no such row in the file as read here")
            ok = False
            continue
        prog = np.array([value(row, n) for n in NAMES])
        program_known = not np.isnan(prog[0])

        def distance(o):
            if not (o["known"] and program_known):
                return 0.0 if o["known"] == program_known else math.inf
            return float(np.max(np.abs(invariants(o["z"]) - prog)))

        mine = min(candidates, key=distance)
        mine["used"] = True
        if mine["known"] != program_known:
            problems.append(f"{f} Hz: known here {mine['known']}, by the program {program_known}")
            ok = False
            continue
        if not program_known:
            continue
        compared += 1
        v = invariants(mine["z"])
        for k in range(4):
            d = abs(v[k] - prog[k])
            worst[k] = max(worst[k], d)
            if d > TOLERANCE[k]:
                problems.append(f"{f} Hz: {NAMES[k]} {v[k]!r} here, {prog[k]!r} by the program")
                ok = False
        if dimension(v) != row["dimension"] and all(
                abs(v[k] - prog[k]) <= TOLERANCE[k] * 1e-3 for k in range(4)):
            problems.append(f"{f} Hz: dimension {dimension(v)} here, {row['dimension']} by the program")
            ok = False
        # The errors where the file carries variances and the ellipse is not a circle: at
        # Phi_max = Phi_min the invariants have no derivative (a cone), and within a hair of it
        # a difference quotient measures its curvature.
        if np.all(np.isfinite(mine["var"])) and np.all(mine["var"] > 0) and v[3] >= 1e-3:
            e = errors(mine["z"], mine["var"])
            pe = np.array([value(row, n + "_err") for n in NAMES])
            for k in range(4):
                rel = abs(e[k] - pe[k]) / max(abs(e[k]), 1e-300)
                if not (abs(e[k] - pe[k]) <= max(1e-3 * abs(e[k]), 1e-9)):
                    problems.append(f"{f} Hz: {NAMES[k]}_err {e[k]!r} here, {pe[k]!r} by the program")
                    ok = False
                worst_err = max(worst_err, rel if e[k] > 1e-9 else 0.0)
    left = [o for o in ours if not o["used"] and o["known"]]
    for o in left:
        problems.append(f"{o['freq']} Hz: a row with all four components that the program left out")
        ok = False
    summary["files"] += 1
    summary["rows"] += compared
    for k in range(4):
        summary["worst"][k] = max(summary["worst"][k], worst[k])
    summary["worst_err"] = max(summary["worst_err"], worst_err)
    print(f"{path}: {len(rows)} rows, {compared} compared; largest differences "
          f"phi_min {worst[0]:.2e}, phi_max {worst[1]:.2e}, beta {worst[2]:.2e} deg, "
          f"ellipticity {worst[3]:.2e}; errors {worst_err:.1e} relative"
          + ("" if ok else " -- DISAGREES"))
    for p in problems[:10]:
        print("   ", p)
    return ok


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    cli = sys.argv[1]
    files = []
    for arg in sys.argv[2:]:
        p = pathlib.Path(arg)
        files.extend(sorted(p.rglob("*.edi")) if p.is_dir() else [p])
    summary = {"files": 0, "refused": 0, "rows": 0, "worst": [0.0] * 4, "worst_err": 0.0}
    ok = True
    for f in files:
        ok = check_file(cli, f, summary) and ok
    w = summary["worst"]
    print(f"{summary['files']} files compared ({summary['rows']} rows with a phase tensor), "
          f"{summary['refused']} not read by the program; largest differences: phi_min {w[0]:.1e}, "
          f"phi_max {w[1]:.1e}, beta {w[2]:.1e} deg, ellipticity {w[3]:.1e}; standard errors "
          f"{summary['worst_err']:.1e} relative")
    if summary["rows"] == 0:
        print("no row was compared")
        ok = False
    print("agree" if ok else "DISAGREE")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
