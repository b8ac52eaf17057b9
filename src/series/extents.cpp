// The command line's extents: the window's widened to whole decades that hold every point.
#include "series/extents.h"

#include <algorithm>
#include <cmath>

namespace ss {

namespace {

constexpr double kFarthest = 10000;  // decades

// The extent from lo to hi, widened to multiples of the first step of 1, 2, 5, 10, 20, 50...
// that leaves at most kMaxAxisIntervals intervals.
AxisExtent Widened(double lo, double hi) {
  lo = std::floor(std::max(lo, -kFarthest));
  hi = std::ceil(std::min(hi, kFarthest));
  for (int decade = 1;; decade *= 10) {
    for (const int step : {decade, 2 * decade, 5 * decade}) {
      const double a = std::floor(lo / step) * step, b = std::ceil(hi / step) * step;
      if ((b - a) / step <= kMaxAxisIntervals) {
        return {static_cast<int>(a), static_cast<int>(b), step};
      }
    }
  }
}

}  // namespace

ChartExtents ExtentsHolding(const PlotSeries& series) {
  double xlo = kWindowExtents.period.min, xhi = kWindowExtents.period.max;
  double ylo = kWindowExtents.rho.min, yhi = kWindowExtents.rho.max;
  for (int i = 0; i < kSeriesCount; ++i) {
    const bool rho_chart = kSeriesStyles[static_cast<std::size_t>(i)].chart == 1;
    for (const ChartPoint& p : series.at(i).points()) {
      xlo = std::min(xlo, p.x), xhi = std::max(xhi, p.x);
      if (rho_chart) ylo = std::min(ylo, p.y), yhi = std::max(yhi, p.y);
    }
  }
  // The reference's marks are held too (they are on the resistivity chart), so that the band and
  // the curve beyond the TEM data's reach are not cut off.
  for (int i = 0; i < kMarkSeriesCount; ++i) {
    for (const ChartPoint& p : series.mark(i).points()) {
      xlo = std::min(xlo, p.x), xhi = std::max(xhi, p.x);
      ylo = std::min(ylo, p.y), yhi = std::max(yhi, p.y);
    }
  }
  return {Widened(xlo, xhi), Widened(ylo, yhi)};
}

int PointsOutside(const PlotSeries& series, const ChartExtents& extents) {
  int outside = 0;
  for (int i = 0; i < kSeriesCount; ++i) {
    const bool rho_chart = kSeriesStyles[static_cast<std::size_t>(i)].chart == 1;
    const double ylo = rho_chart ? extents.rho.min : kChart2Style.ymin;
    const double yhi = rho_chart ? extents.rho.max : kChart2Style.ymax;
    for (const ChartPoint& p : series.at(i).points()) {
      const bool within =
          p.x >= extents.period.min && p.x <= extents.period.max && p.y >= ylo && p.y <= yhi;
      outside += within ? 0 : 1;
    }
  }
  return outside;
}

}  // namespace ss
