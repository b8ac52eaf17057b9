// The tensor tie (TieAt, ApplyTie, CorrectionMatrix) on soundings made by hand, against the
// complex matrix algebra written out.
#include "correction/adjust.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "forward/curves.h"

namespace ss {
namespace {

constexpr int kRows = 20;
constexpr double kRho = 100;  // ohm.m of the half-space

// A complex 2x2 tensor and its products in plain complex arithmetic, independent of the 4x4 real
// forms the adjustment works with.
struct Plain {
  complex xx, xy, yx, yy;
};
complex Neg(complex v) {
  return MakeComplex(-v.re, -v.im);
}
complex Scale(complex v, extended f) {
  return MakeComplex(v.re * f, v.im * f);
}
Plain Mul(const Plain& a, const Plain& b) {
  auto m = ComplexMul;
  auto add = ComplexAdd;
  return {add(m(a.xx, b.xx), m(a.xy, b.yx)), add(m(a.xx, b.xy), m(a.xy, b.yy)),
          add(m(a.yx, b.xx), m(a.yy, b.yx)), add(m(a.yx, b.xy), m(a.yy, b.yy))};
}
Plain Inverse(const Plain& t) {
  const complex det = ComplexSub(ComplexMul(t.xx, t.yy), ComplexMul(t.xy, t.yx));
  auto d = [&det](complex v) { return ComplexDiv(v, det); };
  return {d(t.yy), d(Neg(t.xy)), d(Neg(t.yx)), d(t.xx)};
}
Tensor ToTensor(const Plain& t) {
  return {t.xx, t.xy, t.yx, t.yy};
}
Plain ToPlain(const Tensor& t) {
  return {t[0], t[1], t[2], t[3]};
}

// a within tolerance of b, part by part.
void ExpectNear(complex a, complex b, double tolerance, const std::string& what) {
  EXPECT_NEAR(static_cast<double>(a.re), static_cast<double>(b.re), tolerance) << what;
  EXPECT_NEAR(static_cast<double>(a.im), static_cast<double>(b.im), tolerance) << what;
}
// Each component of a within rel of b's, relative to the modulus of b's.
void ExpectNearRelative(const Plain& a, const Plain& b, double rel, const std::string& what) {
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

// A sounding of kRows rows (1..kRows) with measured tensors z(i); its reference at the tie point
// is the half-space impedance.
struct Sounding {
  std::vector<Plain> z;  // entries 1..kRows
};
template <typename Z>
Sounding Filled(Z z) {
  Sounding s;
  s.z.resize(kRows + 1);
  for (int i = 1; i <= kRows; ++i) s.z[static_cast<std::size_t>(i)] = z(i);
  return s;
}

// The correction as the sounding's correction makes it: the tie at row k against the reference
// there (TieAt), then every row through it (ApplyTie). corrected gets rows 1..kRows.
bool Tie(const Sounding& s, int k, AdjustmentMatrices& m, std::vector<Plain>& corrected) {
  if (!TieAt(ToTensor(s.z[static_cast<std::size_t>(k)]), HalfSpaceZ(k), m)) return false;
  corrected.assign(kRows + 1, Plain{});
  for (int i = 1; i <= kRows; ++i) {
    corrected[static_cast<std::size_t>(i)] =
        ToPlain(ApplyTie(ToTensor(s.z[static_cast<std::size_t>(i)]), m));
  }
  return true;
}

// The half-space tensor [p 1; -1 q] Z with its rows scaled by the static shift factors a (x) and
// b (y), as the electric field's distortion scales them.
Sounding Shifted(double a, double b, double p, double q) {
  return Filled([=](int i) {
    const complex z = HalfSpaceZ(i);
    return Plain{Scale(z, a * p), Scale(z, a), Scale(z, -b), Scale(z, b * q)};
  });
}

// Components of their own at every row, none a multiple of another.
Plain Irregular(int i) {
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
TEST(Tie, RemovesKnownShiftFactorsAtEveryRow) {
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
    const Sounding s = Shifted(c.a, c.b, c.p, c.q);
    AdjustmentMatrices m;
    std::vector<Plain> corrected;
    ASSERT_TRUE(Tie(s, c.k, m, corrected)) << name;
    for (int i = 1; i <= kRows; ++i) {
      const std::string row = name + " row " + std::to_string(i);
      const Plain& r = corrected[static_cast<std::size_t>(i)];
      const Plain& measured = s.z[static_cast<std::size_t>(i)];
      const complex z = HalfSpaceZ(i);
      const double tolerance = 1e-12 * static_cast<double>(ComplexAbs(z));
      ExpectNear(r.xy, z, tolerance, row + " xy");
      ExpectNear(r.yx, Neg(z), tolerance, row + " yx");
      ExpectNear(r.xx, measured.xx, tolerance, row + " xx");
      ExpectNear(r.yy, measured.yy, tolerance, row + " yy");
      EXPECT_NEAR(static_cast<double>(ApparentResistivity(r.xy, FreqAt(i))), kRho, 1e-12 * kRho)
          << row;
      EXPECT_NEAR(static_cast<double>(ApparentResistivity(r.yx, FreqAt(i))), kRho, 1e-12 * kRho)
          << row;
      EXPECT_NEAR(static_cast<double>(PhaseDegrees(r.xy)), 45, 1e-9) << row;
      EXPECT_NEAR(static_cast<double>(PhaseDegrees(r.yx)), -135, 1e-9) << row;
    }
  }
}

// Every row, also those beyond the reference curve, gets Z(i) B^-1 T, with B the measured tensor
// at the tie point k and T that tensor with the reference impedance as its off-diagonals; the
// 4x4 real correction matrix is the real form [Re -Im; Im Re] of the complex B^-1 T, and
// CorrectionMatrix reads the complex one back from it.
TEST(Tie, EveryRowIsItsTensorTimesOneComplexMatrix) {
  const Sounding s = Filled(Irregular);
  for (int k : {1, 4, 10}) {
    AdjustmentMatrices m;
    std::vector<Plain> corrected;
    ASSERT_TRUE(Tie(s, k, m, corrected));
    const Plain b = s.z[static_cast<std::size_t>(k)];
    const complex ref = HalfSpaceZ(k);
    const Plain t{b.xx, ref, Neg(ref), b.yy};
    const Plain c = Mul(Inverse(b), t);

    const double size = static_cast<double>(ComplexAbs(c.xy) + ComplexAbs(c.yx)) +
                        static_cast<double>(ComplexAbs(c.xx) + ComplexAbs(c.yy));
    const complex parts[3][3] = {{}, {{}, c.xx, c.xy}, {{}, c.yx, c.yy}};
    const DDArray& r = m.correction;
    const Matrix2 read_back = CorrectionMatrix(r);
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
        ExpectNear(read_back[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(col - 1)],
                   parts[row][col], 1e-13 * size, where + " read back");
      }
    }
    for (int i = 1; i <= kRows; ++i) {
      ExpectNearRelative(corrected[static_cast<std::size_t>(i)],
                         Mul(s.z[static_cast<std::size_t>(i)], c), 1e-12,
                         "k=" + std::to_string(k) + " row " + std::to_string(i));
    }
  }
}

TEST(Tie, TensorMatchingTheReferenceLeavesTheSoundingAsItIs) {
  const int k = 2;
  Sounding s = Filled(Irregular);
  s.z[k].xy = HalfSpaceZ(k);
  s.z[k].yx = Neg(HalfSpaceZ(k));
  AdjustmentMatrices m;
  std::vector<Plain> corrected;
  ASSERT_TRUE(Tie(s, k, m, corrected));
  for (std::size_t i = 1; i <= kRows; ++i) {
    ExpectNearRelative(corrected[i], s.z[i], 1e-12, "row " + std::to_string(i));
  }
}

// With zero diagonals the target tensor holds only the reference impedance, so a real factor on
// every measured tensor cancels between Z(i) and B^-1. (With non-zero diagonals it does not: the
// target keeps the measured diagonals, which carry the factor.)
TEST(Tie, RealScaleOfTheSoundingCancelsWithZeroDiagonals) {
  const auto off_diagonal = [](int i) {
    Plain t = Irregular(i);
    t.xx = t.yy = complex{};
    return t;
  };
  const Sounding a = Filled(off_diagonal);
  const Sounding b = Filled([&off_diagonal](int i) {
    const Plain t = off_diagonal(i);
    return Plain{Scale(t.xx, 7.25), Scale(t.xy, 7.25), Scale(t.yx, 7.25), Scale(t.yy, 7.25)};
  });
  AdjustmentMatrices ma, mb;
  std::vector<Plain> ca, cb;
  ASSERT_TRUE(Tie(a, 4, ma, ca));
  ASSERT_TRUE(Tie(b, 4, mb, cb));
  for (std::size_t i = 1; i <= kRows; ++i) {
    ExpectNearRelative(cb[i], ca[i], 1e-12, "row " + std::to_string(i));
  }
}

TEST(Tie, RefusesOnlyASingularTensor) {
  const complex z = MakeComplex(1, 1), zero{};
  const struct {
    const char* name;
    Plain t;
    bool invertible;
  } cases[] = {
      {"zero", {zero, zero, zero, zero}, false},
      {"second row twice the first", {z, Scale(z, 2), Scale(z, 2), Scale(z, 4)}, false},
      {"zero second column", {z, zero, Scale(z, 3), zero}, false},
      {"zero first row", {zero, zero, z, Scale(z, 2)}, false},
      {"zero diagonals", {zero, z, Neg(z), zero}, true},
      {"shifted half-space", Plain{Scale(z, 0.01), Scale(z, 0.6), Scale(z, -1.8), zero}, true},
  };
  for (const auto& c : cases) {
    AdjustmentMatrices m;
    EXPECT_EQ(TieAt(ToTensor(c.t), HalfSpaceZ(3), m), c.invertible) << c.name;
  }
}

}  // namespace
}  // namespace ss
