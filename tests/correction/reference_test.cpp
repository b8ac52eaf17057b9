// The reference curve from a layered model, on workspaces filled by hand, without the window's
// actions.
#include "correction/reference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "forward/layered_forward.h"

namespace ss {
namespace {

const DArray kThreeLayers = {0, 40, 20, 3, 100, 45, 9999};  // nmodel 5: 9999 is not read

// A sounding of n rows with periods from 1 ms up by 10^0.25 a row.
Workspace WithPeriods(int n) {
  Workspace ws;
  InitWorkspace(ws);
  ws.nfreq = n;
  for (int i = 1; i <= n; ++i) ws.period[i] = std::pow(10.0L, -3 + 0.25L * (i - 1));
  return ws;
}

// The reference curve as the window and the correction take it: the model's response at every row
// of the sounding (ComputeResponse), then the curve of count points from it.
std::optional<std::string> ReferenceOf(const Workspace& ws, const DArray& model, int nmodel,
                                       int count, ReferenceCurve& curve) {
  ModelResponse response;
  ComputeResponse(ws, model, nmodel, response);
  return ReferenceFromResponse(response, count, curve);
}

TEST(ReferenceFromResponse, UniformHalfSpaceAtEveryPeriod) {
  const Workspace ws = WithPeriods(30);
  ReferenceCurve curve;
  ASSERT_EQ(ReferenceOf(ws, {0, 37.5}, 1, 12, curve), std::nullopt);
  EXPECT_EQ(curve.count, 12);
  ASSERT_EQ(curve.period.size(), 13u);
  ASSERT_EQ(curve.rho.size(), 13u);
  ASSERT_EQ(curve.phase.size(), 13u);
  ASSERT_EQ(curve.z.size(), 13u);
  for (int i = 1; i <= 12; ++i) {
    SCOPED_TRACE(i);
    // The sounding's first periods, shortest first.
    EXPECT_EQ(curve.period[i], static_cast<double>(ws.period[i]));
    EXPECT_NEAR(curve.rho[i], 37.5, 37.5 * 1e-12);
    EXPECT_NEAR(curve.phase[i], 45, 1e-9);
    // 0.2 T |Z|^2 gives rho back, at 45 degrees.
    const double re = static_cast<double>(curve.z[i].re), im = static_cast<double>(curve.z[i].im);
    EXPECT_NEAR(0.2 * curve.period[i] * (re * re + im * im), 37.5, 37.5 * 1e-12);
    EXPECT_NEAR(std::atan2(im, re) * 180 / M_PI, 45, 1e-9);
  }
}

// The curve is the forward routine's response at those periods, bit for bit; entries of the
// model beyond nmodel (the basement's thickness) are not read.
TEST(ReferenceFromResponse, LayeredModelIsTheForwardRoutinesResponse) {
  const Workspace ws = WithPeriods(30);
  ReferenceCurve curve;
  ASSERT_EQ(ReferenceOf(ws, kThreeLayers, 5, 10, curve), std::nullopt);
  DArray rhoa, phase;
  CArray z;
  LayeredForward(10, 5, rhoa, curve.period, kThreeLayers, phase, z);
  EXPECT_EQ(curve.rho, rhoa);
  EXPECT_EQ(curve.phase, phase);
  EXPECT_EQ(curve.z, z);

  DArray no_basement_thickness = kThreeLayers;
  no_basement_thickness[6] = 0;
  ReferenceCurve other;
  ASSERT_EQ(ReferenceOf(ws, no_basement_thickness, 5, 10, other), std::nullopt);
  EXPECT_EQ(other.rho, curve.rho);
  EXPECT_EQ(other.phase, curve.phase);
}

// A slider at 0 (a sounding of fewer than three frequencies), or below, asks for no point: no
// period is looked at, and the committed curve holds none.
TEST(ReferenceFromResponse, CountOfZeroOrBelowGivesNoPoint) {
  for (const int count : {0, -3}) {
    SCOPED_TRACE(count);
    Workspace ws = WithPeriods(2);
    ws.period[1] = 0;
    ReferenceCurve curve;
    ASSERT_EQ(ReferenceOf(ws, kThreeLayers, 5, count, curve), std::nullopt);
    EXPECT_EQ(curve.count, count);
    EXPECT_EQ(curve.rho.size(), 1u);
    CommitReference(ws, curve);
    EXPECT_EQ(ws.nref, count);
    EXPECT_LE(ws.refz.size(), 1u);
    EXPECT_LE(ws.refrho.size(), 1u);
  }
}

// A row without a positive, finite period is refused with its number, and so is a row the
// sounding does not have; rows beyond the count are not looked at. The workspace keeps the curve
// it had.
TEST(ReferenceFromResponse, RowsWithoutAPositivePeriodAreRefused) {
  const std::string message = "TDEM curve needs positive periods: frequency ";
  const extended kInf = std::numeric_limits<extended>::infinity();
  const struct {
    extended period;  // of row 6
    int count;
    const char* refused;  // the row named, nullptr when the curve is computed
  } cases[] = {
      {0, 8, "6"},              // zero
      {-2, 8, "6"},             // negative
      {kInf, 8, "6"},           // from a frequency of 0
      {std::nanl(""), 8, "6"},  // not a number
      {-2, 6, "6"},             // the last row asked for
      {-2, 5, nullptr},         // a row not asked for
      {1, 31, "31"},            // beyond the sounding's 30 rows
      {1, 151, "31"},           // beyond the 150 rows a sounding may have
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<double>(c.period)) + " " + std::to_string(c.count));
    Workspace ws = WithPeriods(30);
    ReferenceCurve good;
    ASSERT_EQ(ReferenceOf(ws, kThreeLayers, 5, 4, good), std::nullopt);
    CommitReference(ws, good);
    ws.period[6] = c.period;
    ReferenceCurve curve;
    const auto error = ReferenceOf(ws, kThreeLayers, 5, c.count, curve);
    if (c.refused == nullptr) {
      EXPECT_EQ(error, std::nullopt);
      continue;
    }
    EXPECT_EQ(error, message + c.refused + " of the MT data is 0 or below");
    EXPECT_EQ(ws.nref, 4);
    EXPECT_EQ(ws.refrho, good.rho);
    EXPECT_EQ(ws.refz, good.z);
  }
}

// A model whose response is not a finite, positive resistivity at some period is refused with
// the first such period.
TEST(ReferenceFromResponse, ModelWithoutAFiniteCurveIsRefused) {
  const struct {
    const char* name;
    DArray model;
    int nmodel;
  } cases[] = {
      {"overflowing layer", {0, 1, 10, -100000}, 3},
      {"zero resistivity", {0, 0}, 1},
      {"negative resistivity", {0, -5}, 1},
      {"zero resistivity below", {0, 100, 0, 50}, 3},
      {"no model values", {}, 0},
  };
  const Workspace ws = WithPeriods(30);
  for (const auto& c : cases) {
    ReferenceCurve curve;
    EXPECT_EQ(ReferenceOf(ws, c.model, c.nmodel, 8, curve),
              "TDEM curve could not be computed at frequency 1: check the TDEM model")
        << c.name;
  }
}

TEST(CommitReference, ReplacesTheWorkspacesCurve) {
  Workspace ws = WithPeriods(30);
  ReferenceCurve longer, shorter;
  ASSERT_EQ(ReferenceOf(ws, kThreeLayers, 5, 10, longer), std::nullopt);
  ASSERT_EQ(ReferenceOf(ws, {0, 10}, 1, 4, shorter), std::nullopt);
  CommitReference(ws, longer);
  EXPECT_EQ(ws.nref, 10);
  EXPECT_EQ(ws.refz.size(), 11u);
  CommitReference(ws, shorter);
  EXPECT_EQ(ws.nref, 4);
  EXPECT_EQ(ws.refperiod, shorter.period);
  EXPECT_EQ(ws.refrho, shorter.rho);
  EXPECT_EQ(ws.refphs, shorter.phase);
  EXPECT_EQ(ws.refz, shorter.z);
}

}  // namespace
}  // namespace ss
