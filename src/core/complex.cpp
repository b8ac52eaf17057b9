// The complex routines of the sounding core that are not inline.
#include "core/complex.h"

#include <cmath>

#include "core/extended_math.h"

namespace ss {

namespace {

// Parts below 1E-300 in absolute value count as 0.
complex WithoutTinyParts(complex a) {
  const extended eps = 1E-300L;
  return {std::fabs(a.re) < eps ? 0.0L : a.re, std::fabs(a.im) < eps ? 0.0L : a.im};
}

extended ArgOf(complex a) {  // a without tiny parts
  if (a.re == 0 && a.im == 0) return 0;
  if (a.im == 0) return a.re > 0 ? 0.0L : kPi;
  if (a.re == 0) return a.im > 0 ? kPi / 2 : -(kPi / 2);
  if (!std::isfinite(a.re) || !std::isfinite(a.im)) {
    const extended q = Atan(a.im / a.re);
    if (a.re > 0) return q;
    return a.im > 0 ? q + kPi : q - kPi;
  }
  return AtanOfQuotient(a.im, a.re);
}

}  // namespace

extended ComplexArg(complex a) {
  return ArgOf(WithoutTinyParts(a));
}

complex ComplexPolar(complex a) {
  const complex c = WithoutTinyParts(a);
  return {std::sqrt(c.re * c.re + c.im * c.im), ArgOf(c)};
}

complex ComplexLn(complex a) {
  const complex p = ComplexPolar(a);
  return {std::log(p.re), p.im};
}

complex ComplexPower(complex a, complex b) {
  return ComplexExp(ComplexMul(ComplexLn(a), b));
}

}  // namespace ss
