// The extents the charts are drawn with: the window's fixed ones, and those of the command
// line's pictures, widened to whole decades that hold every point.
#pragma once

#include "core/series.h"
#include "series/plot_style.h"

namespace ss {

// An axis' extent in whole units (decades, on the axes of logarithms), with a grid line and a
// label every step units; min and max are multiples of step.
struct AxisExtent {
  int min = 0, max = 0;
  int step = 1;
  int Ticks() const { return (max - min) / step + 1; }
  friend bool operator==(const AxisExtent&, const AxisExtent&) = default;
};

struct ChartExtents {
  AxisExtent period;  // log10 T, across both charts
  AxisExtent rho;     // log10 apparent resistivity, up the resistivity chart
  // (the phase chart always spans -180 to 180 degrees)
  friend bool operator==(const ChartExtents&, const ChartExtents&) = default;
};

// The window's: log T from -4 to 4, log rho from -3 to 3, a grid line every decade.
inline constexpr ChartExtents kWindowExtents = {
    {static_cast<int>(kChart1Style.xmin), static_cast<int>(kChart1Style.xmax), 1},
    {static_cast<int>(kChart1Style.ymin), static_cast<int>(kChart1Style.ymax), 1}};

// The window's extents widened, where a point lies beyond them, to the whole decades that hold
// every point of the series: log T over the series of both charts, log rho over those of the
// resistivity chart and the reference's marks. Over more than kMaxAxisIntervals decades the grid
// lines are 2, 5, 10, 20... decades apart, the ends on multiples of that. Points beyond 10000
// decades (no logarithm of a number the program computes) are not held.
inline constexpr int kMaxAxisIntervals = 10;
ChartExtents ExtentsHolding(const PlotSeries& series);

// How many points of the series lie beyond extents (a point on the frame lies within): the
// charts leave them out. The phase chart spans -180 to 180 degrees.
int PointsOutside(const PlotSeries& series, const ChartExtents& extents);

}  // namespace ss
