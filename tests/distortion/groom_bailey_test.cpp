#include "distortion/groom_bailey.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ss {
namespace {

TEST(GroomBailey, FormGivesTheMatrixBack) {
  const GroomBailey cases[] = {{1, 0, 0, 0},        {0.3, 0.5, -0.5, 0.4}, {3, -0.5, 0.5, -0.4},
                               {1.7, 0.2, 0.1, 0},  {0.8, 0, 0.45, 0.3},   {2.2, 1.5, 0.9, -0.9},
                               {1, -1.7, -0.2, 0.1}};
  for (const GroomBailey& p : cases) {
    SCOPED_TRACE(p.gain + p.twist + p.shear + p.anisotropy);
    const RealMatrix2 c = ComposeGroomBailey(p);
    GroomBaileyForm form;
    ASSERT_FALSE(DecomposeGroomBailey(c, nullptr, form));
    EXPECT_NEAR(form.value.gain, p.gain, 1e-12 * p.gain);
    EXPECT_NEAR(form.value.twist, p.twist, 1e-12);
    EXPECT_NEAR(form.value.shear, p.shear, 1e-12);
    EXPECT_NEAR(form.value.anisotropy, p.anisotropy, 1e-12);
    EXPECT_NEAR(form.twist_deg, std::atan(p.twist) * 180 / 3.14159265358979323846, 1e-9);
    EXPECT_TRUE(std::isnan(form.error.gain));
  }
  // The twist alone is a rotation by its angle, the shear alone symmetric.
  const RealMatrix2 twist = ComposeGroomBailey({2, 0.5, 0, 0});
  EXPECT_NEAR(twist[0][0] * twist[0][0] + twist[1][0] * twist[1][0], 4, 1e-12);
  EXPECT_NEAR(twist[0][1], -twist[1][0], 1e-12);
  const RealMatrix2 shear = ComposeGroomBailey({1, 0, 0.3, 0});
  EXPECT_NEAR(shear[0][1], shear[1][0], 1e-12);
}

// Near C = g I: dg = (dC11 + dC22) / 2, ds = (dC11 - dC22) / (2g), dt = (dC21 - dC12) / (2g),
// de = (dC21 + dC12) / (2g); with independent errors sigma on each element, sigma / sqrt 2 and
// sigma / (sqrt 2 g).
TEST(GroomBailey, ErrorsNearAScaledIdentity) {
  const double g = 2, sigma = 0.01;
  std::array<double, 16> cov{};
  for (int k = 0; k < 4; ++k) cov[static_cast<std::size_t>(5 * k)] = sigma * sigma;
  GroomBaileyForm form;
  ASSERT_FALSE(DecomposeGroomBailey({{{g, 0}, {0, g}}}, &cov, form));
  EXPECT_NEAR(form.error.gain, sigma / std::sqrt(2.0), 1e-7);
  for (const double e : {form.error.twist, form.error.shear, form.error.anisotropy}) {
    EXPECT_NEAR(e, sigma / (std::sqrt(2.0) * g), 1e-7);
  }
}

TEST(GroomBailey, NoForm) {
  GroomBaileyForm form;
  EXPECT_EQ(DecomposeGroomBailey({{{1, 0}, {0, -1}}}, nullptr, form), GroomBaileyFailure::kNoForm);
  EXPECT_EQ(DecomposeGroomBailey({{{1, 2}, {2, 1}}}, nullptr, form), GroomBaileyFailure::kNoForm);
  EXPECT_EQ(DecomposeGroomBailey({{{0, 0}, {0, 0}}}, nullptr, form), GroomBaileyFailure::kNoForm);
  EXPECT_EQ(DecomposeGroomBailey({{{NAN, 0}, {0, 1}}}, nullptr, form),
            GroomBaileyFailure::kNotFinite);
}

}  // namespace
}  // namespace ss
