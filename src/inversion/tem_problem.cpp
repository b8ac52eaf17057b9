// The misfit and the linearisation of a TEM sounding's inversion.
#include "inversion/tem_problem.h"

#include <algorithm>
#include <cmath>

namespace ss::tem {

// Turns a parameter vector into a layered earth and measures its fit to the gates in log space.
// Misfit and Linearise both go through EarthOf, so both see the same clamped earth, and their
// residuals agree wherever the predictions are positive.
TemEarth EarthOf(const Problem& p, const Vector& m) {
  TemEarth e;
  for (std::size_t n = 0; n < p.layers; ++n) {
    e.rho.push_back(std::exp(std::clamp(m[static_cast<Eigen::Index>(n)], kLogRhoMin, kLogRhoMax)));
  }
  if (p.with_thickness) {
    for (std::size_t n = 0; n + 1 < p.layers; ++n) {
      e.thickness.push_back(
          std::exp(std::clamp(m[static_cast<Eigen::Index>(p.layers + n)], -1.0, 9.5)));
    }
  } else {
    e.thickness = p.fixed_thickness;
  }
  return e;
}

double Misfit(const Problem& p, const Vector& m, std::vector<double>& pred) {
  p.forward.Response(EarthOf(p, m), &pred, nullptr);
  double chi2 = 0;
  for (Eigen::Index i = 0; i < p.d.size(); ++i) {
    const double v = pred[static_cast<std::size_t>(i)];
    // A prediction that is zero, negative or NaN has no usable logarithm; the fixed residual adds
    // 1e6 to chi2, so the sum stays finite.
    const double r = v > 0 ? (p.d[i] - std::log(v)) * p.w[i] : 1e3;
    chi2 += r * r;
  }
  return chi2;
}

// d ln F / d m = (dF / d m) / F.
void Linearise(const Problem& p, const Vector& m, Matrix& wj, Vector& wr) {
  std::vector<double> pred, jac;
  p.forward.Jacobian(EarthOf(p, m), p.with_thickness, pred, jac);
  const auto n = p.d.size();
  // jac is row-major, one row per gate, so n must not be zero.
  const auto cols = static_cast<Eigen::Index>(jac.size() / static_cast<std::size_t>(n));
  wj.resize(n, m.size());
  wj.setZero();
  wr.resize(n);
  for (Eigen::Index i = 0; i < n; ++i) {
    // The floor keeps the logarithm and the division below defined.
    const double v = std::max(pred[static_cast<std::size_t>(i)], 1e-300);
    wr[i] = (p.d[i] - std::log(v)) * p.w[i];
    for (Eigen::Index c = 0; c < cols && c < m.size(); ++c) {
      wj(i, c) = jac[static_cast<std::size_t>(i * cols + c)] / v * p.w[i];
    }
  }
}

}  // namespace ss::tem
