// Dimensionality and strike over a set of periods.
#include "distortion/dimensionality.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ss {

namespace {

// Condenses per-period phase tensors into two results: a tally of dimensions with a mean regional
// strike, and a mask of the 1D periods a distortion may be fitted over. The two functions share no
// state and can be called in either order. Both return results indexed by or counted over the
// tensors given, and both treat an empty mask as every period and an index past a mask's end as
// excluded.
constexpr double kRad = 3.14159265358979323846 / 180;

}  // namespace

PeriodsDimensionality DimensionalityOfPeriods(const std::vector<PhaseTensor>& tensors,
                                              const std::vector<bool>& use) {
  PeriodsDimensionality d;
  // The azimuths as directions of 4 * azimuth, so that angles 90 degrees apart coincide.
  double c = 0, s = 0;
  for (std::size_t i = 0; i < tensors.size(); ++i) {
    if (!use.empty() && (i >= use.size() || !use[i])) continue;
    ++d.periods;
    const PhaseTensor& t = tensors[i];
    switch (t.dimension) {
      case Dimensionality::k1D:
        ++d.one_d;
        continue;
      case Dimensionality::k2D:
        ++d.two_d;
        break;
      case Dimensionality::k3D:
        ++d.three_d;
        break;
      case Dimensionality::kUnknown:
        ++d.unknown;
        continue;
    }
    // Summing unit vectors avoids the wrap of a plain mean: azimuths 80 and -80 become directions
    // 320 and -320, their sines cancel, and the strike is 0.
    c += std::cos(4 * t.value.azimuth * kRad);
    s += std::sin(4 * t.value.azimuth * kRad);
    ++d.strike_periods;
  }
  if (d.strike_periods == 0) {
    d.strike = std::numeric_limits<double>::quiet_NaN();
    return d;
  }
  d.strike = std::atan2(s, c) / 4 / kRad;
  // atan2 reaches -180 degrees as well as 180, so -45 can come out; it is the same axis pair as 45
  // and moves there to keep the range half open.
  if (d.strike <= -45) d.strike += 90;
  d.strike_far_from_axes = std::fabs(d.strike) > kMaxStrikeFromAxes;
  return d;
}

std::vector<bool> OneDimensionalPeriods(const std::vector<PhaseTensor>& tensors,
                                        const std::vector<double>& periods,
                                        const std::vector<bool>& holds, PeriodRun run) {
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < tensors.size() && i < periods.size(); ++i) {
    if (std::isfinite(periods[i]) && periods[i] > 0) order.push_back(i);
  }
  std::stable_sort(order.begin(), order.end(),
                   [&periods](std::size_t a, std::size_t b) { return periods[a] < periods[b]; });
  std::vector<bool> use(tensors.size(), false);
  bool started = run == PeriodRun::kStrict;
  for (const std::size_t i : order) {
    if (!holds.empty() && (i >= holds.size() || !holds[i])) continue;
    const PhaseTensor& t = tensors[i];
    if (t.dimension == Dimensionality::kUnknown) continue;
    const bool one_d = t.dimension == Dimensionality::k1D;
    const bool noisy = t.departure_chi2 <= kNot1DChi2;  // false without variances
    // A NaN departure_chi2 makes noisy false, so kStrict has to test for NaN itself or the run
    // would end at its first period. For kTolerant the same NaN reduces the test to !one_d.
    const bool ends = run == PeriodRun::kStrict ? (std::isnan(t.departure_chi2) ? !one_d : !noisy)
                                                : !one_d && !noisy;
    if (!started && !one_d) continue;
    started = true;
    if (ends) break;
    // A period that is 2D or 3D by the thresholds but within its noise does not end the run, yet
    // stays out of the mask.
    use[i] = one_d;
  }
  return use;
}

}  // namespace ss
