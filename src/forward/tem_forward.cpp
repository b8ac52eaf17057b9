// TEM forward routine for a loop on a layered earth.
//
// Physics (quasi-static, e^{i omega t}): the vertical field at the centre of a circular loop of
// radius a carrying 1 A on the surface is Hz = (a/2) int_0^inf (1 + r_TE) lam J1(lam a) dlam, with
// the TE reflection coefficient r_TE = (lam - U1) / (lam + U1). U is carried from the basement up:
// U_N = u_N, U_n = u_n (U_(n+1) + u_n tanh(u_n h_n)) / (u_n + U_(n+1) tanh(u_n h_n)), with
// u_n = sqrt(lam^2 + i omega mu0 / rho_n) (Ward and Hohmann, 1988, ch. 4). A square loop is the
// sum of its sides: by Green's theorem on the dipoles that fill it, its field at the centre is
// (1/4 pi) int (1 + r_TE) lam [int over the sides of J1(lam r) (r.n) dl] dlam, the same Hankel
// transform at the distances r of the points of the sides.
//
// The field of the half-space of the top layer has a closed form, in frequency and in time
// (Ward and Hohmann, 1988, eqs. 4.94, 4.97-4.98). It is taken as it is, and only what the layers
// below add goes through the filters: that part vanishes at high frequencies and large
// wavenumbers, where digital filters lose digits, so early times are exact and the sums short.
//
// The step-off transient of a causal response H(omega) is
//   hz(t) = -(2/pi) int_0^inf Im H(omega) / omega cos(omega t) domega,
//   dhz/dt(t) = (2/pi) int_0^inf Im H(omega) sin(omega t) domega,
// done with the sine and cosine filters on Im H at log-spaced frequencies, interpolated by a
// natural cubic spline in ln omega (linear in omega below the lowest frequency, as every layered
// earth is at low frequencies). A linear ramp of length tau turns a step-off response f(t) into
// its mean over [t, t + tau], taken by Gauss-Legendre quadrature in ln t.
#include "forward/tem_forward.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "forward/tem_filters.h"

namespace ss {

namespace {

using cplx = std::complex<double>;

constexpr double kPi = std::numbers::pi;
constexpr double kMu0 = 4e-7 * kPi;  // H/m

// Frequencies per decade of the spline, the lowest at kLowestOmegaTime / (the latest time).
constexpr double kFrequenciesPerDecade = 8;
constexpr double kLowestOmegaTime = 1e-3;
// Layers below a total decay exp(-2 Re(u) h) of exp(-kScreened) are left out of the recursion.
constexpr double kScreened = 36;
// What the layers below the top add decays as exp(-2 lam h1) in wavenumber and as
// exp(-h1 sqrt(2 omega mu0 / rho1)) in frequency: beyond these exponents it is left out.
constexpr double kWavenumberCut = 36;
constexpr double kFrequencyCut = 36;
// Gauss-Legendre points along each half side of a square loop.
constexpr int kSidePoints = 10;

// Gauss-Legendre nodes and weights on [-1, 1] (Newton on the Legendre recurrence).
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

// Step-off hz (A/m) and dhz/dt (A/(m s)) at the centre of a circular loop of radius a carrying
// 1 A on a half-space of conductivity sigma, t after the turn-off (Ward and Hohmann, 1988, eqs.
// 4.97 and 4.98, with x = theta a, theta = sqrt(mu0 sigma / 4 t)). For small x both are a
// difference of nearly equal terms; their power series (derived from those of erf and exp) are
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

// Fast complex helpers: sqrt of x + iy with x > 0, and exp(-z).
inline cplx SqrtRightHalf(double x, double y) {
  const double re = std::sqrt(0.5 * (std::hypot(x, y) + x));
  return {re, 0.5 * y / re};
}
inline cplx ExpMinus(cplx z) {
  const double m = std::exp(-z.real());
  return {m * std::cos(z.imag()), -m * std::sin(z.imag())};
}

// The model at one frequency: i omega mu0 sigma_n per layer and the thicknesses.
struct Frequency {
  std::vector<double> k2;     // omega mu0 sigma_n, 1/m^2
  std::vector<double> thick;  // m
  double ref_k2 = 0;          // of the reference half-space
};

// Work space of the kernel with its derivatives.
struct KernelWork {
  std::vector<cplx> u, e, up, num, den;
  std::vector<cplx> d_rho, d_thick;  // d kernel / d ln rho_n, d ln h_n
};

// lam (r_TE - r_ref) with r_ref the reflection coefficient of the reference half-space, and, when
// grad, its derivatives by ln rho_n and ln h_n.
cplx Kernel(double lam, const Frequency& f, KernelWork& w, bool grad) {
  const std::size_t layers = f.k2.size();
  const double lam2 = lam * lam;
  // Down to the first layer that screens off the rest.
  std::size_t bottom = layers - 1;
  double decay = 0;
  for (std::size_t n = 0; n < layers; ++n) {
    w.u[n] = SqrtRightHalf(lam2, f.k2[n]);
    if (n + 1 < layers) {
      const cplx arg = 2.0 * w.u[n] * f.thick[n];
      w.e[n] = ExpMinus(arg);
      decay += arg.real();
      if (decay > kScreened) {
        bottom = n;
        break;
      }
    }
  }
  cplx up = w.u[bottom];
  w.up[bottom] = up;
  for (std::size_t n = bottom; n-- > 0;) {
    const cplx u = w.u[n], e = w.e[n];
    const cplx num = up * (1.0 + e) + u * (1.0 - e);
    const cplx den = u * (1.0 + e) + up * (1.0 - e);
    w.num[n] = num;
    w.den[n] = den;
    up = u * num / den;
    w.up[n] = up;
  }
  // lam (r_TE - r_ref) = 2 lam^2 (u_ref - U1) / ((lam + U1)(lam + u_ref)), with u1 - U1 written
  // without cancellation: u1 (u1 - U2)(1 - T) / (u1 + U2 T) = u1 (u1 - U2) 2e / den.
  const cplx u1 = w.u[0];
  const cplx uref = f.ref_k2 == f.k2[0] ? u1 : SqrtRightHalf(lam2, f.ref_k2);
  cplx diff = uref - u1;
  if (bottom > 0) diff += u1 * (u1 - w.up[1]) * (2.0 * w.e[0]) / w.den[0];
  const cplx p = 1.0 / ((lam + up) * (lam + uref));
  const cplx kernel = 2 * lam2 * diff * p;
  if (!grad) return kernel;

  // Reverse pass: the adjoint of U_n, from the top down.
  std::fill(w.d_rho.begin(), w.d_rho.end(), cplx{});
  std::fill(w.d_thick.begin(), w.d_thick.end(), cplx{});
  // d kernel / d U1 and / d u1 directly (u_ref follows u1 only when it is the top layer's).
  cplx adj = -2 * lam2 * p * (1.0 + diff / (lam + up));
  if (f.ref_k2 == f.k2[0]) {
    const cplx d_uref = 2 * lam2 * p * (1.0 - (uref - up) / (lam + uref));
    w.d_rho[0] += d_uref * (-cplx(0, f.k2[0]) / (2.0 * u1));
  }
  for (std::size_t n = 0; n < bottom; ++n) {
    const cplx u = w.u[n], e = w.e[n], num = w.num[n], den = w.den[n], below = w.up[n + 1];
    const double h = f.thick[n];
    // U = u num / den with num = A(1+e) + u(1-e), den = u(1+e) + A(1-e), e = exp(-2uh).
    const cplx de_du = -2.0 * h * e;
    const cplx dnum_du = (1.0 - e) + (below - u) * de_du;
    const cplx dden_du = (1.0 + e) + (u - below) * de_du;
    const cplx dU_du = num / den + u * (dnum_du * den - num * dden_du) / (den * den);
    const cplx dU_de = u * (below - u) * (den + num) / (den * den);
    const cplx dU_dA = 4.0 * u * u * e / (den * den);
    w.d_rho[n] += adj * dU_du * (-cplx(0, f.k2[n]) / (2.0 * u));
    w.d_thick[n] += adj * dU_de * (-2.0 * u * h * e);
    adj *= dU_dA;
  }
  w.d_rho[bottom] += adj * (-cplx(0, f.k2[bottom]) / (2.0 * w.u[bottom]));
  return kernel;
}

}  // namespace

std::optional<std::string> CheckTemEarth(const TemEarth& earth) {
  if (earth.rho.empty()) return std::string("the model has no layer");
  if (earth.thickness.size() + 1 != earth.rho.size()) {
    return "the model has " + std::to_string(earth.rho.size()) + " layers but " +
           std::to_string(earth.thickness.size()) + " thicknesses";
  }
  for (std::size_t n = 0; n < earth.rho.size(); ++n) {
    if (!(std::isfinite(earth.rho[n]) && earth.rho[n] > 0)) {
      return "layer " + std::to_string(n + 1) + " has a resistivity that is not positive";
    }
  }
  for (std::size_t n = 0; n < earth.thickness.size(); ++n) {
    if (!(std::isfinite(earth.thickness[n]) && earth.thickness[n] > 0)) {
      return "layer " + std::to_string(n + 1) + " has a thickness that is not positive";
    }
  }
  return std::nullopt;
}

std::optional<std::string> TemForward::Prepare(const TemSetup& setup,
                                               const std::vector<double>& times, TemForward& out) {
  if (!(std::isfinite(setup.size) && setup.size > 0)) {
    return std::string("the loop size is not positive");
  }
  if (!(std::isfinite(setup.ramp) && setup.ramp >= 0)) {
    return std::string("the ramp is negative or not a number");
  }
  if (setup.rx_x != 0 || setup.rx_y != 0) {
    return std::string("only a receiver at the loop's centre is supported");
  }
  if (times.empty()) return std::string("no gate times");
  for (std::size_t i = 0; i < times.size(); ++i) {
    if (!(std::isfinite(times[i]) && times[i] > 0)) {
      return "gate " + std::to_string(i + 1) + " has a time that is not positive";
    }
    if (i > 0 && !(times[i] > times[i - 1])) {
      return "the gate times do not increase at gate " + std::to_string(i + 1);
    }
  }
  TemForward f;
  f.setup_ = setup;
  f.times_ = times;

  // Nodes: each gate's mean over the ramp, Gauss-Legendre in ln t over [t, t + ramp].
  std::vector<double> gx, gw;
  f.gate_start_.push_back(0);
  for (double t : times) {
    if (setup.ramp == 0) {
      f.nodes_.push_back({t, 1.0});
    } else {
      const double span = std::log1p(setup.ramp / t);
      const int n = std::clamp(static_cast<int>(std::ceil(3 + 6 * span)), 3, 32);
      GaussLegendre(n, gx, gw);
      const double mid = std::log(t) + span / 2;
      for (std::size_t i = 0; i < gx.size(); ++i) {
        const double tn = std::exp(mid + gx[i] * span / 2);
        f.nodes_.push_back({tn, gw[i] * span / 2 * tn / setup.ramp});
      }
    }
    f.gate_start_.push_back(f.nodes_.size());
  }

  // Where the half-space's closed form is taken, and the distances of the Hankel sums with their
  // weights in Hz: Hz = sum_g weight_g (2 / r_g) Hz_circle(r_g) for the rings through the
  // quadrature points of the sides; for a circle, the one ring of its radius.
  const double step = kHankelJ1.log_step;
  const std::size_t taps = kHankelJ1.weight.size();
  if (setup.shape == LoopShape::kCircle) {
    f.ring_radius_ = {setup.size};
    f.ring_weight_ = {setup.size / 2};
    f.lambda_.resize(taps);
    f.lambda_coefficient_.resize(taps);
    for (std::size_t k = 0; k < taps; ++k) {
      f.lambda_[k] = kHankelJ1.Abscissa(k) / setup.size;
      f.lambda_coefficient_[k] = kHankelJ1.weight[k] / 2;
    }
  } else {
    // Side 2s; by symmetry the eight half sides are alike: Hz = (2/pi) int_0^s (s/r) F(r) dy with
    // r = sqrt(s^2 + y^2) and F(r) = int lam r_TE J1(lam r) dlam. F is sampled at the radii
    // s exp((j - 1) step), j = 0..4, whose wavenumbers share one grid, and interpolated in ln r
    // by the Lagrange polynomial through the four nearest.
    const double s = setup.size / 2;
    constexpr std::size_t kRadii = 5;
    GaussLegendre(kSidePoints, gx, gw);
    f.lambda_.resize(taps + kRadii - 1);
    f.lambda_coefficient_.assign(taps + kRadii - 1, 0.0);
    for (std::size_t m = 0; m < f.lambda_.size(); ++m) {
      f.lambda_[m] = std::exp(kHankelJ1.log_first - std::log(s) +
                              (static_cast<double>(m) - (kRadii - 2)) * step);
    }
    for (std::size_t g = 0; g < gx.size(); ++g) {
      const double y = s * (gx[g] + 1) / 2;
      const double r = std::hypot(s, y);
      const double weight = 2 / kPi * (s / r) * gw[g] * s / 2;
      f.ring_radius_.push_back(r);
      f.ring_weight_.push_back(weight);
      // Lagrange weights over radii j0..j0+3 at x = ln(r/s)/step + 1.
      const double x = std::log(r / s) / step + 1;
      const auto j0 = static_cast<std::size_t>(std::clamp(std::floor(x) - 1, 0.0, kRadii - 4.0));
      for (std::size_t j = j0; j < j0 + 4; ++j) {
        double lj = 1;
        for (std::size_t i = j0; i < j0 + 4; ++i) {
          if (i != j) {
            lj *= (x - static_cast<double>(i)) / (static_cast<double>(j) - static_cast<double>(i));
          }
        }
        const double rj = s * std::exp((static_cast<double>(j) - 1) * step);
        // F(r_j) = (1/r_j) sum_k w_k kernel(b_k / r_j); b_k / r_j is lambda_[k + kRadii - 1 - j].
        for (std::size_t k = 0; k < taps; ++k) {
          f.lambda_coefficient_[k + kRadii - 1 - j] += weight * lj / rj * kHankelJ1.weight[k];
        }
      }
    }
  }

  // Frequencies: from kLowestOmegaTime / (the latest node) to the last sine abscissa over the
  // earliest node.
  double t_min = f.nodes_.front().t, t_max = t_min;
  for (const Node& n : f.nodes_) {
    t_min = std::min(t_min, n.t);
    t_max = std::max(t_max, n.t);
  }
  f.log_omega_step_ = std::log(10.0) / kFrequenciesPerDecade;
  f.log_omega0_ = std::log(kLowestOmegaTime / t_max);
  const double log_top =
      std::max(
          kSine.log_first + kSine.log_step * static_cast<double>(kSine.weight.size() - 1),
          kCosine.log_first + kCosine.log_step * static_cast<double>(kCosine.weight.size() - 1)) -
      std::log(t_min);
  f.frequencies_ =
      static_cast<std::size_t>(std::ceil((log_top - f.log_omega0_) / f.log_omega_step_)) + 1;
  const std::size_t nf = f.frequencies_;

  // The natural cubic spline's second derivatives as a matrix of the values: M = K g, from
  // (M_(j-1) + 4 M_j + M_(j+1)) / 6 = (g_(j-1) - 2 g_j + g_(j+1)) / h^2, M_0 = M_(n-1) = 0.
  const double h = f.log_omega_step_;
  std::vector<double> spline(nf * nf, 0.0);  // K, row-major
  if (nf > 2) {
    const std::size_t m = nf - 2;
    std::vector<double> c(m), d(m);
    for (std::size_t col = 0; col < nf; ++col) {
      // Right side for unit g = e_col, Thomas algorithm on the tridiagonal (1, 4, 1) / 6.
      for (std::size_t i = 0; i < m; ++i) {
        const std::size_t j = i + 1;
        double rhs = 0;
        if (col == j - 1 || col == j + 1) rhs = 1 / (h * h);
        if (col == j) rhs = -2 / (h * h);
        const double diag = 4.0 / 6, off = 1.0 / 6;
        if (i == 0) {
          c[i] = off / diag;
          d[i] = rhs / diag;
        } else {
          const double denom = diag - off * c[i - 1];
          c[i] = off / denom;
          d[i] = (rhs - off * d[i - 1]) / denom;
        }
      }
      for (std::size_t i = m; i-- > 0;) {
        if (i + 1 < m) d[i] -= c[i] * d[i + 1];
        spline[(i + 1) * nf + col] = d[i];
      }
    }
  }

  // Each node's dhz/dt and hz as linear maps of g_j = Im Hz(omega_j): the filter sums over the
  // spline's values.
  const std::size_t nodes = f.nodes_.size();
  std::vector<double> node_dhz(nodes * nf, 0.0), node_hz(nodes * nf, 0.0);
  std::vector<double> direct(nf), curv(nf);
  auto add_filter = [&](const DigitalFilter& filter, double t, bool cosine, double* row) {
    std::fill(direct.begin(), direct.end(), 0.0);
    std::fill(curv.begin(), curv.end(), 0.0);
    for (std::size_t k = 0; k < filter.weight.size(); ++k) {
      const double b = filter.Abscissa(k);
      const double omega = b / t;
      // sin: (2/pi)(1/t) w g; cos: -(2/pi)(1/t) w g / omega.
      const double c = cosine ? -2 / kPi * filter.weight[k] / b : 2 / kPi * filter.weight[k] / t;
      const double u = (std::log(omega) - f.log_omega0_) / h;
      if (u < 0) continue;  // the function filtered is negligible below the grid (see below)
      if (u >= static_cast<double>(nf - 1)) continue;
      const auto i = static_cast<std::size_t>(u);
      const double s = u - static_cast<double>(i), r = 1 - s;
      direct[i] += c * r;
      direct[i + 1] += c * s;
      curv[i] += c * h * h / 6 * (r * r * r - r);
      curv[i + 1] += c * h * h / 6 * (s * s * s - s);
    }
    for (std::size_t j = 0; j < nf; ++j) {
      double v = direct[j];
      for (std::size_t i = 0; i < nf; ++i) v += curv[i] * spline[i * nf + j];
      row[j] += v;
    }
  };
  // At low frequencies every layered earth has Im H = A omega + B omega^(3/2) + ...: the linear
  // part, whose transforms vanish for t > 0, would swamp the late times, where the transient is
  // the small remainder. So the filters see g - A' psi with psi = omega exp(-omega / omega_c) and
  // A' = g_0 / omega_0 (which leaves nearly nothing below the lowest frequency), and the
  // transforms of A' psi are added back exactly:
  //   (2/pi) int psi sin(omega t) = (2/pi) 2 t wc^3 / (1 + wc^2 t^2)^2,
  //   -(2/pi) int psi / omega cos(omega t) = -(2/pi) wc / (1 + wc^2 t^2).
  const double omega0 = std::exp(f.log_omega0_), omega_c = 1 / t_max;
  std::vector<double> psi(nf);
  for (std::size_t j = 0; j < nf; ++j) {
    const double omega = std::exp(f.log_omega0_ + static_cast<double>(j) * h);
    psi[j] = omega * std::exp(-omega / omega_c);
  }
  for (std::size_t n = 0; n < nodes; ++n) {
    const double t = f.nodes_[n].t;
    double* row_d = &node_dhz[n * nf];
    double* row_h = &node_hz[n * nf];
    add_filter(kSine, t, false, row_d);
    add_filter(kCosine, t, true, row_h);
    double psi_d = 0, psi_h = 0;
    for (std::size_t j = 0; j < nf; ++j) {
      psi_d += row_d[j] * psi[j];
      psi_h += row_h[j] * psi[j];
    }
    const double wt = omega_c * t;
    const double exact_d =
        2 / kPi * 2 * t * omega_c * omega_c * omega_c / ((1 + wt * wt) * (1 + wt * wt));
    const double exact_h = -2 / kPi * omega_c / (1 + wt * wt);
    row_d[0] += (exact_d - psi_d) / omega0;
    row_h[0] += (exact_h - psi_h) / omega0;
  }
  const std::size_t ng = times.size();
  f.to_dhz_.assign(ng * nf, 0.0);
  f.to_hz_.assign(ng * nf, 0.0);
  for (std::size_t g = 0; g < ng; ++g) {
    for (std::size_t n = f.gate_start_[g]; n < f.gate_start_[g + 1]; ++n) {
      for (std::size_t j = 0; j < nf; ++j) {
        f.to_dhz_[g * nf + j] += f.nodes_[n].weight * node_dhz[n * nf + j];
        f.to_hz_[g * nf + j] += f.nodes_[n].weight * node_hz[n * nf + j];
      }
    }
  }
  out = std::move(f);
  return std::nullopt;
}

void TemForward::HalfSpace(double sigma, double t, double& hz, double& dhz) const {
  hz = 0;
  dhz = 0;
  for (std::size_t g = 0; g < ring_radius_.size(); ++g) {
    double h = 0, d = 0;
    CircleHalfSpace(ring_radius_[g], sigma, t, h, d);
    // Hz_circle(r) = (r/2) F(r): the ring's weight times F.
    const double scale = ring_weight_[g] * 2 / ring_radius_[g];
    hz += scale * h;
    dhz += scale * d;
  }
}

void TemForward::Response(const TemEarth& earth, std::vector<double>* dbdt, std::vector<double>* bz,
                          double reference_rho) const {
  Evaluate(earth, reference_rho, dbdt, bz, false, nullptr);
}

void TemForward::Jacobian(const TemEarth& earth, bool with_thickness, std::vector<double>& dbdt,
                          std::vector<double>& jacobian) const {
  Evaluate(earth, 0, &dbdt, nullptr, with_thickness, &jacobian);
}

void TemForward::Evaluate(const TemEarth& earth, double reference_rho, std::vector<double>* dbdt,
                          std::vector<double>* bz, bool with_thickness,
                          std::vector<double>* jacobian) const {
  const std::size_t layers = earth.rho.size();
  const std::size_t ng = times_.size(), nf = frequencies_;
  const bool grad = jacobian != nullptr;
  const std::size_t columns = layers + (with_thickness ? layers - 1 : 0);
  const double rho_ref = reference_rho > 0 ? reference_rho : earth.rho[0];
  const bool top_reference = !(reference_rho > 0) || reference_rho == earth.rho[0];

  // Im of what the layers below the reference add to Hz, at each frequency (and its derivatives).
  std::vector<double> g(nf, 0.0), dg(grad ? nf * columns : 0, 0.0);
  const bool layered = layers > 1 || !top_reference;
  if (layered) {
    Frequency freq;
    freq.k2.resize(layers);
    freq.thick = earth.thickness;
    KernelWork w;
    w.u.resize(layers);
    w.e.resize(layers);
    w.up.resize(layers);
    w.num.resize(layers);
    w.den.resize(layers);
    w.d_rho.resize(layers);
    w.d_thick.resize(layers);
    // Beyond these, what the layers below the top add is negligible (only with the top layer's
    // half-space as the reference).
    double lambda_cut = INFINITY, omega_cut = INFINITY;
    if (top_reference && layers > 1) {
      const double h1 = earth.thickness[0];
      lambda_cut = kWavenumberCut / (2 * h1);
      omega_cut = kFrequencyCut * kFrequencyCut * earth.rho[0] / (2 * kMu0 * h1 * h1);
    }
    std::vector<cplx> sum_d(columns);
    for (std::size_t j = 0; j < nf; ++j) {
      const double omega = std::exp(log_omega0_ + static_cast<double>(j) * log_omega_step_);
      if (omega > omega_cut) break;
      for (std::size_t n = 0; n < layers; ++n) freq.k2[n] = omega * kMu0 / earth.rho[n];
      freq.ref_k2 = top_reference ? freq.k2[0] : omega * kMu0 / rho_ref;
      cplx sum = 0;
      std::fill(sum_d.begin(), sum_d.end(), cplx{});
      for (std::size_t m = 0; m < lambda_.size(); ++m) {
        if (lambda_[m] > lambda_cut) break;
        const double c = lambda_coefficient_[m];
        if (c == 0) continue;
        sum += c * Kernel(lambda_[m], freq, w, grad);
        if (grad) {
          for (std::size_t n = 0; n < layers; ++n) sum_d[n] += c * w.d_rho[n];
          if (with_thickness) {
            for (std::size_t n = 0; n + 1 < layers; ++n) sum_d[layers + n] += c * w.d_thick[n];
          }
        }
      }
      g[j] = sum.imag();
      if (grad) {
        for (std::size_t c = 0; c < columns; ++c) dg[c * nf + j] = sum_d[c].imag();
      }
    }
  }

  // To the gates: the linear maps of g, plus the closed form of the reference half-space.
  const double sigma = 1 / rho_ref;
  const double ds = 1e-4;  // ln sigma step of the half-space's derivative
  if (dbdt != nullptr) dbdt->assign(ng, 0.0);
  if (bz != nullptr) bz->assign(ng, 0.0);
  if (grad) jacobian->assign(ng * columns, 0.0);
  for (std::size_t i = 0; i < ng; ++i) {
    double dhz = 0, hz = 0, dhz_dlnrho = 0;
    for (std::size_t n = gate_start_[i]; n < gate_start_[i + 1]; ++n) {
      double h = 0, d = 0;
      HalfSpace(sigma, nodes_[n].t, h, d);
      dhz += nodes_[n].weight * d;
      hz += nodes_[n].weight * h;
      if (grad) {
        double hp = 0, dp = 0, hm = 0, dm = 0;
        HalfSpace(sigma * std::exp(ds), nodes_[n].t, hp, dp);
        HalfSpace(sigma * std::exp(-ds), nodes_[n].t, hm, dm);
        dhz_dlnrho -= nodes_[n].weight * (dp - dm) / (2 * ds);
      }
    }
    const double* to_dhz = &to_dhz_[i * nf];
    const double* to_hz = &to_hz_[i * nf];
    for (std::size_t j = 0; j < nf; ++j) {
      dhz += to_dhz[j] * g[j];
      hz += to_hz[j] * g[j];
    }
    if (dbdt != nullptr) (*dbdt)[i] = -kMu0 * dhz;
    if (bz != nullptr) (*bz)[i] = kMu0 * hz;
    if (grad) {
      for (std::size_t c = 0; c < columns; ++c) {
        double v = c == 0 ? dhz_dlnrho : 0.0;
        for (std::size_t j = 0; j < nf; ++j) v += to_dhz[j] * dg[c * nf + j];
        (*jacobian)[i * columns + c] = -kMu0 * v;
      }
    }
  }
}

}  // namespace ss
