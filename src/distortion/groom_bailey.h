// The Groom-Bailey form of a galvanic distortion matrix (Groom and Bailey 1989): C = g T S A with
// the twist T = [1, -t; t, 1] / sqrt(1 + t^2), the shear S = [1, e; e, 1] / sqrt(1 + e^2), the
// anisotropy A = [1 + s, 0; 0, 1 - s] / sqrt(1 + s^2) and the gain g, all in the measurement
// frame. MT alone cannot find g and s (they scale the two regional modes); tied to a reference
// they are known.
#pragma once

#include <array>
#include <optional>

#include "core/tensor.h"

namespace ss {

struct GroomBailey {
  double gain = 1;
  double twist = 0;       // t, the tangent of the twist angle
  double shear = 0;       // e, the tangent of the shear angle (|e| < 1)
  double anisotropy = 0;  // s (|s| < 1)
};

struct GroomBaileyForm {
  GroomBailey value;
  // Standard errors by linear propagation of the covariance of C; NaN without it.
  GroomBailey error;
  double twist_deg = 0, shear_deg = 0;  // atan(t) and atan(e) in degrees
};

enum class GroomBaileyFailure {
  kNoForm,     // det C <= 0 (a shear of 45 degrees or more, or a reversed channel): no such form
  kNotFinite,  // C has a value that is not finite
};

// g T S A.
RealMatrix2 ComposeGroomBailey(const GroomBailey& p);

// The form of c, with the standard errors from covariance (of C11, C12, C21, C22, row-major, as
// FitDistortion gives it) when given. The twist and shear angles come out within (-90, 90) and
// (-45, 45) degrees and the gain positive for a C with positive diagonal; the form gives c back
// to rounding. Fails with the reason; out is complete only on success.
std::optional<GroomBaileyFailure> DecomposeGroomBailey(const RealMatrix2& c,
                                                       const std::array<double, 16>* covariance,
                                                       GroomBaileyForm& out);

}  // namespace ss
