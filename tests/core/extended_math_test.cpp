#include "core/extended_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>

namespace ss {
namespace {

constexpr extended kUlp = std::numeric_limits<extended>::epsilon();  // 2^-63

// Against the C library over the ranges the forward routine uses and across every table step
// and quadrant boundary: exp within 3 units in the last place (relative), sin and cos within 3
// units of 1 (absolute, as both are used together as one unit complex number).
TEST(ExtendedMath, AgreesWithTheLibrary) {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> unit(0, 1);
  extended worst_exp = 0, worst_trig = 0;
  for (int i = 0; i < 200000; ++i) {
    // Magnitudes from 1e-15 to 1000 (sin, cos) and 10000 (exp), both signs.
    const extended x = (i % 2 ? -1 : 1) * std::pow(10.0L, -12 + 18 * unit(random)) / 1000;
    worst_exp = std::max(worst_exp, std::fabs(Exp(10 * x) / std::exp(10 * x) - 1));
    extended s, c;
    SinCos(x, s, c);
    worst_trig = std::max({worst_trig, std::fabs(s - std::sin(x)), std::fabs(c - std::cos(x))});
  }
  for (int step = -1000; step <= 1000; ++step) {  // the reduction boundaries and just beside
    for (const extended offset : {-1e-17L, 0.0L, 1e-17L}) {
      const extended x = step * (kPi / 256) + offset;
      extended s, c;
      SinCos(x, s, c);
      worst_trig = std::max({worst_trig, std::fabs(s - std::sin(x)), std::fabs(c - std::cos(x))});
      const extended y = step * (0.6931471805599453094L / 256) + offset;
      worst_exp = std::max(worst_exp, std::fabs(Exp(y) / std::exp(y) - 1));
    }
  }
  EXPECT_LT(worst_exp, 3 * kUlp);
  EXPECT_LT(worst_trig, 3 * kUlp);
  std::printf("worst: exp %.2Lf, sin and cos %.2Lf units in the last place\n", worst_exp / kUlp,
              worst_trig / kUlp);
}

// atan against the library within 3 units in the last place (relative; 2 seen), over magnitudes
// from 1e-30 to 1e30 and across every table step and the switch to 1/x at 1.
TEST(ExtendedMath, AtanAgreesWithTheLibrary) {
  std::mt19937_64 random(9);
  std::uniform_real_distribution<double> unit(0, 1);
  extended worst = 0;
  auto check = [&worst](extended x) {
    const extended expected = std::atan(x);
    if (expected != 0) worst = std::max(worst, std::fabs(Atan(x) / expected - 1));
  };
  for (int i = 0; i < 200000; ++i)
    check((i % 2 ? -1 : 1) * std::pow(10.0L, -30 + 60 * unit(random)));
  for (int j = 0; j <= 64; ++j) {
    for (const extended offset : {-1e-18L, 0.0L, 1e-18L, 1.0L / 128, -1.0L / 128}) {
      const extended x = j / 64.0L + offset;
      check(x);
      check(-x);
      if (x != 0) check(1 / x);
    }
  }
  // Halfway between two table steps, and the numbers next to it: there the step taken depends
  // on how the argument rounds.
  for (int j = 0; j < 64; ++j) {
    const extended half = (2 * j + 1) / 128.0L;
    for (const extended x : {std::nextafter(half, 0.0L), half, std::nextafter(half, 1.0L)}) {
      check(x);
      check(1 / x);
    }
  }
  EXPECT_LT(worst, 3 * kUlp);
  std::printf("worst: atan %.2Lf units in the last place\n", worst / kUlp);
  const extended inf = std::numeric_limits<extended>::infinity();
  EXPECT_EQ(Atan(inf), std::atan(inf));
  EXPECT_EQ(Atan(-inf), std::atan(-inf));
  EXPECT_TRUE(std::isnan(Atan(std::numeric_limits<extended>::quiet_NaN())));
  EXPECT_EQ(Atan(0), 0);
  EXPECT_TRUE(std::signbit(Atan(-0.0L)));
  EXPECT_EQ(Atan(1e19L), std::atan(1e19L));
}

TEST(ExtendedMath, OutsideTheTablesTheLibraryAnswers) {
  const extended inf = std::numeric_limits<extended>::infinity();
  const extended nan = std::numeric_limits<extended>::quiet_NaN();
  EXPECT_EQ(Exp(0), 1);
  EXPECT_EQ(Exp(-inf), 0);
  EXPECT_EQ(Exp(inf), inf);
  EXPECT_TRUE(std::isnan(Exp(nan)));
  EXPECT_EQ(Exp(20000), std::exp(20000.0L));    // beyond the table: the library's overflow
  EXPECT_EQ(Exp(-20000), std::exp(-20000.0L));  // and underflow
  EXPECT_NEAR(static_cast<double>(Exp(10999) / std::exp(10999.0L)), 1, 1e-17);
  EXPECT_NEAR(static_cast<double>(Exp(-10999) / std::exp(-10999.0L)), 1, 1e-17);
  for (const extended x : {inf, -inf, nan}) {
    extended s = 0, c = 0;
    SinCos(x, s, c);
    EXPECT_TRUE(std::isnan(s) && std::isnan(c)) << static_cast<double>(x);
  }
  extended s, c;
  SinCos(1e6L, s, c);
  EXPECT_EQ(s, std::sin(1e6L));
  EXPECT_EQ(c, std::cos(1e6L));
  SinCos(0, s, c);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(c, 1);
}

}  // namespace
}  // namespace ss
