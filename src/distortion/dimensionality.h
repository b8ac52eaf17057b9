// What the phase tensor says about a set of periods: how many point to a 1D, 2D or 3D earth, and
// where the regional strike lies, for the warnings of a correction that assumes a 1D earth (or a
// strike along the measurement axes) and for the choice of the periods the distortion is fitted
// over.
#pragma once

#include <vector>

#include "distortion/phase_tensor.h"

namespace ss {

// degrees: a strike further than this from both measurement axes makes one factor per measured
// mode mix the modes (the measured xy holds sin^2 of it of the other mode: 3% at 10 degrees).
inline constexpr double kMaxStrikeFromAxes = 10.0;

struct PeriodsDimensionality {
  int periods = 0;  // the periods asked about
  int one_d = 0, two_d = 0, three_d = 0, unknown = 0;
  // The regional strike from the periods that are 2D or 3D: the mean of their azimuths taken
  // modulo 90 degrees (a strike and its normal are the same to the impedance), in (-45, 45]
  // degrees from the x axis; NaN when no period is 2D or 3D.
  double strike = 0;
  int strike_periods = 0;  // the periods it comes from
  // |strike| > kMaxStrikeFromAxes (false without a strike).
  bool strike_far_from_axes = false;

  bool AllOneDimensional() const { return periods > 0 && one_d == periods; }
};

// The summary over the periods i with use[i] (every period when use is empty); a period beyond
// either vector is not counted.
PeriodsDimensionality DimensionalityOfPeriods(const std::vector<PhaseTensor>& tensors,
                                              const std::vector<bool>& use);

// How the periods a distortion is fitted over are chosen. Both take, from short periods to long,
// a run of periods where the reference holds and the earth is 1D by the thresholds, and use the
// 1D ones within it; they differ where it begins and ends. Below a 2D layer the phase tensor can
// be 1D again while the two modes differ in level (at long periods a regional structure shifts
// them galvanically), where a 1D reference holds for neither: the run ends before such periods.
enum class PeriodRun {
  // For a reference whose range is not known (a layered model taken at every period): the run
  // begins at the shortest period where the reference holds and ends at the first period whose
  // departure from a 1D tensor is beyond its noise (departure_chi2 > kNot1DChi2; without
  // variances, the first that is 2D or 3D): a split of the modes too small for the thresholds
  // already biases C.
  kStrict,
  // For a reference that holds only where it was found to (a TEM model's constrained periods):
  // leading periods that are not 1D are passed over (the shortest periods may see the distorting
  // body itself inductively), and the run ends at the first period that is 2D or 3D by the
  // thresholds and beyond its noise (without variances: 2D or 3D).
  kTolerant,
};

// The periods to fit a distortion over, chosen as run says among those where the reference holds
// (holds[i]; every period when holds is empty); periods (s) gives their order, and a tensor
// without a positive period, or unknown, is passed over.
std::vector<bool> OneDimensionalPeriods(const std::vector<PhaseTensor>& tensors,
                                        const std::vector<double>& periods,
                                        const std::vector<bool>& holds, PeriodRun run);

}  // namespace ss
