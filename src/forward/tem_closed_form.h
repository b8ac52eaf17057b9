// Closed forms the TEM forward routine builds on: the field at the centre of a circular loop on a
// half-space in time and in the Laplace domain, and the term of a layered earth's response that is
// linear in the Laplace variable; Gauss-Legendre nodes for the quadratures.
#pragma once

#include <complex>
#include <vector>

namespace ss {

// Gauss-Legendre nodes x and weights w on [-1, 1], n of them (n >= 1).
void GaussLegendre(int n, std::vector<double>& x, std::vector<double>& w);

// Step-off hz (A/m) and dhz/dt (A/(m s)) at the centre of a circular loop of radius a (m) carrying
// 1 A on a half-space of conductivity sigma (S/m), t (s) after the turn-off. No checks here.
void CircleHalfSpace(double a, double sigma, double t, double& hz, double& dhz);

// The secondary Hz (A/m per A) at the centre of that loop in the Laplace domain at s, and its
// derivative by ln rho. No checks here.
void CircleHalfSpaceLaplace(double a, double sigma, std::complex<double> s,
                            std::complex<double>& sec, std::complex<double>& d_sec);

// The coefficient F1 of s in the secondary Hz (A/m per A and 1/s) at the centre of a circular loop
// of radius a on a layered earth (conductivity sigma of each layer from the top down, the
// thickness of each above the basement), returned, and, when the pointers are given, its
// derivatives by ln rho of each layer (d_rho, sigma.size() of them) and by ln h of each layer above
// the basement (d_thick). No checks here.
double CircleLinearTerm(double a, const std::vector<double>& sigma,
                        const std::vector<double>& thickness, double* d_rho, double* d_thick);

}  // namespace ss
