// The Groom-Bailey form of a distortion matrix and back.
#include "distortion/groom_bailey.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ss {

namespace {

constexpr double kDeg = 180 / 3.14159265358979323846;

// g T S A = g N [(1 - te)(1 + s), (e - t)(1 - s); (t + e)(1 + s), (1 + te)(1 - s)] with N the
// product of the three normalisations, so that C21 / C11 = tan(tau + eps) and C12 / C22 =
// tan(eps - tau) for t = tan tau, e = tan eps: the angles from the columns' directions, then s
// from the ratio of the diagonal and g from C11. Fails when the form does not give c back.
bool Decompose(const RealMatrix2& c, GroomBailey& p) {
  const double a = std::atan2(c[1][0], c[0][0]);  // tau + eps
  const double b = std::atan2(c[0][1], c[1][1]);  // eps - tau
  const double t = std::tan((a - b) / 2), e = std::tan((a + b) / 2);
  const double ratio = (c[0][0] / (1 - t * e)) / (c[1][1] / (1 + t * e));  // (1 + s) / (1 - s)
  if (!(ratio > 0) || !std::isfinite(ratio)) return false;
  const double s = (ratio - 1) / (ratio + 1);
  const double n = 1 / std::sqrt((1 + t * t) * (1 + e * e) * (1 + s * s));
  p = {c[0][0] / ((1 - t * e) * (1 + s) * n), t, e, s};
  const RealMatrix2 back = ComposeGroomBailey(p);
  double norm = 0, diff = 0;
  for (std::size_t i = 0; i < 2; ++i) {
    for (std::size_t j = 0; j < 2; ++j) {
      norm = std::max(norm, std::fabs(c[i][j]));
      diff = std::max(diff, std::fabs(back[i][j] - c[i][j]));
    }
  }
  return std::isfinite(p.gain) && diff <= 1e-9 * norm;
}

}  // namespace

RealMatrix2 ComposeGroomBailey(const GroomBailey& p) {
  const double t = p.twist, e = p.shear, s = p.anisotropy;
  const double n = p.gain / std::sqrt((1 + t * t) * (1 + e * e) * (1 + s * s));
  return {{{n * (1 - t * e) * (1 + s), n * (e - t) * (1 - s)},
           {n * (t + e) * (1 + s), n * (1 + t * e) * (1 - s)}}};
}

std::optional<GroomBaileyFailure> DecomposeGroomBailey(const RealMatrix2& c,
                                                       const std::array<double, 16>* covariance,
                                                       GroomBaileyForm& out) {
  for (const auto& row : c) {
    for (const double v : row) {
      if (!std::isfinite(v)) return GroomBaileyFailure::kNotFinite;
    }
  }
  if (!(c[0][0] * c[1][1] - c[0][1] * c[1][0] > 0)) return GroomBaileyFailure::kNoForm;
  GroomBaileyForm form;
  if (!Decompose(c, form.value)) return GroomBaileyFailure::kNoForm;
  form.twist_deg = std::atan(form.value.twist) * kDeg;
  form.shear_deg = std::atan(form.value.shear) * kDeg;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  form.error = {nan, nan, nan, nan};
  if (covariance) {
    // The Jacobian of (g, t, e, s) by central differences in each element of C.
    double scale = 0;
    for (const auto& row : c) {
      for (const double v : row) scale = std::max(scale, std::fabs(v));
    }
    const double h = 1e-6 * scale;
    double jac[4][4];
    bool ok = true;
    for (std::size_t k = 0; k < 4 && ok; ++k) {
      RealMatrix2 up = c, down = c;
      up[k / 2][k % 2] += h;
      down[k / 2][k % 2] -= h;
      GroomBailey pu, pd;
      ok = Decompose(up, pu) && Decompose(down, pd);
      jac[0][k] = (pu.gain - pd.gain) / (2 * h);
      jac[1][k] = (pu.twist - pd.twist) / (2 * h);
      jac[2][k] = (pu.shear - pd.shear) / (2 * h);
      jac[3][k] = (pu.anisotropy - pd.anisotropy) / (2 * h);
    }
    double var[4] = {0, 0, 0, 0};
    for (std::size_t q = 0; q < 4 && ok; ++q) {
      for (std::size_t k = 0; k < 4; ++k) {
        for (std::size_t l = 0; l < 4; ++l) {
          var[q] += jac[q][k] * (*covariance)[4 * k + l] * jac[q][l];
        }
      }
    }
    if (ok)
      form.error = {std::sqrt(var[0]), std::sqrt(var[1]), std::sqrt(var[2]), std::sqrt(var[3])};
  }
  out = form;
  return std::nullopt;
}

}  // namespace ss
