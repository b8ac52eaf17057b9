// TEM forward routine for a loop on a layered earth.
//
// Physics (quasi-static; Laplace variable s, s = i omega in the frequency domain): the vertical
// field at the centre of a circular loop of radius a carrying 1 A on the surface is
// Hz = (a/2) int_0^inf (1 + r_TE) lam J1(lam a) dlam, with the TE reflection coefficient
// r_TE = (lam - U1) / (lam + U1). U is carried from the basement up: U_N = u_N,
// U_n = u_n (U_(n+1) + u_n tanh(u_n h_n)) / (u_n + U_(n+1) tanh(u_n h_n)), with
// u_n = sqrt(lam^2 + s mu0 / rho_n) (Ward and Hohmann, 1988, ch. 4). A square loop is the sum of
// its sides: by Green's theorem on the dipoles that fill it, its field at the centre is
// (1/4 pi) int (1 + r_TE) lam [int over the sides of J1(lam r) (r.n) dl] dlam, the same Hankel
// transform at the distances r of the points of the sides.
//
// The field of the half-space of the top layer has a closed form, in the Laplace domain and in
// time (Ward and Hohmann, 1988, eqs. 4.94, 4.97-4.98). Only what the layers below add goes
// through the Hankel filter: that part vanishes at large wavenumbers and s, where digital filters
// lose digits, so the sums are short.
//
// Time: the step-off transient of the secondary field F(s) (the primary taken out) is the
// inverse Laplace transform dhz/dt = -L^-1[F], hz = -L^-1[F / s], taken as the Bromwich integral
// along a hyperbola around the negative real axis, where F is analytic, by the trapezoidal rule
// (Weideman and Trefethen, 2007): L^-1[F](t) = Im sum_k w_k exp(s_k t) F(s_k) s'_k over a few
// tens of nodes s_k that serve every time within a decade. Unlike sine and cosine filters on the
// real frequency axis, its error falls geometrically with the nodes and stays relative to the
// size of F on the contour, so the late times over a resistive earth, where the transient is a
// small remainder of larger smooth terms, keep their digits. A linear ramp of length tau turns a
// step-off response into its mean over [t, t + tau]: exp(st) becomes
// exp(st) (exp(s tau) - 1) / (s tau), exactly.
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

// The hyperbola s(theta) = mu (1 + sin(i theta - alpha)), theta_k = k h, k = -N..N, for the times
// of one window [t0, 10 t0], mu = kContourMu / t0: the parameters that gave the least error
// (2e-8) on 1/sqrt(s), 1/(s+1), exp(-sqrt(s)) and sqrt(s) - 1/sqrt(s) over the window with
// N = 20, found by a search over mu, alpha and h. F(conj s) = conj F(s) halves the nodes.
constexpr int kContourNodes = 24;
constexpr double kContourMu = 3.5797, kContourAlpha = 1.15, kContourStep = 0.1125;
constexpr double kWindow = 10;  // the latest time (ramp's end included) over the window's first
// Layers below a total decay exp(-2 Re(u) h) of exp(-kScreened) are left out of the recursion.
constexpr double kScreened = 36;
// What the layers below the top add decays as exp(-2 Re(u1) h1) in wavenumber: beyond this
// exponent it is left out.
constexpr double kWavenumberCut = 36;
// Wavenumbers below kLowestAbscissa / (the largest radius) are left out: the kernel falls as
// lam^2 there and the J1 filter's weights are below 1e-6 of its largest.
constexpr double kLowestAbscissa = 1e-3;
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

// The secondary Hz (A/m per A) at the centre of a circular loop of radius a on a half-space of
// conductivity sigma in the Laplace domain, and its derivative by ln rho: Ward and Hohmann
// (1988), eq. 4.94, Hz = f(x) / a with f(x) = (3 - (3 + 3x + x^2) e^{-x}) / x^2,
// x = a sqrt(s mu0 sigma); f(0) = 1/2 is the primary field. For small x,
// f(x) - 1/2 = sum_{n>=4} (-1)^(n+1) (n-1)(n-3) x^(n-2) / n!. d x / d ln rho = -x/2, so
// d Hz / d ln rho = -x f'(x) / (2a).
void CircleHalfSpaceLaplace(double a, double sigma, cplx s, cplx& sec, cplx& d_sec) {
  const cplx x = a * std::sqrt(s * (kMu0 * sigma));
  cplx f, xdf;
  if (std::abs(x) < 0.7) {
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

// sqrt(z) with Re >= 0 (the principal branch) and exp(-z), written out.
inline cplx Sqrt(cplx z) {
  const double x = z.real(), y = z.imag(), r = std::sqrt(x * x + y * y);
  if (x >= 0) {
    const double re = std::sqrt(0.5 * (r + x));
    return {re, 0.5 * y / re};
  }
  const double im = std::copysign(std::sqrt(0.5 * (r - x)), y);
  return {0.5 * y / im, im};
}
inline cplx ExpMinus(cplx z) {
  const double m = std::exp(-z.real());
  return {m * std::cos(z.imag()), -m * std::sin(z.imag())};
}

// The model at one node s: s mu0 sigma_n per layer and the thicknesses.
struct LaplaceNode {
  std::vector<cplx> k2;       // s mu0 sigma_n, 1/m^2
  std::vector<double> thick;  // m
  cplx ref_k2;                // of the reference half-space
  bool ref_is_top = true;
};

// Work space of the kernel with its derivatives.
struct KernelWork {
  std::vector<cplx> u, e, up, num, den;
  std::vector<cplx> d_rho, d_thick;  // d kernel / d ln rho_n, d ln h_n
};

// lam (r_TE - r_ref) with r_ref the reflection coefficient of the reference half-space, and, when
// grad, its derivatives by ln rho_n and ln h_n. No checks here.
cplx Kernel(double lam, const LaplaceNode& f, KernelWork& w, bool grad) {
  const std::size_t layers = f.k2.size();
  const double lam2 = lam * lam;
  // Down to the first layer that screens off the rest.
  std::size_t bottom = layers - 1;
  double decay = 0;
  for (std::size_t n = 0; n < layers; ++n) {
    w.u[n] = Sqrt(lam2 + f.k2[n]);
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
  const cplx uref = f.ref_is_top ? u1 : Sqrt(lam2 + f.ref_k2);
  cplx diff = uref - u1;
  if (bottom > 0) diff += u1 * (u1 - w.up[1]) * (2.0 * w.e[0]) / w.den[0];
  const cplx p = 1.0 / ((lam + up) * (lam + uref));
  const cplx kernel = 2 * lam2 * diff * p;
  if (!grad) return kernel;

  // Reverse pass: the adjoint of U_n, from the top down; d u_n / d ln rho_n = -k2_n / (2 u_n).
  std::fill(w.d_rho.begin(), w.d_rho.end(), cplx{});
  std::fill(w.d_thick.begin(), w.d_thick.end(), cplx{});
  // d kernel / d U1 and / d u1 directly (u_ref follows u1 only when it is the top layer's).
  cplx adj = -2 * lam2 * p * (1.0 + diff / (lam + up));
  if (f.ref_is_top) {
    const cplx d_uref = 2 * lam2 * p * (1.0 - (uref - up) / (lam + uref));
    w.d_rho[0] += d_uref * (-f.k2[0] / (2.0 * u1));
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
    w.d_rho[n] += adj * dU_du * (-f.k2[n] / (2.0 * u));
    w.d_thick[n] += adj * dU_de * (-2.0 * u * h * e);
    adj *= dU_dA;
  }
  w.d_rho[bottom] += adj * (-f.k2[bottom] / (2.0 * w.u[bottom]));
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

  const double largest_radius = *std::max_element(f.ring_radius_.begin(), f.ring_radius_.end());
  while (f.lambda_first_ < f.lambda_.size() &&
         f.lambda_[f.lambda_first_] * largest_radius < kLowestAbscissa) {
    ++f.lambda_first_;
  }

  // The contours: one per window [t0, kWindow t0] of the times the gates need: t, and t + ramp
  // when the ramp reaches beyond t's window. Then the mean of dhz/dt over the ramp is
  // (hz(t + ramp) - hz(t)) / ramp and that of hz is (K(t + ramp) - K(t)) / ramp with
  // K = -L^-1[F / s^2], whose derivative is hz; within one window, exp(st) becomes
  // exp(st) (exp(s ramp) - 1) / (s ramp).
  std::vector<double> points;
  for (double t : times) {
    points.push_back(t);
    if (setup.ramp > 0) points.push_back(t + setup.ramp);
  }
  std::sort(points.begin(), points.end());
  std::vector<double> window_start;
  std::vector<std::vector<cplx>> factors;  // of each window's nodes: w_k s'_k
  for (double t : points) {
    if (!window_start.empty() && t <= kWindow * window_start.back()) continue;
    window_start.push_back(t);
    const double mu = kContourMu / t;
    factors.emplace_back();
    for (int k = 0; k <= kContourNodes; ++k) {
      const cplx z{-kContourAlpha, k * kContourStep};
      f.s_.push_back(mu * (1.0 + std::sin(z)));
      factors.back().push_back((k == 0 ? 0.5 : 1.0) * kContourStep / kPi * cplx(0, mu) *
                               std::cos(z));
    }
  }
  const std::size_t per = kContourNodes + 1;
  auto window_of = [&](double t) {
    return static_cast<std::size_t>(std::upper_bound(window_start.begin(), window_start.end(), t) -
                                    window_start.begin()) -
           1;
  };
  // Adds to the gate's segment on window w the coefficients of -L^-1[F / s^power] at t, times
  // scale, with the ramp's mean over [t, t + ramp] when averaged.
  auto add = [&](std::size_t segment, std::size_t w, double t, int power, double scale,
                 bool averaged, std::vector<cplx>& to) {
    f.segment_node_[segment] = w * per;
    for (std::size_t k = 0; k < per; ++k) {
      const cplx s = f.s_[w * per + k];
      cplx e = std::exp(s * t);
      if (averaged) {
        const cplx x = s * setup.ramp;
        e *= std::abs(x) < 1e-3 ? 1.0 + x / 2.0 + x * x / 6.0 : (std::exp(x) - 1.0) / x;
      }
      for (int p = 0; p < power; ++p) e /= s;
      to[segment * per + k] += -scale * factors[w][k] * e;
    }
  };
  const std::size_t ng = times.size();
  f.segment_node_.assign(2 * ng, 0);
  f.to_dhz_.assign(2 * ng * per, cplx{});
  f.to_hz_.assign(2 * ng * per, cplx{});
  for (std::size_t i = 0; i < ng; ++i) {
    const double t = times[i], ramp = setup.ramp;
    const std::size_t w = window_of(t);
    if (ramp == 0 || t + ramp <= kWindow * window_start[w]) {
      add(2 * i, w, t, 0, 1, ramp > 0, f.to_dhz_);
      add(2 * i, w, t, 1, 1, ramp > 0, f.to_hz_);
      f.segment_node_[2 * i + 1] = f.segment_node_[2 * i];
      continue;
    }
    const std::size_t w2 = window_of(t + ramp);
    add(2 * i, w, t, 1, -1 / ramp, false, f.to_dhz_);
    add(2 * i + 1, w2, t + ramp, 1, 1 / ramp, false, f.to_dhz_);
    add(2 * i, w, t, 2, -1 / ramp, false, f.to_hz_);
    add(2 * i + 1, w2, t + ramp, 2, 1 / ramp, false, f.to_hz_);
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

void TemForward::HalfSpaceLaplace(double sigma, std::complex<double> s, std::complex<double>& sec,
                                  std::complex<double>& d_sec) const {
  sec = 0;
  d_sec = 0;
  for (std::size_t g = 0; g < ring_radius_.size(); ++g) {
    cplx v, d;
    CircleHalfSpaceLaplace(ring_radius_[g], sigma, s, v, d);
    const double scale = ring_weight_[g] * 2 / ring_radius_[g];
    sec += scale * v;
    d_sec += scale * d;
  }
}

void TemForward::GateHalfSpace(double sigma, std::size_t gate, bool with_hz, double& hz,
                               double& dhz) const {
  hz = 0;
  dhz = 0;
  const double t = times_[gate], ramp = setup_.ramp;
  if (ramp > 1e-6 * t && !with_hz) {
    // The mean of dhz/dt over [t, t + ramp]: a difference of hz.
    double h0 = 0, h1 = 0, d = 0;
    HalfSpace(sigma, t, h0, d);
    HalfSpace(sigma, t + ramp, h1, d);
    dhz = (h1 - h0) / ramp;
    return;
  }
  for (std::size_t n = gate_start_[gate]; n < gate_start_[gate + 1]; ++n) {
    double h = 0, d = 0;
    HalfSpace(sigma, nodes_[n].t, h, d);
    dhz += nodes_[n].weight * d;
    hz += nodes_[n].weight * h;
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

// F(s) is the top layer's half-space in closed form plus what the layers below add through the
// Hankel filter (g). A transient can be taken whole from F, or as the closed-form transient of a
// half-space plus the inverse transform of what F adds to that half-space's. The error of the
// inverse transform scales with what is transformed: at early times the top layer's half-space
// leaves nearly nothing, while at late times over a resistive basement it leaves far more than
// the transient itself, and the basement's half-space or the whole F leaves least. So each gate
// takes the candidates (the top layer's half-space, the basement's, none) weighted by the inverse
// square of what each leaves to the transform: in effect the one that leaves least, smoothly.
void TemForward::Evaluate(const TemEarth& earth, double reference_rho, std::vector<double>* dbdt,
                          std::vector<double>* bz, bool with_thickness,
                          std::vector<double>* jacobian) const {
  const std::size_t layers = earth.rho.size();
  const std::size_t ng = times_.size(), nn = s_.size(), per = kContourNodes + 1;
  const bool grad = jacobian != nullptr;
  const std::size_t columns = layers + (with_thickness ? layers - 1 : 0);
  const bool forced = reference_rho > 0;  // tests: another half-space as the reference
  const double rho_ref = forced ? reference_rho : earth.rho[0];

  // What the layers below add to the reference half-space's F at each node (and its derivatives).
  std::vector<cplx> g(nn), dg(grad ? nn * columns : 0);
  const bool layered = layers > 1 || rho_ref != earth.rho[0];
  if (layered) {
    LaplaceNode node;
    node.k2.resize(layers);
    node.thick = earth.thickness;
    node.ref_is_top = rho_ref == earth.rho[0];
    KernelWork w;
    for (auto* v : {&w.u, &w.e, &w.up, &w.num, &w.den, &w.d_rho, &w.d_thick}) v->resize(layers);
    // Beyond this, what the layers below the top add is negligible (only with the top layer's
    // half-space as the reference).
    const double cut =
        node.ref_is_top && layers > 1 ? kWavenumberCut / (2 * earth.thickness[0]) : INFINITY;
    std::vector<cplx> sum_d(columns);
    for (std::size_t k = 0; k < nn; ++k) {
      for (std::size_t n = 0; n < layers; ++n) node.k2[n] = s_[k] * (kMu0 / earth.rho[n]);
      node.ref_k2 = s_[k] * (kMu0 / rho_ref);
      cplx sum = 0;
      std::fill(sum_d.begin(), sum_d.end(), cplx{});
      for (std::size_t m = lambda_first_; m < lambda_.size(); ++m) {
        const double c = lambda_coefficient_[m];
        if (c == 0) continue;
        sum += c * Kernel(lambda_[m], node, w, grad);
        if (grad) {
          for (std::size_t n = 0; n < layers; ++n) sum_d[n] += c * w.d_rho[n];
          if (with_thickness) {
            for (std::size_t n = 0; n + 1 < layers; ++n) sum_d[layers + n] += c * w.d_thick[n];
          }
        }
        if (w.u[0].real() > cut) break;
      }
      g[k] = sum;
      if (grad) {
        for (std::size_t c = 0; c < columns; ++c) dg[c * nn + k] = sum_d[c];
      }
    }
  }

  // The half-spaces of the candidates at the nodes: the reference's (the top layer's) and the
  // basement's, with their derivatives by ln rho.
  const bool with_basement = !forced && layers > 1;
  std::vector<cplx> g_top(nn), dg_top(nn), g_base(with_basement ? nn : 0),
      dg_base(with_basement ? nn : 0);
  for (std::size_t k = 0; k < nn; ++k) {
    HalfSpaceLaplace(1 / rho_ref, s_[k], g_top[k], dg_top[k]);
    if (with_basement) HalfSpaceLaplace(1 / earth.rho.back(), s_[k], g_base[k], dg_base[k]);
  }

  const std::size_t base_column = layers - 1;
  const double ds = 1e-4;  // ln sigma step of the closed forms' derivatives in time
  if (dbdt != nullptr) dbdt->assign(ng, 0.0);
  if (bz != nullptr) bz->assign(ng, 0.0);
  if (grad) jacobian->assign(ng * columns, 0.0);
  // Candidate c's value at a gate: its closed form plus the transform of what it leaves.
  struct Candidate {
    double exact, rest;
  };
  auto combine = [](const Candidate* c, std::size_t count, double* weight) {
    double scale = 0;
    for (std::size_t k = 0; k < count; ++k) {
      scale = std::max(scale, std::abs(c[k].exact + c[k].rest));
    }
    double total = 0;
    for (std::size_t k = 0; k < count; ++k) {
      const double r = c[k].rest / (scale + 1e-300);
      weight[k] = 1 / (r * r + 1e-30);
      total += weight[k];
    }
    double value = 0;
    for (std::size_t k = 0; k < count; ++k) {
      weight[k] /= total;
      value += weight[k] * (c[k].exact + c[k].rest);
    }
    return value;
  };
  // Im sum_k c_k v_k over the gate's two segments (v from offset on).
  auto transform = [&](std::size_t gate, const std::vector<cplx>& to, const std::vector<cplx>& v,
                       std::size_t offset) {
    double sum = 0;
    for (std::size_t seg = 2 * gate; seg < 2 * gate + 2; ++seg) {
      const cplx* c = &to[seg * per];
      const cplx* x = &v[offset + segment_node_[seg]];
      for (std::size_t k = 0; k < per; ++k) {
        sum += c[k].real() * x[k].imag() + c[k].imag() * x[k].real();
      }
    }
    return sum;
  };
  for (std::size_t i = 0; i < ng; ++i) {
    for (int what = 0; what < 2; ++what) {
      const bool is_hz = what == 1;
      if (is_hz ? bz == nullptr : dbdt == nullptr) continue;
      const std::vector<cplx>& map = is_hz ? to_hz_ : to_dhz_;
      const double m_g = transform(i, map, g, 0), m_top = transform(i, map, g_top, 0);
      const double m_base = with_basement ? transform(i, map, g_base, 0) : 0.0;
      // Candidates: no half-space, the reference's, the basement's.
      Candidate cand[3];
      std::size_t count = 0;
      cand[count++] = {0, m_g + m_top};
      double hz = 0, dhz = 0;
      {
        GateHalfSpace(1 / rho_ref, i, is_hz, hz, dhz);
        cand[count++] = {is_hz ? hz : dhz, m_g};
        if (with_basement) {
          GateHalfSpace(1 / earth.rho.back(), i, is_hz, hz, dhz);
          cand[count++] = {is_hz ? hz : dhz, m_g + m_top - m_base};
        }
      }
      double weight[3];
      const double value = combine(cand, count, weight);
      if (is_hz) {
        (*bz)[i] = kMu0 * value;
        continue;
      }
      (*dbdt)[i] = -kMu0 * value;
      if (!grad) continue;
      // d/d theta of sum_c w_c (E_c + L^-1[g + g_top - g_c]), the weights held: the transformed
      // derivatives of g, g_top (column 0) and g_base (the basement's column), and the closed
      // forms' derivatives in time by central differences in ln sigma.
      const double d_top = transform(i, map, dg_top, 0);
      const double d_base = with_basement ? transform(i, map, dg_base, 0) : 0.0;
      double e_top = 0, e_base = 0;
      {
        double hp = 0, dp = 0, hm = 0, dm = 0;
        GateHalfSpace(std::exp(ds) / rho_ref, i, false, hp, dp);
        GateHalfSpace(std::exp(-ds) / rho_ref, i, false, hm, dm);
        e_top = -(dp - dm) / (2 * ds);
        if (with_basement) {
          GateHalfSpace(std::exp(ds) / earth.rho.back(), i, false, hp, dp);
          GateHalfSpace(std::exp(-ds) / earth.rho.back(), i, false, hm, dm);
          e_base = -(dp - dm) / (2 * ds);
        }
      }
      for (std::size_t c = 0; c < columns; ++c) {
        double v = layered ? transform(i, map, dg, c * nn) : 0.0;
        if (c == 0) {
          // none and basement: + L^-1[dg_top]; top: + e_top.
          v += weight[0] * d_top;
          if (count > 1) v += weight[1] * e_top;
          if (count > 2) v += weight[2] * d_top;
        }
        if (count > 2 && c == base_column) v += weight[2] * (e_base - d_base);
        (*jacobian)[i * columns + c] = -kMu0 * v;
      }
    }
  }
}

}  // namespace ss
