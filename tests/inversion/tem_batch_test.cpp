// InvertTemMany on several threads at once: the outcomes in the order of the soundings and the
// same as on one thread. Built apart from the other tests, on the inversion alone, so that the
// ThreadSanitizer build (preset tsan, run by scripts/test) builds and runs only this.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "inversion/tem_inversion.h"

namespace ss {
namespace {

// Transients of earth at 16 gates from 10 us to 10 ms under a 100 m square loop, with 3% noise.
TemSounding Synthetic(const TemEarth& earth, std::uint64_t seed) {
  TemSounding s;
  s.station = std::to_string(seed);
  s.setup.shape = LoopShape::kSquare;
  s.setup.size = 100;
  for (int i = 0; i < 16; ++i) s.time.push_back(1e-5 * std::pow(10.0, 3.0 * i / 15));
  TemForward f;
  EXPECT_FALSE(TemForward::Prepare(s.setup, s.time, f));
  f.Response(earth, &s.dbdt, nullptr);
  std::mt19937_64 gen(seed);
  std::normal_distribution<double> normal(0, 1);
  for (double& v : s.dbdt) {
    v *= 1 + 0.03 * normal(gen);
    s.error.push_back(0.03 * v);
  }
  return s;
}

TEST(InvertTemMany, TheSameOnAnyNumberOfThreads) {
  const std::vector<TemSounding> soundings = {Synthetic({{100, 10, 300}, {60, 80}}, 1),
                                              Synthetic({{10, 1000}, {50}}, 2),
                                              Synthetic({{1000, 20}, {100}}, 3)};
  TemInversionOptions options;
  options.mesh_layers = 20;
  const std::vector<TemInversionOutcome> one = InvertTemMany(soundings, options, 1);
  const std::vector<TemInversionOutcome> three = InvertTemMany(soundings, options, 3);
  ASSERT_EQ(one.size(), soundings.size());
  ASSERT_EQ(three.size(), soundings.size());
  for (std::size_t k = 0; k < soundings.size(); ++k) {
    ASSERT_FALSE(one[k].error) << *one[k].error;
    ASSERT_FALSE(three[k].error) << *three[k].error;
    EXPECT_EQ(three[k].result.parameters, one[k].result.parameters) << k;
    EXPECT_EQ(three[k].result.chi2, one[k].result.chi2) << k;
    EXPECT_EQ(three[k].result.notes, one[k].result.notes) << k;
  }
  // In the order of the soundings: each its own earth.
  EXPECT_NE(one[0].result.parameters, one[1].result.parameters);
  EXPECT_NE(one[1].result.parameters, one[2].result.parameters);
}

}  // namespace
}  // namespace ss
