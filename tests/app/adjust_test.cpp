// "Adjust !" on the headless window: the tie point, the curves and text it makes, and what a
// refusal leaves. The numerics of the correction are tested on their own in
// tests/correction/adjust_test.cpp.
#include <gtest/gtest.h>

#include <cmath>

#include "app/form_state.h"
#include "common/edi_text.h"
#include "common/state_helpers.h"
#include "series/plot_style.h"

namespace ss {
namespace {

using testing::EdiLines;
using testing::EdiRow;
using testing::HalfSpaceRows;

// A sounding over 100 ohm.m with xy shifted by 0.6^2 and yx by 1.8^2 in apparent resistivity,
// corrected with a two-layer model.
FormState Ready(std::vector<EdiRow> rows = HalfSpaceRows(30, 100, 1000, 0.6, 1.8),
                const TextLines& model = {"100 300", "30 9999"}) {
  FormState s;
  EXPECT_EQ(testing::ReadSounding(s, EdiLines(rows), model), "");
  return s;
}

void ExpectNear(complex a, complex b, double rel, const std::string& what) {
  const double scale = static_cast<double>(ComplexAbs(b));
  EXPECT_NEAR(static_cast<double>(a.re), static_cast<double>(b.re), rel * scale) << what;
  EXPECT_NEAR(static_cast<double>(a.im), static_cast<double>(b.im), rel * scale) << what;
}

TEST(Adjust, TiesTheSoundingToTheReferenceAtThePoint) {
  FormState s = Ready();
  s.SetReferencePoints(10);
  s.SelectTiePoint(3);
  s.Adjust();
  ASSERT_EQ(s.status, "");
  const Workspace& ws = s.ws;
  const int k = 3;
  EXPECT_EQ(ws.adjpoint, k);
  ExpectNear(ws.adjzxy[k], ws.refz[k], 1e-12, "zxy");
  ExpectNear(ws.adjzyx[k], MakeComplex(-ws.refz[k].re, -ws.refz[k].im), 1e-12, "zyx");
  ExpectNear(ws.adjzxx[k], ws.zxx[k], 1e-12, "zxx");
  ExpectNear(ws.adjzyy[k], ws.zyy[k], 1e-12, "zyy");
  EXPECT_NEAR(static_cast<double>(ws.adjrhoxy[k]) / ws.refrho[k], 1, 1e-12);
  EXPECT_NEAR(static_cast<double>(ws.adjrhoyx[k]) / ws.refrho[k], 1, 1e-12);
  EXPECT_NEAR(static_cast<double>(ws.adjphsyx[k]), static_cast<double>(ws.adjphsxy[k]) - 180, 1e-9);
  EXPECT_LT(ws.adjphsyx[k], -90);  // third quadrant, written as a negative angle
  // Every row is corrected, also those beyond the reference curve: the shifted half-space takes
  // the reference's resistivity at the tie point.
  EXPECT_NEAR(static_cast<double>(ws.adjrhoxy[30]) / ws.refrho[k], 1, 1e-12);
  EXPECT_NEAR(static_cast<double>(ws.adjrhoyx[30]) / ws.refrho[k], 1, 1e-12);

  // Eight corrected series, one point per row, in the components' colours.
  using enum SeriesId;
  for (SeriesId id :
       {kAdjRhoXX, kAdjRhoXY, kAdjRhoYX, kAdjRhoYY, kAdjPhsXX, kAdjPhsXY, kAdjPhsYX, kAdjPhsYY}) {
    EXPECT_EQ(s.series[id].size(), 30u);
  }
  EXPECT_EQ(s.series[kAdjRhoYX].points()[0].color, colors::kRed);
  EXPECT_EQ(s.series[kAdjPhsYY].points()[0].color, colors::kPurple);
  EXPECT_EQ(s.memo4.lines().size(), 120u);
}

TEST(Adjust, NoReferenceCurve) {
  for (int nfreq : {0, 2}) {
    FormState s;
    if (nfreq > 0) s = Ready(HalfSpaceRows(nfreq));
    s.memo4.SetLines({"previous"});
    const auto label = s.TiePointText();
    s.Adjust();
    EXPECT_EQ(s.status, " No TDEM model is loaded");
    EXPECT_EQ(s.memo4.lines(), TextLines{"previous"});
    EXPECT_EQ(s.TiePointText(), label);
    EXPECT_EQ(s.series[SeriesId::kAdjRhoXY].size(), 0u);
  }
}

TEST(Adjust, LabelIsPulledBackToTheSlider) {
  FormState s = Ready();
  s.SetReferencePoints(10);
  s.SelectTiePoint(8);
  s.SetReferencePoints(5);
  EXPECT_EQ(s.TiePointText(), "8");  // the slider does not touch the label
  s.Adjust();
  EXPECT_EQ(s.status, "");
  EXPECT_EQ(s.TiePointText(), "5");
  EXPECT_EQ(s.updown1.max(), 5);
  EXPECT_EQ(s.ws.adjpoint, 5);
}

TEST(Adjust, SingularTensorChangesNothing) {
  auto rows = HalfSpaceRows(30);
  for (int c = 0; c < 12; ++c) {
    if (c % 3 != 2) rows[0].z[c] = 0;  // the whole tensor of row 1 is zero
  }
  FormState s = Ready(rows);
  s.SelectTiePoint(2);
  s.Adjust();
  ASSERT_EQ(s.status, "");
  const TextLines text = s.memo4.lines();
  const auto revision = s.series[SeriesId::kAdjPhsXY].revision();
  const auto adjzxy = s.ws.adjzxy;
  s.SelectTiePoint(1);
  s.Adjust();
  EXPECT_EQ(s.status, " Unable to adjust: the MT tensor at TDEM point 1 has no inverse");
  EXPECT_EQ(s.memo4.lines(), text);
  EXPECT_EQ(s.series[SeriesId::kAdjPhsXY].revision(), revision);
  EXPECT_EQ(s.ws.adjzxy, adjzxy);
  EXPECT_EQ(s.ws.adjpoint, 2);
}

TEST(Adjust, SecondRunGivesTheSameText) {
  FormState s = Ready();
  s.Adjust();
  const TextLines first = s.memo4.lines();
  s.Adjust();
  EXPECT_EQ(s.memo4.lines(), first);
  EXPECT_EQ(s.series[SeriesId::kAdjRhoXY].size(), 30u);
}

TEST(Adjust, UndrawableRowsKeepTheirText) {
  auto rows = HalfSpaceRows(30, 100, 1000, 0.6, 1.8);
  rows[20].freq = 0;   // row 21, beyond the reference points
  rows[25].freq = -2;  // row 26
  FormState s = Ready(rows);
  s.Adjust();
  ASSERT_EQ(s.status, "");
  EXPECT_EQ(s.series[SeriesId::kAdjRhoXY].size(), 28u);
  EXPECT_EQ(s.series[SeriesId::kAdjPhsXY].size(), 28u);
  for (const auto& p : s.series[SeriesId::kAdjRhoXY].points()) EXPECT_TRUE(std::isfinite(p.y));
  // The frequency list still prints both rows.
  EXPECT_EQ(s.memo4.lines()[4].substr(12 * 6, 12), "  0.000E+000");
}

// A fault found in use: the corrected phase curves survived a new tensor read, beside another
// sounding's curves. Both corrected curves go with the sounding they were computed from.
TEST(Adjust, TheCorrectedCurvesGoWithANewTensorRead) {
  FormState s = Ready();
  s.Adjust();
  s.GetMtTensor();
  EXPECT_EQ(s.series[SeriesId::kAdjRhoXY].size(), 0u);
  EXPECT_EQ(s.series[SeriesId::kAdjPhsXY].size(), 0u);
}

}  // namespace
}  // namespace ss
