// The TEM kernel in its two forms: one wavenumber with the adjoint of the recursion, and eight
// at once in loops that vectorise.
#include "forward/tem_kernel.h"

#include <algorithm>
#include <cmath>

#include "forward/vector_math.h"

namespace ss::tem_kernel {

namespace {

// sqrt(z) with Re >= 0 (the principal branch), exp(-z) and a / b, written out.
cplx Sqrt(cplx z) {
  const double x = z.real(), y = z.imag(), r = std::sqrt(x * x + y * y);
  if (x >= 0) {
    const double re = std::sqrt(0.5 * (r + x));
    return {re, 0.5 * y / re};
  }
  const double im = std::copysign(std::sqrt(0.5 * (r - x)), y);
  return {0.5 * y / im, im};
}
cplx ExpMinus(cplx z) {
  const double m = std::exp(-z.real());
  return {m * std::cos(z.imag()), -m * std::sin(z.imag())};
}
cplx Div(cplx a, cplx b) {
  const double d = 1 / (b.real() * b.real() + b.imag() * b.imag());
  return {(a.real() * b.real() + a.imag() * b.imag()) * d,
          (a.imag() * b.real() - a.real() * b.imag()) * d};
}

}  // namespace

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

}  // namespace ss::tem_kernel
