// The MT reference of a TEM model: which periods the TEM data constrain, judged by how far what
// lies below the depth of investigation, or an alternative earth that fits as well, moves the
// response.
#include "correction/tem_mt_reference.h"

#include <gtest/gtest.h>

#include <cmath>

#include "forward/layered_forward.h"

namespace ss {
namespace {

// log10 rho_a of earth at the periods.
std::vector<double> LogRhoA(const TemEarth& earth, const std::vector<double>& periods) {
  const std::size_t layers = earth.rho.size();
  DArray values(2 * layers + 1, 0.0), p(periods.size() + 1, 0.0), rhoa, phase;
  for (std::size_t i = 0; i < layers; ++i) values[1 + i] = earth.rho[i];
  for (std::size_t i = 0; i + 1 < layers; ++i) values[1 + layers + i] = earth.thickness[i];
  for (std::size_t i = 0; i < periods.size(); ++i) p[i + 1] = periods[i];
  CArray z;
  LayeredForward(static_cast<int>(periods.size()), static_cast<int>(2 * layers - 1), rhoa, p,
                 values, phase, z);
  std::vector<double> out;
  for (std::size_t i = 0; i < periods.size(); ++i) out.push_back(std::log10(rhoa[i + 1]));
  return out;
}

// The earth with everything below depth replaced by a half-space of rho.
TemEarth BelowReplaced(const TemEarth& earth, double depth, double rho) {
  TemEarth out;
  double top = 0;
  for (std::size_t i = 0; i < earth.rho.size(); ++i) {
    const double bottom = i < earth.thickness.size() ? top + earth.thickness[i] : INFINITY;
    out.rho.push_back(earth.rho[i]);
    if (bottom >= depth) {
      out.thickness.push_back(depth - top);
      break;
    }
    out.thickness.push_back(earth.thickness[i]);
    top = bottom;
  }
  out.rho.push_back(rho);
  return out;
}

// On earths with conductive and resistive covers and basements: the constrained periods are the
// shortest ones, and what lies below the depth of investigation (a basement ten times more
// conductive or more resistive than the model's there) moves their response by at most 3%.
TEST(TemMtReference, ConstrainsOnlyPeriodsThatTheEarthBelowTheDepthOfInvestigationBarelyMoves) {
  const struct {
    const char* name;
    TemEarth earth;
    double doi;
  } cases[] = {
      {"half-space", {{100}, {}}, 300},
      {"conductive cover", {{5, 300}, {60}}, 80},
      {"resistive cover over a conductor", {{2000, 3}, {300}}, 400},
      {"three layers", {{100, 10, 300}, {60, 80}}, 400},
  };
  std::vector<double> periods;
  for (int i = 0; i <= 42; ++i) periods.push_back(1e-4 * std::pow(10.0, i / 6.0));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TemModel model;
    model.earth = c.earth;
    for (double r : c.earth.rho) model.parameters.push_back(std::log(r));
    const std::size_t n = model.parameters.size();
    model.covariance.assign(n * n, 0.0);
    for (std::size_t i = 0; i < n; ++i) model.covariance[i * n + i] = 1e-4;
    model.doi = c.doi;
    TemMtReference ref;
    ASSERT_FALSE(MtReferenceFromTem(model, periods, ref));
    ASSERT_EQ(ref.below_effect.size(), periods.size());
    const std::vector<double> base = LogRhoA(c.earth, periods);
    const double below_rho = c.earth.rho.back();
    const auto conductive = LogRhoA(BelowReplaced(c.earth, c.doi, below_rho / 10), periods);
    const auto resistive = LogRhoA(BelowReplaced(c.earth, c.doi, below_rho * 10), periods);
    int constrained = 0;
    for (std::size_t i = 0; i < periods.size(); ++i) {
      EXPECT_GE(ref.below_effect[i], 0);
      EXPECT_EQ(ref.alternative_effect[i], 0);  // none given
      if (!ref.constrained[i]) continue;
      ++constrained;
      EXPECT_EQ(constrained, static_cast<int>(i) + 1) << "not the shortest periods";
      EXPECT_LT(std::abs(conductive[i] - base[i]), std::log10(1 + kMaxUnseenEffect) + 1e-9)
          << periods[i];
      EXPECT_LT(std::abs(resistive[i] - base[i]), std::log10(1 + kMaxUnseenEffect) + 1e-9)
          << periods[i];
    }
    EXPECT_GE(constrained, 3);
    EXPECT_LT(constrained, static_cast<int>(periods.size()));
  }
}

// Without a depth of investigation nothing is constrained.
TEST(TemMtReference, ConstrainsNothingWithoutADepthOfInvestigation) {
  TemModel model;
  model.earth = {{100, 10}, {50}};
  model.parameters = {std::log(100.0), std::log(10.0)};
  model.covariance = {0.01, 0, 0, 0.01};
  TemMtReference ref;
  ASSERT_FALSE(MtReferenceFromTem(model, {1e-3, 1e-2, 1e-1}, ref));
  for (std::size_t i = 0; i < 3; ++i) EXPECT_FALSE(ref.constrained[i]);
}

// An alternative earth that fits as well leaves out the periods where its response departs by more
// than 3%, and widens the uncertainty of every period by its departure.
TEST(TemMtReference, AnAlternativeThatDepartsLeavesPeriodsOutAndWidens) {
  TemModel model;
  model.earth = {{100, 10}, {50}};
  model.parameters = {std::log(100.0), std::log(10.0)};
  model.covariance = {1e-4, 0, 0, 1e-4};
  model.doi = 400;
  std::vector<double> periods;
  for (int i = 0; i <= 24; ++i) periods.push_back(1e-4 * std::pow(10.0, i / 6.0));
  TemMtReference alone, with;
  ASSERT_FALSE(MtReferenceFromTem(model, periods, alone));
  // The conductor 20% deeper: the same at the shortest periods, apart where it shows.
  model.alternatives = {{{100, 10}, {60}}};
  ASSERT_FALSE(MtReferenceFromTem(model, periods, with));
  const std::vector<double> other = LogRhoA(model.alternatives[0], periods);
  int left_out = 0;
  for (std::size_t i = 0; i < periods.size(); ++i) {
    const double departs = std::abs(other[i] - std::log10(alone.rho[i]));
    EXPECT_NEAR(with.alternative_effect[i], departs, 1e-9);
    EXPECT_NEAR(with.log10_sd[i] * with.log10_sd[i],
                alone.log10_sd[i] * alone.log10_sd[i] + departs * departs, 1e-9);
    EXPECT_EQ(with.constrained[i], alone.constrained[i] && departs <= std::log10(1.03) &&
                                       with.log10_sd[i] <= std::log10(1.03));
    left_out += alone.constrained[i] && !with.constrained[i] ? 1 : 0;
  }
  EXPECT_GT(left_out, 0);
}

// A period whose response the posterior covariance leaves uncertain by more than 3% (one standard
// deviation) is not constrained either: with 10% in ln rho of each layer none of the short periods
// is, with 1% they are. A sounding on the accuracy study's earths got 95% intervals of 0.09 to 3.1
// for a factor of 0.54 from periods where the reference was that uncertain.
TEST(TemMtReference, APeriodTheCovarianceLeavesWideIsNotConstrained) {
  std::vector<double> periods;
  for (int i = 0; i <= 12; ++i) periods.push_back(1e-4 * std::pow(10.0, i / 6.0));
  for (const double variance : {0.01, 1e-4}) {
    TemModel model;
    model.earth = {{100, 10}, {50}};
    model.parameters = {std::log(100.0), std::log(10.0)};
    model.covariance = {variance, 0, 0, variance};
    model.doi = 400;
    TemMtReference ref;
    ASSERT_FALSE(MtReferenceFromTem(model, periods, ref));
    int constrained = 0;
    for (std::size_t i = 0; i < periods.size(); ++i) {
      EXPECT_TRUE(!ref.constrained[i] || ref.log10_sd[i] <= std::log10(1.03)) << periods[i];
      constrained += ref.constrained[i] ? 1 : 0;
    }
    if (variance > 1e-3) {
      EXPECT_EQ(constrained, 0);
    } else {
      EXPECT_GE(constrained, 3);
    }
  }
}

}  // namespace
}  // namespace ss
