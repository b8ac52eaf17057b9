#include "distortion/distortion_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "distortion/groom_bailey.h"
#include "forward/regional_tensor.h"

namespace ss {
namespace {

constexpr double kRad = 3.14159265358979323846 / 180;

// A 1D earth's impedance at n periods: moduli falling, phases between 30 and 65 degrees.
std::vector<complex> Regional(int n) {
  std::vector<complex> z;
  for (int i = 0; i < n; ++i) {
    const double modulus = 10 * std::pow(0.8, i), phase = (47 + 18 * std::sin(0.7 * i)) * kRad;
    z.push_back(MakeComplex(modulus * std::cos(phase), modulus * std::sin(phase)));
  }
  return z;
}

DistortionReference OneDReference(const std::vector<complex>& z) {
  DistortionReference ref;
  for (const complex& c : z) ref.z.push_back(OneDimensionalTensor(c));
  return ref;
}

// C Z_reference with complex Gaussian noise of relative size noise (each part var / 2) on each
// component, scaled by its row of the tensor.
std::vector<TensorRow> Measured(const RealMatrix2& c, const DistortionReference& ref, double noise,
                                std::mt19937& random) {
  std::normal_distribution<double> normal;
  std::vector<TensorRow> rows;
  for (const Tensor& z : ref.z) {
    TensorRow row;
    row.freq = 1;
    row.z = DistortTensor(c, z);
    row.known = {true, true, true, true};
    for (std::size_t r = 0; r < 2; ++r) {
      const double size = std::hypot(
          std::hypot(static_cast<double>(row.z[2 * r].re), static_cast<double>(row.z[2 * r].im)),
          std::hypot(static_cast<double>(row.z[2 * r + 1].re),
                     static_cast<double>(row.z[2 * r + 1].im)));
      for (std::size_t j = 0; j < 2; ++j) {
        const double sd = noise * size;
        row.var[2 * r + j] = sd * sd;
        if (sd > 0) {
          row.z[2 * r + j].re += sd / std::sqrt(2.0) * normal(random);
          row.z[2 * r + j].im += sd / std::sqrt(2.0) * normal(random);
        } else {
          row.var[2 * r + j] = 1e-6;
        }
      }
    }
    rows.push_back(row);
  }
  return rows;
}

// (a - b)^T cov^-1 (a - b) for the four elements, by Gaussian elimination.
double Mahalanobis(const RealMatrix2& a, const RealMatrix2& b, const std::array<double, 16>& cov) {
  double m[4][5];
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) m[i][j] = cov[static_cast<std::size_t>(4 * i + j)];
    m[i][4] = a[static_cast<std::size_t>(i / 2)][static_cast<std::size_t>(i % 2)] -
              b[static_cast<std::size_t>(i / 2)][static_cast<std::size_t>(i % 2)];
  }
  double d[4];
  for (int i = 0; i < 4; ++i) d[i] = m[i][4];
  for (int p = 0; p < 4; ++p) {
    for (int i = p + 1; i < 4; ++i) {
      const double f = m[i][p] / m[p][p];
      for (int j = p; j < 5; ++j) m[i][j] -= f * m[p][j];
    }
  }
  double x[4];
  for (int i = 3; i >= 0; --i) {
    x[i] = m[i][4];
    for (int j = i + 1; j < 4; ++j) x[i] -= m[i][j] * x[j];
    x[i] /= m[i][i];
  }
  return d[0] * x[0] + d[1] * x[1] + d[2] * x[2] + d[3] * x[3];
}

TEST(DistortionFit, ExactDataGiveTheMatrix) {
  std::mt19937 random(1);
  const RealMatrix2 c = ComposeGroomBailey({0.4, 0.5, -0.3, 0.35});
  // 1D and 2D references (the general least squares) alike.
  DistortionReference two_d;
  for (const complex& z : Regional(12)) {
    two_d.z.push_back(TwoDimensionalTensor(z, MakeComplex(z.re * 2, z.im), 35));
  }
  for (const DistortionReference& ref : {OneDReference(Regional(12)), two_d}) {
    const auto rows = Measured(c, ref, 0, random);
    DistortionFit fit;
    ASSERT_FALSE(FitDistortion(rows, ref, {}, fit));
    for (std::size_t i = 0; i < 2; ++i) {
      for (std::size_t j = 0; j < 2; ++j) EXPECT_NEAR(fit.c[i][j], c[i][j], 1e-12);
    }
    EXPECT_EQ(fit.rows.size(), 12u);
    EXPECT_EQ(fit.dof, 8 * 12 - 4);
    EXPECT_LT(fit.chi2, 1e-12);
    EXPECT_FALSE(fit.weights_from_scatter);
    // Corrected, the sounding is the reference again.
    const auto corrected = RemoveDistortion(rows, fit.c, &fit.covariance);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_NEAR(static_cast<double>(corrected[i].z[k].re), static_cast<double>(ref.z[i][k].re),
                    1e-11);
        EXPECT_NEAR(static_cast<double>(corrected[i].z[k].im), static_cast<double>(ref.z[i][k].im),
                    1e-11);
      }
    }
  }
}

// Over many draws of 1% noise the covariance describes the scatter of C: the Mahalanobis
// distance of the truth follows chi^2 with 4 degrees of freedom (mean 4, 95% below 9.49), and
// chi^2 / dof is about 1.
TEST(DistortionFit, CovarianceDescribesTheScatter) {
  std::mt19937 random(2);
  const RealMatrix2 c = ComposeGroomBailey({2.5, -0.4, 0.2, -0.3});
  const DistortionReference ref = OneDReference(Regional(10));
  const int draws = 400;
  double sum = 0, reduced = 0;
  int inside = 0;
  for (int d = 0; d < draws; ++d) {
    DistortionFit fit;
    ASSERT_FALSE(FitDistortion(Measured(c, ref, 0.01, random), ref, {}, fit));
    const double m = Mahalanobis(fit.c, c, fit.covariance);
    sum += m;
    inside += m < 9.49;
    reduced += fit.chi2 / fit.dof;
  }
  EXPECT_NEAR(sum / draws, 4, 0.5);
  EXPECT_NEAR(static_cast<double>(inside) / draws, 0.95, 0.03);
  EXPECT_NEAR(reduced / draws, 1, 0.05);
}

// A reference wrong by the same factor at every row (a fully correlated error of log10 rho with
// standard deviation sd) moves C by the same factor: its covariance gains (ln 10 / 2 sd)^2 c c^T.
TEST(DistortionFit, ReferenceCovarianceCarriesIntoC) {
  std::mt19937 random(3);
  const RealMatrix2 c = ComposeGroomBailey({1.3, 0.1, 0.2, 0.1});
  DistortionReference ref = OneDReference(Regional(6));
  const auto rows = Measured(c, ref, 0, random);
  DistortionFit exact;
  ASSERT_FALSE(FitDistortion(rows, ref, {}, exact));
  const double sd = 0.02;
  ref.log10_rho_covariance.assign(36, sd * sd);
  DistortionFit fit;
  ASSERT_FALSE(FitDistortion(rows, ref, {}, fit));
  const double k = std::log(10.0) / 2 * sd;
  for (std::size_t i = 0; i < 4; ++i) {
    for (std::size_t j = 0; j < 4; ++j) {
      const double want = k * k * c[i / 2][i % 2] * c[j / 2][j % 2];
      EXPECT_NEAR(fit.covariance[4 * i + j] - exact.covariance[4 * i + j], want, 1e-6 * k * k);
    }
  }
}

TEST(DistortionFit, RowsUsedAndWeights) {
  std::mt19937 random(4);
  const RealMatrix2 c = ComposeGroomBailey({1, 0.2, 0.1, 0});
  const DistortionReference ref = OneDReference(Regional(8));
  auto rows = Measured(c, ref, 0.01, random);
  rows[1].known[2] = false;  // not usable
  rows[5].z[0].re = 1e30;    // an outlier the mask leaves out
  const std::vector<bool> use = {true, true, true, true, true, false, true, false};
  DistortionFit fit;
  ASSERT_FALSE(FitDistortion(rows, ref, use, fit));
  EXPECT_EQ(fit.rows, (std::vector<int>{0, 2, 3, 4, 6}));
  EXPECT_EQ(fit.row_chi2.size(), 5u);
  EXPECT_NEAR(fit.c[0][0], c[0][0], 0.02);
  // Rows of C weighted 1e16 apart are fitted all the same.
  auto uneven = Measured(c, ref, 0, random);
  for (auto& row : uneven) row.var = {1, 1, 1e-16, 1e-16};
  DistortionFit both;
  ASSERT_FALSE(FitDistortion(uneven, ref, {}, both));
  EXPECT_NEAR(both.c[1][0], c[1][0], 1e-12);
  // Without variances the components are weighted alike and C's errors come from the scatter.
  for (auto& row : rows) row.var[3] = std::nan("");
  DistortionFit scatter;
  ASSERT_FALSE(FitDistortion(rows, ref, use, scatter));
  EXPECT_TRUE(scatter.weights_from_scatter);
  EXPECT_NEAR(scatter.c[1][1], c[1][1], 0.02);
  EXPECT_GT(scatter.covariance[0], 0);
  EXPECT_LT(std::sqrt(scatter.covariance[0]), 0.02);
}

TEST(DistortionFit, Failures) {
  std::mt19937 random(5);
  const DistortionReference ref = OneDReference(Regional(4));
  const auto rows = Measured({{{1, 0}, {0, 1}}}, ref, 0.01, random);
  DistortionFit fit;
  const struct {
    std::vector<TensorRow> rows;
    DistortionReference ref;
    std::vector<bool> use;
    DistortionFailure want;
    int count;
  } cases[] = {
      {rows, OneDReference(Regional(3)), {}, DistortionFailure::kSizesDiffer, 0},
      {rows, ref, {true, true}, DistortionFailure::kSizesDiffer, 0},
      {rows, {ref.z, std::vector<double>(4, 0.0)}, {}, DistortionFailure::kSizesDiffer, 0},
      {rows, ref, {true, false, true, false}, DistortionFailure::kTooFewPeriods, 2},
      {rows, {std::vector<Tensor>(4), {}}, {}, DistortionFailure::kUndetermined, 0},
      {Measured({{{1, 1}, {1, 1}}}, ref, 0, random), ref, {}, DistortionFailure::kSingular, 0},
  };
  for (const auto& c : cases) {
    const auto error = FitDistortion(c.rows, c.ref, c.use, fit);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind, c.want);
    EXPECT_EQ(error->count, c.count);
    EXPECT_FALSE(DistortionErrorText(*error).empty());
  }
  EXPECT_EQ(DistortionErrorText({DistortionFailure::kTooFewPeriods, 1}),
            "the distortion needs at least 3 periods where the reference holds and the earth is "
            "1D; there is 1");
}

// Z' = C^-1 Z: the variance of each corrected component against the spread of Z' over draws of
// the sounding's noise and of C from its covariance.
TEST(DistortionFit, CorrectedVariancesMatchMonteCarlo) {
  const RealMatrix2 c = {{{1.2, 0.3}, {-0.4, 0.8}}};
  // C's covariance: independent, 0.01 on C11 and C22, 0.02 on C12, correlated C21 and C12.
  std::array<double, 16> cov{};
  cov[0] = 1e-4, cov[5] = 4e-4, cov[10] = 2e-4, cov[15] = 1e-4, cov[6] = cov[9] = 1e-4;
  TensorRow row;
  row.z = {MakeComplex(0.3, 0.1), MakeComplex(2, 1.5), MakeComplex(-1.2, -1),
           MakeComplex(0.2, -0.3)};
  row.known = {true, true, true, true};
  row.var = {1e-3, 2e-3, 1.5e-3, 1e-3};
  const TensorRow want = RemoveDistortion({row}, c, &cov)[0];
  const TensorRow noise_only = RemoveDistortion({row}, c, nullptr)[0];
  std::mt19937 random(6);
  std::normal_distribution<double> normal;
  // A square root of cov: the 2x2 block of (C12, C21) and the diagonal.
  const double l11 = std::sqrt(cov[5]), l21 = cov[6] / l11, l22 = std::sqrt(cov[10] - l21 * l21);
  const int draws = 40000;
  double sum2[2][4] = {};
  for (int d = 0; d < draws; ++d) {
    TensorRow noisy = row;
    for (std::size_t k = 0; k < 4; ++k) {
      const double sd = std::sqrt(row.var[k] / 2);
      noisy.z[k] =
          MakeComplex(row.z[k].re + sd * normal(random), row.z[k].im + sd * normal(random));
    }
    const double g1 = normal(random), g2 = normal(random);
    RealMatrix2 drawn = c;
    drawn[0][0] += 0.01 * normal(random);
    drawn[1][1] += 0.01 * normal(random);
    drawn[0][1] += l11 * g1;
    drawn[1][0] += l21 * g1 + l22 * g2;
    const TensorRow both = RemoveDistortion({noisy}, drawn, nullptr)[0];
    const TensorRow only = RemoveDistortion({noisy}, c, nullptr)[0];
    for (std::size_t k = 0; k < 4; ++k) {
      const double dr = static_cast<double>(both.z[k].re - want.z[k].re),
                   di = static_cast<double>(both.z[k].im - want.z[k].im);
      const double nr = static_cast<double>(only.z[k].re - want.z[k].re),
                   ni = static_cast<double>(only.z[k].im - want.z[k].im);
      sum2[0][k] += dr * dr + di * di;
      sum2[1][k] += nr * nr + ni * ni;
    }
  }
  for (std::size_t k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    EXPECT_NEAR(sum2[0][k] / draws / want.var[k], 1, 0.03);
    EXPECT_NEAR(sum2[1][k] / draws / noise_only.var[k], 1, 0.03);
    EXPECT_GT(want.var[k], noise_only.var[k]);
  }
  // An unknown component leaves unknown what needs it.
  row.known[0] = false;
  const TensorRow partial = RemoveDistortion({row}, c, &cov)[0];
  EXPECT_FALSE(partial.known[0]);
  EXPECT_FALSE(partial.known[2]);
  EXPECT_TRUE(partial.known[1]);
  EXPECT_TRUE(std::isnan(partial.var[2]));
  EXPECT_TRUE(partial.known[3]);
}

}  // namespace
}  // namespace ss
