// What the actions draw: which series each curve goes to, in which colour.
#include "series/draw.h"

#include <gtest/gtest.h>

#include <cmath>

#include "forward/curves.h"
#include "series/plot_style.h"

namespace ss {
namespace {

TEST(Draw, MeasuredRowInTheSeriesColours) {
  Workspace ws;
  InitWorkspace(ws);
  ws.freq[1] = 100;
  ws.zxyreal[1] = 10;
  ws.zxyimag[1] = 10;
  ws.zyxreal[1] = -10;
  ws.zyximag[1] = -10;
  ws.zxxreal[1] = 1;
  ws.zyyimag[1] = 2;
  ws.zrot[1] = 30;
  ComputeRow(ws, 1);
  EXPECT_EQ(ws.period[1], 1.0L / 100.0L);
  EXPECT_NEAR(static_cast<double>(ws.rhoxy[1]), 0.4, 1e-17);
  EXPECT_NEAR(static_cast<double>(ws.phsyx[1]), -135, 1e-13);
  PlotSeries series;
  DrawMeasuredRow(ws, 1, series);
  const auto& p = series[SeriesId::kRhoXY].points();
  ASSERT_EQ(p.size(), 1u);
  EXPECT_DOUBLE_EQ(p[0].x, -2);
  EXPECT_DOUBLE_EQ(p[0].y, std::log10(0.4));
  EXPECT_EQ(p[0].color, colors::kBlue);
  EXPECT_EQ(series[SeriesId::kRotation].points()[0].y, 30);
  EXPECT_EQ(series[SeriesId::kRotation].points()[0].color, colors::kGray);
}

TEST(Draw, UnplottableValuesAreLeftOut) {
  // A zero component has no logarithm; a frequency of 0 or below has no period to plot.
  Workspace ws;
  InitWorkspace(ws);
  ws.freq[1] = 10;
  ws.zxyreal[1] = 1;  // zxx, zyx, zyy stay 0
  ws.freq[2] = 0;
  ws.zxyreal[2] = 1;
  ws.freq[3] = -5;
  ws.zxyreal[3] = 1;
  PlotSeries series;
  for (int i = 1; i <= 3; ++i) {
    ComputeRow(ws, i);
    DrawMeasuredRow(ws, i, series);
  }
  EXPECT_EQ(series[SeriesId::kRhoXY].size(), 1u);
  EXPECT_EQ(series[SeriesId::kRhoXX].size(), 0u);
  EXPECT_EQ(series[SeriesId::kPhsXX].size(), 1u);  // phase 0 of a zero component is drawable
  EXPECT_EQ(series[SeriesId::kRotation].size(), 1u);
  EXPECT_EQ(ws.rhoxx[1], 0.0L);
  EXPECT_TRUE(std::isinf(ws.period[2]));
}

}  // namespace
}  // namespace ss
