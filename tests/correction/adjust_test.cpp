// The static shift adjustment on workspaces filled by hand, without the window's actions.
#include "correction/adjust.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "forward/curves.h"

namespace ss {
namespace {

constexpr int kRows = 20;
constexpr double kRho = 100;  // ohm.m of the half-space

// A complex 2x2 tensor and its products in plain complex arithmetic, independent of the 4x4 real
// forms the adjustment works with.
struct Tensor {
  complex xx, xy, yx, yy;
};
complex Neg(complex v) {
  return MakeComplex(-v.re, -v.im);
}
complex Scale(complex v, extended f) {
  return MakeComplex(v.re * f, v.im * f);
}
Tensor Mul(const Tensor& a, const Tensor& b) {
  auto m = ComplexMul;
  auto add = ComplexAdd;
  return {add(m(a.xx, b.xx), m(a.xy, b.yx)), add(m(a.xx, b.xy), m(a.xy, b.yy)),
          add(m(a.yx, b.xx), m(a.yy, b.yx)), add(m(a.yx, b.xy), m(a.yy, b.yy))};
}
Tensor Inverse(const Tensor& t) {
  const complex det = ComplexSub(ComplexMul(t.xx, t.yy), ComplexMul(t.xy, t.yx));
  auto d = [&det](complex v) { return ComplexDiv(v, det); };
  return {d(t.yy), d(Neg(t.xy)), d(Neg(t.yx)), d(t.xx)};
}
Tensor MeasuredAt(const Workspace& ws, int i) {
  return {ws.zxx[i], ws.zxy[i], ws.zyx[i], ws.zyy[i]};
}
Tensor CorrectedAt(const Workspace& ws, int i) {
  return {ws.adjzxx[i], ws.adjzxy[i], ws.adjzyx[i], ws.adjzyy[i]};
}

// a within tolerance of b, part by part.
void ExpectNear(complex a, complex b, double tolerance, const std::string& what) {
  EXPECT_NEAR(static_cast<double>(a.re), static_cast<double>(b.re), tolerance) << what;
  EXPECT_NEAR(static_cast<double>(a.im), static_cast<double>(b.im), tolerance) << what;
}
// Each component of a within rel of b's, relative to the modulus of b's.
void ExpectNearRelative(const Tensor& a, const Tensor& b, double rel, const std::string& what) {
  const auto near = [&](complex x, complex y, const char* name) {
    ExpectNear(x, y, rel * static_cast<double>(ComplexAbs(y)), what + " " + name);
  };
  near(a.xx, b.xx, "xx");
  near(a.xy, b.xy, "xy");
  near(a.yx, b.yx, "yx");
  near(a.yy, b.yy, "yy");
}

// Frequencies from 1000 Hz down by 10^0.2 a row.
double FreqAt(int i) {
  return 1000 * std::pow(10.0, -0.2 * (i - 1));
}

// The impedance of the half-space at row i: modulus sqrt(5 rho f) in mV/km per nT, phase 45
// degrees.
complex HalfSpaceZ(int i) {
  const extended m = std::sqrt(5.0L * kRho * FreqAt(i));
  return MakeComplex(m * std::cos(kPi / 4), m * std::sin(kPi / 4));
}

// A workspace of kRows rows whose reference curve at rows 1..nref is the half-space impedance,
// with measured tensors z(i) to be filled.
template <typename Z>
Workspace Filled(int nref, Z z) {
  Workspace ws;
  InitWorkspace(ws);
  ws.nfreq = kRows;
  for (int i = 1; i <= kRows; ++i) {
    ws.freq[i] = FreqAt(i);
    const Tensor t = z(i);
    ws.zxx[i] = t.xx;
    ws.zxy[i] = t.xy;
    ws.zyx[i] = t.yx;
    ws.zyy[i] = t.yy;
  }
  ws.nref = nref;
  SizeArray(ws.refz, nref + 1);
  for (int i = 1; i <= nref; ++i) ws.refz[i] = HalfSpaceZ(i);
  return ws;
}

// The half-space tensor [p 1; -1 q] Z with its rows scaled by the static shift factors a (x) and
// b (y), as the electric field's distortion scales them.
Workspace Shifted(double a, double b, double p, double q, int nref = 10) {
  return Filled(nref, [=](int i) {
    const complex z = HalfSpaceZ(i);
    return Tensor{Scale(z, a * p), Scale(z, a), Scale(z, -b), Scale(z, b * q)};
  });
}

// Components of their own at every row, none a multiple of another.
Tensor Irregular(int i) {
  const complex z = HalfSpaceZ(i);
  const extended s = std::sin(0.7L * i), c = std::cos(0.3L * i);
  return {ComplexMul(z, MakeComplex(0.05L + 0.02L * s, 0.03L * c)),
          ComplexMul(z, MakeComplex(0.6L + 0.1L * c, 0.05L * s)),
          ComplexMul(z, MakeComplex(-1.8L + 0.2L * s, -0.1L * c)),
          ComplexMul(z, MakeComplex(-0.04L * c, 0.02L + 0.01L * s))};
}

// With static shift factors a and b the corrected off-diagonal impedances are the reference
// half-space's at every row, wherever the sounding is tied: the corrected tensor is the measured
// one at the tie point, times Z(i)/Z(k), with the reference in place of its off-diagonals. The
// diagonals keep their measured values, shift included.
TEST(AdjustSounding, RemovesKnownShiftFactorsAtEveryRow) {
  const struct {
    double a, b, p, q;
    int k;
  } cases[] = {
      {0.6, 1.8, 0.01, -0.02, 3},  // small diagonals
      {0.25, 4, 0, 0, 1},          // none: the inversion needs its row exchange
      {2.5, 0.3, 0.4, 0.7, 10},    // large diagonals, tied at the last reference point
      {1, 1, 0.2, -0.1, 5},        // no shift: nothing changes
  };
  for (const auto& c : cases) {
    const std::string name = "a=" + std::to_string(c.a) + " b=" + std::to_string(c.b) +
                             " p=" + std::to_string(c.p) + " k=" + std::to_string(c.k);
    Workspace ws = Shifted(c.a, c.b, c.p, c.q);
    ws.adjzxy[kRows + 1] = MakeComplex(7, 7);  // beyond the sounding
    ASSERT_TRUE(TensorInvertibleAt(ws, c.k)) << name;
    AdjustSounding(ws, c.k);
    for (int i = 1; i <= kRows; ++i) {
      const std::string row = name + " row " + std::to_string(i);
      const complex z = HalfSpaceZ(i);
      const double tolerance = 1e-12 * static_cast<double>(ComplexAbs(z));
      ExpectNear(ws.adjzxy[i], z, tolerance, row + " xy");
      ExpectNear(ws.adjzyx[i], Neg(z), tolerance, row + " yx");
      ExpectNear(ws.adjzxx[i], ws.zxx[i], tolerance, row + " xx");
      ExpectNear(ws.adjzyy[i], ws.zyy[i], tolerance, row + " yy");
      EXPECT_NEAR(static_cast<double>(ws.adjrhoxy[i]), kRho, 1e-12 * kRho) << row;
      EXPECT_NEAR(static_cast<double>(ws.adjrhoyx[i]), kRho, 1e-12 * kRho) << row;
      EXPECT_NEAR(static_cast<double>(ws.adjphsxy[i]), 45, 1e-9) << row;
      EXPECT_NEAR(static_cast<double>(ws.adjphsyx[i]), -135, 1e-9) << row;
      const double rhoxx = c.a * c.a * c.p * c.p * kRho;  // as measured
      EXPECT_NEAR(static_cast<double>(ws.adjrhoxx[i]), rhoxx, 1e-12 * kRho) << row;
      EXPECT_EQ(ws.adjrhoxx[i], ApparentResistivity(ws.adjzxx[i], ws.freq[i])) << row;
      EXPECT_EQ(ws.adjphsyy[i], PhaseDegrees(ws.adjzyy[i])) << row;
    }
    EXPECT_EQ(ws.adjzxy[kRows + 1], MakeComplex(7, 7)) << name;
  }
}

// Every row, also those beyond the reference curve, gets Z(i) B^-1 T, with B the measured tensor
// at the tie point k and T that tensor with the reference impedance as its off-diagonals; the
// 4x4 real correction matrix is the real form [Re -Im; Im Re] of the complex B^-1 T.
TEST(AdjustSounding, EveryRowIsItsTensorTimesOneComplexMatrix) {
  for (int k : {1, 4, 10}) {
    Workspace ws = Filled(10, Irregular);
    AdjustSounding(ws, k);
    const Tensor b = MeasuredAt(ws, k);
    const complex ref = ws.refz[k];
    const Tensor t{b.xx, ref, Neg(ref), b.yy};
    const Tensor c = Mul(Inverse(b), t);

    const double size = static_cast<double>(ComplexAbs(c.xy) + ComplexAbs(c.yx)) +
                        static_cast<double>(ComplexAbs(c.xx) + ComplexAbs(c.yy));
    const complex parts[3][3] = {{}, {{}, c.xx, c.xy}, {{}, c.yx, c.yy}};
    const DDArray& r = ws.matrices.correction;
    for (int row = 1; row <= 2; ++row) {
      for (int col = 1; col <= 2; ++col) {
        const double re = static_cast<double>(parts[row][col].re);
        const double im = static_cast<double>(parts[row][col].im);
        const std::string where =
            "k=" + std::to_string(k) + " C" + std::to_string(row) + std::to_string(col);
        EXPECT_NEAR(r[row][col], re, 1e-13 * size) << where;
        EXPECT_NEAR(r[row + 2][col], im, 1e-13 * size) << where;
        EXPECT_NEAR(r[row][col + 2], -im, 1e-13 * size) << where;
        EXPECT_NEAR(r[row + 2][col + 2], re, 1e-13 * size) << where;
      }
    }
    for (int i = 1; i <= kRows; ++i) {
      ExpectNearRelative(CorrectedAt(ws, i), Mul(MeasuredAt(ws, i), c), 1e-12,
                         "k=" + std::to_string(k) + " row " + std::to_string(i));
    }
  }
}

TEST(AdjustSounding, TensorMatchingTheReferenceLeavesTheSoundingAsItIs) {
  const int k = 2;
  Workspace ws = Filled(10, Irregular);
  ws.zxy[k] = ws.refz[k];
  ws.zyx[k] = Neg(ws.refz[k]);
  AdjustSounding(ws, k);
  for (int i = 1; i <= kRows; ++i) {
    ExpectNearRelative(CorrectedAt(ws, i), MeasuredAt(ws, i), 1e-12, "row " + std::to_string(i));
  }
}

// With zero diagonals the target tensor holds only the reference impedance, so a real factor on
// every measured tensor cancels between Z(i) and B^-1. (With non-zero diagonals it does not: the
// target keeps the measured diagonals, which carry the factor.)
TEST(AdjustSounding, RealScaleOfTheSoundingCancelsWithZeroDiagonals) {
  const auto off_diagonal = [](int i) {
    Tensor t = Irregular(i);
    t.xx = t.yy = complex{};
    return t;
  };
  Workspace a = Filled(10, off_diagonal);
  Workspace b = Filled(10, [&off_diagonal](int i) {
    const Tensor t = off_diagonal(i);
    return Tensor{Scale(t.xx, 7.25), Scale(t.xy, 7.25), Scale(t.yx, 7.25), Scale(t.yy, 7.25)};
  });
  AdjustSounding(a, 4);
  AdjustSounding(b, 4);
  for (int i = 1; i <= kRows; ++i) {
    ExpectNearRelative(CorrectedAt(b, i), CorrectedAt(a, i), 1e-12, "row " + std::to_string(i));
  }
}

TEST(TensorInvertibleAt, RefusesOnlyASingularTensor) {
  const complex z = MakeComplex(1, 1), zero{};
  const struct {
    const char* name;
    Tensor t;
    bool invertible;
  } cases[] = {
      {"zero", {zero, zero, zero, zero}, false},
      {"second row twice the first", {z, Scale(z, 2), Scale(z, 2), Scale(z, 4)}, false},
      {"zero second column", {z, zero, Scale(z, 3), zero}, false},
      {"zero first row", {zero, zero, z, Scale(z, 2)}, false},
      {"zero diagonals", {zero, z, Neg(z), zero}, true},
      {"shifted half-space", Tensor{Scale(z, 0.01), Scale(z, 0.6), Scale(z, -1.8), zero}, true},
  };
  for (const auto& c : cases) {
    Workspace ws = Shifted(0.6, 1.8, 0.01, -0.02);
    ws.zxx[3] = c.t.xx;
    ws.zxy[3] = c.t.xy;
    ws.zyx[3] = c.t.yx;
    ws.zyy[3] = c.t.yy;
    EXPECT_EQ(TensorInvertibleAt(ws, 3), c.invertible) << c.name;
    EXPECT_TRUE(TensorInvertibleAt(ws, 2)) << c.name;  // only row 3 is looked at
  }
}

}  // namespace
}  // namespace ss
