// Scalar shift factors over the overlap with a reference, misfits and conditioning.
#include "correction/static_shift.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ss {
namespace {

TEST(StaticShift, ReferenceIsInterpolatedInsideItsRangeOnly) {
  const std::vector<double> period = {0.001, 0.01, 0.1}, rho = {10, 100, 100};
  const auto at = InterpolateReference(
      period, rho, {0.0005, 0.001, std::sqrt(0.001 * 0.01), 0.05, 0.1, 0.2, -1});
  EXPECT_TRUE(std::isnan(at[0]));  // never extrapolated
  EXPECT_EQ(at[1], 10);
  EXPECT_NEAR(at[2], std::sqrt(10.0 * 100), 1e-12);  // halfway in log-log
  EXPECT_NEAR(at[3], 100, 1e-12);
  EXPECT_EQ(at[4], 100);
  EXPECT_TRUE(std::isnan(at[5]));
  EXPECT_TRUE(std::isnan(at[6]));
}

TEST(StaticShift, FactorIsTheMedianRatioWithAnInterval) {
  // A shift of 3 with +-10% scatter around it on alternate periods.
  std::vector<double> measured, reference;
  for (int i = 0; i < 21; ++i) {
    reference.push_back(10 + i);
    measured.push_back(3 * (10 + i) * (i % 2 == 0 ? 1.1 : 1 / 1.1));
  }
  measured.push_back(5);  // no reference there: not in the overlap
  reference.push_back(std::nan(""));
  ShiftFactor f;
  ASSERT_EQ(EstimateShift(measured, reference, kBootstrapSeed, f), std::nullopt);
  EXPECT_EQ(f.overlap, 21);
  EXPECT_NEAR(f.s, 3.3, 1e-12);  // 11 of 21 above: the median is one of them
  EXPECT_LE(f.low, f.s);
  EXPECT_GE(f.high, f.s);
  EXPECT_GE(f.low, 3 / 1.1 - 1e-12);
  EXPECT_LE(f.high, 3.3 + 1e-12);
  // The same data and seed give the same interval.
  ShiftFactor again;
  ASSERT_EQ(EstimateShift(measured, reference, kBootstrapSeed, again), std::nullopt);
  EXPECT_EQ(again.low, f.low);
  EXPECT_EQ(again.high, f.high);

  // Exact data: a point interval.
  ShiftFactor exact;
  ASSERT_EQ(EstimateShift({2, 4, 6}, {1, 2, 3}, 1, exact), std::nullopt);
  EXPECT_DOUBLE_EQ(exact.s, 2);
  EXPECT_DOUBLE_EQ(exact.low, 2);
  EXPECT_DOUBLE_EQ(exact.high, 2);
}

// Data that every resample gives the same median: the interval is the factor itself, to the
// last bit, whatever the factor (interpolating between two equal medians must give that median).
TEST(StaticShift, ExactDataGiveTheFactorAsTheirInterval) {
  for (int k = -400; k <= 400; ++k) {  // 10^-3 to 10^3, a few of which interpolated an ulp off
    const double ratio = std::pow(10.0, k / 131.0);
    const std::vector<double> reference(7, 30.0), measured(7, ratio * 30.0);
    ShiftFactor f;
    ASSERT_EQ(EstimateShift(measured, reference, kBootstrapSeed, f), std::nullopt) << k;
    EXPECT_EQ(f.low, f.s) << k;
    EXPECT_EQ(f.high, f.s) << k;
  }
}

// A factor, or an end of its interval, beyond the range of doubles is refused rather than given
// as infinity or 0; the overlap is still counted.
TEST(StaticShift, RefusesAFactorBeyondTheRangeOfNumbers) {
  struct Case {
    const char* what;
    std::vector<double> measured, reference;
  };
  const Case cases[] = {
      {"ratios above the largest double", {1e300, 1e300, 1e300}, {1e-300, 1e-300, 1e-300}},
      {"ratios below the smallest double", {1e-300, 1e-300, 1e-300}, {1e300, 1e300, 1e300}},
      {"an interval reaching beyond it", {2, 4, 6, 1e300, 1e300}, {1, 2, 3, 1e-300, 1e-300}},
  };
  for (const Case& c : cases) {
    ShiftFactor f;
    const auto error = EstimateShift(c.measured, c.reference, kBootstrapSeed, f);
    ASSERT_TRUE(error.has_value()) << c.what << ": s " << f.s << ", " << f.low << " to " << f.high;
    EXPECT_NE(error->find("beyond the range of numbers"), std::string::npos) << *error;
    EXPECT_EQ(f.overlap, static_cast<int>(c.measured.size())) << c.what;
  }
}

TEST(StaticShift, TooLittleOverlapIsRefused) {
  ShiftFactor f;
  EXPECT_EQ(EstimateShift({1, 2, 3, 4}, {1, std::nan(""), -1, 4}, 1, f).value_or(""),
            "only 2 of the sounding's periods lie within the reference's range (3 are needed)");
}

TEST(StaticShift, MisfitAndConditioning) {
  EXPECT_NEAR(Misfit({10, 100}, {100, 10}, {10, 10}), std::sqrt((0 + 1 + 1 + 0) / 4.0), 1e-15);
  EXPECT_TRUE(std::isnan(Misfit({10}, {10}, {std::nan("")})));
  // Zxy·Zyx = -100: |det| = 100 well conditioned, 5 not.
  EXPECT_FALSE(IllConditioned({complex{0, 0}, complex{10, 0}, complex{-10, 0}, complex{0, 0}}));
  EXPECT_TRUE(IllConditioned({complex{9.75, 0}, complex{10, 0}, complex{10, 0}, complex{10.5, 0}}));
  EXPECT_TRUE(IllConditioned({complex{1, 0}, complex{0, 0}, complex{0, 0}, complex{1, 0}}));
}

}  // namespace
}  // namespace ss
