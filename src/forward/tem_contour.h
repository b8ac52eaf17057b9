// The contour of the TEM forward routine's inverse Laplace transform: the Bromwich integral along
// a hyperbola around the negative real axis, where the response is analytic, by the trapezoidal
// rule (Weideman and Trefethen, 2007). One contour serves every time of a window [t0, 10 t0].
#pragma once

#include <complex>
#include <vector>

namespace ss {

// s(theta) = mu (1 + sin(i theta - alpha)), theta_k = k h, k = -N..N with N = kContourNodes,
// mu = kContourMu / t0. F(conj s) = conj F(s): the nodes k = 0..N serve. The parameters come from
// a search with N = 16 (an error of 1.7e-5 by its measure); with N = 18 they give 2.6e-6 by the
// measure of tools/tem_contour_search.py (the largest relative error of hz and dhz/dt of a 50 m
// loop over half-spaces of 1 to 1000 ohm.m from 1 us to 0.1 s, anywhere in the window), whose
// own search from them ends at 2.3e-6.
inline constexpr int kContourNodes = 18;
inline constexpr double kContourMu = 2.63532, kContourAlpha = 1.14450, kContourStep = 0.152166;
// The latest time of a window over its first.
inline constexpr double kContourWindow = 10;

// Appends the nodes s_k (1/s), k = 0..kContourNodes, of the contour of the window that starts at
// t0 (s) to s, and their factors to factor, so that the inverse transform of F at any t of the
// window is L^-1[F](t) = Im sum_k factor_k exp(s_k t) F(s_k). No checks here.
void AppendContour(double t0, std::vector<std::complex<double>>& s,
                   std::vector<std::complex<double>>& factor);

}  // namespace ss
