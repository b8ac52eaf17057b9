#include "forward/layered_forward.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <vector>

namespace ss {
namespace {

TEST(LayeredForward, UniformHalfSpace) {
  const DArray values = {0, 37.5};
  const DArray periods = {0, 1e-4, 0.1, 1, 1000};
  DArray rhoa, phase;
  CArray z;
  LayeredForward(4, 1, rhoa, periods, values, phase, z);
  ASSERT_EQ(rhoa.size(), 5u);
  ASSERT_EQ(phase.size(), 5u);
  ASSERT_EQ(z.size(), 5u);
  for (int i = 1; i <= 4; ++i) {
    EXPECT_NEAR(rhoa[i], 37.5, 37.5 * 1e-15);
    EXPECT_NEAR(phase[i], 45.0, 1e-12);
    const long double zabs = std::sqrt(5.0L * rhoa[i] / periods[i]);
    EXPECT_NEAR(static_cast<double>(z[i].re),
                static_cast<double>(zabs * std::cos(0.7853981633975L)),
                1e-12 * static_cast<double>(zabs));
    EXPECT_NEAR(static_cast<double>(z[i].im),
                static_cast<double>(zabs * std::sin(0.7853981633975L)),
                1e-12 * static_cast<double>(zabs));
  }
}

// Three layers of 100, 10 and 300 ohm.m, thicknesses 500 and 500 m, against published values.
TEST(LayeredForward, ThreeLayerReferenceValues) {
  struct Row {
    double period, rhoa, phase, re_z;
  } rows[] = {
      {0.0001, 100, 45, 1581.14},
      {0.00251189, 102.7185, 44.1718, 324.326},
      {0.0630957, 48.6288, 64.9987, 26.2362},
      {1, 33.8698, 29.3135, 11.3471},
      {10000, 289.521, 44.0025, 0.273679},
  };
  const DArray values = {0, 100, 10, 300, 500, 500};
  DArray periods = {0};
  for (const auto& r : rows) periods.push_back(r.period);
  DArray rhoa, phase;
  CArray z;
  LayeredForward(5, 5, rhoa, periods, values, phase, z);
  for (int i = 1; i <= 5; ++i) {
    const Row& r = rows[i - 1];
    EXPECT_NEAR(rhoa[i] / r.rhoa, 1.0, 1e-5) << r.period;
    EXPECT_NEAR(phase[i], r.phase, 0.0002) << r.period;
    EXPECT_NEAR(static_cast<double>(z[i].re) / r.re_z, 1.0, 1e-5) << r.period;
  }
  // Both published roundings of the rho_a at 0.00251189 s hold.
  EXPECT_NEAR(rhoa[2] / 102.718, 1.0, 1e-5);
  EXPECT_NEAR(rhoa[2] / 102.719, 1.0, 1e-5);
}

TEST(LayeredForward, ExtremesTendToTopLayerAndBasement) {
  const DArray values = {0, 20, 500, 300};  // 20 ohm.m over 500 ohm.m, 300 m
  const DArray periods = {0, 1e-7, 1e7};
  DArray rhoa, phase;
  CArray z;
  LayeredForward(2, 3, rhoa, periods, values, phase, z);
  EXPECT_NEAR(rhoa[1] / 20, 1, 1e-3);
  EXPECT_NEAR(phase[1], 45, 0.05);
  EXPECT_NEAR(rhoa[2] / 500, 1, 1e-2);
  EXPECT_NEAR(phase[2], 45, 0.5);
}

TEST(LayeredForward, SizesAndUntouchedInputs) {
  DArray rhoa(10, 7.0), phase = {3.0}, periods = {0, 1, 2, 3};
  CArray z(2);
  const DArray values = {0, 100, 10, 300, 500, 500, 9999, 12345};  // longer than needed
  const DArray values_copy = values;
  LayeredForward(0, 5, rhoa, periods, values, phase, z);
  EXPECT_EQ(rhoa.size(), 1u);
  EXPECT_EQ(rhoa[0], 7.0);  // entry 0 keeps its value
  EXPECT_EQ(phase.size(), 1u);
  EXPECT_EQ(z.size(), 1u);
  LayeredForward(3, 5, rhoa, periods, values, phase, z);
  EXPECT_EQ(rhoa.size(), 4u);
  EXPECT_EQ(values, values_copy);
  EXPECT_EQ(periods.size(), 4u);
  // The basement thickness written in the list never matters.
  DArray other = values;
  other[6] = 0;
  DArray rhoa2 = {7.0}, phase2 = {3.0};
  CArray z2;
  LayeredForward(3, 5, rhoa2, periods, other, phase2, z2);
  EXPECT_EQ(rhoa, rhoa2);
  EXPECT_EQ(phase, phase2);
}

// The recursion as first written: complex helpers only, k = (i t)^(1/2) by ComplexPower,
// exp(2ikh) by ComplexExp, every layer down to the basement.
void PlainRecursion(int n, const DArray& values, const DArray& periods, DArray& rhoa, DArray& phase,
                    CArray& z) {
  const int layers = static_cast<int>(values.size()) / 2;
  rhoa.assign(n + 1, 0);
  phase.assign(n + 1, 0);
  z.assign(n + 1, {});
  const complex one = MakeComplex(1, 0);
  for (int i = 1; i <= n; ++i) {
    const extended omega = 2.0L * kPi / periods[i];
    std::vector<complex> k(layers + 1);
    for (int m = 1; m <= layers; ++m) {
      const extended t = (1.0L / values[m] + 8.8534e-11L * omega) * (kPi * 4e-7L * omega);
      k[m] = ComplexPower(MakeComplex(0, t), MakeComplex(0.5L, 0));
    }
    complex a = one;
    for (int m = layers - 1; m >= 1; --m) {
      const complex x = ComplexMul(ComplexDiv(k[m], k[m + 1]), a);
      const complex b = ComplexDiv(ComplexSub(one, x), ComplexAdd(one, x));
      const complex y =
          ComplexMul(ComplexMul(k[m], MakeComplex(2 * values[layers + m], 0)), MakeComplex(0, 1));
      const complex x2 = ComplexMul(b, ComplexExp(y));
      a = ComplexDiv(ComplexSub(one, x2), ComplexAdd(one, x2));
    }
    const extended modulus = ComplexAbs(a);
    rhoa[i] = static_cast<double>(modulus * modulus * values[1]);
    const extended theta = ComplexPolar(a).im;
    phase[i] = static_cast<double>(45.0L - theta * 180.0L / kPi);
    const extended zabs = std::sqrt(5.0L * rhoa[i] / periods[i]);
    z[i] = MakeComplex(zabs * std::cos(0.7853981633975L - theta),
                       zabs * std::sin(0.7853981633975L - theta));
  }
}

// The routine takes shortcuts (exp, sin and cos in double, 1 - exp(2ikh) without cancellation,
// real wavenumber ratios, screened deep layers); over random models from 1 to 40 layers, with
// contrasts up to 1e6 and layers from 0.01 m to 100 km, at periods from 1e-6 to 1e6 s, it stays
// within 1e-15 of the plain recursion (4.4e-16 at worst).
TEST(LayeredForward, AgreesWithThePlainRecursion) {
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> unit(0, 1);
  double worst = 0;
  for (int model = 0; model < 300; ++model) {
    const int layers = 1 + static_cast<int>(unit(random) * 40);
    DArray values(2 * layers);
    for (int m = 1; m <= layers; ++m) values[m] = std::pow(10.0, -1 + 6 * unit(random));
    for (int m = 1; m < layers; ++m) values[layers + m] = std::pow(10.0, -2 + 7 * unit(random));
    DArray periods = {0};
    for (int i = 0; i < 60; ++i) periods.push_back(std::pow(10.0, -6 + 12 * unit(random)));
    DArray rhoa, phase, rhoa_plain, phase_plain;
    CArray z, z_plain;
    LayeredForward(60, 2 * layers - 1, rhoa, periods, values, phase, z);
    PlainRecursion(60, values, periods, rhoa_plain, phase_plain, z_plain);
    for (int i = 1; i <= 60; ++i) {
      const double zabs = static_cast<double>(ComplexAbs(z_plain[i]));
      const double differences[] = {
          std::fabs(rhoa[i] / rhoa_plain[i] - 1), std::fabs(phase[i] - phase_plain[i]) / 180,
          static_cast<double>(ComplexAbs(ComplexSub(z[i], z_plain[i]))) / zabs};
      for (const double d : differences) {
        ASSERT_LT(d, 1e-15) << "model " << model << ", period " << periods[i];
        worst = std::max(worst, d);
      }
    }
  }
  std::printf("worst relative difference from the plain recursion: %.2g\n", worst);
}

// Models that are not physical take the plain recursion, so what is not finite still shows.
TEST(LayeredForward, ModelsThatAreNotPhysicalGiveWhatThePlainRecursionGives) {
  const double inf = std::numeric_limits<double>::infinity();
  const DArray models[] = {
      {0, 0, 10, 300},     // a resistivity of 0 at the top
      {0, 100, 0, 300},    // and below it
      {0, -100, 10, 300},  // negative
      {0, 100, 10, -300},  // a negative thickness
      {0, 100, inf, 300},  // not finite
  };
  const DArray periods = {0, 1e-3, 1, 1e3, 0, -1};
  for (const DArray& values : models) {
    DArray rhoa, phase, rhoa_plain, phase_plain;
    CArray z, z_plain;
    LayeredForward(5, 3, rhoa, periods, values, phase, z);
    PlainRecursion(5, values, periods, rhoa_plain, phase_plain, z_plain);
    for (int i = 1; i <= 5; ++i) {
      SCOPED_TRACE(testing::Message() << "model " << values[1] << " " << values[2] << " "
                                      << values[3] << ", period " << periods[i]);
      EXPECT_EQ(std::isfinite(rhoa[i]), std::isfinite(rhoa_plain[i]));
      EXPECT_EQ(std::isfinite(phase[i]), std::isfinite(phase_plain[i]));
      if (std::isfinite(rhoa[i]) && std::isfinite(rhoa_plain[i])) {
        EXPECT_NEAR(rhoa[i], rhoa_plain[i], 1e-12 * std::fabs(rhoa_plain[i]));
      }
    }
  }
}

TEST(LayeredForward, NothingIsComputedWithoutALayer) {
  DArray rhoa, phase;
  CArray z;
  LayeredForward(2, 0, rhoa, {0, 1, 2}, {0}, phase, z);
  EXPECT_EQ(rhoa, (DArray{0, 0, 0}));
}

}  // namespace
}  // namespace ss
