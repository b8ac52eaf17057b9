// Complex arithmetic in 80-bit extended precision, written out as the formulas (no scaling),
// so that division, modulus and argument behave the same on every platform. The small helpers
// are inline: the forward routine calls them in its innermost loop.
#pragma once

#include <cmath>

namespace ss {

using extended = long double;  // the x87 80-bit extended type on x86-64 GCC

struct complex {
  extended re = 0;
  extended im = 0;
};

inline bool operator==(const complex& a, const complex& b) {
  return a.re == b.re && a.im == b.im;
}

constexpr extended kPi = 3.141592653589793238462643383279502884L;

inline complex MakeComplex(extended re, extended im) {
  return complex{re, im};
}

inline complex ComplexAdd(complex a, complex b) {
  return {a.re + b.re, a.im + b.im};
}

inline complex ComplexSub(complex a, complex b) {
  return {a.re - b.re, a.im - b.im};
}

inline complex ComplexMul(complex a, complex b) {
  return {a.re * b.re - a.im * b.im, a.im * b.re + a.re * b.im};
}

// (br*ar + bi*ai)/d, (br*ai - bi*ar)/d with d = br^2 + bi^2; b = 0 is not tested for.
inline complex ComplexDiv(complex a, complex b) {
  const extended d = b.re * b.re + b.im * b.im;
  return {(b.re * a.re + b.im * a.im) / d, (b.re * a.im - b.im * a.re) / d};
}

// sqrt(re^2 + im^2) without scaling.
inline extended ComplexAbs(complex a) {
  return std::sqrt(a.re * a.re + a.im * a.im);
}

inline complex ComplexExp(complex a) {
  const extended r = std::exp(a.re);
  return {r * std::cos(a.im), r * std::sin(a.im)};
}

// Modulus in re and argument (radians, in (-pi, pi]) in im. Parts below 1E-300 in absolute
// value count as 0 for both.
complex ComplexPolar(complex a);

// The argument alone, as ComplexPolar gives it: parts below 1E-300 count as 0; both 0 give 0, a
// real number 0 or pi, an imaginary one pi/2 or -pi/2, and any other q = atan(im/re), moved by pi
// toward the quadrant of a when re is negative.
inline extended ComplexArg(complex a) {
  const extended eps = 1E-300L;
  const extended re = std::fabs(a.re) < eps ? 0.0L : a.re;
  const extended im = std::fabs(a.im) < eps ? 0.0L : a.im;
  if (re == 0 && im == 0) return 0;
  if (im == 0) return re > 0 ? 0.0L : kPi;
  if (re == 0) return im > 0 ? kPi / 2 : -(kPi / 2);
  const extended q = std::atan(im / re);
  if (re > 0) return q;
  return im > 0 ? q + kPi : q - kPi;
}
// (ln modulus, argument) taken from ComplexPolar; ln 0 gives -infinity.
complex ComplexLn(complex a);
// exp(ln(a) * b).
complex ComplexPower(complex a, complex b);

}  // namespace ss
