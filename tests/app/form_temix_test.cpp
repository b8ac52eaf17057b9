/*
 * Follows TEMIX text from memo2 through GetTemixData into ws.ntem, ws.temperiod, ws.temrho and the
 * gray kTemix series, then checks that RunForwardCheck writes its table into the same memo. The
 * workspace arrays count from 1 and the chart points from 0. Series revisions are compared besides
 * sizes, because they also reveal a curve that was cleared and redrawn with equal values.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/form_state.h"
#include "common/state_helpers.h"
#include "forward/forward_check.h"
#include "series/plot_style.h"

namespace ss {
namespace {

// Wraps data rows as the reader expects them: the marker, four header lines, the rows and a
// closing line. Without the closing line the read fails, as one of the failure cases shows.
TextLines Temix(const TextLines& block) {
  TextLines lines = {"<DATA>", "h1", "h2", "h3", "h4"};
  lines.insert(lines.end(), block.begin(), block.end());
  lines.push_back("<END");
  return lines;
}

using testing::SeriesRevisions;

TEST(GetTemixData, DrawsOneGrayPointPerRow) {
  FormState s;
  s.status = "old message";
  s.memo2.SetLines(Temix({"1.0 x 100", "2.0 x 50", "3.0 x 25"}));
  const auto before = SeriesRevisions(s);
  s.GetTemixData();
  EXPECT_EQ(s.status, "");
  EXPECT_EQ(s.ws.ntem, 3);
  // Three rows need four elements, because slot 0 is unused.
  ASSERT_EQ(s.ws.temperiod.size(), 4u);
  ASSERT_EQ(s.ws.temrho.size(), 4u);
  const Series& temix = s.series[SeriesId::kTemix];
  ASSERT_EQ(temix.size(), 3u);
  const double rho[] = {100, 50, 25};
  for (int i = 0; i < 3; ++i) {
    const ChartPoint& p = temix.points()[i];
    // The stored period is the first column divided by 194, so row 2 is drawn at log10(2 / 194),
    // about -1.987.
    EXPECT_NEAR(p.x, std::log10((i + 1) / 194.0), 1e-14);
    EXPECT_EQ(p.x, ChartLog10(s.ws.temperiod[i + 1]));
    EXPECT_EQ(p.y, ChartLog10(rho[i]));
    EXPECT_EQ(p.label, "");
    EXPECT_EQ(p.color, colors::kGray);
  }
  EXPECT_NEAR(temix.points()[1].y, 1.699, 1e-3);
  EXPECT_NEAR(temix.points()[2].y, 1.398, 1e-3);
  // No other series changes.
  const auto after = SeriesRevisions(s);
  // Starts at 1 because index 0 is the TEMIX series, the one that must change.
  for (int i = 1; i < kSeriesCount; ++i) EXPECT_EQ(after[i], before[i]) << i;
}

TEST(GetTemixData, ReplacesEarlierPointsAndRepeatsTheSame) {
  FormState s;
  s.memo2.SetLines(Temix({"1 x 100", "2 x 50", "3 x 25"}));
  s.GetTemixData();
  s.memo2.SetLines(Temix({"5 x 10", "6 x 20"}));
  s.GetTemixData();
  // A copy, so that the next read cannot alter the values it is compared with.
  const auto points = s.series[SeriesId::kTemix].points();
  const DArray period = s.ws.temperiod;
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(s.ws.ntem, 2);
  // These arrays shrink with the new text, unlike the tensor's, which keep old rows beyond the
  // count.
  EXPECT_EQ(s.ws.temrho, (DArray{0, 10, 20}));
  s.GetTemixData();
  const auto again = s.series[SeriesId::kTemix].points();
  ASSERT_EQ(again.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(again[i].x, points[i].x);
    EXPECT_EQ(again[i].y, points[i].y);
  }
  EXPECT_EQ(s.ws.temperiod, period);
}

TEST(GetTemixData, FailureChangesOnlyTheStatus) {
  FormState s;
  s.memo2.SetLines(Temix({"1 x 100", "2 x 50"}));
  s.GetTemixData();
  const auto revisions = SeriesRevisions(s);
  const DArray period = s.ws.temperiod, rho = s.ws.temrho;
  const struct {
    TextLines lines;
    const char* message;
  } cases[] = {
      {{}, "(no TEMIX file is loaded?)."},
      {{"no marker"}, " end of file reached,  identifier <DATA> not found"},
      {Temix({"1 x 100", "2 x fifty"}), " Unable to read TEMIX data"},
      {{"<DATA>", "h", "h", "h", "h", "1 x 100"}, " Unable to read TEMIX data"},
  };
  // The cases share one form, so each failure must also keep the first read's two rows for the
  // next case.
  for (const auto& c : cases) {
    s.memo2.SetLines(c.lines);
    s.GetTemixData();
    EXPECT_EQ(s.status, StatusText(c.message));
    EXPECT_EQ(s.ws.ntem, 2);
    EXPECT_EQ(s.ws.temperiod, period);
    EXPECT_EQ(s.ws.temrho, rho);
    EXPECT_EQ(SeriesRevisions(s), revisions);
    EXPECT_EQ(s.series[SeriesId::kTemix].size(), 2u);
  }
}

// A row is drawn only if both its period and its resistivity are positive. All five rows are
// stored, but only the last is plotted, so point 0 belongs to row 5.
TEST(GetTemixData, RowsWithoutALogarithmAreKeptButNotDrawn) {
  FormState s;
  s.memo2.SetLines(Temix({"0 x 10", "1 x 0", "-2 x 30", "3 x -4", "5 x 60"}));
  s.GetTemixData();
  EXPECT_EQ(s.status, "");
  EXPECT_EQ(s.ws.ntem, 5);
  EXPECT_EQ(s.ws.temrho, (DArray{0, 10, 0, 30, -4, 60}));
  EXPECT_EQ(s.ws.temperiod[1], 0);
  EXPECT_LT(s.ws.temperiod[3], 0);
  const Series& temix = s.series[SeriesId::kTemix];
  ASSERT_EQ(temix.size(), 1u);
  EXPECT_EQ(temix.points()[0].x, ChartLog10(s.ws.temperiod[5]));
  EXPECT_EQ(temix.points()[0].y, ChartLog10(60));
}

TEST(MtForward, WritesTheComparisonIntoTheTemixView) {
  FormState s;
  s.memo2.SetLines({"<DATA>", "earlier text"});
  s.status = " Unable to read TEMIX data";
  // A small sounding set by hand, to show that the check leaves the TEMIX numbers alone.
  s.ws.ntem = 1;
  s.ws.temperiod = {0, 2};
  const auto revisions = SeriesRevisions(s);
  s.RunForwardCheck();
  const TextLines first = s.memo2.lines();
  EXPECT_EQ(first.size(), 123u);
  EXPECT_EQ(first, ForwardCheckLines());
  s.RunForwardCheck();
  // A second run replaces the text; appending would give 246 lines.
  EXPECT_EQ(s.memo2.lines(), first);
  EXPECT_EQ(s.status, " Unable to read TEMIX data");
  EXPECT_EQ(s.ws.ntem, 1);
  EXPECT_EQ(s.ws.temperiod, (DArray{0, 2}));
  EXPECT_EQ(SeriesRevisions(s), revisions);
}

}  // namespace
}  // namespace ss
