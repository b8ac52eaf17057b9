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
#include "forward/tem_contour.h"
#include "forward/tem_filters.h"
#include "forward/tem_kernel.h"

namespace ss {

namespace {

using cplx = std::complex<double>;
using tem_kernel::BlockWork;
using tem_kernel::kBlock;
using tem_kernel::KernelWork;

constexpr double kPi = std::numbers::pi;
constexpr double kMu0 = 4e-7 * kPi;  // H/m

// Wavenumbers below kLowWavenumber min(|k|, 1 / r) are left out (k^2 = s mu0 / rho, the least of
// the layers', r the largest radius): below |k| the kernel is C(s) lam^2 and below 1 / r the
// Bessel function lam r / 2, so that what they add is about kLowWavenumber^4 of the integral.
constexpr double kLowWavenumber = 0.03;
// Gauss-Legendre points along each half side of a square loop.
constexpr int kSidePoints = 6;

// |re| + |im|: within a factor sqrt(2) of |z|, which is all an estimate of size needs.
inline double Norm1(cplx z) {
  return std::abs(z.real()) + std::abs(z.imag());
}

}  // namespace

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
    if (!std::isfinite(setup.ramp / times[i]) || !std::isfinite(times[i] + setup.ramp)) {
      return "the ramp of " + GeneralText(setup.ramp, 6) + " s is out of range for a gate at " +
             GeneralText(times[i], 6) + " s";
    }
  }
  TemForward f;
  f.setup_ = setup;
  f.times_ = times;
  f.PrepareGateNodes();
  f.PrepareWavenumbers();
  f.PrepareContours();
  out = std::move(f);
  return std::nullopt;
}

// Nodes: each gate's mean over the ramp, Gauss-Legendre in ln t over [t, t + ramp].
void TemForward::PrepareGateNodes() {
  std::vector<double> gx, gw;
  gate_start_.push_back(0);
  for (double t : times_) {
    // A ramp a trillionth of the time is a step to the last digits (and its nodes' weights,
    // ramp / t over ramp, would lose theirs in subnormal numbers).
    if (setup_.ramp <= 1e-12 * t) {
      nodes_.push_back({t, 1.0});
    } else {
      const double span = std::log1p(setup_.ramp / t);
      const int n = static_cast<int>(std::clamp(std::ceil(3 + 6 * span), 3.0, 32.0));
      GaussLegendre(n, gx, gw);
      const double mid = std::log(t) + span / 2;
      for (std::size_t i = 0; i < gx.size(); ++i) {
        const double tn = std::exp(mid + gx[i] * span / 2);
        nodes_.push_back({tn, gw[i] * span / 2 * tn / setup_.ramp});
      }
    }
    gate_start_.push_back(nodes_.size());
  }
}

// Where the half-space's closed form is taken, and the distances of the Hankel sums with their
// weights in Hz: Hz = sum_g weight_g (2 / r_g) Hz_circle(r_g) for the rings through the
// quadrature points of the sides; for a circle, the one ring of its radius.
void TemForward::PrepareWavenumbers() {
  const double step = kHankelJ1.log_step;
  const std::size_t taps = kHankelJ1.weight.size();
  if (setup_.shape == LoopShape::kCircle) {
    ring_radius_ = {setup_.size};
    ring_weight_ = {setup_.size / 2};
    lambda_.resize(taps);
    lambda_coefficient_.resize(taps);
    for (std::size_t k = 0; k < taps; ++k) {
      lambda_[k] = kHankelJ1.Abscissa(k) / setup_.size;
      lambda_coefficient_[k] = kHankelJ1.weight[k] / 2;
    }
  } else {
    // Side 2s; by symmetry the eight half sides are alike: Hz = (2/pi) int_0^s (s/r) F(r) dy with
    // r = sqrt(s^2 + y^2) and F(r) = int lam r_TE J1(lam r) dlam. F is sampled at the radii
    // s exp((j - 1) step), j = 0..4, whose wavenumbers share one grid, and interpolated in ln r
    // by the Lagrange polynomial through the four nearest.
    const double s = setup_.size / 2;
    constexpr std::size_t kRadii = 5;
    std::vector<double> gx, gw;
    GaussLegendre(kSidePoints, gx, gw);
    lambda_.resize(taps + kRadii - 1);
    lambda_coefficient_.assign(taps + kRadii - 1, 0.0);
    for (std::size_t m = 0; m < lambda_.size(); ++m) {
      lambda_[m] = std::exp(kHankelJ1.log_first - std::log(s) +
                            (static_cast<double>(m) - (kRadii - 2)) * step);
    }
    for (std::size_t g = 0; g < gx.size(); ++g) {
      const double y = s * (gx[g] + 1) / 2;
      const double r = std::hypot(s, y);
      const double weight = 2 / kPi * (s / r) * gw[g] * s / 2;
      ring_radius_.push_back(r);
      ring_weight_.push_back(weight);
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
          lambda_coefficient_[k + kRadii - 1 - j] += weight * lj / rj * kHankelJ1.weight[k];
        }
      }
    }
  }

  // kBlock more wavenumbers, with coefficient 0, so that a block may start at any of them.
  for (std::size_t j = 0; j < kBlock; ++j) {
    lambda_.push_back(lambda_.back() * std::exp(step));
    lambda_coefficient_.push_back(0.0);
  }
}

// The contours: one per window [t0, 10 t0] of the times the gates need: t, and t + ramp when the
// ramp reaches beyond t's window. Then the mean of dhz/dt over the ramp is
// (hz(t + ramp) - hz(t)) / ramp and that of hz is (K(t + ramp) - K(t)) / ramp with
// K = -L^-1[F / s^2], whose derivative is hz; within one window, exp(st) becomes
// exp(st) (exp(s ramp) - 1) / (s ramp).
void TemForward::PrepareContours() {
  std::vector<double> points;
  for (double t : times_) {
    points.push_back(t);
    if (setup_.ramp > 0) points.push_back(t + setup_.ramp);
  }
  std::sort(points.begin(), points.end());
  std::vector<double> window_start;
  std::vector<std::vector<cplx>> factors;  // of each window's nodes
  for (double t : points) {
    if (!window_start.empty() && t <= kContourWindow * window_start.back()) continue;
    window_start.push_back(t);
    AppendContour(t, s_, factors.emplace_back());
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
    segment_node_[segment] = w * per;
    for (std::size_t k = 0; k < per; ++k) {
      const cplx s = s_[w * per + k];
      cplx e = std::exp(s * t);
      if (averaged) {
        const cplx x = s * setup_.ramp;
        e *= std::abs(x) < 1e-3 ? 1.0 + x / 2.0 + x * x / 6.0 : (std::exp(x) - 1.0) / x;
      }
      for (int p = 0; p < power; ++p) e /= s;
      to[segment * per + k] += -scale * factors[w][k] * e;
    }
  };
  const std::size_t ng = times_.size();
  segment_node_.assign(2 * ng, 0);
  to_dhz_.assign(2 * ng * per, cplx{});
  to_hz_.assign(2 * ng * per, cplx{});
  for (std::size_t i = 0; i < ng; ++i) {
    const double t = times_[i], ramp = setup_.ramp;
    const std::size_t w = window_of(t);
    if (ramp == 0 || t + ramp <= kContourWindow * window_start[w]) {
      add(2 * i, w, t, 0, 1, ramp > 0, to_dhz_);
      add(2 * i, w, t, 1, 1, ramp > 0, to_hz_);
      segment_node_[2 * i + 1] = segment_node_[2 * i];
      continue;
    }
    const std::size_t w2 = window_of(t + ramp);
    add(2 * i, w, t, 1, -1 / ramp, false, to_dhz_);
    add(2 * i + 1, w2, t + ramp, 1, 1 / ramp, false, to_dhz_);
    add(2 * i, w, t, 2, -1 / ramp, false, to_hz_);
    add(2 * i + 1, w2, t + ramp, 2, 1 / ramp, false, to_hz_);
  }
  PrepareSizes();
}

// The transform of s itself at each gate: 0 after t = 0, so that what the quadrature gives is its
// error, taken out with the linear terms; and the sizes of the coefficients.
void TemForward::PrepareSizes() {
  const std::size_t ng = times_.size(), per = kContourNodes + 1;
  lin_dhz_.assign(ng, 0.0);
  lin_hz_.assign(ng, 0.0);
  for (std::size_t i = 0; i < ng; ++i) {
    for (std::size_t seg = 2 * i; seg < 2 * i + 2; ++seg) {
      for (std::size_t k = 0; k < per; ++k) {
        const cplx s = s_[segment_node_[seg] + k];
        lin_dhz_[i] += (to_dhz_[seg * per + k] * s).imag();
        lin_hz_[i] += (to_hz_[seg * per + k] * s).imag();
      }
    }
  }
  for (const cplx c : to_dhz_) abs_dhz_.push_back(Norm1(c));
  for (const cplx c : to_hz_) abs_hz_.push_back(Norm1(c));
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
// transform. Parts holds them at every node, with their derivatives.
struct TemForward::Parts {
  std::size_t layers = 0, columns = 0;  // the Jacobian's columns
  bool layered = false;                 // A is not 0
  bool with_basement = false;           // C is a candidate
  std::size_t count = 0;                // candidates: 2 or 3 (with the basement's)
  double rho_ref = 0;                   // of B
  double rho_back = 0;                  // of the basement
  std::vector<cplx> g, dg;              // A, and its derivatives (column-major, nodes down)
  std::vector<cplx> g_top, dg_top, g_base, dg_base;  // B and C, and by their ln rho
  double lin_top = 0, lin_base = 0;                  // the linear terms of B and C
  double lin[3] = {0, 0, 0};                         // of the candidates
  std::vector<double> d_lin;                         // of the whole earth, by every column
  // Per candidate c, its values at the nodes without (2c) and with (2c + 1) its linear term
  // removed, each nodes long.
  std::vector<cplx> candidate;
};

namespace {

// Im sum_k c_k v_k over the gate's two segments (v from offset on).
double Transform(const std::vector<std::size_t>& segment_node, std::size_t gate,
                 const std::vector<cplx>& to, const std::vector<cplx>& v, std::size_t offset) {
  constexpr std::size_t per = kContourNodes + 1;
  double sum = 0;
  for (std::size_t seg = 2 * gate; seg < 2 * gate + 2; ++seg) {
    const cplx* c = &to[seg * per];
    const cplx* x = &v[offset + segment_node[seg]];
    for (std::size_t k = 0; k < per; ++k) {
      sum += c[k].real() * x[k].imag() + c[k].imag() * x[k].real();
    }
  }
  return sum;
}

// sum_k |c_k v_k| over the gate's two segments: the size of what is transformed.
double Size(const std::vector<std::size_t>& segment_node, std::size_t gate,
            const std::vector<double>& to, const std::vector<cplx>& v, std::size_t offset) {
  constexpr std::size_t per = kContourNodes + 1;
  double sum = 0;
  for (std::size_t seg = 2 * gate; seg < 2 * gate + 2; ++seg) {
    const double* c = &to[seg * per];
    const cplx* x = &v[offset + segment_node[seg]];
    for (std::size_t k = 0; k < per; ++k) sum += c[k] * Norm1(x[k]);
  }
  return sum;
}

// The weights of n transform candidates from the sizes of what each leaves to the transform
// (size[c]; weight gets them, summing to 1).
//
// Why a blend: the error of the inverse transform scales with the size of what is transformed
// on the contour, and which candidate leaves least changes with the time and the earth (the top
// layer's half-space at early times, the basement's at late ones, the linear term's removal late
// over a resistive earth). Taking only the least would make a transient jump where two
// candidates change places, by the difference of their errors: a response that is not a smooth
// function of the model, whose Jacobian (taken with the choice held) would not be its
// derivative there. Each candidate is weighted by the inverse square of its size over the least:
// the least dominates, one ten times larger weighs a hundredth, and the weights move smoothly.
// A candidate of size 0 (nothing to transform) is held to 1e-14 of the largest.
void BlendWeights(const double* size, std::size_t n, double* weight) {
  double least = INFINITY, largest = 0, total = 0;
  for (std::size_t c = 0; c < n; ++c) {
    weight[c] = size[c];
    least = std::min(least, weight[c]);
  }
  for (std::size_t c = 0; c < n; ++c) largest = std::max(largest, weight[c]);
  const double floor = 1e-14 * largest + 1e-300;  // a candidate with nothing to transform
  for (std::size_t c = 0; c < n; ++c) {
    const double r = (weight[c] + floor) / (least + floor);
    weight[c] = 1 / (r * r);
    total += weight[c];
  }
  for (std::size_t c = 0; c < n; ++c) weight[c] /= total;
}

// The Hankel sum of the kernel's blocks from wavenumber m on at one node; stops early when the
// top layer screens the rest off and is the reference.
cplx SumBlocks(const std::vector<double>& lambda, const std::vector<double>& coefficient,
               std::size_t m, BlockWork& b, bool top_screens) {
  cplx sum = 0;
  // lambda runs kBlock past the last coefficient, those with coefficient 0.
  for (; m + kBlock <= lambda.size(); m += kBlock) {
    std::array<double, kBlock> re{}, im{};
    const bool screened = tem_kernel::KernelBlock(&lambda[m], b, re.data(), im.data());
    for (std::size_t j = 0; j < kBlock; ++j) sum += coefficient[m + j] * cplx(re[j], im[j]);
    if (screened && top_screens) break;
  }
  return sum;
}

// The same wavenumber by wavenumber, with the derivatives by the columns in sum_d (ln rho of each
// layer, then ln h of each above the basement when with_thickness).
cplx SumWithDerivatives(const std::vector<double>& lambda, const std::vector<double>& coefficient,
                        std::size_t m, KernelWork& w, bool top_screens, bool with_thickness,
                        std::vector<cplx>& sum_d) {
  const std::size_t layers = w.k2.size();
  std::fill(sum_d.begin(), sum_d.end(), cplx{});
  cplx sum = 0;
  for (; m < lambda.size(); ++m) {
    const double c = coefficient[m];
    if (c == 0) continue;
    bool screened = false;
    const cplx kernel = tem_kernel::Kernel(lambda[m], w, true, screened);
    if (screened && top_screens) break;
    sum += c * kernel;
    for (std::size_t n = 0; n < layers; ++n) sum_d[n] += c * w.d_rho[n];
    if (with_thickness) {
      for (std::size_t n = 0; n + 1 < layers; ++n) sum_d[layers + n] += c * w.d_thick[n];
    }
  }
  return sum;
}

}  // namespace

// A at each node (and its derivatives, column-major), from the wavenumber where the least of the
// layers' |k| or the loop's 1 / r makes what lies below negligible.
void TemForward::LayeredPart(const TemEarth& earth, bool grad, Parts& p) const {
  const std::size_t layers = p.layers, nn = s_.size();
  p.g.assign(nn, cplx{});
  p.dg.assign(grad ? nn * p.columns : 0, cplx{});
  KernelWork w;
  w.k2.resize(layers);
  w.thick = earth.thickness;
  w.ref_is_top = p.rho_ref == earth.rho[0];
  for (auto* v : {&w.u, &w.e, &w.up, &w.num, &w.den, &w.d_rho, &w.d_thick}) v->resize(layers);
  // The least |k|^2 per unit s, for the lowest wavenumber that matters at each node.
  double least_sigma = 1 / p.rho_ref;
  for (double rho : earth.rho) least_sigma = std::min(least_sigma, 1 / rho);
  const bool top_screens = w.ref_is_top && layers > 1;
  const double log_first = std::log(lambda_[0]), step = kHankelJ1.log_step;
  const double radius = *std::max_element(ring_radius_.begin(), ring_radius_.end());
  std::vector<cplx> sum_d(p.columns);
  BlockWork b;
  b.k2_re.resize(layers);
  b.k2_im.resize(layers);
  b.thick = earth.thickness;
  b.ref_is_top = w.ref_is_top;
  for (auto* v : {&b.u_re, &b.u_im, &b.e_re, &b.e_im}) v->resize(layers);
  for (std::size_t k = 0; k < nn; ++k) {
    for (std::size_t n = 0; n < layers; ++n) w.k2[n] = s_[k] * (kMu0 / earth.rho[n]);
    w.ref_k2 = s_[k] * (kMu0 / p.rho_ref);
    const double lowest =
        kLowWavenumber * std::min(std::sqrt(std::abs(s_[k]) * kMu0 * least_sigma), 1 / radius);
    const double from = std::ceil((std::log(lowest) - log_first) / step);
    const std::size_t m = from > 0 ? static_cast<std::size_t>(from) : 0;
    if (!grad) {
      for (std::size_t n = 0; n < layers; ++n) {
        b.k2_re[n] = w.k2[n].real();
        b.k2_im[n] = w.k2[n].imag();
      }
      b.ref_re = w.ref_k2.real();
      b.ref_im = w.ref_k2.imag();
      p.g[k] = SumBlocks(lambda_, lambda_coefficient_, m, b, top_screens);
      continue;
    }
    p.g[k] = SumWithDerivatives(lambda_, lambda_coefficient_, m, w, top_screens, p.columns > layers,
                                sum_d);
    for (std::size_t c = 0; c < p.columns; ++c) p.dg[c * nn + k] = sum_d[c];
  }
}

// B and C, the half-spaces of the reference (the top layer's) and the basement, with their
// derivatives by ln rho; the linear terms of the whole earth, of B and of C, and their
// derivatives (the whole earth's by every column; B's by ln rho of the top layer, C's by that of
// the basement); and the candidates at every node.
void TemForward::HalfSpaceParts(const TemEarth& earth, bool grad, Parts& p) const {
  const std::size_t layers = p.layers, nn = s_.size();
  p.g_top.assign(nn, cplx{});
  p.dg_top.assign(nn, cplx{});
  p.g_base.assign(p.with_basement ? nn : 0, cplx{});
  p.dg_base.assign(p.with_basement ? nn : 0, cplx{});
  for (std::size_t k = 0; k < nn; ++k) {
    HalfSpaceLaplace(1 / p.rho_ref, s_[k], p.g_top[k], p.dg_top[k]);
    if (p.with_basement) {
      HalfSpaceLaplace(1 / earth.rho.back(), s_[k], p.g_base[k], p.dg_base[k]);
    }
  }
  std::vector<double> sigma(layers);
  p.d_lin.assign(p.columns, 0.0);
  for (std::size_t n = 0; n < layers; ++n) sigma[n] = 1 / earth.rho[n];
  const bool with_thickness = p.columns > layers;
  const double lin_all = LinearTerm(sigma, earth.thickness, grad ? p.d_lin.data() : nullptr,
                                    grad && with_thickness ? p.d_lin.data() + layers : nullptr);
  p.lin_top = LinearTerm({1 / p.rho_ref}, {}, nullptr, nullptr);
  p.lin_base = p.with_basement ? LinearTerm({sigma.back()}, {}, nullptr, nullptr) : 0.0;

  p.count = p.with_basement ? 3 : 2;
  p.lin[0] = lin_all;
  p.lin[1] = lin_all - p.lin_top;
  p.lin[2] = lin_all - p.lin_base;
  p.candidate.assign(nn * 2 * p.count, cplx{});
  for (std::size_t k = 0; k < nn; ++k) {
    const cplx a = p.g[k], b = p.g_top[k];
    const cplx f[3] = {a + b, a, p.with_basement ? a + b - p.g_base[k] : cplx{}};
    for (std::size_t c = 0; c < p.count; ++c) {
      p.candidate[(2 * c) * nn + k] = f[c];
      p.candidate[(2 * c + 1) * nn + k] = f[c] - p.lin[c] * s_[k];
    }
  }
}

// The gate's hz (is_hz) or dhz/dt, blended from the candidates (BlendWeights): each one's closed
// form in time, plus the transform of what it leaves, less its linear term's transform. weight
// gets the candidates' weights.
double TemForward::GateValue(const Parts& p, std::size_t i, bool is_hz, double* weight) const {
  const std::size_t nn = s_.size();
  const std::vector<cplx>& map = is_hz ? to_hz_ : to_dhz_;
  const double lin_map = (is_hz ? lin_hz_ : lin_dhz_)[i];
  const double m_g = p.layered ? Transform(segment_node_, i, map, p.g, 0) : 0.0;
  const double m_top = Transform(segment_node_, i, map, p.g_top, 0);
  const double m_base = p.with_basement ? Transform(segment_node_, i, map, p.g_base, 0) : 0.0;
  double exact[3] = {0, 0, 0}, hz = 0, dhz = 0;
  GateHalfSpace(1 / p.rho_ref, i, is_hz, hz, dhz);
  exact[1] = is_hz ? hz : dhz;
  if (p.with_basement) {
    GateHalfSpace(1 / p.rho_back, i, is_hz, hz, dhz);
    exact[2] = is_hz ? hz : dhz;
  }
  const double rest[3] = {m_g + m_top, m_g, m_g + m_top - m_base};
  // Weights of (candidate, without / with the linear term).
  double size[6];
  for (std::size_t c = 0; c < 2 * p.count; ++c) {
    size[c] = Size(segment_node_, i, is_hz ? abs_hz_ : abs_dhz_, p.candidate, c * nn);
  }
  BlendWeights(size, 2 * p.count, weight);
  double value = 0;
  for (std::size_t c = 0; c < 2 * p.count; ++c) {
    value += weight[c] * (exact[c / 2] + rest[c / 2] - (c % 2 == 1 ? p.lin[c / 2] * lin_map : 0.0));
  }
  return value;
}

// The gate's row of the Jacobian of dhz/dt: d/d theta of the blended value, the weights held: the
// transformed derivatives of A, B (column 0) and C (the basement's column), those of the linear
// terms, and the closed forms' derivatives in time by central differences in ln sigma.
void TemForward::GateJacobian(const Parts& p, std::size_t i, const double* weight,
                              double* row) const {
  const std::size_t nn = s_.size();
  const std::vector<cplx>& map = to_dhz_;
  const double lin_map = lin_dhz_[i];
  const double ds = 1e-4;  // ln sigma step of the closed forms' derivatives in time
  const double w_none = weight[0] + weight[1], w_top = weight[2] + weight[3];
  const double w_base = p.count > 2 ? weight[4] + weight[5] : 0.0;
  const double v_all = weight[1] + weight[3] + (p.count > 2 ? weight[5] : 0.0);
  const double d_top = Transform(segment_node_, i, map, p.dg_top, 0);
  const double d_base = p.with_basement ? Transform(segment_node_, i, map, p.dg_base, 0) : 0.0;
  double e_top = 0, e_base = 0;
  {
    double hp = 0, dp = 0, hm = 0, dm = 0;
    GateHalfSpace(std::exp(ds) / p.rho_ref, i, false, hp, dp);
    GateHalfSpace(std::exp(-ds) / p.rho_ref, i, false, hm, dm);
    e_top = -(dp - dm) / (2 * ds);
    if (p.with_basement) {
      GateHalfSpace(std::exp(ds) / p.rho_back, i, false, hp, dp);
      GateHalfSpace(std::exp(-ds) / p.rho_back, i, false, hm, dm);
      e_base = -(dp - dm) / (2 * ds);
    }
  }
  const std::size_t base_column = p.layers - 1;
  for (std::size_t c = 0; c < p.columns; ++c) {
    double v = p.layered ? Transform(segment_node_, i, map, p.dg, c * nn) : 0.0;
    v -= v_all * p.d_lin[c] * lin_map;
    if (c == 0) {
      // B's half-space is the top layer's: its transform in none and base, its closed form
      // in top; its linear term (-lin_top by ln rho) taken out of top's.
      v += (w_none + w_base) * d_top + w_top * e_top;
      v += weight[3] * (-p.lin_top) * lin_map;
    }
    if (c == base_column && p.count > 2) {
      v += w_base * (e_base - d_base) + weight[5] * (-p.lin_base) * lin_map;
    }
    row[c] = -kMu0 * v;
  }
}

void TemForward::Evaluate(const TemEarth& earth, double reference_rho, std::vector<double>* dbdt,
                          std::vector<double>* bz, bool with_thickness,
                          std::vector<double>* jacobian) const {
  const std::size_t ng = times_.size();
  const bool grad = jacobian != nullptr;
  const bool forced = reference_rho > 0;  // tests: another half-space as the reference
  Parts p;
  p.layers = earth.rho.size();
  p.columns = p.layers + (with_thickness ? p.layers - 1 : 0);
  p.rho_ref = forced ? reference_rho : earth.rho[0];
  p.rho_back = earth.rho.back();
  p.layered = p.layers > 1 || p.rho_ref != earth.rho[0];
  p.with_basement = !forced && p.layers > 1;
  if (p.layered) {
    LayeredPart(earth, grad, p);
  } else {
    p.g.assign(s_.size(), cplx{});
  }
  HalfSpaceParts(earth, grad, p);

  if (dbdt != nullptr) dbdt->assign(ng, 0.0);
  if (bz != nullptr) bz->assign(ng, 0.0);
  if (grad) jacobian->assign(ng * p.columns, 0.0);
  double weight[6];
  for (std::size_t i = 0; i < ng; ++i) {
    if (bz != nullptr) (*bz)[i] = kMu0 * GateValue(p, i, true, weight);
    if (dbdt == nullptr) continue;
    (*dbdt)[i] = -kMu0 * GateValue(p, i, false, weight);
    if (grad) GateJacobian(p, i, weight, jacobian->data() + i * p.columns);
  }
}

}  // namespace ss
