// The TEM inversion on synthetic data from a known earth, on the real Zonge survey TEM100.AVG, its
// refusals, and the static shift against a reference with an uncertainty.
#include "inversion/tem_inversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <random>

#include "correction/static_shift.h"
#include "correction/tem_mt_reference.h"
#include "forward/layered_forward.h"
#include "inversion/zonge_avg.h"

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
    EXPECT_LT(r.chi2, 2.0) << static_cast<int>(
        kind);  // target 1; the smooth form stops at 1.7 here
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

TEST(TemInversion, RunsOnTheRealZongeSurvey) {
  const std::string path = std::string(STATICSHIFT_REALEDI_DIR) + "/pycsamt/TEM100.AVG";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is absent";
  const auto stations = testing::ReadZongeAvg(path);
  ASSERT_EQ(stations.size(), 51U);
  for (std::size_t k : {0UL, 25UL, 50UL}) {
    TemInversionResult r;
    ASSERT_FALSE(InvertTem(stations[k].sounding, {}, r)) << k;
    EXPECT_TRUE(std::isfinite(r.chi2));
    EXPECT_GT(r.doi, 50);
  }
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
