// Static shift from a reference curve over the whole overlap of the sounding with it: scalar
// shift factors per off-diagonal mode with a bootstrap interval, the misfit of corrected curves
// to the reference, and the automatic choice of a tie point for the tensor correction.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/tensor.h"
#include "core/workspace.h"

namespace ss {

// At least this many periods of the sounding must have a reference value.
inline constexpr int kMinOverlap = 3;
// Resamples of the bootstrap interval, and its seed (fixed: the same data give the same interval).
inline constexpr int kBootstrapResamples = 2000;
inline constexpr std::uint64_t kBootstrapSeed = 20261217;
// A tensor is ill-conditioned where |det Z| < kIllConditioned · |Zxy·Zyx|.
inline constexpr double kIllConditioned = 0.1;
// Corrected curves that miss the reference by more than this factor (rms) are warned about.
inline constexpr double kMisfitWarningFactor = 1.5;
// A shift factor beyond 1/kFactorWarningRange .. kFactorWarningRange is warned about: a static
// shift that large says more about the units of the data than about the earth.
inline constexpr double kFactorWarningRange = 1e3;

// The reference interpolated at periods, linearly in log10(period)-log10(rho), inside the
// reference's period range only (NaN outside it: never extrapolated). ref_period increases.
std::vector<double> InterpolateReference(const std::vector<double>& ref_period,
                                         const std::vector<double>& ref_rho,
                                         const std::vector<double>& periods);

// A scalar shift factor s (measured rho = s · undistorted rho): 10^ the median of
// log10(measured / reference) over the periods where both are positive numbers (the overlap),
// with a 95% interval: the 2.5% and 97.5% points of the medians of kBootstrapResamples resamples
// of those periods, drawn with replacement by a generator seeded with seed. Fails with fewer than
// kMinOverlap periods in the overlap, and when the factor or an end of its interval is not a
// positive number (curves apart by a factor beyond the range of doubles); overlap is set either
// way.
struct ShiftFactor {
  double s = 0;
  double low = 0, high = 0;
  int overlap = 0;
};
std::optional<std::string> EstimateShift(const std::vector<double>& measured,
                                         const std::vector<double>& reference, std::uint64_t seed,
                                         ShiftFactor& out);

// The rms of log10(rho / reference) over the overlap of the xy and yx curves together; NaN
// without any overlap.
double Misfit(const std::vector<double>& rho_xy, const std::vector<double>& rho_yx,
              const std::vector<double>& reference);

// Whether a tensor is too close to singular to tie a correction to; ratio (when given) receives
// |det Z| / |Zxy·Zyx|.
bool IllConditioned(const std::array<complex, kComponents>& z, double* ratio = nullptr);

// A scalar shift factor against a reference with its own uncertainty (a TEM model's MT response):
// as EstimateShift over the periods where both are positive and constrained[i] holds, but each
// bootstrap resample also subtracts from the log10 ratios a draw of the reference's error, normal
// with the covariance of log10 reference (reference_cov, row-major over all periods), so that the
// 95% interval holds both the scatter of the ratios and the reference's uncertainty, correlated
// across periods as it is. Fails like EstimateShift, or when the sizes differ.
std::optional<std::string> EstimateShiftWithReference(const std::vector<double>& measured,
                                                      const std::vector<double>& reference,
                                                      const std::vector<double>& reference_cov,
                                                      const std::vector<bool>& constrained,
                                                      std::uint64_t seed, ShiftFactor& out);

}  // namespace ss
