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
// small remainder of larger smooth terms, keep their digits. The largest of those terms, F1 s,
// linear in s, has no transient after t = 0 (its inverse transform is a derivative of the pulse
// at t = 0); known in closed form (the Born term of the static field, tem_closed_form), it is
// taken out where that leaves less to the transform. A linear ramp of length tau turns a
// step-off response into its mean over [t, t + tau]: exp(st) becomes
// exp(st) (exp(s tau) - 1) / (s tau), exactly.
#include "forward/tem_forward.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <numbers>

#include "core/number_text.h"
#include "forward/tem_closed_form.h"
#include "forward/tem_filters.h"
#include "forward/vector_math.h"

namespace ss {

namespace {

using cplx = std::complex<double>;

constexpr double kPi = std::numbers::pi;
constexpr double kMu0 = 4e-7 * kPi;  // H/m

// The hyperbola s(theta) = mu (1 + sin(i theta - alpha)), theta_k = k h, k = -N..N, for the times
// of one window [t0, 10 t0], mu = kContourMu / t0: the parameters that gave the least error
// (1.7e-5) on the loop over half-spaces of 1 to 1000 ohm.m from 1 us to 0.1 s with N = 16, found
// by a search over mu, alpha and h. F(conj s) = conj F(s) halves the nodes.
constexpr int kContourNodes = 18;
constexpr double kContourMu = 2.63532, kContourAlpha = 1.14450, kContourStep = 0.152166;
constexpr double kWindow = 10;  // the latest time (ramp's end included) over the window's first
// Layers below a total decay exp(-2 Re(u) h) of exp(-kScreened) are left out of the recursion;
// when the top layer alone decays that much, what the layers below add is left out.
constexpr double kScreened = 25;
// Wavenumbers below kLowWavenumber min(|k|, 1 / r) are left out (k^2 = s mu0 / rho, the least of
// the layers', r the largest radius): below |k| the kernel is C(s) lam^2 and below 1 / r the
// Bessel function lam r / 2, so that what they add is about kLowWavenumber^4 of the integral.
constexpr double kLowWavenumber = 0.03;
// Gauss-Legendre points along each half side of a square loop.
constexpr int kSidePoints = 6;

// sqrt(z) with Re >= 0 (the principal branch), exp(-z) and a / b, written out.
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
inline cplx Div(cplx a, cplx b) {
  const double d = 1 / (b.real() * b.real() + b.imag() * b.imag());
  return {(a.real() * b.real() + a.imag() * b.imag()) * d,
          (a.imag() * b.real() - a.real() * b.imag()) * d};
}
// |re| + |im|: within a factor sqrt(2) of |z|, which is all an estimate of size needs.
inline double Norm1(cplx z) {
  return std::abs(z.real()) + std::abs(z.imag());
}

// The model at one node s: s mu0 sigma_n per layer and the thicknesses, with the work space of the
// kernel and its derivatives.
struct KernelWork {
  std::vector<cplx> k2;       // s mu0 sigma_n, 1/m^2
  std::vector<double> thick;  // m
  cplx ref_k2;                // of the reference half-space
  bool ref_is_top = true;
  std::vector<cplx> u, e, up, num, den;
  std::vector<cplx> d_rho, d_thick;  // d kernel / d ln rho_n, d ln h_n
};

// lam (r_TE - r_ref) with r_ref the reflection coefficient of the reference half-space; the
// derivatives by ln rho_n and ln h_n in w.d_rho and w.d_thick when grad. Sets screened when the
// top layer alone screens off the rest (then, with the top layer's half-space as the reference,
// the kernel is 0 here and at every larger wavenumber). No checks here.
cplx Kernel(double lam, KernelWork& w, bool grad, bool& screened) {
  const std::size_t layers = w.k2.size();
  const double lam2 = lam * lam;
  // Down to the first layer that screens off the rest.
  std::size_t bottom = layers - 1;
  double decay = 0;
  for (std::size_t n = 0; n < layers; ++n) {
    w.u[n] = Sqrt(lam2 + w.k2[n]);
    if (n + 1 < layers) {
      const cplx arg = 2.0 * w.u[n] * w.thick[n];
      decay += arg.real();
      if (decay > kScreened) {
        bottom = n;
        break;
      }
      w.e[n] = ExpMinus(arg);
    }
  }
  screened = bottom == 0;
  cplx up = w.u[bottom];
  w.up[bottom] = up;
  for (std::size_t n = bottom; n-- > 0;) {
    const cplx u = w.u[n], e = w.e[n];
    const cplx num = up * (1.0 + e) + u * (1.0 - e);
    const cplx den = u * (1.0 + e) + up * (1.0 - e);
    w.num[n] = num;
    w.den[n] = den;
    up = u * Div(num, den);
    w.up[n] = up;
  }
  // lam (r_TE - r_ref) = 2 lam^2 (u_ref - U1) / ((lam + U1)(lam + u_ref)), with u1 - U1 written
  // without cancellation: u1 (u1 - U2)(1 - T) / (u1 + U2 T) = u1 (u1 - U2) 2e / den.
  const cplx u1 = w.u[0];
  const cplx uref = w.ref_is_top ? u1 : Sqrt(lam2 + w.ref_k2);
  cplx diff = uref - u1;
  if (bottom > 0) diff += u1 * Div((u1 - w.up[1]) * (2.0 * w.e[0]), w.den[0]);
  const cplx p = Div(1.0, (lam + up) * (lam + uref));
  const cplx kernel = 2 * lam2 * diff * p;
  if (!grad) return kernel;

  // Reverse pass: the adjoint of U_n, from the top down; d u_n / d ln rho_n = -k2_n / (2 u_n).
  std::fill(w.d_rho.begin(), w.d_rho.end(), cplx{});
  std::fill(w.d_thick.begin(), w.d_thick.end(), cplx{});
  // d kernel / d U1 and / d u1 directly (u_ref follows u1 only when it is the top layer's).
  cplx adj = -2 * lam2 * p * (1.0 + diff / (lam + up));
  if (w.ref_is_top) {
    const cplx d_uref = 2 * lam2 * p * (1.0 - (uref - up) / (lam + uref));
    w.d_rho[0] += d_uref * (-w.k2[0] / (2.0 * u1));
  }
  for (std::size_t n = 0; n < bottom; ++n) {
    const cplx u = w.u[n], e = w.e[n], num = w.num[n], den = w.den[n], below = w.up[n + 1];
    const double h = w.thick[n];
    // U = u num / den with num = A(1+e) + u(1-e), den = u(1+e) + A(1-e), e = exp(-2uh).
    const cplx de_du = -2.0 * h * e;
    const cplx dnum_du = (1.0 - e) + (below - u) * de_du;
    const cplx dden_du = (1.0 + e) + (u - below) * de_du;
    const cplx dU_du = num / den + u * (dnum_du * den - num * dden_du) / (den * den);
    const cplx dU_de = u * (below - u) * (den + num) / (den * den);
    const cplx dU_dA = 4.0 * u * u * e / (den * den);
    w.d_rho[n] += adj * dU_du * (-w.k2[n] / (2.0 * u));
    w.d_thick[n] += adj * dU_de * (-2.0 * u * h * e);
    adj *= dU_dA;
  }
  w.d_rho[bottom] += adj * (-w.k2[bottom] / (2.0 * w.u[bottom]));
  return kernel;
}

// The kernel without derivatives at kBlock wavenumbers at once, written in plain loops over the
// wavenumbers so that they vectorise (with AVX2 where the processor has it); the screening is
// that of the block's least wavenumber, which screens least. Sets the values of
// lam (r_TE - r_ref) in re and im, and returns whether the top layer alone screens off the rest at
// every wavenumber of the block. No checks here.
constexpr std::size_t kBlock = 8;
struct BlockWork {
  std::vector<double> k2_re, k2_im;  // s mu0 sigma_n
  std::vector<double> thick;
  double ref_re = 0, ref_im = 0;  // of the reference half-space
  bool ref_is_top = true;
  // Per layer, per wavenumber: u and exp(-2uh).
  std::vector<std::array<double, kBlock>> u_re, u_im, e_re, e_im;
};

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
__attribute__((target_clones("avx512f", "avx2", "default")))
#endif
bool KernelBlock(const double* lam, BlockWork& w, double* re, double* im) {
  namespace vm = vector_math;
  const std::size_t layers = w.k2_re.size();
  std::array<double, kBlock> lam2{}, decay{};
  for (std::size_t j = 0; j < kBlock; ++j) lam2[j] = lam[j] * lam[j];
  // u = sqrt(lam^2 + k^2), the root with Re >= 0: the larger part from (|z| + |x|) / 2.
  auto root = [](double x, double y, double& u_re, double& u_im) {
    const double r = std::sqrt(x * x + y * y);
    const double a = std::sqrt(0.5 * (r + std::abs(x)));
    const double b = 0.5 * std::abs(y) / a;
    u_re = x >= 0 ? a : b;
    u_im = std::copysign(x >= 0 ? b : a, y);
  };
  std::size_t bottom = layers - 1;
  for (std::size_t n = 0; n < layers; ++n) {
    const double h2 = n + 1 < layers ? 2 * w.thick[n] : 0.0;
    std::array<double, kBlock> arg_re{}, arg_im{};
    for (std::size_t j = 0; j < kBlock; ++j) {
      root(lam2[j] + w.k2_re[n], w.k2_im[n], w.u_re[n][j], w.u_im[n][j]);
      const double d = h2 * w.u_re[n][j];
      decay[j] += d;
      arg_re[j] = d < 700.0 ? d : 700.0;
      arg_im[j] = h2 * w.u_im[n][j];
    }
    if (n + 1 == layers) break;
    for (std::size_t j = 0; j < kBlock; ++j) {
      const double m = vm::Exp(-arg_re[j]);
      double sin = 0, cos = 0;
      vm::SinCos(arg_im[j], sin, cos);
      w.e_re[n][j] = m * cos;
      w.e_im[n][j] = -m * sin;
    }
    double least = decay[0];
    for (std::size_t j = 1; j < kBlock; ++j) least = decay[j] < least ? decay[j] : least;
    if (least > kScreened) {
      bottom = n;
      break;
    }
  }
  // U from the bottom up: U = u num / den, num = U'(1 + e) + u(1 - e), den = u(1 + e) + U'(1 - e);
  // U2 and the top layer's den kept for u1 - U1 without cancellation.
  std::array<double, kBlock> up_re = w.u_re[bottom], up_im = w.u_im[bottom];
  std::array<double, kBlock> u2_re{}, u2_im{}, den_re{}, den_im{};
  for (std::size_t n = bottom; n-- > 0;) {
    if (n == 0) u2_re = up_re, u2_im = up_im;
    for (std::size_t j = 0; j < kBlock; ++j) {
      const double ur = w.u_re[n][j], ui = w.u_im[n][j], er = w.e_re[n][j], ei = w.e_im[n][j];
      const double pr = up_re[j], pi = up_im[j];
      const double num_r = pr * (1 + er) - pi * ei + ur * (1 - er) + ui * ei;
      const double num_i = pr * ei + pi * (1 + er) - ur * ei + ui * (1 - er);
      const double dr = ur * (1 + er) - ui * ei + pr * (1 - er) + pi * ei;
      const double di = ur * ei + ui * (1 + er) - pr * ei + pi * (1 - er);
      const double inv = 1 / (dr * dr + di * di);
      const double qr = (num_r * dr + num_i * di) * inv, qi = (num_i * dr - num_r * di) * inv;
      den_re[j] = dr;
      den_im[j] = di;
      up_re[j] = ur * qr - ui * qi;
      up_im[j] = ur * qi + ui * qr;
    }
  }
  // lam (r_TE - r_ref) = 2 lam^2 (u_ref - U1) / ((lam + U1)(lam + u_ref)), with
  // u1 - U1 = u1 (u1 - U2) 2 e1 / den1.
  for (std::size_t j = 0; j < kBlock; ++j) {
    const double u1r = w.u_re[0][j], u1i = w.u_im[0][j];
    double ref_r = u1r, ref_i = u1i;
    if (!w.ref_is_top) root(lam2[j] + w.ref_re, w.ref_im, ref_r, ref_i);
    double diff_r = ref_r - u1r, diff_i = ref_i - u1i;
    if (bottom > 0) {
      const double ar = u1r - u2_re[j], ai = u1i - u2_im[j];
      const double br = 2 * (ar * w.e_re[0][j] - ai * w.e_im[0][j]);
      const double bi = 2 * (ar * w.e_im[0][j] + ai * w.e_re[0][j]);
      const double inv = 1 / (den_re[j] * den_re[j] + den_im[j] * den_im[j]);
      const double cr = (br * den_re[j] + bi * den_im[j]) * inv;
      const double ci = (bi * den_re[j] - br * den_im[j]) * inv;
      diff_r += u1r * cr - u1i * ci;
      diff_i += u1r * ci + u1i * cr;
    }
    const double l = lam[j];
    const double pr = (l + up_re[j]) * (l + ref_r) - up_im[j] * ref_i;
    const double pi = (l + up_re[j]) * ref_i + up_im[j] * (l + ref_r);
    const double k = 2 * l * l / (pr * pr + pi * pi);
    re[j] = k * (diff_r * pr + diff_i * pi);
    im[j] = k * (diff_i * pr - diff_r * pi);
  }
  return bottom == 0;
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
    if (!std::isfinite(setup.ramp / t) || !std::isfinite(t + setup.ramp)) {
      return "the ramp of " + GeneralText(setup.ramp, 6) + " s is out of range for a gate at " +
             GeneralText(t, 6) + " s";
    }
    // A ramp a trillionth of the time is a step to the last digits (and its nodes' weights,
    // ramp / t over ramp, would lose theirs in subnormal numbers).
    if (setup.ramp <= 1e-12 * t) {
      f.nodes_.push_back({t, 1.0});
    } else {
      const double span = std::log1p(setup.ramp / t);
      const int n = static_cast<int>(std::clamp(std::ceil(3 + 6 * span), 3.0, 32.0));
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

  // kBlock more wavenumbers, with coefficient 0, so that a block may start at any of them.
  for (std::size_t j = 0; j < kBlock; ++j) {
    f.lambda_.push_back(f.lambda_.back() * std::exp(step));
    f.lambda_coefficient_.push_back(0.0);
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
  // The transform of s itself at each gate: 0 after t = 0, so that what the quadrature gives is
  // its error, taken out with the linear terms; and the sizes of the coefficients.
  f.lin_dhz_.assign(ng, 0.0);
  f.lin_hz_.assign(ng, 0.0);
  for (std::size_t i = 0; i < ng; ++i) {
    for (std::size_t seg = 2 * i; seg < 2 * i + 2; ++seg) {
      for (std::size_t k = 0; k < per; ++k) {
        const cplx s = f.s_[f.segment_node_[seg] + k];
        f.lin_dhz_[i] += (f.to_dhz_[seg * per + k] * s).imag();
        f.lin_hz_[i] += (f.to_hz_[seg * per + k] * s).imag();
      }
    }
  }
  for (const cplx c : f.to_dhz_) f.abs_dhz_.push_back(Norm1(c));
  for (const cplx c : f.to_hz_) f.abs_hz_.push_back(Norm1(c));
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

double TemForward::LinearTerm(const std::vector<double>& sigma,
                              const std::vector<double>& thickness, double* d_rho,
                              double* d_thick) const {
  const std::size_t layers = sigma.size();
  std::vector<double> dr(d_rho != nullptr ? layers : 0), dh(d_thick != nullptr ? layers : 0);
  if (d_rho != nullptr) std::fill(d_rho, d_rho + layers, 0.0);
  if (d_thick != nullptr && layers > 1) std::fill(d_thick, d_thick + layers - 1, 0.0);
  double f1 = 0;
  for (std::size_t g = 0; g < ring_radius_.size(); ++g) {
    const double scale = ring_weight_[g] * 2 / ring_radius_[g];
    f1 += scale * CircleLinearTerm(ring_radius_[g], sigma, thickness,
                                   d_rho != nullptr ? dr.data() : nullptr,
                                   d_thick != nullptr ? dh.data() : nullptr);
    for (std::size_t n = 0; n < dr.size(); ++n) d_rho[n] += scale * dr[n];
    for (std::size_t n = 0; n + 1 < dh.size(); ++n) d_thick[n] += scale * dh[n];
  }
  return f1;
}

// F(s) is the reference half-space (the top layer's) in closed form, B, plus what the layers
// below add through the Hankel filter, A. A transient can be taken whole from F, or as the
// closed-form transient of a half-space plus the inverse transform of what F adds to that
// half-space's: the candidates are none (A + B transformed), the top layer's (A) and the
// basement's (A + B - C, C its half-space). The terms of F linear in s contribute nothing after
// t = 0, yet at late times over a resistive earth they are most of F on the contour: each
// candidate is also taken with its linear term F1 s (known in closed form) removed before the
// transform. The error of the inverse transform scales with the size of what is transformed on
// the contour (sum_k |c_k F(s_k)|), and that is what each candidate is weighted by: its inverse
// square, in effect the one that leaves least to the transform, smoothly.
void TemForward::Evaluate(const TemEarth& earth, double reference_rho, std::vector<double>* dbdt,
                          std::vector<double>* bz, bool with_thickness,
                          std::vector<double>* jacobian) const {
  const std::size_t layers = earth.rho.size();
  const std::size_t ng = times_.size(), nn = s_.size(), per = kContourNodes + 1;
  const bool grad = jacobian != nullptr;
  const std::size_t columns = layers + (with_thickness ? layers - 1 : 0);
  const bool forced = reference_rho > 0;  // tests: another half-space as the reference
  const double rho_ref = forced ? reference_rho : earth.rho[0];

  // A at each node (and its derivatives, column-major).
  std::vector<cplx> g(nn), dg(grad ? nn * columns : 0);
  const bool layered = layers > 1 || rho_ref != earth.rho[0];
  if (layered) {
    KernelWork w;
    w.k2.resize(layers);
    w.thick = earth.thickness;
    w.ref_is_top = rho_ref == earth.rho[0];
    for (auto* v : {&w.u, &w.e, &w.up, &w.num, &w.den, &w.d_rho, &w.d_thick}) v->resize(layers);
    // The least |k|^2 per unit s, for the lowest wavenumber that matters at each node.
    double least_sigma = 1 / rho_ref;
    for (double rho : earth.rho) least_sigma = std::min(least_sigma, 1 / rho);
    const bool top_screens = w.ref_is_top && layers > 1;
    const double log_first = std::log(lambda_[0]), step = kHankelJ1.log_step;
    const double radius = *std::max_element(ring_radius_.begin(), ring_radius_.end());
    std::vector<cplx> sum_d(columns);
    BlockWork b;
    b.k2_re.resize(layers);
    b.k2_im.resize(layers);
    b.thick = earth.thickness;
    b.ref_is_top = w.ref_is_top;
    for (auto* v : {&b.u_re, &b.u_im, &b.e_re, &b.e_im}) v->resize(layers);
    for (std::size_t k = 0; k < nn; ++k) {
      for (std::size_t n = 0; n < layers; ++n) w.k2[n] = s_[k] * (kMu0 / earth.rho[n]);
      w.ref_k2 = s_[k] * (kMu0 / rho_ref);
      const double lowest =
          kLowWavenumber * std::min(std::sqrt(std::abs(s_[k]) * kMu0 * least_sigma), 1 / radius);
      const double from = std::ceil((std::log(lowest) - log_first) / step);
      std::size_t m = from > 0 ? static_cast<std::size_t>(from) : 0;
      cplx sum = 0;
      if (!grad) {
        for (std::size_t n = 0; n < layers; ++n) {
          b.k2_re[n] = w.k2[n].real();
          b.k2_im[n] = w.k2[n].imag();
        }
        b.ref_re = w.ref_k2.real();
        b.ref_im = w.ref_k2.imag();
        // lambda_ runs kBlock past the last coefficient, those with coefficient 0.
        for (; m + kBlock <= lambda_.size(); m += kBlock) {
          std::array<double, kBlock> re{}, im{};
          const bool screened = KernelBlock(&lambda_[m], b, re.data(), im.data());
          for (std::size_t j = 0; j < kBlock; ++j) {
            sum += lambda_coefficient_[m + j] * cplx(re[j], im[j]);
          }
          if (screened && top_screens) break;
        }
        g[k] = sum;
        continue;
      }
      std::fill(sum_d.begin(), sum_d.end(), cplx{});
      for (; m < lambda_.size(); ++m) {
        const double c = lambda_coefficient_[m];
        if (c == 0) continue;
        bool screened = false;
        const cplx kernel = Kernel(lambda_[m], w, grad, screened);
        if (screened && top_screens) break;
        sum += c * kernel;
        if (grad) {
          for (std::size_t n = 0; n < layers; ++n) sum_d[n] += c * w.d_rho[n];
          if (with_thickness) {
            for (std::size_t n = 0; n + 1 < layers; ++n) sum_d[layers + n] += c * w.d_thick[n];
          }
        }
      }
      g[k] = sum;
      if (grad) {
        for (std::size_t c = 0; c < columns; ++c) dg[c * nn + k] = sum_d[c];
      }
    }
  }

  // B and C, the half-spaces of the reference (the top layer's) and the basement, with their
  // derivatives by ln rho.
  const bool with_basement = !forced && layers > 1;
  std::vector<cplx> g_top(nn), dg_top(nn), g_base(with_basement ? nn : 0),
      dg_base(with_basement ? nn : 0);
  for (std::size_t k = 0; k < nn; ++k) {
    HalfSpaceLaplace(1 / rho_ref, s_[k], g_top[k], dg_top[k]);
    if (with_basement) HalfSpaceLaplace(1 / earth.rho.back(), s_[k], g_base[k], dg_base[k]);
  }

  // The linear terms of the whole earth, of B and of C, and their derivatives (the whole earth's
  // by every column; B's by ln rho of the top layer, C's by that of the basement).
  std::vector<double> sigma(layers), d_lin(columns, 0.0);
  for (std::size_t n = 0; n < layers; ++n) sigma[n] = 1 / earth.rho[n];
  const double lin_all = LinearTerm(sigma, earth.thickness, grad ? d_lin.data() : nullptr,
                                    grad && with_thickness ? d_lin.data() + layers : nullptr);
  const double lin_top = LinearTerm({1 / rho_ref}, {}, nullptr, nullptr);
  const double lin_base = with_basement ? LinearTerm({sigma.back()}, {}, nullptr, nullptr) : 0.0;

  // The candidates' functions at each node, without and with the linear term removed.
  const std::size_t count = with_basement ? 3 : 2;
  const double lin[3] = {lin_all, lin_all - lin_top, lin_all - lin_base};
  std::vector<cplx> candidate(nn * 2 * count);
  for (std::size_t k = 0; k < nn; ++k) {
    const cplx a = g[k], b = g_top[k];
    const cplx f[3] = {a + b, a, with_basement ? a + b - g_base[k] : cplx{}};
    for (std::size_t c = 0; c < count; ++c) {
      candidate[(2 * c) * nn + k] = f[c];
      candidate[(2 * c + 1) * nn + k] = f[c] - lin[c] * s_[k];
    }
  }

  const std::size_t base_column = layers - 1;
  const double ds = 1e-4;  // ln sigma step of the closed forms' derivatives in time
  if (dbdt != nullptr) dbdt->assign(ng, 0.0);
  if (bz != nullptr) bz->assign(ng, 0.0);
  if (grad) jacobian->assign(ng * columns, 0.0);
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
  // sum_k |c_k v_k| over the gate's two segments.
  auto size = [&](std::size_t gate, const std::vector<double>& to, std::size_t offset) {
    double sum = 0;
    for (std::size_t seg = 2 * gate; seg < 2 * gate + 2; ++seg) {
      const double* c = &to[seg * per];
      const cplx* x = &candidate[offset + segment_node_[seg]];
      for (std::size_t k = 0; k < per; ++k) sum += c[k] * Norm1(x[k]);
    }
    return sum;
  };
  for (std::size_t i = 0; i < ng; ++i) {
    for (int what = 0; what < 2; ++what) {
      const bool is_hz = what == 1;
      if (is_hz ? bz == nullptr : dbdt == nullptr) continue;
      const std::vector<cplx>& map = is_hz ? to_hz_ : to_dhz_;
      const double lin_map = (is_hz ? lin_hz_ : lin_dhz_)[i];
      const double m_g = layered ? transform(i, map, g, 0) : 0.0;
      const double m_top = transform(i, map, g_top, 0);
      const double m_base = with_basement ? transform(i, map, g_base, 0) : 0.0;
      double exact[3] = {0, 0, 0}, hz = 0, dhz = 0;
      GateHalfSpace(1 / rho_ref, i, is_hz, hz, dhz);
      exact[1] = is_hz ? hz : dhz;
      if (with_basement) {
        GateHalfSpace(1 / earth.rho.back(), i, is_hz, hz, dhz);
        exact[2] = is_hz ? hz : dhz;
      }
      const double rest[3] = {m_g + m_top, m_g, m_g + m_top - m_base};
      // Weights of (candidate, without / with the linear term).
      double weight[6], least = INFINITY;
      for (std::size_t c = 0; c < 2 * count; ++c) {
        weight[c] = size(i, is_hz ? abs_hz_ : abs_dhz_, c * nn);
        least = std::min(least, weight[c]);
      }
      double total = 0, largest = 0;
      for (std::size_t c = 0; c < 2 * count; ++c) largest = std::max(largest, weight[c]);
      const double floor = 1e-14 * largest + 1e-300;  // a candidate with nothing to transform
      for (std::size_t c = 0; c < 2 * count; ++c) {
        const double r = (weight[c] + floor) / (least + floor);
        weight[c] = 1 / (r * r);
        total += weight[c];
      }
      double value = 0;
      for (std::size_t c = 0; c < 2 * count; ++c) {
        weight[c] /= total;
        value +=
            weight[c] * (exact[c / 2] + rest[c / 2] - (c % 2 == 1 ? lin[c / 2] * lin_map : 0.0));
      }
      if (is_hz) {
        (*bz)[i] = kMu0 * value;
        continue;
      }
      (*dbdt)[i] = -kMu0 * value;
      if (!grad) continue;
      // d/d theta of the weighted sum, the weights held: the transformed derivatives of A, B
      // (column 0) and C (the basement's column), those of the linear terms, and the closed
      // forms' derivatives in time by central differences in ln sigma.
      const double w_none = weight[0] + weight[1], w_top = weight[2] + weight[3];
      const double w_base = count > 2 ? weight[4] + weight[5] : 0.0;
      const double v_all = weight[1] + weight[3] + (count > 2 ? weight[5] : 0.0);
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
        v -= v_all * d_lin[c] * lin_map;
        if (c == 0) {
          // B's half-space is the top layer's: its transform in none and base, its closed form
          // in top; its linear term (-lin_top by ln rho) taken out of top's.
          v += (w_none + w_base) * d_top + w_top * e_top;
          v += weight[3] * (-lin_top) * lin_map;
        }
        if (c == base_column && count > 2) {
          v += w_base * (e_base - d_base) + weight[5] * (-lin_base) * lin_map;
        }
        (*jacobian)[i * columns + c] = -kMu0 * v;
      }
    }
  }
}

}  // namespace ss
