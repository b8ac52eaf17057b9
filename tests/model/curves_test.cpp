#include "model/curves.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ss {
namespace {

TEST(Curves, ApparentResistivityAndPhase) {
  EXPECT_NEAR(static_cast<double>(ApparentResistivity(MakeComplex(10, 10), 100)), 0.4, 1e-17);
  struct Case {
    extended re, im;
    double phase;
  } cases[] = {{10, 10, 45}, {-10, -10, -135}, {-10, 0, 180}, {0, -10, -90}, {10, 1E-301L, 0}};
  for (const auto& c : cases) {
    EXPECT_NEAR(static_cast<double>(PhaseDegrees(MakeComplex(c.re, c.im))), c.phase, 1e-13)
        << c.re << "," << c.im;
  }
  // The near-zero rule is the phase's only: the resistivity uses the full modulus.
  EXPECT_EQ(PhaseDegrees(MakeComplex(10, 1E-301L)), 0.0L);
  const extended tiny = ApparentResistivity(MakeComplex(1E-301L, 0), 1);
  EXPECT_NEAR(static_cast<double>(tiny / 2E-603L), 1.0, 1e-15);
}

TEST(Curves, RowComputationAndPoints) {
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
  PlotRow(ws, 1, series);
  const auto& p = series[SeriesId::kRhoXY].points();
  ASSERT_EQ(p.size(), 1u);
  EXPECT_DOUBLE_EQ(p[0].x, -2);
  EXPECT_DOUBLE_EQ(p[0].y, std::log10(0.4));
  EXPECT_EQ(p[0].color, colors::kBlue);
  EXPECT_EQ(series[SeriesId::kRotation].points()[0].y, 30);
  EXPECT_EQ(series[SeriesId::kRotation].points()[0].color, colors::kGray);
}

TEST(Curves, UnplottableValuesAreLeftOut) {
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
    PlotRow(ws, i, series);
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
