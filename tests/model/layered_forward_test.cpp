/*
 * Runs LayeredForward on layered models and checks apparent resistivity, phase and impedance
 * against closed forms, a table and limiting cases. The first two arguments count the periods and
 * the model values. Arrays are used from index 1, and the values list the resistivities from the
 * top down, then the thicknesses, so n layers take 2n - 1 values. The function sizes its outputs
 * to the period count plus one.
 */
#include "model/layered_forward.h"

#include <gtest/gtest.h>

#include <cmath>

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
    // This inverts rho_a = 0.2 T |Z|^2. For 100 ohm.m at 0.0001 s it gives 2236.07, and the real
    // part at 45 degrees is 1581.14, as in the first row of the table below.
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
    // The table starts at index 0, the outputs at 1.
    const Row& r = rows[i - 1];
    EXPECT_NEAR(rhoa[i] / r.rhoa, 1.0, 1e-5) << r.period;
    EXPECT_NEAR(phase[i], r.phase, 0.0002) << r.period;
    EXPECT_NEAR(static_cast<double>(z[i].re) / r.re_z, 1.0, 1e-5) << r.period;
  }
  // Both published roundings of the rho_a at 0.00251189 s hold.
  EXPECT_NEAR(rhoa[2] / 102.718, 1.0, 1e-5);
  // A relative 1e-5 is about 0.00103 here and the two roundings are 0.001 apart, so both checks
  // pass only for a result lying practically between them.
  EXPECT_NEAR(rhoa[2] / 102.719, 1.0, 1e-5);
}

TEST(LayeredForward, ExtremesTendToTopLayerAndBasement) {
  const DArray values = {0, 20, 500, 300};  // 20 ohm.m over 500 ohm.m, 300 m
  // The skin depth is about 503 sqrt(rho T) m: some 0.7 m in the top layer at 1e-7 s, far less
  // than its 300 m, and over 30000 km in the basement at 1e7 s, where the top layer hardly counts.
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
  // The outputs start too long, with one entry and with two, so the calls must both shrink and
  // grow them.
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
  // Entry 0 is kept from the caller, so it must match the first run's 7 and 3 for the whole arrays
  // to compare equal.
  DArray rhoa2 = {7.0}, phase2 = {3.0};
  CArray z2;
  LayeredForward(3, 5, rhoa2, periods, other, phase2, z2);
  EXPECT_EQ(rhoa, rhoa2);
  EXPECT_EQ(phase, phase2);
}

TEST(LayeredForward, NothingIsComputedWithoutALayer) {
  DArray rhoa, phase;
  CArray z;
  // With no model values the outputs are still sized for two periods, and the new entries stay 0.
  LayeredForward(2, 0, rhoa, {0, 1, 2}, {0}, phase, z);
  EXPECT_EQ(rhoa, (DArray{0, 0, 0}));
}

}  // namespace
}  // namespace ss
