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

// The periods a distortion may be fitted over: from the shortest period on, those where the
// reference holds (holds[i]; every period when holds is empty) while the earth is 1D, those that
// are 1D by the thresholds and whose departure from a 1D tensor is within its noise
// (departure_chi2 <= kNot1DChi2). The first period whose departure is beyond its noise ends
// them (without variances: the first that is 2D or 3D); unknown ones are passed over, and so are
// noisy ones beyond the thresholds. Below a 2D layer the phase tensor can be 1D again while the
// two modes differ in level (a regional structure shifts them galvanically at long periods),
// where a 1D reference holds for neither; and a split of the modes too small for the thresholds
// already biases C. periods (s) gives the order; a tensor without a positive period is not used.
std::vector<bool> OneDimensionalPeriods(const std::vector<PhaseTensor>& tensors,
                                        const std::vector<double>& periods,
                                        const std::vector<bool>& holds);

}  // namespace ss
