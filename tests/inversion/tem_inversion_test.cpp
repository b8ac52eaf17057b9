// The TEM inversion on synthetic data from a known earth, on the real Zonge survey TEM100.AVG, its
// refusals, and the static shift against a reference with an uncertainty.
#include "inversion/tem_inversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <thread>

#include "common/sanitizer.h"
#include "correction/static_shift.h"
#include "correction/tem_mt_reference.h"
#include "forward/layered_forward.h"
#include "io/tem/avg_transients.h"
#include "io/tem/tem_file_kind.h"

namespace ss {
namespace {

TemSounding Synthetic(const TemEarth& earth, double noise, std::uint64_t seed) {
  TemSounding s;
  s.setup.shape = LoopShape::kSquare;
  s.setup.size = 100;
  for (int i = 0; i < 25; ++i) s.time.push_back(1e-5 * std::pow(10.0, 3.0 * i / 24));
  TemForward f;
  EXPECT_FALSE(TemForward::Prepare(s.setup, s.time, f));
  f.Response(earth, &s.dbdt, nullptr);
  std::mt19937_64 gen(seed);
  std::normal_distribution<double> normal(0, 1);
  for (double& v : s.dbdt) {
    v *= 1 + noise * normal(gen);
    s.error.push_back(noise * v);
  }
  return s;
}

TEST(TemInversion, BothFormsFitSyntheticDataAndGiveTheTrueMtResponse) {
  const TemEarth truth{{100, 10, 300}, {60, 80}};
  const TemSounding s = Synthetic(truth, 0.03, 7);
  std::vector<double> periods;
  for (int i = 0; i <= 24; ++i) periods.push_back(1e-4 * std::pow(10.0, 4.0 * i / 24));
  DArray p(periods.size() + 1, 0.0), values = {0, 100, 10, 300, 60, 80}, rhoa, phase;
  for (std::size_t i = 0; i < periods.size(); ++i) p[i + 1] = periods[i];
  CArray z;
  LayeredForward(static_cast<int>(periods.size()), 5, rhoa, p, values, phase, z);
  for (TemInversionKind kind : {TemInversionKind::kSmooth, TemInversionKind::kFewLayers}) {
    TemInversionOptions o;
    o.kind = kind;
    TemInversionResult r;
    ASSERT_FALSE(InvertTem(s, o, r));
    // Occam stalled at chi^2/N 1.7 here while it took only the jumps of the linearised problem.
    EXPECT_LT(r.chi2, kind == TemInversionKind::kSmooth ? 1.02 : 1.5) << static_cast<int>(kind);
    EXPECT_GT(r.doi, 100);
    EXPECT_EQ(r.predicted.size(), r.time.size());
    EXPECT_EQ(r.model.layers(), static_cast<int>(r.earth.rho.size()));
    TemMtReference ref;
    ASSERT_FALSE(MtReferenceFromTem(ModelOf(r), periods, ref));
    int constrained = 0;
    for (std::size_t i = 0; i < periods.size(); ++i) {
      if (!ref.constrained[i]) continue;
      ++constrained;
      // Within three standard deviations and 15% of the true MT response.
      const double err = std::log10(ref.rho[i] / rhoa[i + 1]);
      EXPECT_LT(std::abs(err), std::max(3 * ref.log10_sd[i], 0.01)) << periods[i];
      EXPECT_LT(std::abs(err), 0.06) << periods[i];
    }
    EXPECT_GT(constrained, 5);
  }
}

// The smooth form on earths with conductive and resistive layers and covers, each with three
// draws of 3% noise: every fit within 15% of the target, most at it.
TEST(TemInversion, OccamReachesTheTargetMisfit) {
  const std::vector<TemEarth> earths = {{{100, 10, 300}, {60, 80}},
                                        {{30, 100, 10, 300, 50}, {20, 50, 100, 200}},
                                        {{10, 1000}, {50}},
                                        {{1000, 20}, {100}}};
  const std::vector<std::uint64_t> seeds = {7, 8, 9};
  // Under a sanitizer, ten times slower: a conductor and a resistor between others, one draw each.
  const std::size_t earth_count = testing::kSanitized ? 2 : earths.size();
  const std::size_t seed_count = testing::kSanitized ? 1 : seeds.size();
  int at_target = 0, fits = 0;
  for (std::size_t e = 0; e < earth_count; ++e) {
    const TemEarth& earth = earths[testing::kSanitized ? 2 * e : e];
    for (std::size_t k = 0; k < seed_count; ++k) {
      const std::uint64_t seed = seeds[k];
      TemInversionResult r;
      ASSERT_FALSE(InvertTem(Synthetic(earth, 0.03, seed), {}, r));
      EXPECT_LT(r.chi2, 1.15) << earth.rho.size() << " layers, seed " << seed;
      at_target += r.chi2 <= 1.02 ? 1 : 0;
      ++fits;
    }
  }
  EXPECT_GE(at_target, fits * 2 / 3);
}

// Gates within a ramp's length of the turn-off that no layered earth explains (a receiver that
// clips the first three at the level of the fourth, as the early gates of TEM100.AVG's stations
// 380 to 480 look) are left out, and the fit reaches the target without them.
TEST(TemInversion, LeavesOutTheReceiversSettling) {
  TemSounding s;
  s.setup.shape = LoopShape::kSquare;
  s.setup.size = 200;
  s.setup.ramp = 300e-6;
  for (int i = 0; i < 25; ++i) s.time.push_back(1.2e-4 * std::pow(10.0, 2.0 * i / 24));
  TemForward f;
  ASSERT_FALSE(TemForward::Prepare(s.setup, s.time, f));
  f.Response({{50, 10, 200}, {40, 100}}, &s.dbdt, nullptr);
  std::mt19937_64 gen(3);
  std::normal_distribution<double> normal(0, 1);
  for (double& v : s.dbdt) {
    v *= 1 + 0.02 * normal(gen);
    s.error.push_back(0.03 * v);
  }
  for (int i = 0; i < 3; ++i) s.dbdt[static_cast<std::size_t>(i)] = s.dbdt[3];
  TemInversionResult r;
  ASSERT_FALSE(InvertTem(s, {}, r));
  EXPECT_LT(r.chi2, 1.1);
  EXPECT_GT(r.time.front(), s.time[0]);
  int settled = 0;
  for (const std::string& note : r.notes) settled += note.find("settling") != std::string::npos;
  EXPECT_GE(settled, 1);
}

// A sounding without errors: the noise estimated from the scatter of the gates, relative where
// the transient is strong and absolute where it has decayed, as it was drawn.
TEST(TemInversion, EstimatesTheNoiseOfASoundingWithoutErrors) {
  struct Case {
    double relative, absolute;
  };
  const Case cases[] = {{0.0, 0.0}, {0.02, 0.0}, {0.005, 2e-10}, {0.02, 1e-10}};
  std::vector<double> t;
  for (int i = 0; i < 31; ++i) t.push_back(1e-4 * std::pow(10.0, 2.0 * i / 30));
  TemSetup setup;
  setup.size = 100;
  TemForward f;
  ASSERT_FALSE(TemForward::Prepare(setup, t, f));
  std::vector<double> clean;
  f.Response({{30, 300}, {60}}, &clean, nullptr);
  for (const Case& c : cases) {
    // The median of several draws, as a single estimate scatters by a third.
    std::vector<double> rel, abs;
    for (std::uint64_t seed = 1; seed <= 9; ++seed) {
      std::mt19937_64 gen(seed);
      std::normal_distribution<double> normal(0, 1);
      std::vector<double> v;
      for (double x : clean)
        v.push_back(x * (1 + c.relative * normal(gen)) + c.absolute * normal(gen));
      std::size_t n = 0;
      while (n < v.size() && v[n] > 0) ++n;
      v.resize(n);
      const TemNoise noise = EstimateTemNoise({t.begin(), t.begin() + static_cast<long>(n)}, v);
      rel.push_back(noise.relative);
      abs.push_back(noise.absolute);
    }
    std::sort(rel.begin(), rel.end());
    std::sort(abs.begin(), abs.end());
    const double r = rel[4], a = abs[4];
    EXPECT_NEAR(r, c.relative, std::max(0.4 * c.relative, 0.004))
        << c.relative << " " << c.absolute;
    EXPECT_NEAR(a, c.absolute, std::max(0.5 * c.absolute, 3e-11))
        << c.relative << " " << c.absolute;
  }
}

TEST(TemInversion, LeavesOutNoisyGatesAndRefusesTooFew) {
  TemSounding s = Synthetic({{50}, {}}, 0.0, 1);
  s.error.clear();
  s.dbdt[20] = -1e-12;
  TemInversionResult r;
  ASSERT_FALSE(InvertTem(s, {}, r));
  EXPECT_EQ(r.time.size(), 20U);
  ASSERT_FALSE(r.notes.empty());
  EXPECT_NE(r.notes.front().find("gates 21 to 25"), std::string::npos);
  s.dbdt[3] = 0;
  EXPECT_NE(InvertTem(s, {}, r)->find("usable gates"), std::string::npos);
  TemInversionOptions bad;
  bad.mesh_layers = 10;
  EXPECT_TRUE(InvertTem(Synthetic({{50}, {}}, 0, 1), bad, r));
}

// Where the smooth model follows the noise into a wrong earth that fits better than the true
// one, a few-layer model that fits within the noise (the true earth, nearly) makes the periods
// where the two differ unconstrained: the MT reference was 7 to 25% off at periods it called
// constrained, with a standard deviation of 1%, while the few-layer fits (chi^2/N 1.5 and 1.2)
// were turned away for missing 1.1. Here no period is left that the TEM data pin down to 3%, and
// the site is refused rather than corrected wrong.
TEST(TemInversion, AFewLayerEarthWithinTheNoiseBoundsTheReference) {
  TemSounding s;
  std::vector<std::string> notes;
  ASSERT_FALSE(LoadTemTransients(
      std::string(STATICSHIFT_SOURCE_DIR) + "/tests/data/tem_resistive_cover.tem", {}, s, notes));
  ASSERT_EQ(s.time.size(), 31U);
  TemInversionResult r;
  ASSERT_FALSE(InvertTem(s, {}, r));
  EXPECT_FALSE(r.alternatives.empty());
  std::vector<double> periods;
  for (int i = 0; i < 50; ++i) periods.push_back(1e-4 * std::pow(10.0, 7.0 * i / 49));
  DArray p(periods.size() + 1, 0.0), values = {0, 2520, 36.6, 516}, rhoa, phase;
  for (std::size_t i = 0; i < periods.size(); ++i) p[i + 1] = periods[i];
  CArray z;
  LayeredForward(static_cast<int>(periods.size()), 3, rhoa, p, values, phase, z);
  TemMtReference ref;
  ASSERT_FALSE(MtReferenceFromTem(ModelOf(r), periods, ref));
  for (std::size_t i = 0; i < periods.size(); ++i) {
    if (ref.constrained[i]) {
      EXPECT_LT(std::abs(ref.rho[i] / rhoa[i + 1] - 1), 0.05) << periods[i] << " s";
    }
  }
}

TEST(TemInversion, RunsOnTheRealZongeSurvey) {
  // The stations as the program reads them, with the .mde file's units.
  const std::string path = std::string(STATICSHIFT_REALEDI_DIR) + "/pycsamt/TEM100.AVG";
  TextLines lines, mde;
  ASSERT_FALSE(LoadTemFiles(path, lines, mde)) << path;
  std::vector<AvgStationRead> stations;
  std::vector<std::string> notes;
  ASSERT_FALSE(ReadAllAvgTransients(lines, mde, {}, stations, notes));
  ASSERT_EQ(stations.size(), 51U);
  // The file gives no errors: the noise estimated from the scatter of the gates explains the
  // late gates (with a 3% floor alone these stations fitted to chi^2/N 4 to 13).
  std::vector<TemSounding> soundings;
  for (std::size_t k : {0UL, 25UL, 50UL}) {
    ASSERT_TRUE(stations[k].sounding) << stations[k].refused;
    soundings.push_back(*stations[k].sounding);
  }
  const std::vector<TemInversionOutcome> one = InvertTemMany(soundings, {}, 1);
  const std::vector<TemInversionOutcome> two = InvertTemMany(soundings, {}, 2);
  for (std::size_t k = 0; k < soundings.size(); ++k) {
    ASSERT_FALSE(one[k].error) << k;
    const TemInversionResult& r = one[k].result;
    EXPECT_LT(r.chi2, 1.5) << soundings[k].station;
    EXPECT_GT(r.doi, 50);
    EXPECT_GT(r.noise.absolute, 0);
    // In order, and the same whatever the threads.
    ASSERT_FALSE(two[k].error) << k;
    EXPECT_EQ(two[k].result.parameters, r.parameters);
    EXPECT_EQ(two[k].result.chi2, r.chi2);
  }
}

// Regression: when a thread could not start (the address space or the threads of the system
// used up), the exception unwound past the threads started and the program aborted.
TEST(TemInversion, InvertsEverySoundingOnTheThreadsThatStart) {
  std::vector<TemSounding> soundings;
  for (std::uint64_t seed = 1; seed <= 3; ++seed) {
    soundings.push_back(Synthetic({{100, 10}, {80}}, 0.03, seed));
  }
  int started = 0;
  const ThreadStart one_then_none = [&started](std::function<void()> work) {
    if (started++ > 0) {
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    }
    return std::thread(std::move(work));
  };
  const std::vector<TemInversionOutcome> alone = InvertTemMany(soundings, {}, 1);
  const std::vector<TemInversionOutcome> limited = InvertTemMany(soundings, {}, 8, one_then_none);
  ASSERT_EQ(limited.size(), soundings.size());
  for (std::size_t k = 0; k < soundings.size(); ++k) {
    ASSERT_FALSE(alone[k].error) << k;
    ASSERT_FALSE(limited[k].error) << k;
    EXPECT_EQ(limited[k].result.parameters, alone[k].result.parameters) << k;
  }
}

// Regression: a ramp of 5e-324 s gave gates' weights of 0 or infinity among subnormal numbers,
// and a model of NaN resistivities was returned as found. A ramp that short is a step.
TEST(TemInversion, ARampTooShortToMeasureIsAStep) {
  TemSounding step = Synthetic({{100, 10}, {80}}, 0.03, 4), tiny = step;
  tiny.setup.ramp = 5e-324;
  TemInversionResult a, b;
  ASSERT_FALSE(InvertTem(step, {}, a));
  ASSERT_FALSE(InvertTem(tiny, {}, b));
  EXPECT_EQ(b.parameters, a.parameters);
  for (double rho : b.earth.rho) EXPECT_TRUE(std::isfinite(rho));
}

TEST(StaticShift, TheReferenceUncertaintyWidensTheInterval) {
  std::vector<double> measured, reference;
  for (int i = 0; i < 20; ++i) {
    reference.push_back(100);
    measured.push_back(250 * (1 + 0.01 * ((i % 3) - 1)));
  }
  const std::vector<bool> all(20, true);
  std::vector<double> none(400, 0.0), full(400, 0.0);
  for (std::size_t i = 0; i < 20; ++i) {
    for (std::size_t j = 0; j < 20; ++j) full[i * 20 + j] = 0.05 * 0.05;  // one common error
  }
  ShiftFactor a, b;
  ASSERT_FALSE(EstimateShiftWithReference(measured, reference, none, all, 3, a));
  ASSERT_FALSE(EstimateShiftWithReference(measured, reference, full, all, 3, b));
  EXPECT_NEAR(a.s, 2.5, 0.03);
  EXPECT_NEAR(b.s, a.s, 1e-12);
  EXPECT_LT(a.high / a.low, 1.02);
  // A fully correlated error of 0.05 in log10: the interval spans about 10^(2 * 1.96 * 0.05).
  EXPECT_NEAR(std::log10(b.high / b.low), 2 * 1.96 * 0.05, 0.03);
  std::vector<bool> few(20, false);
  few[0] = few[1] = true;
  EXPECT_TRUE(EstimateShiftWithReference(measured, reference, full, few, 3, b));
}

}  // namespace
}  // namespace ss
