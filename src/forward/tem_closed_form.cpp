// Closed forms of the TEM forward routine: a circular loop on a half-space (Ward and Hohmann, 1988,
// eqs. 4.94, 4.97 and 4.98) and the term linear in s of a layered earth.
#include "forward/tem_closed_form.h"

#include <cmath>
#include <numbers>

namespace ss {

namespace {

using cplx = std::complex<double>;
constexpr double kPi = std::numbers::pi;
constexpr double kMu0 = 4e-7 * kPi;  // H/m

}  // namespace

// Newton on the Legendre recurrence from the asymptotic roots.
void GaussLegendre(int n, std::vector<double>& x, std::vector<double>& w) {
  x.assign(static_cast<std::size_t>(n), 0);
  w.assign(static_cast<std::size_t>(n), 0);
  for (int i = 0; i < n; ++i) {
    double z = std::cos(kPi * (i + 0.75) / (n + 0.5)), dp = 1;
    for (int iter = 0; iter < 100; ++iter) {
      double p0 = 1, p1 = z;
      for (int k = 2; k <= n; ++k) {
        const double p2 = ((2 * k - 1) * z * p1 - (k - 1) * p0) / k;
        p0 = p1;
        p1 = p2;
      }
      if (n == 1) p0 = 1, p1 = z;
      dp = n * (z * p1 - p0) / (z * z - 1);
      const double step = p1 / dp;
      z -= step;
      if (std::abs(step) < 1e-16) break;
    }
    x[static_cast<std::size_t>(i)] = z;
    w[static_cast<std::size_t>(i)] = 2 / ((1 - z * z) * dp * dp);
  }
}

// x = theta a with theta = sqrt(mu0 sigma / 4 t). For small x both are a difference of nearly
// equal terms; their power series (derived from those of erf and exp) are
//   hz = (1/(2a sqrt(pi))) sum_{m>=1} (-1)^(m+1) 8 m x^(2m+1) / (m! (2m+1) (2m+3)),
//   dhz/dt = -(2/(mu0 sigma a^3 sqrt(pi))) sum_{m>=2} (-1)^m 4 m (m-1) x^(2m+1) / (m! (2m+1)).
void CircleHalfSpace(double a, double sigma, double t, double& hz, double& dhz) {
  const double x = a * std::sqrt(kMu0 * sigma / (4 * t));
  const double inv_sqrt_pi = 1 / std::sqrt(kPi);
  if (x < 1) {
    const double x2 = x * x;
    double sh = 0, sd = 0, power = x * x2, factorial = 1;  // power = x^(2m+1)
    for (int m = 1; m < 30; ++m) {
      factorial *= m;
      const double sign = m % 2 == 1 ? 1.0 : -1.0;
      const double term = power / factorial;
      sh += sign * 8.0 * m * term / ((2 * m + 1) * (2 * m + 3));
      sd -= sign * 4.0 * m * (m - 1) * term / (2 * m + 1);
      if (term < 1e-18 * (std::abs(sh) + 1e-300) && m > 3) break;
      power *= x2;
    }
    hz = sh * inv_sqrt_pi / (2 * a);
    dhz = -2 * inv_sqrt_pi * sd / (kMu0 * sigma * a * a * a);
    return;
  }
  const double e = std::exp(-x * x), erf = std::erf(x);
  hz = (3 * inv_sqrt_pi / x * e + (1 - 1.5 / (x * x)) * erf) / (2 * a);
  dhz = -(3 * erf - 2 * inv_sqrt_pi * x * (3 + 2 * x * x) * e) / (kMu0 * sigma * a * a * a);
}

// Hz = f(x) / a with f(x) = (3 - (3 + 3x + x^2) e^{-x}) / x^2, x = a sqrt(s mu0 sigma); f(0) = 1/2
// is the primary field. For small x, f(x) - 1/2 = sum_{n>=4} (-1)^(n+1) (n-1)(n-3) x^(n-2) / n!.
// d x / d ln rho = -x/2, so d Hz / d ln rho = -x f'(x) / (2a).
void CircleHalfSpaceLaplace(double a, double sigma, cplx s, cplx& sec, cplx& d_sec) {
  const cplx x = a * std::sqrt(s * (kMu0 * sigma));
  cplx f, xdf;
  if (std::norm(x) < 0.49) {
    cplx power = x * x, dsum = 0;  // power = x^(n-2)
    f = 0;
    double factorial = 24;
    for (int n = 4; n < 40; ++n) {
      if (n > 4) factorial *= n;
      const double sign = n % 2 == 1 ? 1.0 : -1.0;
      const double c = sign * (n - 1) * (n - 3) / factorial;
      f += c * power;
      dsum += c * (n - 2) * power;
      if (std::abs(power) / factorial < 1e-18 * std::abs(f)) break;
      power *= x;
    }
    xdf = dsum;
  } else {
    const cplx e = std::exp(-x), inv = 1.0 / x, inv2 = inv * inv;
    f = 3.0 * inv2 - (3.0 * inv2 + 3.0 * inv + 1.0) * e - 0.5;
    xdf = -6.0 * inv2 + e * (6.0 * inv2 + 6.0 * inv + 3.0 + x);
  }
  sec = f / a;
  d_sec = -xdf / (2 * a);
}

// To first order in s the earth scatters the loop's static field weakly, and the Born
// approximation about free space is exact to that order:
// r_TE = -(s mu0 / (4 lam^2)) int sigma(z) 2 lam exp(-2 lam z) dz + O(s^2) for each lam > 0. With
// int_0^inf J1(lam a) exp(-2 lam z) / lam dlam = phi(z) / a, phi(z) = sqrt(4 z^2 + a^2) - 2z, the
// secondary Hz = (a/2) int lam r_TE J1(lam a) dlam has the linear term
// F1 = -(mu0/8) sum_n sigma_n (phi(z_n) - phi(z_(n+1))) over the layers' tops z_n (phi = 0 below
// the basement's top). A half-space gives -(mu0/8) sigma a, the x^2 term of Ward and Hohmann's f.
double CircleLinearTerm(double a, const std::vector<double>& sigma,
                        const std::vector<double>& thickness, double* d_rho, double* d_thick) {
  const std::size_t layers = sigma.size();
  // phi and its derivative by z, without cancellation at depth.
  auto phi = [a](double z, double& dphi) {
    const double root = std::sqrt(4 * z * z + a * a);
    const double v = a * a / (root + 2 * z);
    dphi = -2 * v / root;
    return v;
  };
  double f1 = 0, z = 0, dphi_top = 0;
  double phi_top = phi(0, dphi_top);
  // d F1 / d z_n of each interface below the top (index n: the top of layer n).
  std::vector<double> d_z(layers, 0.0);
  for (std::size_t n = 0; n < layers; ++n) {
    double phi_bottom = 0, dphi_bottom = 0;
    if (n + 1 < layers) {
      z += thickness[n];
      phi_bottom = phi(z, dphi_bottom);
      d_z[n + 1] = -(kMu0 / 8) * (sigma[n + 1] - sigma[n]) * dphi_bottom;
    }
    const double part = -(kMu0 / 8) * sigma[n] * (phi_top - phi_bottom);
    f1 += part;
    if (d_rho != nullptr) d_rho[n] = -part;
    phi_top = phi_bottom;
  }
  if (d_thick != nullptr) {
    // z_m for m > n grows with h_n: d z_m / d ln h_n = h_n.
    double below = 0;
    for (std::size_t n = layers - 1; n-- > 0;) {
      below += d_z[n + 1];
      d_thick[n] = thickness[n] * below;
    }
  }
  return f1;
}

}  // namespace ss
