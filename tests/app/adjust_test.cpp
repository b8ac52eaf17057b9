// "Adjust !" on the headless window.
#include <gtest/gtest.h>

#include <cmath>

#include "app/form_state.h"
#include "app/plot_style.h"
#include "common/edi_text.h"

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
  s.memo1.SetLines(EdiLines(rows));
  s.GetMtTensor();
  EXPECT_EQ(s.status, "");
  s.memo3.SetLines(model);
  s.LoadModel();
  EXPECT_EQ(s.status, "");
  return s;
}

void ExpectNear(complex a, complex b, double rel, const std::string& what) {
  const double scale = static_cast<double>(ComplexAbs(b));
  EXPECT_NEAR(static_cast<double>(a.re), static_cast<double>(b.re), rel * scale) << what;
  EXPECT_NEAR(static_cast<double>(a.im), static_cast<double>(b.im), rel * scale) << what;
}

// Z * B^-1 * T in plain complex 2x2 arithmetic, independent of the real forms.
struct Tensor {
  complex xx, xy, yx, yy;
};
Tensor Mul(const Tensor& a, const Tensor& b) {
  auto m = ComplexMul;
  auto add = ComplexAdd;
  return {add(m(a.xx, b.xx), m(a.xy, b.yx)), add(m(a.xx, b.xy), m(a.xy, b.yy)),
          add(m(a.yx, b.xx), m(a.yy, b.yx)), add(m(a.yx, b.xy), m(a.yy, b.yy))};
}
Tensor Inverse(const Tensor& t) {
  const complex det = ComplexSub(ComplexMul(t.xx, t.yy), ComplexMul(t.xy, t.yx));
  auto d = [&det](complex v) { return ComplexDiv(v, det); };
  auto neg = [](complex v) { return MakeComplex(-v.re, -v.im); };
  return {d(t.yy), d(neg(t.xy)), d(neg(t.yx)), d(t.xx)};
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

  // Every row, also those beyond the reference curve, gets Z(i) * B^-1 * T.
  const Tensor b{ws.zxx[k], ws.zxy[k], ws.zyx[k], ws.zyy[k]};
  const Tensor t{ws.zxx[k], ws.refz[k], MakeComplex(-ws.refz[k].re, -ws.refz[k].im), ws.zyy[k]};
  const Tensor d = Mul(Inverse(b), t);
  for (int i = 1; i <= ws.nfreq; ++i) {
    const Tensor c = Mul(Tensor{ws.zxx[i], ws.zxy[i], ws.zyx[i], ws.zyy[i]}, d);
    ExpectNear(ws.adjzxx[i], c.xx, 1e-12, "xx row " + std::to_string(i));
    ExpectNear(ws.adjzxy[i], c.xy, 1e-12, "xy row " + std::to_string(i));
    ExpectNear(ws.adjzyx[i], c.yx, 1e-12, "yx row " + std::to_string(i));
    ExpectNear(ws.adjzyy[i], c.yy, 1e-12, "yy row " + std::to_string(i));
  }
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

TEST(Adjust, MatchingTensorLeavesTheSoundingAsItIs) {
  FormState s = Ready();
  const int k = 2;
  s.ws.zxy[k] = s.ws.refz[k];
  s.ws.zyx[k] = MakeComplex(-s.ws.refz[k].re, -s.ws.refz[k].im);
  s.SelectTiePoint(k);
  s.Adjust();
  ASSERT_EQ(s.status, "");
  for (int i = 1; i <= s.ws.nfreq; ++i) {
    ExpectNear(s.ws.adjzxy[i], s.ws.zxy[i], 1e-12, "xy");
    ExpectNear(s.ws.adjzyx[i], s.ws.zyx[i], 1e-12, "yx");
    ExpectNear(s.ws.adjzxx[i], s.ws.zxx[i], 1e-12, "xx");
  }
}

// With zero diagonals the target tensor holds only the reference impedance, so a real factor on
// every measured tensor cancels between Z(i) and B^-1. (With non-zero diagonals it does not: the
// target keeps the measured diagonals, which carry the factor.)
TEST(Adjust, RealScaleOfTheSoundingCancels) {
  auto rows = HalfSpaceRows(30, 100, 1000, 0.6, 1.8);
  for (auto& r : rows) r.z[0] = r.z[1] = r.z[9] = r.z[10] = 0;
  FormState a = Ready(rows);
  for (auto& r : rows) {
    for (int c : {0, 1, 3, 4, 6, 7, 9, 10}) r.z[c] *= 7.25;
  }
  FormState b = Ready(rows);
  a.Adjust();
  b.Adjust();
  for (int i = 1; i <= 30; ++i) {
    ExpectNear(b.ws.adjzxy[i], a.ws.adjzxy[i], 1e-12, "xy");
    ExpectNear(b.ws.adjzyx[i], a.ws.adjzyx[i], 1e-12, "yx");
    ExpectNear(b.ws.adjzyy[i], a.ws.adjzyy[i], 1e-12, "yy");
  }
}

TEST(Adjust, ZeroDiagonalsNeedTheRowExchange) {
  auto rows = HalfSpaceRows(12, 100, 1000, 0.5, 2.0);
  for (auto& r : rows) r.z[0] = r.z[1] = r.z[9] = r.z[10] = 0;
  FormState s = Ready(rows, {"100 9999"});
  s.Adjust();
  ASSERT_EQ(s.status, "");
  for (int i = 1; i <= 12; ++i) {
    EXPECT_NEAR(static_cast<double>(s.ws.adjrhoxy[i]), 100, 1e-9);
    EXPECT_NEAR(static_cast<double>(s.ws.adjrhoyx[i]), 100, 1e-9);
  }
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

TEST(Adjust, TheAdjustedPhaseCurvesSurviveANewTensorRead) {
  FormState s = Ready();
  s.Adjust();
  s.GetMtTensor();
  EXPECT_EQ(s.series[SeriesId::kAdjRhoXY].size(), 0u);
  EXPECT_EQ(s.series[SeriesId::kAdjPhsXY].size(), 30u);
}

}  // namespace
}  // namespace ss
