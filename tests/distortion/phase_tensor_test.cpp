#include "distortion/phase_tensor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "forward/regional_tensor.h"

namespace ss {
namespace {

constexpr double kRad = 3.14159265358979323846 / 180;

complex Polar(double modulus, double phase_deg) {
  return MakeComplex(modulus * std::cos(phase_deg * kRad), modulus * std::sin(phase_deg * kRad));
}

TensorRow Row(const Tensor& z, double var = 0) {
  TensorRow r;
  r.freq = 1;
  r.z = z;
  r.known = {true, true, true, true};
  r.var = {var, var, var, var};
  return r;
}

// A tensor of a 3D earth: no two components alike.
Tensor ThreeD() {
  return {Polar(0.4, 30), Polar(2.0, 50), Polar(1.5, -120), Polar(0.7, 80)};
}

TEST(PhaseTensor, OneDimensionalEarthIsACircleOfItsPhase) {
  for (const double phase : {5.0, 30.0, 45.0, 62.5, 89.0}) {
    SCOPED_TRACE(phase);
    const PhaseTensor t = ComputePhaseTensor(Row(OneDimensionalTensor(Polar(3.7, phase))));
    ASSERT_TRUE(t.known);
    const double tan_phase = std::tan(phase * kRad);
    EXPECT_NEAR(t.value.phi[0], tan_phase, 1e-12 * tan_phase);
    EXPECT_NEAR(t.value.phi[1], 0, 1e-12);
    EXPECT_NEAR(t.value.phi[2], 0, 1e-12);
    EXPECT_NEAR(t.value.phi[3], tan_phase, 1e-12 * tan_phase);
    EXPECT_NEAR(t.value.phi_min, phase, 1e-9);
    EXPECT_NEAR(t.value.phi_max, phase, 1e-9);
    EXPECT_NEAR(t.value.beta, 0, 1e-9);
    EXPECT_NEAR(t.value.ellipticity, 0, 1e-12);
    EXPECT_EQ(t.dimension, Dimensionality::k1D);
  }
}

// In the strike's frame Phi = diag(tan phase_TM, tan phase_TE): the major axis lies along the
// strike when the TM phase is the larger, across it otherwise.
TEST(PhaseTensor, TwoDimensionalEarthPointsAlongItsStrike) {
  const struct {
    double strike, te, tm;
  } cases[] = {{0, 40, 55}, {30, 40, 55}, {60, 55, 40}, {-20, 30, 70}, {89, 70, 30}, {45, 44, 46}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.strike);
    const PhaseTensor t =
        ComputePhaseTensor(Row(TwoDimensionalTensor(Polar(2, c.te), Polar(5, c.tm), c.strike)));
    ASSERT_TRUE(t.known);
    EXPECT_NEAR(t.value.phi_max, std::max(c.te, c.tm), 1e-9);
    EXPECT_NEAR(t.value.phi_min, std::min(c.te, c.tm), 1e-9);
    EXPECT_NEAR(t.value.beta, 0, 1e-9);
    double want = c.tm > c.te ? c.strike : c.strike + 90;
    want = want > 90 ? want - 180 : want;
    EXPECT_NEAR(t.value.azimuth, want, 1e-9);
    const double big = std::tan(std::max(c.te, c.tm) * kRad),
                 small = std::tan(std::min(c.te, c.tm) * kRad);
    EXPECT_NEAR(t.value.ellipticity, (big - small) / (big + small), 1e-12);
    EXPECT_EQ(t.dimension,
              t.value.ellipticity < kMaxEllipticity1D ? Dimensionality::k1D : Dimensionality::k2D);
  }
}

// Phi = R(alpha - beta)^T diag(Phi_max, Phi_min) R(alpha + beta), R(t) = [cos t, sin t; -sin t,
// cos t] (Caldwell et al. 2004, eq. 23), whatever the tensor.
TEST(PhaseTensor, InvariantsGiveTheTensorBack) {
  std::mt19937 random(5);
  std::uniform_real_distribution<double> part(-3, 3);
  for (int trial = 0; trial < 200; ++trial) {
    Tensor z;
    for (auto& c : z) c = MakeComplex(part(random), part(random));
    const PhaseTensor t = ComputePhaseTensor(Row(z));
    ASSERT_TRUE(t.known);
    const double big = std::tan(t.value.phi_max * kRad), small = std::tan(t.value.phi_min * kRad);
    const double u = (t.value.alpha - t.value.beta) * kRad,
                 v = (t.value.alpha + t.value.beta) * kRad;
    // R(u)^T diag(big, small) R(v).
    const double back[4] = {std::cos(u) * big * std::cos(v) + std::sin(u) * small * std::sin(v),
                            std::cos(u) * big * std::sin(v) - std::sin(u) * small * std::cos(v),
                            std::sin(u) * big * std::cos(v) - std::cos(u) * small * std::sin(v),
                            std::sin(u) * big * std::sin(v) + std::cos(u) * small * std::cos(v)};
    for (int k = 0; k < 4; ++k) {
      EXPECT_NEAR(back[k], t.value.phi[static_cast<std::size_t>(k)],
                  1e-9 * (1 + std::fabs(t.value.phi[static_cast<std::size_t>(k)])));
    }
  }
}

// Z -> C Z for a real C leaves Phi as it was; rotating the frame by a leaves the invariants and
// turns the azimuth by -a.
TEST(PhaseTensor, DistortionAndRotation) {
  const PhaseTensor base = ComputePhaseTensor(Row(ThreeD()));
  const RealMatrix2 c = {{{1.7, -0.6}, {0.9, 0.4}}};
  const PhaseTensor distorted = ComputePhaseTensor(Row(DistortTensor(c, ThreeD())));
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_NEAR(distorted.value.phi[k], base.value.phi[k], 1e-12);
  }
  // Z in a frame turned by a: R Z R^T.
  const double a = 25 * kRad, co = std::cos(a), si = std::sin(a);
  const double r[2][2] = {{co, si}, {-si, co}};
  Tensor turned;
  for (std::size_t i = 0; i < 2; ++i) {
    for (std::size_t j = 0; j < 2; ++j) {
      double re = 0, im = 0;
      for (std::size_t k = 0; k < 2; ++k) {
        for (std::size_t l = 0; l < 2; ++l) {
          re += r[i][k] * static_cast<double>(ThreeD()[2 * k + l].re) * r[j][l];
          im += r[i][k] * static_cast<double>(ThreeD()[2 * k + l].im) * r[j][l];
        }
      }
      turned[2 * i + j] = MakeComplex(re, im);
    }
  }
  const PhaseTensor t = ComputePhaseTensor(Row(turned));
  EXPECT_NEAR(t.value.phi_min, base.value.phi_min, 1e-10);
  EXPECT_NEAR(t.value.phi_max, base.value.phi_max, 1e-10);
  EXPECT_NEAR(t.value.beta, base.value.beta, 1e-10);
  EXPECT_NEAR(t.value.ellipticity, base.value.ellipticity, 1e-12);
  EXPECT_NEAR(t.value.azimuth, base.value.azimuth - 25, 1e-9);
}

// The linear errors against the spread of the invariants over draws of the noise they stand for
// (each part of Z_c with variance var_c / 2).
TEST(PhaseTensor, LinearErrorsMatchMonteCarlo) {
  TensorRow row = Row(ThreeD());
  row.var = {1e-4, 4e-4, 2e-4, 1e-4};
  const PhaseTensor t = ComputePhaseTensor(row);
  std::mt19937 random(11);
  std::normal_distribution<double> normal;
  const int draws = 20000;
  double sum[9] = {}, sum2[9] = {};
  for (int d = 0; d < draws; ++d) {
    TensorRow noisy = row;
    for (std::size_t c = 0; c < 4; ++c) {
      const double sd = std::sqrt(row.var[c] / 2);
      noisy.z[c] =
          MakeComplex(row.z[c].re + sd * normal(random), row.z[c].im + sd * normal(random));
    }
    const PhaseTensorValues v = ComputePhaseTensor(noisy).value;
    const double q[9] = {v.phi[0],  v.phi[1], v.phi[2],  v.phi[3],     v.phi_min,
                         v.phi_max, v.beta,   v.azimuth, v.ellipticity};
    for (int k = 0; k < 9; ++k) {
      sum[k] += q[k];
      sum2[k] += q[k] * q[k];
    }
  }
  const PhaseTensorValues& e = t.error;
  const double want[9] = {e.phi[0],  e.phi[1], e.phi[2],  e.phi[3],     e.phi_min,
                          e.phi_max, e.beta,   e.azimuth, e.ellipticity};
  for (int k = 0; k < 9; ++k) {
    SCOPED_TRACE(k);
    const double mean = sum[k] / draws;
    const double sd = std::sqrt(sum2[k] / draws - mean * mean);
    EXPECT_GT(want[k], 0);
    EXPECT_NEAR(sd / want[k], 1, 0.05);
  }
}

// The departure from a 1D tensor over draws of the noise of a 1D earth: chi^2 with 3 degrees of
// freedom (mean 3, 99.9% below kNot1DChi2); a split of the modes of 4 degrees at 1% noise (some 7
// times the noise in phase) is well beyond it.
TEST(PhaseTensor, DepartureFromOneDimensional) {
  const Tensor z = OneDimensionalTensor(Polar(2, 60));
  std::mt19937 random(13);
  std::normal_distribution<double> normal;
  const int draws = 20000;
  double sum = 0;
  int beyond = 0;
  for (int d = 0; d < draws; ++d) {
    TensorRow row = Row(z, 4e-4);
    for (std::size_t c = 0; c < 4; ++c) {
      const double sd = std::sqrt(row.var[c] / 2);
      row.z[c] = MakeComplex(row.z[c].re + sd * normal(random), row.z[c].im + sd * normal(random));
    }
    const double chi2 = ComputePhaseTensor(row).departure_chi2;
    sum += chi2;
    beyond += chi2 > kNot1DChi2;
  }
  EXPECT_NEAR(sum / draws, 3, 0.1);
  EXPECT_LT(beyond, 60);  // 0.1% of 20000 is 20
  const PhaseTensor split =
      ComputePhaseTensor(Row(TwoDimensionalTensor(Polar(2, 58), Polar(2, 62), 20), 4e-4));
  EXPECT_GT(split.departure_chi2, 2 * kNot1DChi2);
  EXPECT_TRUE(std::isnan(ComputePhaseTensor(Row(z, 0)).departure_chi2));
}

TEST(PhaseTensor, UnknownRows) {
  TensorRow missing = Row(ThreeD());
  missing.known[3] = false;
  TensorRow singular = Row({Polar(1, 10), Polar(2, 10), Polar(0.5, 10), Polar(1, 10)});
  singular.z[3] = MakeComplex(singular.z[1].re * singular.z[2].re / singular.z[0].re, 1);
  TensorRow infinite = Row(ThreeD());
  infinite.z[0].re = HUGE_VAL;
  for (const TensorRow& row : {missing, singular, infinite}) {
    const PhaseTensor t = ComputePhaseTensor(row);
    EXPECT_FALSE(t.known);
    EXPECT_EQ(t.dimension, Dimensionality::kUnknown);
    EXPECT_TRUE(std::isnan(t.value.phi_min));
    EXPECT_STREQ(DimensionalityText(t.dimension), "");
  }
  // Unknown variances leave the values and make the errors unknown.
  TensorRow no_var = Row(OneDimensionalTensor(Polar(1, 45)), std::nan(""));
  const PhaseTensor t = ComputePhaseTensor(no_var);
  EXPECT_TRUE(t.known);
  EXPECT_NEAR(t.value.phi_max, 45, 1e-9);
  EXPECT_TRUE(std::isnan(t.error.phi_max));
  EXPECT_TRUE(std::isnan(t.error.azimuth));
}

TEST(PhaseTensor, DimensionThresholds) {
  const struct {
    double beta, ellipticity;
    Dimensionality want;
  } cases[] = {{0, 0, Dimensionality::k1D},
               {2.9, 0.09, Dimensionality::k1D},
               {-2.9, 0.1, Dimensionality::k2D},
               {0, 0.5, Dimensionality::k2D},
               {3, 0, Dimensionality::k3D},
               {-7, 0.3, Dimensionality::k3D},
               {std::nan(""), 0, Dimensionality::kUnknown}};
  for (const auto& c : cases) {
    PhaseTensorValues v;
    v.beta = c.beta;
    v.ellipticity = c.ellipticity;
    EXPECT_EQ(ClassifyDimension(v), c.want) << c.beta << " " << c.ellipticity;
  }
  EXPECT_STREQ(DimensionalityText(Dimensionality::k3D), "3D");
}

}  // namespace
}  // namespace ss
