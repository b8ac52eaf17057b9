#include "core/complex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

namespace ss {
namespace {

TEST(Complex, ArithmeticFollowsTheFormulas) {
  const complex i = MakeComplex(0, 1);
  EXPECT_EQ(ComplexMul(i, i), MakeComplex(-1, 0));
  EXPECT_EQ(ComplexDiv(MakeComplex(1, 0), i), MakeComplex(0, -1));
  EXPECT_EQ(ComplexAdd(MakeComplex(1, 2), MakeComplex(3, -5)), MakeComplex(4, -3));
  EXPECT_EQ(ComplexSub(MakeComplex(1, 2), MakeComplex(3, -5)), MakeComplex(-2, 7));
  EXPECT_EQ(ComplexAbs(MakeComplex(3, 4)), 5.0L);
}

TEST(Complex, AbsAppliesNoNearZeroRule) {
  EXPECT_EQ(ComplexAbs(MakeComplex(1E-301L, 0)), 1E-301L);
}

struct PolarCase {
  extended re, im;
  extended modulus, argument;
};

TEST(Complex, PolarQuadrantsAndAxes) {
  const extended pi = kPi;
  const PolarCase cases[] = {
      {0, 0, 0, 0},
      {-1, 0, 1, pi},
      {0, -2, 2, -(pi / 2)},
      {0, 3, 3, pi / 2},
      {2, 0, 2, 0},
      {-1, -1, std::sqrt(2.0L), -3 * pi / 4},
      {-1, 1, std::sqrt(2.0L), 3 * pi / 4},
      {1, -1, std::sqrt(2.0L), -pi / 4},
  };
  for (const auto& c : cases) {
    const complex p = ComplexPolar(MakeComplex(c.re, c.im));
    EXPECT_NEAR(static_cast<double>(p.re), static_cast<double>(c.modulus), 1e-15)
        << c.re << "," << c.im;
    EXPECT_NEAR(static_cast<double>(p.im), static_cast<double>(c.argument), 1e-15)
        << c.re << "," << c.im;
  }
}

// The argument against the library's atan2 in every quadrant, steep and flat, with ratios of the
// parts from 1e-30 to 1e30: within 3 units in the last place (of the angle, or of pi where the
// angle is near it).
TEST(Complex, ArgumentAgreesWithAtan2) {
  std::mt19937_64 random(5);
  std::uniform_real_distribution<double> unit(0, 1);
  const extended ulp = std::numeric_limits<extended>::epsilon();
  extended worst = 0;
  for (int i = 0; i < 200000; ++i) {
    const extended re = (i % 2 ? -1 : 1) * std::pow(10.0L, -15 + 30 * unit(random));
    const extended im = (i / 2 % 2 ? -1 : 1) * std::pow(10.0L, -15 + 30 * unit(random));
    const extended expected = std::atan2(im, re);
    worst = std::max(worst, std::fabs(ComplexArg(MakeComplex(re, im)) - expected) /
                                std::max(std::fabs(expected), 1e-300L));
  }
  EXPECT_LT(worst, 3 * ulp);
}

TEST(Complex, PolarTreatsPartsBelow1e300AsZero) {
  const complex p = ComplexPolar(MakeComplex(1E-301L, 1));
  EXPECT_EQ(p.re, 1.0L);
  EXPECT_EQ(p.im, kPi / 2);  // exactly pi/2: the real part counts as 0
  // 1E-300 itself is used unchanged.
  const complex q = ComplexPolar(MakeComplex(1E-300L, 0));
  EXPECT_EQ(q.re, 1E-300L);
  EXPECT_EQ(q.im, 0.0L);
  const complex r = ComplexPolar(MakeComplex(-1E-301L, -1E-302L));
  EXPECT_EQ(r.re, 0.0L);
  EXPECT_EQ(r.im, 0.0L);
}

TEST(Complex, ExpLnPower) {
  const complex e = ComplexExp(MakeComplex(0, kPi));
  EXPECT_NEAR(static_cast<double>(e.re), -1.0, 1e-18);
  EXPECT_NEAR(static_cast<double>(e.im), 0.0, 1e-18);
  const complex l = ComplexLn(MakeComplex(-std::exp(2.0L), 0));
  EXPECT_NEAR(static_cast<double>(l.re), 2.0, 1e-18);
  EXPECT_EQ(l.im, kPi);
  const complex p = ComplexPower(MakeComplex(0, 1), MakeComplex(2, 0));
  EXPECT_NEAR(static_cast<double>(p.re), -1.0, 1e-18);
  EXPECT_NEAR(static_cast<double>(p.im), 0.0, 1e-18);
  // Square root through the principal logarithm: (0 + 4i)^0.5 = sqrt(4) * e^(i pi/4).
  const complex s = ComplexPower(MakeComplex(0, 4), MakeComplex(0.5L, 0));
  EXPECT_NEAR(static_cast<double>(s.re), std::sqrt(2.0), 1e-15);
  EXPECT_NEAR(static_cast<double>(s.im), std::sqrt(2.0), 1e-15);
}

}  // namespace
}  // namespace ss
