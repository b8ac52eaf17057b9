// The distortion matrix by weighted least squares, and the sounding corrected by it.
#include "distortion/distortion_fit.h"

#include <Eigen/Dense>
#include <cmath>
#include <complex>
#include <limits>
#include <string>

namespace ss {

namespace {

using Vector4 = Eigen::Vector4d;
using Matrix4 = Eigen::Matrix4d;

// Estimates the real 2x2 matrix that maps reference tensors onto measured ones, and applies its
// inverse to a sounding. FitDistortion selects usable rows, turns each into eight real equations,
// accumulates and solves the 4x4 normal equations, then builds the covariance from the misfit and
// the reference's own errors. RemoveDistortion takes that matrix and, optionally, that covariance,
// and propagates both into every row's impedances and variances. The order C11, C12, C21, C22 is
// shared by the unknowns, the covariance and the propagation, so it must change in all of them
// together.
double Re(const complex& z) {
  return static_cast<double>(z.re);
}
double Im(const complex& z) {
  return static_cast<double>(z.im);
}

bool Finite(const Tensor& z) {
  for (const complex& c : z) {
    if (!std::isfinite(Re(c)) || !std::isfinite(Im(c))) return false;
  }
  return true;
}

// Variances are not looked at here: a row without them is still fitted, but it changes how all
// rows are weighted.
bool Usable(const TensorRow& row, const Tensor& reference) {
  for (const bool k : row.known) {
    if (!k) return false;
  }
  return Finite(row.z) && Finite(reference);
}

// The 8 real equations of a row, unknowns (C11, C12, C21, C22): Z_rj = C_r1 Zref_1j + C_r2 Zref_2j
// for the real and imaginary parts of each component rj, with the standard error of each.
struct RowEquations {
  Eigen::Matrix<double, 8, 4> a = Eigen::Matrix<double, 8, 4>::Zero();
  Eigen::Matrix<double, 8, 1> b, sigma;
};

// Component c = 2r + j fills equations 2c (real) and 2c + 1 (imaginary). For Z21, r = 1 and j = 0
// give c = 2: equations 4 and 5, with coefficients in columns 2 and 3 from the reference's Z11 and
// Z21.
RowEquations Equations(const TensorRow& row, const Tensor& ref, bool scatter) {
  RowEquations e;
  double norm2 = 0;
  for (const complex& c : row.z) norm2 += Re(c) * Re(c) + Im(c) * Im(c);
  for (Eigen::Index r = 0; r < 2; ++r) {
    for (Eigen::Index j = 0; j < 2; ++j) {
      const Eigen::Index c = 2 * r + j;
      const complex& z1 = ref[static_cast<std::size_t>(j)];
      const complex& z2 = ref[static_cast<std::size_t>(2 + j)];
      const complex& m = row.z[static_cast<std::size_t>(c)];
      // var belongs to the complex value, so each part gets half. Under scatter the four
      // components share one error, which keeps a near-zero diagonal from gaining a huge weight:
      // magnitudes 0, 10, 10, 0 give 0.01 * sqrt(200 / 4) = 0.071.
      const double sd = scatter ? kScatterWeight * std::sqrt(norm2 / 4)
                                : std::sqrt(row.var[static_cast<std::size_t>(c)] / 2);
      e.a(2 * c, 2 * r) = Re(z1);
      e.a(2 * c, 2 * r + 1) = Re(z2);
      e.a(2 * c + 1, 2 * r) = Im(z1);
      e.a(2 * c + 1, 2 * r + 1) = Im(z2);
      e.b(2 * c) = Re(m);
      e.b(2 * c + 1) = Im(m);
      e.sigma(2 * c) = e.sigma(2 * c + 1) = sd;
    }
  }
  return e;
}

// Zero, negative, infinite and NaN variances all count as absent, since the fit divides by their
// square root.
bool HasVariances(const TensorRow& row) {
  for (const double v : row.var) {
    if (!(std::isfinite(v) && v > 0)) return false;
  }
  return true;
}

}  // namespace

std::string DistortionErrorText(const DistortionError& e) {
  switch (e.kind) {
    case DistortionFailure::kSizesDiffer:
      return "the reference does not cover the sounding's rows";
    case DistortionFailure::kTooFewPeriods:
      return "the distortion needs at least " + std::to_string(kMinDistortionPeriods) +
             " periods where the reference holds and the earth is 1D; there " +
             (e.count == 1 ? "is " : "are ") + std::to_string(e.count);
    case DistortionFailure::kUndetermined:
      return "the reference's tensors do not determine the distortion";
    case DistortionFailure::kSingular:
      return "the distortion matrix has no inverse";
    case DistortionFailure::kNotFinite:
      return "the distortion matrix is not finite";
  }
  return {};
}

std::optional<DistortionError> FitDistortion(const std::vector<TensorRow>& rows,
                                             const DistortionReference& reference,
                                             const std::vector<bool>& use, DistortionFit& out) {
  const std::size_t n = rows.size();
  if (reference.z.size() != n || (!use.empty() && use.size() != n) ||
      (!reference.log10_rho_covariance.empty() && reference.log10_rho_covariance.size() != n * n)) {
    return DistortionError{DistortionFailure::kSizesDiffer};
  }
  DistortionFit fit;
  bool scatter = false;
  for (std::size_t i = 0; i < n; ++i) {
    if ((use.empty() || use[i]) && Usable(rows[i], reference.z[i])) {
      fit.rows.push_back(static_cast<int>(i));
      // One usable row without variances switches the whole fit to scatter weights, so that the
      // two kinds of weight are not mixed. Rows left out of the fit have no say.
      scatter = scatter || !HasVariances(rows[i]);
    }
  }
  const int used = static_cast<int>(fit.rows.size());
  if (used < kMinDistortionPeriods) return DistortionError{DistortionFailure::kTooFewPeriods, used};
  fit.weights_from_scatter = scatter;

  // The normal equations, whitened row by row.
  Matrix4 normal = Matrix4::Zero();
  Vector4 rhs = Vector4::Zero();
  std::vector<RowEquations> equations;
  equations.reserve(fit.rows.size());
  for (const int i : fit.rows) {
    const auto k = static_cast<std::size_t>(i);
    // The equations are kept unwhitened, because the misfit and the reference's covariance below
    // need A, b and sigma separately.
    RowEquations e = Equations(rows[k], reference.z[k], scatter);
    const Eigen::Matrix<double, 8, 4> aw = e.a.array().colwise() / e.sigma.array();
    const Eigen::Matrix<double, 8, 1> bw = e.b.array() / e.sigma.array();
    normal += aw.transpose() * aw;
    rhs += aw.transpose() * bw;
    equations.push_back(std::move(e));
  }
  // Scaled to a unit diagonal, so that whether it has an inverse does not depend on how the two
  // rows of C are weighted against each other.
  if (!normal.allFinite() || !(normal.diagonal().array() > 0).all()) {
    // This also catches a zero sigma, which an all-zero measured row gives under scatter weights:
    // the division leaves infinities or NaN in the matrix.
    return DistortionError{DistortionFailure::kUndetermined};
  }
  const Vector4 unit = normal.diagonal().cwiseSqrt().cwiseInverse();
  Eigen::FullPivLU<Matrix4> lu(unit.asDiagonal() * normal * unit.asDiagonal());
  lu.setThreshold(1e-12);
  if (!lu.isInvertible()) return DistortionError{DistortionFailure::kUndetermined};
  // With D = diag(unit), the LU inverts D N D, whose inverse is D^-1 N^-1 D^-1; multiplying by D
  // on both sides gives N^-1 back.
  const Matrix4 inverse = unit.asDiagonal() * lu.inverse() * unit.asDiagonal();
  const Vector4 c = inverse * rhs;

  fit.chi2 = 0;
  for (const RowEquations& e : equations) {
    const double chi2 = ((e.b - e.a * c).array() / e.sigma.array()).square().sum();
    fit.row_chi2.push_back(chi2);
    fit.chi2 += chi2;
  }
  // The minimum row count keeps this positive: 3 rows give 24 - 4 = 20.
  fit.dof = 8 * used - 4;
  const double reduced = fit.chi2 / fit.dof;
  // With real variances the factor only widens: a reduced chi2 of 0.5 leaves the covariance as it
  // is, 2.5 multiplies it by 2.5. Scatter weights have an arbitrary level, so there the misfit
  // sets the scale in both directions.
  Matrix4 cov = inverse * (scatter ? reduced : std::max(1.0, reduced));

  // The reference's covariance: scaling the reference at row k by (1 + e_k) moves the prediction
  // there by e_k times itself, and C by -g_k e_k with g_k = N^-1 A_k^T W_k (A_k c).
  if (!reference.log10_rho_covariance.empty()) {
    std::vector<Vector4> g;
    for (const RowEquations& e : equations) {
      const Eigen::Matrix<double, 8, 1> w = e.sigma.array().square().inverse();
      g.push_back(inverse * (e.a.transpose() * (w.array() * (e.a * c).array()).matrix()));
    }
    // An error d in log10 rho scales the impedance by 10^(d/2), about 1 + d ln(10)/2, so e_k =
    // 1.151 d: 0.02 becomes 2.3%. The factor enters squared below.
    const double scale = std::log(10.0) / 2;
    for (std::size_t p = 0; p < g.size(); ++p) {
      for (std::size_t q = 0; q < g.size(); ++q) {
        // g is indexed by fitted row, the reference's covariance by sounding row. With n = 5 and
        // fitted rows 0, 2, 4, the pair p = 1, q = 2 reads element 2 * 5 + 4 = 14.
        const auto row = static_cast<std::size_t>(fit.rows[p]);
        const auto col = static_cast<std::size_t>(fit.rows[q]);
        const double s = reference.log10_rho_covariance[row * n + col] * scale * scale;
        cov += s * g[p] * g[q].transpose();
      }
    }
  }
  // Must come before the determinant test, where a NaN would compare false and pass as invertible.
  if (!c.allFinite() || !cov.allFinite()) return DistortionError{DistortionFailure::kNotFinite};
  fit.c = {{{c(0), c(1)}, {c(2), c(3)}}};
  const double det = c(0) * c(3) - c(1) * c(2);
  // Relative to the squared norm, so the overall gain of C does not affect the outcome.
  if (std::fabs(det) <= 1e-9 * c.squaredNorm())
    return DistortionError{DistortionFailure::kSingular};
  for (Eigen::Index i = 0; i < 4; ++i) {
    for (Eigen::Index j = 0; j < 4; ++j)
      fit.covariance[static_cast<std::size_t>(4 * i + j)] = cov(i, j);
  }
  out = std::move(fit);
  return std::nullopt;
}

std::vector<TensorRow> RemoveDistortion(const std::vector<TensorRow>& rows, const RealMatrix2& c,
                                        const std::array<double, 16>* covariance) {
  // Divides without a check: the caller must pass an invertible c.
  const double det = c[0][0] * c[1][1] - c[0][1] * c[1][0];
  const double d[2][2] = {{c[1][1] / det, -c[0][1] / det}, {-c[1][0] / det, c[0][0] / det}};
  std::vector<TensorRow> out;
  out.reserve(rows.size());
  for (const TensorRow& row : rows) {
    TensorRow o = row;
    std::array<std::complex<double>, 4> zc{};  // Z' where known, for the part of C
    for (std::size_t r = 0; r < 2; ++r) {
      for (std::size_t j = 0; j < 2; ++j) {
        const std::size_t rj = 2 * r + j;
        bool known = true;
        double re = 0, im = 0, var = 0;
        for (std::size_t k = 0; k < 2; ++k) {
          // A zero coefficient drops its component altogether, so with a diagonal C an unknown Zyy
          // does not make Z'xy unknown, and a NaN there cannot spread through 0 * NaN.
          if (d[r][k] == 0) continue;
          const std::size_t kj = 2 * k + j;
          known = known && row.known[kj];
          re += d[r][k] * Re(row.z[kj]);
          im += d[r][k] * Im(row.z[kj]);
          var += d[r][k] * d[r][k] * row.var[kj];
        }
        o.known[rj] = known;
        // An unknown component keeps its measured, uncorrected value; readers must check known
        // before using z.
        o.z[rj] = known ? MakeComplex(re, im) : row.z[rj];
        o.var[rj] = known ? var : std::numeric_limits<double>::quiet_NaN();
        zc[rj] = {re, im};
      }
    }
    if (covariance) {
      // dZ'_rj = -sum over k, l of (C^-1)_rk dC_kl Z'_lj; E|dZ'_rj|^2 = sum of Re(a a*) cov.
      for (std::size_t r = 0; r < 2; ++r) {
        for (std::size_t j = 0; j < 2; ++j) {
          std::complex<double> a[4];
          for (std::size_t k = 0; k < 2; ++k) {
            for (std::size_t l = 0; l < 2; ++l) a[2 * k + l] = -d[r][k] * zc[2 * l + j];
          }
          // dC mixes both corrected components of column j, so an unknown one makes the variance
          // NaN even where Z'_rj itself is known.
          const bool needed_known = o.known[j] && o.known[2 + j];
          double var = needed_known ? 0 : std::numeric_limits<double>::quiet_NaN();
          for (std::size_t p = 0; p < 4 && needed_known; ++p) {
            for (std::size_t q = 0; q < 4; ++q)
              var += std::real(a[p] * std::conj(a[q])) * (*covariance)[4 * p + q];
          }
          // Added to the noise variance without a cross term: the errors of C and of this row's
          // data are treated as independent.
          o.var[2 * r + j] += var;
        }
      }
    }
    out.push_back(o);
  }
  return out;
}

}  // namespace ss
