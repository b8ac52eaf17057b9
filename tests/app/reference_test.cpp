// "Get TDEM model" and the slider on the headless window: the slider's range, the curve drawn,
// and what a refused model or period leaves. The curve's numerics are tested on their own in
// tests/correction/reference_test.cpp.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/form_state.h"
#include "common/edi_text.h"
#include "common/state_snapshot.h"
#include "common/temp_dir.h"
#include "correction/reference.h"
#include "forward/layered_forward.h"
#include "series/plot_style.h"

namespace ss {
namespace {

using testing::EdiLines;
using testing::HalfSpaceRows;

const TextLines kModel = {"40 100", "20 45", "3 9999"};

FormState WithSounding(int nfreq) {
  FormState s;
  s.memo1.SetLines(EdiLines(HalfSpaceRows(nfreq)));
  s.GetMtTensor();
  EXPECT_EQ(s.status, "");
  return s;
}

// The model's response is computed once per action that changes the model or the periods, and
// every slider move takes the curve from there.
TEST(Reference, TheModelsResponseIsComputedOncePerAction) {
  FormState s = WithSounding(30);
  s.memo3.SetLines(kModel);
  long before = ResponsesComputed();
  ASSERT_TRUE(s.LoadModel().ok);
  EXPECT_EQ(ResponsesComputed() - before, 1);
  before = ResponsesComputed();
  for (const int points : {7, 2, 10, 4}) ASSERT_TRUE(s.SetReferencePoints(points).ok);
  EXPECT_EQ(ResponsesComputed() - before, 0);
  // Another sounding: its periods need the response anew, once.
  s.memo1.SetLines(EdiLines(HalfSpaceRows(24)));
  before = ResponsesComputed();
  ASSERT_TRUE(s.GetMtTensor().ok);
  EXPECT_EQ(ResponsesComputed() - before, 1);
  // and the curve is the forward routine's at the new periods.
  DArray rhoa, phase;
  CArray z;
  LayeredForward(s.ws.nref, 5, rhoa, s.ws.refperiod, s.ws.model, phase, z);
  EXPECT_EQ(s.ws.refrho, rhoa);
  EXPECT_EQ(s.ws.refperiod[1], static_cast<double>(s.ws.period[1]));
}

TEST(Reference, ThirtyFrequenciesThenModel) {
  FormState s = WithSounding(30);
  s.memo3.SetLines(kModel);
  s.LoadModel();
  EXPECT_EQ(s.status, "");
  EXPECT_EQ(s.ws.nmodel, 5);
  EXPECT_EQ(s.ws.model, (DArray{0, 40, 20, 3, 100, 45, 9999}));
  EXPECT_EQ(s.trackbar1.min(), 1);
  EXPECT_EQ(s.trackbar1.max(), 10);
  EXPECT_EQ(s.trackbar1.position(), 4);
  EXPECT_EQ(s.ws.nref, 4);
  EXPECT_EQ(s.ws.refz.size(), 5u);
  EXPECT_EQ(s.updown1.min(), 1);
  EXPECT_EQ(s.updown1.max(), 4);
  EXPECT_TRUE(s.button2_enabled);
  const auto& pts = s.series[SeriesId::kReference].points();
  ASSERT_EQ(pts.size(), 4u);
  // The first four periods of the file, shortest first; labels are the point numbers.
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(s.ws.refperiod[i], static_cast<double>(s.ws.period[i]));
    EXPECT_EQ(pts[i - 1].label, std::to_string(i));
    EXPECT_EQ(pts[i - 1].color, colors::kBlack);
  }
  // The values are the forward routine's at those periods.
  DArray rhoa, phase;
  CArray z;
  LayeredForward(4, 5, rhoa, s.ws.refperiod, s.ws.model, phase, z);
  EXPECT_EQ(s.ws.refrho, rhoa);
  EXPECT_EQ(s.ws.refphs, phase);

  s.SetReferencePoints(10);
  EXPECT_EQ(s.series[SeriesId::kReference].size(), 10u);
  EXPECT_EQ(s.updown1.max(), 10);
  const auto revision = s.series[SeriesId::kReference].revision();
  const auto before = s.series[SeriesId::kReference].points();
  s.ComputeReferenceCurve();
  EXPECT_GT(s.series[SeriesId::kReference].revision(), revision);
  ASSERT_EQ(s.series[SeriesId::kReference].size(), before.size());
  for (std::size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(s.series[SeriesId::kReference].points()[i].y, before[i].y);
  }
}

TEST(Reference, ModelFirstThenSounding) {
  FormState s;
  s.memo3.SetLines(kModel);
  s.LoadModel();
  // Nothing to compute the curve at yet: it says so rather than seem to do nothing.
  EXPECT_EQ(s.status,
            " TDEM model read; press \"Get MT  tensor\" to compute its curve at the sounding's "
            "periods");
  EXPECT_EQ(s.ws.nmodel, 5);
  EXPECT_EQ(s.trackbar1.max(), 10);  // left alone
  EXPECT_EQ(s.trackbar1.position(), 0);
  EXPECT_FALSE(s.button2_enabled);
  s.ComputeReferenceCurve();
  EXPECT_EQ(s.status, " TDEM curve need frequency data from MT");

  s.memo1.SetLines(EdiLines(HalfSpaceRows(30)));
  s.GetMtTensor();
  EXPECT_EQ(s.trackbar1.min(), 1);
  EXPECT_EQ(s.trackbar1.max(), 10);
  EXPECT_EQ(s.ws.nref, s.trackbar1.position());
  EXPECT_TRUE(s.button2_enabled);
  // Computed at once at the slider's position, at this sounding's periods.
  EXPECT_EQ(s.series[SeriesId::kReference].size(), 1u);
  EXPECT_EQ(s.ws.refperiod[1], static_cast<double>(s.ws.period[1]));
  s.SetReferencePoints(6);
  EXPECT_EQ(s.status, "");
  EXPECT_EQ(s.series[SeriesId::kReference].size(), 6u);
}

// Regression: "Adjust !" corrected the previous sounding after another EDI file was accepted (or
// tidied) while the new text was on screen; and it was enabled without a reference curve.
TEST(Reference, AdjustWaitsForTheNewTextToBeRead) {
  const testing::TempDir tmp;
  const std::string first = tmp.Write("first.edi", EdiLines(HalfSpaceRows(30)));
  const std::string second = tmp.Write("second.edi", EdiLines(HalfSpaceRows(30, 10, 100)));
  FormState s;
  ASSERT_TRUE(s.OpenEdiFile(first).ok);
  ASSERT_TRUE(s.GetMtTensor().ok);
  s.memo3.SetLines(kModel);
  ASSERT_TRUE(s.LoadModel().ok);
  ASSERT_TRUE(s.button2_enabled);
  ASSERT_TRUE(s.Adjust().ok);
  EXPECT_EQ(s.output_label, "first.edi, tied at TDEM point 1 of 4");

  ASSERT_TRUE(s.OpenEdiFile(second).ok);
  EXPECT_FALSE(s.button2_enabled);  // until "Get MT  tensor" has read it
  s.memo1.SetLines({"not an EDI text"});
  EXPECT_FALSE(s.GetMtTensor().ok);
  EXPECT_FALSE(s.button2_enabled);
  EXPECT_EQ(s.output_label, "");  // the blocks of first.edi went with it
  ASSERT_TRUE(s.OpenEdiFile(second).ok);
  ASSERT_TRUE(s.GetMtTensor().ok);
  EXPECT_TRUE(s.button2_enabled);
  s.SelectTiePoint(2);
  ASSERT_TRUE(s.Adjust().ok);
  EXPECT_EQ(s.output_label, "second.edi, tied at TDEM point 2 of 4");

  // Model first, then the sounding: the curve is computed when the sounding is read, and only
  // then is "Adjust !" enabled.
  FormState m;
  ASSERT_TRUE(m.OpenEdiFile(first).ok);
  m.memo3.SetLines(kModel);
  ASSERT_TRUE(m.LoadModel().ok);
  EXPECT_NE(m.status.find("press \"Get MT  tensor\""), std::string::npos);
  EXPECT_FALSE(m.button2_enabled);
  ASSERT_TRUE(m.GetMtTensor().ok);
  EXPECT_TRUE(m.button2_enabled);
  EXPECT_GT(m.series[SeriesId::kReference].size(), 0u);
  EXPECT_TRUE(m.Adjust().ok) << m.status;
}

// Regression: "Adjust !" after a second sounding was read used the reference curve computed at
// the first sounding's periods.
TEST(Reference, ANewSoundingGetsItsOwnReferenceCurve) {
  FormState s;
  s.memo1.SetLines(EdiLines(HalfSpaceRows(30, 100, 1000)));
  ASSERT_TRUE(s.GetMtTensor().ok);
  s.memo3.SetLines(kModel);
  ASSERT_TRUE(s.LoadModel().ok);
  ASSERT_TRUE(s.SetReferencePoints(6).ok);
  s.memo1.SetLines(EdiLines(HalfSpaceRows(30, 100, 10)));  // periods 100 times longer
  ASSERT_TRUE(s.GetMtTensor().ok);
  EXPECT_EQ(s.ws.nref, 6);
  for (int k = 1; k <= s.ws.nref; ++k)
    EXPECT_EQ(s.ws.refperiod[k], static_cast<double>(s.ws.period[k])) << k;
  EXPECT_EQ(s.series[SeriesId::kReference].size(), 6u);
  EXPECT_TRUE(s.button2_enabled);
  // The adjustment ties this sounding to the model's response at its own period.
  s.SelectTiePoint(3);
  ASSERT_TRUE(s.Adjust().ok) << s.status;
  EXPECT_NEAR(static_cast<double>(s.ws.adjrhoxy[3]), static_cast<double>(s.ws.refrho[3]),
              1e-9 * static_cast<double>(s.ws.refrho[3]));
}

TEST(Reference, SmallSoundings) {
  struct Case {
    int nfreq, max, position;
  } cases[] = {{9, 3, 3}, {2, 0, 0}, {1, 0, 0}, {3, 1, 1}};
  for (const auto& c : cases) {
    FormState s = WithSounding(c.nfreq);
    s.memo3.SetLines(kModel);
    s.LoadModel();
    EXPECT_EQ(s.status, "") << c.nfreq;
    EXPECT_EQ(s.trackbar1.max(), c.max) << c.nfreq;
    EXPECT_EQ(s.trackbar1.min(), c.max == 0 ? 0 : 1) << c.nfreq;
    EXPECT_EQ(s.trackbar1.position(), c.position) << c.nfreq;
    EXPECT_EQ(s.ws.nref, c.position);
    EXPECT_EQ(static_cast<int>(s.series[SeriesId::kReference].size()), c.position);
    EXPECT_EQ(s.updown1.max(), c.position);
    EXPECT_TRUE(s.button2_enabled);
  }
}

TEST(Reference, NoModelMessage) {
  FormState s = WithSounding(30);
  s.ComputeReferenceCurve();
  EXPECT_EQ(s.status, " No TDEM model is loaded");
  EXPECT_EQ(s.series[SeriesId::kReference].size(), 0u);
}

TEST(Reference, FailedModelReadKeepsEverything) {
  FormState s = WithSounding(30);
  s.memo3.SetLines(kModel);
  s.LoadModel();
  s.SetReferencePoints(7);
  const auto points = s.series[SeriesId::kReference].points().size();
  for (const TextLines& bad : {TextLines{"40 100m", "3 9999"}, TextLines{"7"}, TextLines{}}) {
    s.memo3.SetLines(bad);
    s.LoadModel();
    EXPECT_NE(s.status, "");
    EXPECT_EQ(s.ws.model, (DArray{0, 40, 20, 3, 100, 45, 9999}));
    EXPECT_EQ(s.trackbar1.position(), 7);
    EXPECT_EQ(s.series[SeriesId::kReference].size(), points);
  }
}

TEST(Reference, SecondModelReplacesTheFirstAndClearsCorrectedCurves) {
  FormState s = WithSounding(30);
  s.memo3.SetLines(kModel);
  s.LoadModel();
  for (int i = 0; i < kSeriesCount; ++i) s.series.at(i).Add(0, 0, "", colors::kBlack);
  s.memo3.SetLines({"10 9999"});
  s.LoadModel();
  EXPECT_EQ(s.ws.model, (DArray{0, 10, 9999}));
  EXPECT_EQ(s.ws.nmodel, 1);
  using enum SeriesId;
  for (SeriesId id :
       {kAdjRhoXX, kAdjRhoXY, kAdjRhoYX, kAdjRhoYY, kAdjPhsXX, kAdjPhsXY, kAdjPhsYX, kAdjPhsYY}) {
    EXPECT_EQ(s.series[id].size(), 0u);
  }
  EXPECT_EQ(s.series[kRhoXY].size(), 31u);  // measured curves untouched
  for (const auto& p : s.series[kReference].points()) EXPECT_DOUBLE_EQ(p.y, 1.0);  // 10 ohm.m
}

// Values the forward routine cannot take are refused before anything changes.
TEST(Reference, NonPositiveResistivityOrPeriodIsRefused) {
  FormState s = WithSounding(30);
  s.memo3.SetLines({"40 100", "0 45", "3 9999"});
  s.LoadModel();
  EXPECT_EQ(s.status, " TDEM model: the resistivity of layer 2 is 0 or below");
  EXPECT_EQ(s.ws.nmodel, 0);
  EXPECT_FALSE(s.button2_enabled);
  EXPECT_EQ(s.trackbar1.max(), 10);

  // A thickness of 0 or below gave a flat curve without a word; the basement's is not used.
  for (const auto& [model, message] : std::vector<std::pair<TextLines, std::string>>{
           {{"100 -50000", "3 9999"}, " TDEM model: the thickness of layer 1 is 0 or below"},
           {{"100 50", "10 0", "3 9999"}, " TDEM model: the thickness of layer 2 is 0 or below"},
       }) {
    FormState m = WithSounding(30);
    m.memo3.SetLines(model);
    const testing::StateSnapshot before(m);
    EXPECT_FALSE(m.LoadModel().ok);
    EXPECT_EQ(m.status, message);
    EXPECT_EQ(testing::StateSnapshot(m).ChangedSince(before), "");
  }
  FormState basement = WithSounding(30);
  basement.memo3.SetLines({"100 50", "3 0"});
  EXPECT_TRUE(basement.LoadModel().ok) << basement.status;

  auto rows = HalfSpaceRows(30);
  rows[5].freq = 0;  // row 6
  FormState t;
  t.memo1.SetLines(EdiLines(rows));
  t.GetMtTensor();
  ASSERT_EQ(t.status, "");
  t.memo3.SetLines(kModel);
  t.LoadModel();  // position 4: rows 1..4 are fine
  EXPECT_EQ(t.status, "");
  EXPECT_EQ(t.ws.nref, 4);
  t.SetReferencePoints(8);
  EXPECT_EQ(t.status,
            " TDEM curve needs positive periods: frequency 6 of the MT data is 0 or below");
  EXPECT_EQ(t.ws.nref, 4);
  EXPECT_EQ(t.series[SeriesId::kReference].size(), 4u);
  EXPECT_EQ(t.updown1.max(), 4);
  for (const auto& p : t.series[SeriesId::kReference].points()) EXPECT_TRUE(std::isfinite(p.y));

  rows[5].freq = 100;
  rows[1].freq = -5;  // row 2, inside the first four
  FormState u;
  u.memo1.SetLines(EdiLines(rows));
  u.GetMtTensor();
  u.memo3.SetLines(kModel);
  u.LoadModel();
  EXPECT_EQ(u.status,
            " TDEM curve needs positive periods: frequency 2 of the MT data is 0 or below");
  EXPECT_EQ(u.ws.nmodel, 0);
  EXPECT_FALSE(u.button2_enabled);
}

}  // namespace
}  // namespace ss

namespace ss {
namespace {

// A model that cannot give a curve (here a negative thickness, whose response overflowed) is
// refused before it replaces the model in use.
TEST(Reference, ModelWithoutAFiniteCurveIsRefused) {
  FormState s = WithSounding(30);
  s.memo3.SetLines(kModel);
  s.LoadModel();
  ASSERT_EQ(s.status, "");
  const auto points = s.series[SeriesId::kReference].points();
  s.series[SeriesId::kAdjRhoXY].Add(0, 0, "", colors::kBlue);
  s.memo3.SetLines({"1 -100000", "10 9999"});
  s.LoadModel();
  EXPECT_EQ(s.status, " TDEM model: the thickness of layer 1 is 0 or below");
  EXPECT_EQ(s.ws.model, (DArray{0, 40, 20, 3, 100, 45, 9999}));
  EXPECT_EQ(s.ws.nmodel, 5);
  EXPECT_EQ(s.series[SeriesId::kReference].size(), points.size());
  EXPECT_EQ(s.series[SeriesId::kAdjRhoXY].size(), 1u);
}

}  // namespace
}  // namespace ss
