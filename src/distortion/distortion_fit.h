// The galvanic distortion of a sounding tied to a reference: the real, frequency-independent
// matrix C of Z_measured = C Z_reference (Bibby, Caldwell and Brown 2005), fitted by weighted
// least squares over the periods where the reference holds and the earth is 1D, with its
// covariance; and the sounding corrected by it, Z' = C^-1 Z, with its variances.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/tensor.h"

namespace ss {

// The undistorted impedance a sounding is tied to, one tensor per row of the sounding.
struct DistortionReference {
  // mV/km per nT, as the sounding. A 1D reference is OneDimensionalTensor(z) of its impedance,
  // a 2D one TwoDimensionalTensor (src/forward/regional_tensor.h).
  std::vector<Tensor> z;
  // Covariance of log10 rho_a of the reference between the rows (row-major, rows x rows), as a
  // TEM model's MT response carries it (TemMtReference::covariance); empty: the reference is
  // exact. An error d there scales the reference tensor at its row by 10^(d/2).
  std::vector<double> log10_rho_covariance;
};

// The fewest rows a distortion is fitted over: one row fixes C, but then its noise is all of C.
inline constexpr int kMinDistortionPeriods = 3;

// Relative weight of a component when the sounding carries no variances: each is taken as
// known to this fraction of its row's tensor (sqrt of the sum of |Z|^2 over the four / 2).
inline constexpr double kScatterWeight = 0.01;

enum class DistortionFailure {
  kSizesDiffer,    // the reference, the mask or the reference's covariance do not fit the rows
  kTooFewPeriods,  // fewer than kMinDistortionPeriods rows usable (count: how many)
  kUndetermined,   // the reference's tensors do not fix C (the normal equations are singular)
  kSingular,       // C has no inverse (|det C| below 1e-9 of its squared norm)
  kNotFinite,      // C or its covariance is not finite
};

struct DistortionError {
  DistortionFailure kind = DistortionFailure::kTooFewPeriods;
  int count = 0;
};

// The words of a failure, without a leading blank.
std::string DistortionErrorText(const DistortionError& e);

struct DistortionFit {
  RealMatrix2 c{};  // Z_measured = C Z_reference
  // Covariance of (C11, C12, C21, C22), row-major: (A^T W A)^-1 scaled by chi2 / dof when that is
  // above 1 (the reference misses the data by more than their noise), plus what the reference's
  // own covariance carries into C.
  std::array<double, 16> covariance{};
  std::vector<int> rows;         // the rows fitted over (0-based, increasing)
  std::vector<double> row_chi2;  // the weighted squared misfit of each (its 8 real equations)
  double chi2 = 0;               // their sum
  int dof = 0;                   // 8 per row, less 4
  // A component used had no variance: every component was weighted by kScatterWeight of its
  // row's tensor, and the covariance comes from the misfit alone (scaled by chi2 / dof).
  bool weights_from_scatter = false;
};

// Fits C over the rows i with use[i] whose four components are known and finite and whose
// reference is finite. Each real equation is weighted by 2 / var of its component (see
// weights_from_scatter). Fails with the reason; out is complete only on success.
std::optional<DistortionError> FitDistortion(const std::vector<TensorRow>& rows,
                                             const DistortionReference& reference,
                                             const std::vector<bool>& use, DistortionFit& out);

// The sounding corrected for the distortion c (invertible, as FitDistortion gives it): Z' =
// C^-1 Z at every row, Z'_rj unknown where a Z_kj it needs is; var(Z'_rj) = sum over k of
// (C^-1)_rk^2 var(Z_kj), plus, with covariance (of C, as FitDistortion's), what the uncertainty
// of C adds: dZ' = -C^-1 dC Z'. Frequencies and rotation angles are kept.
std::vector<TensorRow> RemoveDistortion(const std::vector<TensorRow>& rows, const RealMatrix2& c,
                                        const std::array<double, 16>* covariance);

}  // namespace ss
