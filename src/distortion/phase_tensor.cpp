// The phase tensor and its linear error propagation.
#include "distortion/phase_tensor.h"

#include <cmath>
#include <limits>

namespace ss {

namespace {

constexpr double kDeg = 180 / 3.14159265358979323846;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

using Vector4 = std::array<double, 4>;
using Matrix4 = std::array<double, 16>;  // row-major

// An angle in degrees folded into (-90, 90].
double FoldAxis(double degrees) {
  double a = std::fmod(degrees, 180.0);
  if (a <= -90) a += 180;
  if (a > 90) a -= 180;
  return a;
}

// g^T cov g.
double Quadratic(const Vector4& g, const Matrix4& cov) {
  double s = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    for (std::size_t j = 0; j < 4; ++j) s += g[i] * cov[4 * i + j] * g[j];
  }
  return s;
}

// The invariants of Phi through P = Phi11 + Phi22, Q = Phi12 - Phi21, R = Phi11 - Phi22 and
// S = Phi12 + Phi21: Phi_max + Phi_min = sqrt(P^2 + Q^2) and Phi_max - Phi_min = sqrt(R^2 + S^2)
// (Caldwell et al.'s Phi_1, Phi_2, Phi_3 rearranged); beta = atan2(Q, P) / 2 and
// alpha = atan2(S, R) / 2, so that Phi = R(alpha - beta)^T diag(Phi_max, Phi_min) R(alpha + beta)
// with R(t) = [cos t, sin t; -sin t, cos t].
PhaseTensorValues Invariants(const Vector4& phi) {
  PhaseTensorValues v;
  v.phi = phi;
  const double p = phi[0] + phi[3], q = phi[1] - phi[2], r = phi[0] - phi[3], s = phi[1] + phi[2];
  const double m1 = std::hypot(p, q), m2 = std::hypot(r, s);
  v.phi_max = std::atan((m1 + m2) / 2) * kDeg;
  v.phi_min = std::atan((m1 - m2) / 2) * kDeg;
  v.beta = std::atan2(q, p) / 2 * kDeg;
  v.alpha = std::atan2(s, r) / 2 * kDeg;
  v.azimuth = FoldAxis(v.alpha - v.beta);
  v.ellipticity = m1 > 0 ? m2 / m1 : kNaN;
  return v;
}

// Standard errors of the invariants from the covariance of Phi, by their gradients in
// (P, Q, R, S).
PhaseTensorValues Errors(const Vector4& phi, const Matrix4& cov_phi) {
  // The covariance of (P, Q, R, S) = L phi.
  static constexpr double kL[4][4] = {{1, 0, 0, 1}, {0, 1, -1, 0}, {1, 0, 0, -1}, {0, 1, 1, 0}};
  Matrix4 cov{};
  for (std::size_t i = 0; i < 4; ++i) {
    for (std::size_t j = 0; j < 4; ++j) {
      double s = 0;
      for (std::size_t k = 0; k < 4; ++k) {
        for (std::size_t l = 0; l < 4; ++l) {
          s += kL[i][k] * cov_phi[4 * k + l] * kL[j][l];
        }
      }
      cov[4 * i + j] = s;
    }
  }
  const double p = phi[0] + phi[3], q = phi[1] - phi[2], r = phi[0] - phi[3], s = phi[1] + phi[2];
  const double m1 = std::hypot(p, q), m2 = std::hypot(r, s);
  const double big = (m1 + m2) / 2, small = (m1 - m2) / 2;
  // d m1 / d(P, Q, R, S) and d m2 / d(...); at m2 = 0 the direction of (R, S) is arbitrary.
  const Vector4 dm1 = {p / m1, q / m1, 0, 0};
  const Vector4 dm2 = m2 > 0 ? Vector4{0, 0, r / m2, s / m2} : Vector4{0, 0, 0, 0};
  PhaseTensorValues e;
  for (std::size_t i = 0; i < 4; ++i) {
    e.phi[i] = std::sqrt(cov_phi[5 * i]);
  }
  Vector4 g_max{}, g_min{};
  for (std::size_t i = 0; i < 4; ++i) {
    g_max[i] = (dm1[i] + dm2[i]) / 2 * kDeg / (1 + big * big);
    g_min[i] = (dm1[i] - dm2[i]) / 2 * kDeg / (1 + small * small);
  }
  const Vector4 g_beta = {-q / (m1 * m1) / 2 * kDeg, p / (m1 * m1) / 2 * kDeg, 0, 0};
  const Vector4 g_alpha = {0, 0, -s / (m2 * m2) / 2 * kDeg, r / (m2 * m2) / 2 * kDeg};
  Vector4 g_azimuth{}, g_ellipticity{};
  for (std::size_t i = 0; i < 4; ++i) {
    g_azimuth[i] = g_alpha[i] - g_beta[i];
    g_ellipticity[i] = dm2[i] / m1 - m2 * dm1[i] / (m1 * m1);
  }
  e.phi_max = std::sqrt(Quadratic(g_max, cov));
  e.phi_min = std::sqrt(Quadratic(g_min, cov));
  e.beta = std::sqrt(Quadratic(g_beta, cov));
  if (m2 > 0) {
    e.alpha = std::sqrt(Quadratic(g_alpha, cov));
    e.azimuth = std::sqrt(Quadratic(g_azimuth, cov));
    e.ellipticity = std::sqrt(Quadratic(g_ellipticity, cov));
  } else {
    // Phi_max = Phi_min: the axes are undefined, and the ellipticity moves by |d(R, S)| / m1 in
    // whatever direction the noise takes it: its root mean square.
    e.alpha = e.azimuth = std::isnan(e.beta) ? kNaN : HUGE_VAL;
    e.ellipticity = std::sqrt((cov[10] + cov[15]) / 2) / m1;
  }
  return e;
}

// u^T M^-1 u for u = (Phi11 - Phi22, Phi12, Phi21) and M = L cov L^T, by the adjugate.
double DepartureChi2(const Vector4& phi, const Matrix4& cov) {
  static constexpr double kL[3][4] = {{1, 0, 0, -1}, {0, 1, 0, 0}, {0, 0, 1, 0}};
  double m[3][3], u[3];
  for (std::size_t i = 0; i < 3; ++i) {
    u[i] = 0;
    for (std::size_t k = 0; k < 4; ++k) u[i] += kL[i][k] * phi[k];
    for (std::size_t j = 0; j < 3; ++j) {
      double s = 0;
      for (std::size_t k = 0; k < 4; ++k) {
        for (std::size_t l = 0; l < 4; ++l) {
          s += kL[i][k] * cov[4 * k + l] * kL[j][l];
        }
      }
      m[i][j] = s;
    }
  }
  const double a[3][3] = {
      {m[1][1] * m[2][2] - m[1][2] * m[2][1], m[0][2] * m[2][1] - m[0][1] * m[2][2],
       m[0][1] * m[1][2] - m[0][2] * m[1][1]},
      {m[1][2] * m[2][0] - m[1][0] * m[2][2], m[0][0] * m[2][2] - m[0][2] * m[2][0],
       m[0][2] * m[1][0] - m[0][0] * m[1][2]},
      {m[1][0] * m[2][1] - m[1][1] * m[2][0], m[0][1] * m[2][0] - m[0][0] * m[2][1],
       m[0][0] * m[1][1] - m[0][1] * m[1][0]}};
  const double det = m[0][0] * a[0][0] + m[0][1] * a[1][0] + m[0][2] * a[2][0];
  if (!(det > 0) || !std::isfinite(det)) return kNaN;
  double chi2 = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    for (std::size_t j = 0; j < 3; ++j) chi2 += u[i] * a[i][j] * u[j];
  }
  return chi2 / det;
}

}  // namespace

PhaseTensor ComputePhaseTensor(const TensorRow& row) {
  PhaseTensor out;
  out.value.phi.fill(kNaN);
  out.value = Invariants(out.value.phi);
  out.error = out.value;
  out.phi_covariance.fill(kNaN);
  out.departure_chi2 = kNaN;
  double x[4], y[4];
  for (std::size_t c = 0; c < 4; ++c) {
    x[c] = static_cast<double>(row.z[c].re);
    y[c] = static_cast<double>(row.z[c].im);
    if (!row.known[c] || !std::isfinite(x[c]) || !std::isfinite(y[c])) return out;
  }
  const double det = x[0] * x[3] - x[1] * x[2];
  if (det == 0 || !std::isfinite(det)) return out;
  // X^-1.
  const double xi[4] = {x[3] / det, -x[1] / det, -x[2] / det, x[0] / det};
  Vector4 phi;
  for (std::size_t i = 0; i < 2; ++i) {
    for (std::size_t j = 0; j < 2; ++j) {
      phi[2 * i + j] = xi[2 * i] * y[j] + xi[2 * i + 1] * y[2 + j];
    }
  }
  for (const double v : phi) {
    if (!std::isfinite(v)) return out;
  }
  out.known = true;
  out.value = Invariants(phi);
  if (!std::isfinite(out.value.ellipticity)) {
    out.known = false;
    return out;
  }
  out.dimension = ClassifyDimension(out.value);

  // dPhi = X^-1 (dY - dX Phi): a unit change of Y_kl moves Phi_ij by (X^-1)_ik [l = j], one of
  // X_kl by -(X^-1)_ik Phi_lj. Each part of Z_kl has variance var_kl / 2.
  Matrix4 cov{};
  for (std::size_t k = 0; k < 2; ++k) {
    for (std::size_t l = 0; l < 2; ++l) {
      const double var = row.var[2 * k + l] / 2;
      Vector4 dx{}, dy{};
      for (std::size_t i = 0; i < 2; ++i) {
        for (std::size_t j = 0; j < 2; ++j) {
          const double xik = xi[2 * i + k];
          dx[2 * i + j] = -xik * phi[2 * l + j];
          dy[2 * i + j] = l == j ? xik : 0;
        }
      }
      for (std::size_t a = 0; a < 4; ++a) {
        for (std::size_t b = 0; b < 4; ++b) cov[4 * a + b] += var * (dx[a] * dx[b] + dy[a] * dy[b]);
      }
    }
  }
  out.phi_covariance = cov;
  out.error = Errors(phi, cov);
  out.departure_chi2 = DepartureChi2(phi, cov);
  return out;
}

std::vector<PhaseTensor> ComputePhaseTensors(const std::vector<TensorRow>& rows) {
  std::vector<PhaseTensor> out;
  out.reserve(rows.size());
  for (const TensorRow& row : rows) out.push_back(ComputePhaseTensor(row));
  return out;
}

Dimensionality ClassifyDimension(const PhaseTensorValues& v) {
  if (!std::isfinite(v.beta) || !std::isfinite(v.ellipticity)) return Dimensionality::kUnknown;
  if (std::fabs(v.beta) >= kMaxSkew2D) return Dimensionality::k3D;
  return v.ellipticity < kMaxEllipticity1D ? Dimensionality::k1D : Dimensionality::k2D;
}

const char* DimensionalityText(Dimensionality d) {
  switch (d) {
    case Dimensionality::k1D:
      return "1D";
    case Dimensionality::k2D:
      return "2D";
    case Dimensionality::k3D:
      return "3D";
    case Dimensionality::kUnknown:
      break;
  }
  return "";
}

}  // namespace ss
