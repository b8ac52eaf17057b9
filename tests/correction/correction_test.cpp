/*
 * Checks CorrectRow, which multiplies a row's impedance tensor on the right by a 2x2 complex
 * matrix and derives variances, apparent resistivities, phases and their errors from the product.
 * Two tests use a small row and matrix whose results can be worked by hand, the second of them
 * with unknown inputs. The last takes the matrix from a whole adjustment and compares the products
 * with the tensors that adjustment left in the workspace.
 */
#include "correction/correction.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/form_state.h"
#include "common/state_helpers.h"
#include "correction/adjust.h"

namespace ss {
namespace {

TensorRow Row() {
  TensorRow r;
  r.freq = 0.5;
  r.z = {MakeComplex(1, 1), MakeComplex(2, 0), MakeComplex(3, 0), MakeComplex(0, 4)};
  r.known = {true, true, true, true};
  r.var = {0.1, 0.2, 0.3, 0.4};
  return r;
}

// C = [1+i 0.5; 2 -i].
Matrix2 C() {
  return {{{MakeComplex(1, 1), MakeComplex(0.5L, 0)}, {MakeComplex(2, 0), MakeComplex(0, -1)}}};
}

TEST(Correction, TensorAndVariancesThroughAKnownMatrix) {
  const CorrectedRow out = CorrectRow(Row(), C());
  // Worked by hand: Z' = Z C, var(Z'_rj) = var(Z_r1)|C_1j|^2 + var(Z_r2)|C_2j|^2.
  const struct {
    // In the order xx, xy, yx, yy. For xx: (1+i)(1+i) + 2*2 = 4+2i, with variance 0.1*2 + 0.2*4 =
    // 1.
    double re, im, var;
  } want[4] = {{4, 2, 0.1 * 2 + 0.2 * 4},
               {0.5, -1.5, 0.1 * 0.25 + 0.2 * 1},
               {3, 11, 0.3 * 2 + 0.4 * 4},
               {5.5, 0, 0.3 * 0.25 + 0.4 * 1}};
  for (int c = 0; c < kComponents; ++c) {
    SCOPED_TRACE(c);
    EXPECT_TRUE(out.known[c]);
    EXPECT_NEAR(static_cast<double>(out.z[c].re), want[c].re, 1e-15);
    EXPECT_NEAR(static_cast<double>(out.z[c].im), want[c].im, 1e-15);
    EXPECT_NEAR(static_cast<double>(out.var[c]), want[c].var, 1e-15);
    const double modulus = std::hypot(want[c].re, want[c].im);
    // 0.2/f |Z|^2 with f = 0.5: for xx, 0.4 * 20 = 8.
    const double rho = 0.2 / 0.5 * modulus * modulus;
    EXPECT_NEAR(static_cast<double>(out.rho[c]), rho, 1e-12 * rho);
    EXPECT_NEAR(static_cast<double>(out.phase[c]), std::atan2(want[c].im, want[c].re) * 180 / M_PI,
                1e-12);
    // Resistivity goes with the square of the modulus, so its relative error is twice that of Z.
    // The phase error is the largest angle by which an error of sqrt(var) can turn Z. For xx the
    // relative error is 1/sqrt(20) = 0.224, giving 3.58 on a resistivity of 8 and 12.9 degrees.
    const double relative = std::sqrt(want[c].var) / modulus;
    EXPECT_NEAR(static_cast<double>(out.rho_err[c]), 2 * rho * relative, 1e-12 * rho);
    EXPECT_NEAR(static_cast<double>(out.phase_err[c]), std::asin(relative) * 180 / M_PI, 1e-12);
  }
}

TEST(Correction, UnknownValuesSpreadOnlyWhereCTakesThem) {
  TensorRow row = Row();
  // The number 2 stays in row.z; only the flag says it is unknown, so the result must follow the
  // flag.
  row.known[1] = false;       // Zxy is a placeholder
  row.var[2] = std::nan("");  // var(Zyx) is a placeholder
  Matrix2 c = C();
  // Indices count from 0, so this is C_21. An exact zero must drop its term altogether, unknown
  // input included, while Z'_xy still takes Zxy through C_22 = -i.
  c[1][0] = MakeComplex(0, 0);  // Z'_xx and Z'_yx need no Z_r2
  const CorrectedRow out = CorrectRow(row, c);
  EXPECT_TRUE(out.known[0]);
  EXPECT_FALSE(out.known[1]);
  EXPECT_TRUE(std::isnan(out.rho[1]) && std::isnan(out.var[1]) && std::isnan(out.phase_err[1]));
  EXPECT_TRUE(out.known[2]);
  EXPECT_TRUE(std::isnan(out.var[2]));
  EXPECT_TRUE(std::isnan(out.rho_err[2]));
  EXPECT_TRUE(std::isnan(out.phase_err[2]));  // not 90 degrees
  EXPECT_FALSE(std::isnan(out.rho[2]));
  EXPECT_TRUE(std::isnan(out.var[3]));                           // Z'_yy takes Zyx through C_12
  EXPECT_NEAR(static_cast<double>(out.var[0]), 0.1 * 2, 1e-15);  // Z'_xx no longer takes Zxy
}

// The matrix the file records gives, row by row, the tensors "Adjust !" computed.
TEST(Correction, MatrixOfTheAdjustmentGivesItsTensors) {
  FormState s;
  // Has to succeed first: the matrix and the adj arrays compared below are its results.
  ASSERT_EQ(testing::OpenAndAdjust(s, testing::SiteEdiPath(), testing::SiteModelPath()), "");
  const Matrix2 c = CorrectionMatrix(s.ws.matrices.correction);
  for (int i = 1; i <= s.ws.nfreq; ++i) {
    TensorRow row;
    row.freq = s.ws.freq[i];
    row.z = {s.ws.zxx[i], s.ws.zxy[i], s.ws.zyx[i], s.ws.zyy[i]};
    row.known = {true, true, true, true};
    const CorrectedRow out = CorrectRow(row, c);
    const complex adj[4] = {s.ws.adjzxx[i], s.ws.adjzxy[i], s.ws.adjzyx[i], s.ws.adjzyy[i]};
    for (int k = 0; k < kComponents; ++k) {
      // The tolerance follows the modulus of the whole component, so a part that nearly cancels is
      // not held to its own tiny size.
      const double scale = static_cast<double>(ComplexAbs(adj[k]));
      EXPECT_NEAR(static_cast<double>(out.z[k].re), static_cast<double>(adj[k].re), 1e-13 * scale);
      EXPECT_NEAR(static_cast<double>(out.z[k].im), static_cast<double>(adj[k].im), 1e-13 * scale);
    }
    EXPECT_NEAR(static_cast<double>(out.rho[1]), static_cast<double>(s.ws.adjrhoxy[i]),
                1e-12 * static_cast<double>(s.ws.adjrhoxy[i]));
  }
}

}  // namespace
}  // namespace ss
