// The command line's extents: the window's, widened to whole decades that hold every point.
#include "series/extents.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace ss {

void PrintTo(const AxisExtent& a, std::ostream* os) {
  *os << "{" << a.min << ", " << a.max << ", step " << a.step << "}";
}

namespace {

struct Point {
  SeriesId id;
  double x, y;
};

struct Case {
  const char* name;
  std::vector<Point> points;
  ChartExtents expected;
};

TEST(ExtentsHolding, WidensToWholeDecadesThatHoldEveryPoint) {
  using enum SeriesId;
  const AxisExtent window_x = kWindowExtents.period, window_rho = kWindowExtents.rho;
  const std::vector<Case> cases = {
      {"no points", {}, kWindowExtents},
      {"within the window's", {{kRhoXY, -3.9, 2.9}, {kAdjRhoYX, 3.5, -2.5}}, kWindowExtents},
      {"on the window's edges", {{kRhoXY, -4, 3}, {kRhoYX, 4, -3}}, kWindowExtents},
      {"a period beyond, on the right", {{kRhoXY, 4.2, 0}}, {{-4, 5, 1}, window_rho}},
      {"a phase's period counts too", {{kAdjPhsXY, -5.5, 0}}, {{-6, 4, 1}, window_rho}},
      {"2000 ohm.m: log rho 3.30", {{kAdjRhoXY, 0, 3.30}}, {window_x, {-3, 4, 1}}},
      {"a low resistivity", {{kReference, 0, -3.01}}, {window_x, {-4, 3, 1}}},
      {"the TEMIX data count", {{kTemix, -4.5, 3.5}}, {{-5, 4, 1}, {-3, 4, 1}}},
      // The phase chart keeps -180 to 180: its values never widen log rho.
      {"phases and rotation angles", {{kPhsXY, 0, 190}, {kRotation, 0, 1e300}}, kWindowExtents},
      // More than ten decades: a grid line every 2, 5, 10... decades, the ends on its multiples.
      {"sixteen decades of rho", {{kRhoXX, 0, 12.5}}, {window_x, {-4, 14, 2}}},
      {"a frequency of 1e-300 Hz", {{kRhoXY, 300, 0}}, {{-50, 300, 50}, window_rho}},
      {"far beyond any logarithm",
       {{kRhoXY, 1e300, -1e300}},
       {{-2000, 10000, 2000}, {-10000, 2000, 2000}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlotSeries series;
    for (const Point& p : c.points) ASSERT_TRUE(series[p.id].Add(p.x, p.y, "", {}));
    const ChartExtents got = ExtentsHolding(series);
    EXPECT_EQ(got.period, c.expected.period);
    EXPECT_EQ(got.rho, c.expected.rho);
    EXPECT_LE(got.period.Ticks(), kMaxAxisIntervals + 1);
    EXPECT_LE(got.rho.Ticks(), kMaxAxisIntervals + 1);
  }
}

}  // namespace
}  // namespace ss
