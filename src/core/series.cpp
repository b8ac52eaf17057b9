// Chart series as point lists.
#include "core/series.h"

#include <algorithm>
#include <cmath>

namespace ss {

void Series::Clear() {
  points_.clear();
  ++revision_;
}

bool Series::Add(double x, double y, const std::string& label, Rgb color) {
  if (!std::isfinite(x) || !std::isfinite(y)) return false;
  // Finds the first point with a larger x, so equal x values keep insertion order: 2 added to 1,
  // 2, 3 lands just before 3.
  const auto pos = std::upper_bound(points_.begin(), points_.end(), x,
                                    [](double v, const ChartPoint& p) { return v < p.x; });
  points_.insert(pos, ChartPoint{x, y, label, color});
  ++revision_;
  return true;
}

// Zero gives minus infinity and negatives NaN, which Series::Add refuses.
double ChartLog10(long double x) {
  return static_cast<double>(std::log(x) / std::log(10.0L));
}

}  // namespace ss
