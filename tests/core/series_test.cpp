/*
 * Checks the order in which a Series keeps its points, which coordinates Add refuses, and what
 * ChartLog10 returns at exact decades and outside its domain.
 */
#include "core/series.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ss {
namespace {

constexpr Rgb kBlue{0, 0, 255};
constexpr Rgb kRed{255, 0, 0};

TEST(Series, KeepsPointsInXOrderAndEqualXInAddingOrder) {
  Series s;
  s.Add(2, 20, "a", kBlue);
  // Sorted by x this becomes b (-1), d (0.5), a (2), c (2); the labels tell the two points at x =
  // 2 apart.
  s.Add(-1, 10, "b", kBlue);
  s.Add(2, 30, "c", kRed);
  s.Add(0.5, 5, "d", kBlue);
  ASSERT_EQ(s.size(), 4u);
  EXPECT_EQ(s.points()[0].label, "b");
  EXPECT_EQ(s.points()[1].label, "d");
  EXPECT_EQ(s.points()[2].label, "a");
  EXPECT_EQ(s.points()[3].label, "c");
  EXPECT_EQ(s.points()[3].color, kRed);
}

TEST(Series, RefusesNonFinitePoints) {
  Series s;
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_FALSE(s.Add(inf, 1, "", kBlue));
  EXPECT_FALSE(s.Add(1, -inf, "", kBlue));
  EXPECT_FALSE(s.Add(std::nan(""), 1, "", kBlue));
  EXPECT_EQ(s.size(), 0u);
  const auto rev = s.revision();
  // Every Add above was refused, so this clears an empty series, and the revision must still rise.
  s.Clear();
  EXPECT_GT(s.revision(), rev);
}

TEST(Series, ChartLogIsLnOverLn10) {
  EXPECT_EQ(ChartLog10(100.0L), 2.0);
  EXPECT_EQ(ChartLog10(0.01L), -2.0);
  EXPECT_TRUE(std::isinf(ChartLog10(0.0L)));
  EXPECT_TRUE(std::isnan(ChartLog10(-1.0L)));
}

}  // namespace
}  // namespace ss
