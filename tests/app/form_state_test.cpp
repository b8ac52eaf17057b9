/*
 * Runs the form's actions without a window: a test puts text into a memo, calls the action and
 * checks the status, the workspace `ws`, the chart series and the enabled controls. memo1 feeds
 * GetMtTensor and Tidy, memo3 feeds LoadModel, and Adjust needs the results of both reads. The
 * failure tests expect all or nothing: a StateSnapshot taken before the action must match one
 * taken after it, while the status alone tells what went wrong.
 */
#include "app/form_state.h"
#include "series/plot_style.h"

#include <gtest/gtest.h>

#include <functional>

#include "common/edi_text.h"
#include "common/state_helpers.h"
#include "common/temp_dir.h"

namespace ss {
namespace {

using testing::EdiLines;
using testing::HalfSpaceRows;
using testing::StateSnapshot;

TEST(FormState, StartsLikeTheWindow) {
  FormState s;
  EXPECT_EQ(s.ws.nfreq, 0);
  EXPECT_EQ(s.ws.matrices.realmeasured.size(), 5u);
  EXPECT_EQ(s.ws.matrices.measured.size(), 3u);
  EXPECT_EQ(s.trackbar1.max(), 10);
  EXPECT_EQ(s.TiePointText(), "1");
  EXPECT_FALSE(s.button2_enabled);
  // The length and the three leading blanks are pinned, so trimming or rewording the text fails
  // here.
  EXPECT_EQ(std::string(kStatusContact).size(), 31u);
  EXPECT_EQ(std::string(kStatusContact).substr(0, 3), "   ");
}

TEST(FormState, GetMtTensorFillsNineSeries) {
  FormState s;
  s.memo1.SetLines(EdiLines(HalfSpaceRows(30)));
  s.GetMtTensor();
  EXPECT_EQ(s.status, "");
  EXPECT_EQ(s.ws.nfreq, 30);
  struct Expect {
    SeriesId id;
    Rgb color;
  } expected[] = {
      {SeriesId::kRhoXX, colors::kGreen},   {SeriesId::kRhoXY, colors::kBlue},
      {SeriesId::kRhoYX, colors::kRed},     {SeriesId::kRhoYY, colors::kPurple},
      {SeriesId::kPhsXX, colors::kGreen},   {SeriesId::kPhsXY, colors::kBlue},
      {SeriesId::kPhsYX, colors::kRed},     {SeriesId::kPhsYY, colors::kPurple},
      {SeriesId::kRotation, colors::kGray},
  };
  for (const auto& e : expected) {
    const auto& pts = s.series[e.id].points();
    // Must stay an ASSERT: front() and back() below are undefined on an empty series.
    ASSERT_EQ(pts.size(), 30u) << static_cast<int>(e.id);
    for (const auto& p : pts) {
      EXPECT_EQ(p.color, e.color);
      EXPECT_EQ(p.label, "");
    }
    // Periods ascend on the chart although the file lists frequencies from high to low.
    EXPECT_LT(pts.front().x, pts.back().x);
  }
  EXPECT_NEAR(s.series[SeriesId::kPhsXY].points()[0].y, 45, 1e-9);
  // An angle of -135 needs both parts of the impedance negative. An arctangent of their ratio
  // alone would lose the signs and give 45, as for XY.
  EXPECT_NEAR(s.series[SeriesId::kPhsYX].points()[0].y, -135, 1e-9);
  EXPECT_NEAR(s.series[SeriesId::kRhoXY].points()[0].y, 2, 1e-12);  // 100 ohm.m
  EXPECT_EQ(s.series[SeriesId::kReference].size(), 0u);
  EXPECT_EQ(s.series[SeriesId::kTemix].size(), 0u);
  // No model read yet: the slider and "Adjust !" are left alone.
  EXPECT_EQ(s.trackbar1.max(), 10);
  EXPECT_FALSE(s.button2_enabled);
}

// A good sounding is read first so that there is something to lose. Both a text cut short and an
// empty view must then leave its numbers and curves in place.
TEST(FormState, FailedReadChangesOnlyTheStatus) {
  FormState s;
  s.memo1.SetLines(EdiLines(HalfSpaceRows(30)));
  s.GetMtTensor();
  const StateSnapshot before(s);
  TextLines bad = EdiLines(HalfSpaceRows(20));
  bad.pop_back();  // the text ends inside the last block
  s.memo1.SetLines(bad);
  s.GetMtTensor();
  // The reader's message, and what to do: "Tidy EDI" takes the text.
  EXPECT_EQ(s.status, std::string("Error reading tensor :zyyvar") + kTidyHint);
  // ChangedSince names the parts that differ and gives an empty string when none do. The status
  // and the memo text have both changed by now, so the snapshot covers neither.
  EXPECT_EQ(StateSnapshot(s).ChangedSince(before), "");
  s.memo1.Clear();
  s.GetMtTensor();
  EXPECT_EQ(s.status, "(no EDI file is loaded ?)");
  EXPECT_EQ(StateSnapshot(s).ChangedSince(before), "");
}

// nfreq, not the length of the arrays, says how many rows are valid. After 30 rows and then 20,
// entries 21 to 30 still hold the first sounding, so a loop must stop at nfreq.
TEST(FormState, ShorterSoundingKeepsOldRowsBeyondItsCount) {
  FormState s;
  const auto long_rows = HalfSpaceRows(30, 100);
  s.memo1.SetLines(EdiLines(long_rows));
  s.GetMtTensor();
  s.memo1.SetLines(EdiLines(HalfSpaceRows(20, 10)));
  s.GetMtTensor();
  EXPECT_EQ(s.ws.nfreq, 20);
  // Workspace arrays count from 1 and the test's rows from 0, so entry 25 is long_rows[24].
  EXPECT_EQ(s.ws.freq[25], long_rows[24].freq);
  EXPECT_EQ(s.series[SeriesId::kRhoXY].size(), 20u);
}

// A declared count of 0 is a successful read, not a failure: it replaces the earlier sounding,
// empties its curves and leaves no message.
TEST(FormState, CountOfZeroClearsAndPlotsNothing) {
  FormState s;
  s.memo1.SetLines(EdiLines(HalfSpaceRows(30)));
  s.GetMtTensor();
  s.memo1.SetLines(EdiLines({}, 6, "0"));
  s.GetMtTensor();
  EXPECT_EQ(s.status, "");
  EXPECT_EQ(s.ws.nfreq, 0);
  EXPECT_EQ(s.series[SeriesId::kRhoXY].size(), 0u);
  EXPECT_EQ(s.series[SeriesId::kRotation].size(), 0u);
}

// Resistivity and phase series of one component can differ in length: a zero impedance has no
// logarithm to draw but still gets a phase point. An index into the points is therefore not a row
// number.
TEST(FormState, ZeroDiagonalsReadWithoutMessage) {
  auto rows = HalfSpaceRows(12);
  testing::ZeroDiagonals(rows);
  FormState s;
  s.memo1.SetLines(EdiLines(rows));
  s.GetMtTensor();
  EXPECT_EQ(s.status, "");
  EXPECT_EQ(s.series[SeriesId::kRhoXX].size(), 0u);  // log of 0 is not drawn
  EXPECT_EQ(s.series[SeriesId::kRhoXY].size(), 12u);
  EXPECT_EQ(s.series[SeriesId::kPhsXX].size(), 12u);
}

// The file's lines are loaded, the sounding's series and every corrected one cleared (the
// corrected phases stayed on the chart once, beside another sounding), and the previous file's
// status message too.
TEST(FormState, AcceptingAnEdiFileLoadsLinesAndClearsEighteenSeries) {
  FormState s;
  s.memo1.SetLines(EdiLines(HalfSpaceRows(30)));
  s.GetMtTensor();
  // Put a point in every series, to see which ones the chooser clears.
  for (int i = 0; i < kSeriesCount; ++i) s.series.at(i).Add(0, 0, "", colors::kBlack);
  s.status = "kept";
  const TextLines lines = EdiLines(HalfSpaceRows(5));
  const testing::TempDir tmp;
  const std::string path = tmp.Write("accept.edi", lines);
  EXPECT_TRUE(s.OpenEdiFile(path).ok);
  EXPECT_EQ(s.memo1.lines(), lines);
  EXPECT_EQ(s.status, "");
  EXPECT_EQ(s.ws.nfreq, 30);  // loading parses nothing
  using enum SeriesId;
  // The marker point survives because the TEMIX curve comes from memo2, not from the EDI text.
  EXPECT_EQ(s.series[kTemix].size(), 1u);
  for (SeriesId id :
       {kReference, kRhoXX, kRhoXY, kRhoYX, kRhoYY, kAdjRhoXX, kAdjRhoXY, kAdjRhoYX, kAdjRhoYY,
        kRotation, kPhsXX, kPhsXY, kPhsYX, kPhsYY, kAdjPhsXX, kAdjPhsXY, kAdjPhsYX, kAdjPhsYY}) {
    EXPECT_EQ(s.series[id].size(), 0u) << static_cast<int>(id);
  }
}

// A file that cannot be read changes nothing: the view keeps the previous file.
TEST(FormState, UnreadableFileChangesNothing) {
  FormState s;
  s.memo1.SetLines(EdiLines(HalfSpaceRows(30)));
  s.GetMtTensor();
  const StateSnapshot before(s);
  const ActionResult error = s.OpenEdiFile("/nonexistent/dir/x.edi");
  ASSERT_FALSE(error.ok);
  EXPECT_NE(error.message.find("/nonexistent/dir/x.edi"), std::string::npos);
  // The text is compared on its own because the snapshot does not cover it.
  EXPECT_EQ(s.memo1.lines(), EdiLines(HalfSpaceRows(30)));
  EXPECT_EQ(StateSnapshot(s).ChangedSince(before), "");
}

// Each action tells whether it did its work; the status bar shows its message and nothing else.
TEST(FormState, ActionsReturnWhetherTheyWorkedAndTheStatusShowsTheirMessage) {
  FormState s;
  struct Step {
    const char* name;
    std::function<ActionResult()> run;
    bool ok;
    const char* message;
  };
  // The steps share one form, so their order matters. The first three need it empty, "adjust"
  // needs both reads before it, and the model comes after the sounding because a model read first
  // succeeds with a message asking for "Get MT  tensor".
  const std::vector<Step> steps = {
      {"adjust without a model", [&] { return s.Adjust(); }, false, " No TDEM model is loaded"},
      {"read an empty view", [&] { return s.GetMtTensor(); }, false, "(no EDI file is loaded ?)"},
      {"slider without a model", [&] { return s.SetReferencePoints(3); }, false,
       " No TDEM model is loaded"},
      {"read a sounding",
       [&] {
         s.memo1.SetLines(EdiLines(HalfSpaceRows(30)));
         return s.GetMtTensor();
       },
       true, ""},
      {"read a model",
       [&] {
         // One row, resistivity then thickness, is a whole model: a uniform half-space whose
         // thickness is not used.
         s.memo3.SetLines({"100 9999"});
         return s.LoadModel();
       },
       true, ""},
      {"adjust", [&] { return s.Adjust(); }, true, ""},
      {"tidy the tensor text", [&] { return s.Tidy(); }, true, ""},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    // Set anew for each step, so that a success with an empty message has to clear the status and
    // cannot pass on one left empty earlier.
    s.status = "earlier message";
    const ActionResult r = step.run();
    EXPECT_EQ(r.ok, step.ok);
    // Only the start is compared, since the message goes on to list what was changed.
    if (std::string(step.name) == "tidy the tensor text") {
      EXPECT_EQ(r.message.rfind("Tidied: 30 frequencies", 0), 0u) << r.message;
    } else {
      EXPECT_EQ(r.message, step.message);
    }
    // The two can differ by a leading blank: Tidy returns "Tidied: ..." and the bar shows "
    // Tidied: ...", so the comparison goes through StatusText.
    EXPECT_EQ(s.status, StatusText(r.message));
  }
}

TEST(FormState, SelectorClickShowsPosition) {
  FormState s;
  // A new form has no room to step, so the position stays at 1. Once the maximum is 4, the same
  // click moves it to 2.
  s.StepTiePoint(+1);
  EXPECT_EQ(s.TiePointText(), "1");
  s.updown1.SetMax(4);
  s.StepTiePoint(+1);
  EXPECT_EQ(s.TiePointText(), "2");
}

}  // namespace
}  // namespace ss
