// The phase tensor of an impedance (Caldwell, Bibby and Brown 2004): Phi = X^-1 Y for Z = X + iY,
// which a galvanic distortion Z -> C Z (C real) leaves unchanged, its invariants with their
// standard errors, and the dimensionality of the earth it points to at each period.
#pragma once

#include <array>
#include <vector>

#include "core/tensor.h"

namespace ss {

enum class Dimensionality {
  kUnknown,  // a component unknown, or X singular
  k1D,       // |beta| < kMaxSkew2D and ellipticity < kMaxEllipticity1D
  k2D,       // |beta| < kMaxSkew2D, ellipticity at or above kMaxEllipticity1D
  k3D,       // |beta| at or above kMaxSkew2D
};

// degrees: the skew angle beta below which the regional earth is taken as 1D or 2D (Booker 2014
// and most surveys use 3 degrees: a 2D earth gives 0, and 1% noise moves beta by about 0.3).
inline constexpr double kMaxSkew2D = 3.0;
// The ellipticity below which the regional earth is taken as 1D: the principal phases
// arctan(Phi_max) and arctan(Phi_min) then differ by less than about 5.7 degrees at 45.
inline constexpr double kMaxEllipticity1D = 0.1;
// The chi^2 (3 degrees of freedom) of a departure from a 1D tensor above which the departure is
// real and not noise: its 99.9th percentile.
inline constexpr double kNot1DChi2 = 16.27;

// The phase tensor and its invariants. Angles are in the frame of the impedance (the file's
// rotation angle), measured from x toward y.
struct PhaseTensorValues {
  std::array<double, 4> phi{};      // Phi11, Phi12, Phi21, Phi22 (dimensionless)
  double phi_min = 0, phi_max = 0;  // degrees: arctan of the principal values
  double alpha = 0;                 // degrees, in (-90, 90]
  double beta = 0;                  // degrees, the skew angle, in (-90, 90]
  double azimuth = 0;               // degrees, alpha - beta folded into (-90, 90]: the major axis
  double ellipticity = 0;           // (Phi_max - Phi_min) / (Phi_max + Phi_min)
};

struct PhaseTensor {
  bool known = false;       // false: a component of Z unknown, X singular, or a value not finite
  PhaseTensorValues value;  // NaN everywhere when not known
  // Standard errors by linear propagation of the impedance variances (NaN where a variance is
  // unknown; alpha's and the azimuth's are infinite where Phi_max = Phi_min exactly).
  PhaseTensorValues error;
  // Covariance of (Phi11, Phi12, Phi21, Phi22), row-major (NaN where a variance is unknown).
  std::array<double, 16> phi_covariance{};
  Dimensionality dimension = Dimensionality::kUnknown;
  // How far the tensor is from that of a 1D earth, Phi = phi I, for its errors: u^T M^-1 u for
  // u = (Phi11 - Phi22, Phi12, Phi21) and M its covariance, chi^2 with 3 degrees of freedom when
  // the earth is 1D; NaN without variances (or when M has no inverse).
  double departure_chi2 = 0;
};

// The phase tensor of one row. Each variance is that of the complex impedance (an EDI .VAR
// value, E|dZ|^2), shared equally by its real and imaginary parts, the components independent.
// No checks beyond finiteness: a row with an unknown component, a singular X or values that are
// not finite gives known = false.
PhaseTensor ComputePhaseTensor(const TensorRow& row);

// ComputePhaseTensor of every row, in order.
std::vector<PhaseTensor> ComputePhaseTensors(const std::vector<TensorRow>& rows);

// The dimensionality the values point to, by the thresholds above.
Dimensionality ClassifyDimension(const PhaseTensorValues& v);

// "1D", "2D", "3D", or "" for kUnknown.
const char* DimensionalityText(Dimensionality d);

}  // namespace ss
