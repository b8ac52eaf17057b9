// The gates an inversion takes and the noise of a sounding without errors, on values at the ends of
// the range of numbers, and what a sounding with too few usable gates is told.
#include "inversion/tem_gates.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "inversion/tem_inversion.h"

namespace ss {
namespace {

std::vector<double> Times(std::size_t n) {
  std::vector<double> t;
  for (std::size_t i = 0; i < n; ++i)
    t.push_back(1e-4 * std::pow(10.0, 0.1 * static_cast<double>(i)));
  return t;
}

// A decay as t^-2.5 from v0 at the first gate.
std::vector<double> Decay(const std::vector<double>& t, double v0) {
  std::vector<double> v;
  for (double x : t) v.push_back(v0 * std::pow(x / t.front(), -2.5));
  return v;
}

// Regression: a gate below about 5e-320 started the grid of the absolute noise at ln 0 = -inf,
// and the search never moved (tem-invert, correct --tem-data and the window hung).
TEST(TemGates, NoiseOfValuesAtTheEndsOfTheRangeIsFound) {
  const std::vector<double> t = Times(20);
  const std::vector<double> normal = Decay(t, 1e-6);
  struct Case {
    const char* name;
    std::vector<double> time, value;
  };
  std::vector<double> subnormal_gate = normal, all_subnormal, largest, close_times = t;
  subnormal_gate[10] = 1e-322;
  for (double v : normal) all_subnormal.push_back(v * 1e-310);
  for (double v : normal) largest.push_back(v * 1e302);
  close_times[6] = std::nextafter(close_times[5], 1.0);
  close_times[7] = std::nextafter(close_times[6], 1.0);
  const Case cases[] = {
      {"a gate of 1e-322", t, subnormal_gate},
      {"every gate subnormal", t, all_subnormal},
      {"the largest numbers", t, largest},
      {"times a rounding apart", close_times, normal},
      {"the least and the largest number",
       {1e-5, 2e-5, 3e-5, 4e-5, 5e-5, 6e-5},
       {DBL_MAX, 1e200, 1e-100, 4.9e-324, 1e-300, 2.5e-323}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TemNoise noise = EstimateTemNoise(c.time, c.value);
    EXPECT_TRUE(noise.relative >= 1e-3 && noise.relative <= 0.5) << noise.relative;
    EXPECT_TRUE(std::isfinite(noise.absolute) && noise.absolute >= 0) << noise.absolute;
  }
}

// Regression: "only 0 usable gates (4 are needed)" and nothing else; the notes that said why were
// dropped with the model.
TEST(TemGates, TooFewGatesAreToldWhy) {
  TemSounding base;
  base.setup.size = 100;
  base.time = Times(12);
  base.dbdt = Decay(base.time, 1e-6);
  struct Case {
    const char* name;
    TemSounding sounding;
    std::string why;
  };
  TemSounding negative = base, in_us = base, uncertain = base, sunk = base;
  for (double& v : negative.dbdt) v = -v;
  in_us.setup.ramp = 450;  // 450 us written as seconds
  for (double v : uncertain.dbdt) uncertain.error.push_back(0.8 * v);
  for (std::size_t i = 3; i < sunk.dbdt.size(); ++i) sunk.dbdt[i] = -1e-12;
  const Case cases[] = {
      {"dB/dt instead of -dB/dt", negative,
       "gates 1 to 12 left out: gate 1 is not positive; 12 of the 12 values are negative: they "
       "are read as -dBz/dt, positive while the field decays (a file of dB/dt has the other "
       "sign)"},
      {"a ramp in us read as s", in_us,
       "gates 1 to 12 left out: earlier than 0.333 of the ramp (450 s); is the ramp in s?"},
      {"errors above half the values", uncertain,
       "gates 1 to 12 left out: the error is above half the value"},
      {"the transient sunk after three gates", sunk,
       "gates 4 to 12 left out: gate 4 is not positive; 9 of the 12 values are negative"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemInversionResult r;
    const auto error = InvertTem(c.sounding, {}, r);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->rfind("only ", 0), 0U) << *error;
    EXPECT_NE(error->find("usable gates (4 are needed): " + c.why), std::string::npos) << *error;
  }
}

}  // namespace
}  // namespace ss
