// The kernel of the TEM forward routine's Hankel sums at one Laplace variable s:
// lam (r_TE - r_ref), the TE reflection coefficient of a layered earth at wavenumber lam less that
// of a reference half-space, times lam. U is carried from the basement up: U_N = u_N and
//   U_n = u_n (U_(n+1) + u_n tanh(u_n h_n)) / (u_n + U_(n+1) tanh(u_n h_n)),
// with u_n = sqrt(lam^2 + k_n^2), k_n^2 = s mu0 / rho_n (Ward and Hohmann, 1988, ch. 4), written
// with e_n = exp(-2 u_n h_n).
//
// Two forms of the one recursion: one wavenumber with the derivatives by ln rho and ln h (the
// adjoint of the recursion, for the inversion's Jacobian), and kBlock wavenumbers at once without
// them, in plain loops over the wavenumbers that vectorise (AVX-512 or AVX2 where the processor
// has it), with exp and sincos of vector_math. Their reflection coefficients agree within 1e-9
// (TemKernel.BothFormsAgree). No checks here: TemForward prepares what they take.
#pragma once

#include <array>
#include <complex>
#include <cstddef>
#include <vector>

namespace ss::tem_kernel {

using cplx = std::complex<double>;

// Layers below a total decay exp(-2 Re(u) h) of exp(-kScreened) are left out of the recursion;
// when the top layer alone decays that much, what the layers below add is left out.
inline constexpr double kScreened = 25;

// The model at one node s: s mu0 sigma_n per layer and the thicknesses, with the work space of the
// kernel and its derivatives (every vector sized to the layers; thick one shorter is enough).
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
// the kernel is 0 here and at every larger wavenumber).
cplx Kernel(double lam, KernelWork& w, bool grad, bool& screened);

// The wavenumbers the block form takes at once.
inline constexpr std::size_t kBlock = 8;

// The model at one node s for the block form: s mu0 sigma_n in parts, with its work space (u_re,
// u_im, e_re, e_im sized to the layers).
struct BlockWork {
  std::vector<double> k2_re, k2_im;  // s mu0 sigma_n
  std::vector<double> thick;
  double ref_re = 0, ref_im = 0;  // of the reference half-space
  bool ref_is_top = true;
  // Per layer, per wavenumber: u and exp(-2uh).
  std::vector<std::array<double, kBlock>> u_re, u_im, e_re, e_im;
};

// The kernel without derivatives at the kBlock wavenumbers lam[0..kBlock-1]; the screening is
// that of the block's least wavenumber, which screens least. Sets the values of lam (r_TE - r_ref)
// in re and im, and returns whether the top layer alone screens off the rest at every wavenumber
// of the block.
bool KernelBlock(const double* lam, BlockWork& w, double* re, double* im);

}  // namespace ss::tem_kernel
