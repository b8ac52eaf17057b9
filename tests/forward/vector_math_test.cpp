// The TEM kernel's exp and sincos against the C library's over the ranges the kernel uses them on.
#include "forward/vector_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <random>

namespace ss {
namespace {

TEST(VectorMath, AgreesWithTheLibrary) {
  constexpr double kUlp = std::numeric_limits<double>::epsilon();
  std::mt19937_64 gen(5);
  std::uniform_real_distribution<double> exp_arg(-700, 0), angle(-1e4, 1e4), small(-1, 1);
  double worst_exp = 0, worst_sincos = 0;
  for (int i = 0; i < 200000; ++i) {
    // Half the arguments near 0, where the kernel's exponents and angles mostly lie.
    const double x = i % 2 == 0 ? exp_arg(gen) : -std::abs(small(gen)) * 30;
    worst_exp = std::max(worst_exp, std::abs(vector_math::Exp(x) / std::exp(x) - 1));
    const double y = i % 2 == 0 ? angle(gen) : small(gen) * 4;
    double s = 0, c = 0;
    vector_math::SinCos(y, s, c);
    worst_sincos = std::max({worst_sincos, std::abs(s - std::sin(y)), std::abs(c - std::cos(y))});
  }
  // Where the reduction leaves a multiple of pi/2 almost exactly.
  for (int q = -2000; q <= 2000; ++q) {
    const double y = q * std::numbers::pi / 2;
    double s = 0, c = 0;
    vector_math::SinCos(y, s, c);
    worst_sincos = std::max({worst_sincos, std::abs(s - std::sin(y)), std::abs(c - std::cos(y))});
  }
  EXPECT_EQ(vector_math::Exp(0), 1.0);
  EXPECT_LT(worst_exp, 2 * kUlp);
  EXPECT_LT(worst_sincos, 2 * kUlp);
  RecordProperty("worst",
                 std::to_string(worst_exp / kUlp) + " " + std::to_string(worst_sincos / kUlp));
}

}  // namespace
}  // namespace ss
