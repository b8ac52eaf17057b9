// CorrectSite against the MT response of a TEM model with its uncertainty: the scalar factors over
// the periods the TEM data constrain, the tensor tie only at such a period, and the refusals when
// the TEM data see too shallow.
#include "correction/site_correction.h"

#include <gtest/gtest.h>

#include <cmath>

#include "forward/synth.h"

namespace ss {
namespace {

struct Site {
  std::vector<TensorRow> rows;
  SiteReference reference;
};

// A sounding over 100 / 10 / 300 ohm.m (60 and 80 m) with shifts 2.5 and 0.4, and the true model
// as the TEM model with an uncertainty of 0.02 in ln rho of each layer.
Site MakeSite(double doi) {
  const DArray model = {0, 100, 10, 300, 60, 80};
  SynthOptions o;
  o.shift_xy = 2.5;
  o.shift_yx = 0.4;
  o.high = 1e4;
  o.low = 1e-3;
  o.count = 40;
  o.noise = 1;
  Site s;
  s.rows = SynthesizeSounding(model, 5, o);
  s.reference.kind = ReferenceKind::kTemInversion;
  s.reference.tem.earth = {{100, 10, 300}, {60, 80}};
  s.reference.tem.parameters = {std::log(100.0), std::log(10.0), std::log(300.0)};
  s.reference.tem.covariance = {4e-4, 0, 0, 0, 4e-4, 0, 0, 0, 4e-4};
  s.reference.tem.doi = doi;
  return s;
}

// A fault found in use: the best tie point against a TEM model was ranked by the fit over every
// period, those its data do not constrain included (point 4, s_yx 2.59, over point 2, 2.51, truth
// 2.5), and its note gave another misfit than the correction's. The best point is constrained,
// and its misfit is the correction's misfit after.
TEST(SiteCorrection, TheBestTieAgainstATemModelIsRankedWhereItsDataHold) {
  const Site site = MakeSite(400);
  SiteOptions options;
  options.method = CorrectionMethod::kTensorAuto;
  options.points = 13;
  SiteResult r;
  ASSERT_FALSE(CorrectRows(site.rows, site.reference, options, r));
  ASSERT_GE(r.tie_point, 1);
  EXPECT_TRUE(r.constrained[static_cast<std::size_t>(r.tie_point - 1)]);
  ASSERT_EQ(r.notes.size(), 1u);
  EXPECT_EQ(r.notes[0].kind, SiteNoteKind::kTiePointChosen);
  EXPECT_DOUBLE_EQ(r.notes[0].value, r.misfit_after);
  // Every other constrained, well-conditioned point fits no better.
  for (int k = 1; k <= options.points; ++k) {
    if (!r.constrained[static_cast<std::size_t>(k - 1)]) continue;
    SiteOptions at = options;
    at.method = CorrectionMethod::kTensor;
    at.tie_point = k;
    SiteResult other;
    if (CorrectRows(site.rows, site.reference, at, other)) continue;
    EXPECT_GE(other.misfit_after, r.misfit_after - 1e-12) << k;
  }
}

TEST(SiteCorrection, TemModelGivesTheShiftsWithIntervalsOverConstrainedPeriods) {
  const Site site = MakeSite(400);
  SiteOptions options;
  options.method = CorrectionMethod::kScalar;
  SiteResult r;
  ASSERT_FALSE(CorrectRows(site.rows, site.reference, options, r));
  const double truth[2] = {2.5, 0.4};
  for (int m = 0; m < 2; ++m) {
    const ShiftFactor& f = r.factors[static_cast<std::size_t>(m)].f;
    EXPECT_NEAR(f.s / truth[m], 1, 0.03) << m;
    EXPECT_LE(f.low, truth[m]);
    EXPECT_GE(f.high, truth[m]);
    // Only constrained periods: the overlap, fewer than the sounding's periods.
    EXPECT_EQ(f.overlap, r.overlap);
    EXPECT_LT(r.overlap, static_cast<int>(site.rows.size()));
    EXPECT_GE(f.overlap, kMinOverlap);
  }
  // The tensor tie at a constrained point; at one deeper than the data see it is refused.
  options.method = CorrectionMethod::kTensor;
  options.points = 20;
  options.tie_point = 2;
  EXPECT_FALSE(CorrectRows(site.rows, site.reference, options, r));
  options.tie_point = 20;
  const auto deep = CorrectRows(site.rows, site.reference, options, r);
  ASSERT_TRUE(deep);
  EXPECT_EQ(deep->kind, SiteFailure::kTiePointUnconstrained);
  options.method = CorrectionMethod::kTensorAuto;
  ASSERT_FALSE(CorrectRows(site.rows, site.reference, options, r));
  EXPECT_TRUE(r.constrained[static_cast<std::size_t>(r.tie_point - 1)]);
}

TEST(SiteCorrection, RefusesATemModelThatSeesTooShallow) {
  const Site site = MakeSite(2);
  SiteOptions options;
  options.method = CorrectionMethod::kScalar;
  SiteResult r;
  const auto error = CorrectRows(site.rows, site.reference, options, r);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind, SiteFailure::kTooFewConstrained);
  EXPECT_NE(SiteErrorText(*error).find("depth of investigation 2 m"), std::string::npos);
  SiteReference empty = site.reference;
  empty.tem.covariance.clear();
  ASSERT_TRUE(CorrectRows(site.rows, empty, options, r));
}

// A TEM model that misses its data is no reference, whatever its covariance says: the site is
// refused with the misfit, by the scalar and the tensor methods; a model at the limit is taken.
TEST(SiteCorrection, RefusesATemModelThatMissesItsData) {
  const struct {
    double chi2;
    bool refused;
  } cases[] = {
      {0, false}, {1.0, false}, {kMaxTemMisfit, false}, {1.5 * kMaxTemMisfit, true}, {68, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chi2);
    Site site = MakeSite(400);
    site.reference.tem.chi2 = c.chi2;
    for (CorrectionMethod method : {CorrectionMethod::kScalar, CorrectionMethod::kTensor}) {
      SiteOptions options;
      options.method = method;
      options.points = 20;
      options.tie_point = 2;
      SiteResult r;
      const auto error = CorrectRows(site.rows, site.reference, options, r);
      ASSERT_EQ(error.has_value(), c.refused);
      if (!error) continue;
      EXPECT_EQ(error->kind, SiteFailure::kTemModelMisfits);
      EXPECT_NE(SiteErrorText(*error).find("the TEM inversion misses its data (chi^2/N "),
                std::string::npos)
          << SiteErrorText(*error);
      EXPECT_EQ(error->misfit, c.chi2);
    }
  }
}

// A reference so far below the sounding that the factor lies beyond the range of numbers: the
// failure names the factor, not the overlap, which is ample.
TEST(SiteCorrection, RefusesAFactorBeyondTheRangeOfNumbers) {
  const Site site = MakeSite(400);
  SiteReference tiny;
  tiny.kind = ReferenceKind::kTemResistivity;
  tiny.period = {1e-5, 1e4};
  tiny.rho = {5e-324, 5e-324};  // the least double: the sounding lies 10^325 above
  SiteOptions options;
  options.method = CorrectionMethod::kScalar;
  SiteResult r;
  const auto error = CorrectRows(site.rows, tiny, options, r);
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->kind, SiteFailure::kFactorNotPositive) << SiteErrorText(*error);
  EXPECT_EQ(r.overlap, static_cast<int>(site.rows.size()));
}

// One correction applied across rows whose rotation angles differ mixes frames: every method
// warns when the angles span more than a degree, angles 180 degrees apart being the same frame.
TEST(SiteCorrection, WarnsWhenTheRotationAnglesVary) {
  const struct {
    const char* name;
    std::vector<double> angles;  // cycled over the rows
    double spread;               // 0: no warning
  } cases[] = {
      {"all zero", {0}, 0},
      {"within a degree", {10, 10.5, 11}, 0},
      {"a real file's -168 to 15", {-168, -100, -40, 15}, 115},
      {"the same frame 180 degrees apart", {-170, 10, 10.4}, 0},
      {"NaN angles left out", {5, std::nan("")}, 0},
      {"two degrees", {0, 2}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Site site = MakeSite(400);
    for (std::size_t i = 0; i < site.rows.size(); ++i) {
      site.rows[i].zrot = c.angles[i % c.angles.size()];
    }
    for (CorrectionMethod method : {CorrectionMethod::kScalar, CorrectionMethod::kTensor}) {
      SiteOptions options;
      options.method = method;
      options.points = 10;
      options.tie_point = 3;
      SiteResult r;
      ASSERT_FALSE(CorrectRows(site.rows, site.reference, options, r));
      const SiteWarning* found = nullptr;
      for (const SiteWarning& w : r.warnings) {
        if (w.kind == SiteWarningKind::kRotationVaries) found = &w;
      }
      ASSERT_EQ(found != nullptr, c.spread > 0);
      if (found == nullptr) continue;
      EXPECT_NEAR(found->value, c.spread, 1e-9);
      EXPECT_NE(SiteWarningText(*found).find("the rotation angles vary by"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace ss
