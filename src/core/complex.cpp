// The complex routines of the sounding core that are not inline.
#include "core/complex.h"

#include <cmath>

#include "core/extended_math.h"

namespace ss {

extended ComplexArg(complex a) {
  const extended eps = 1E-300L;
  const extended re = std::fabs(a.re) < eps ? 0.0L : a.re;
  const extended im = std::fabs(a.im) < eps ? 0.0L : a.im;
  if (re == 0 && im == 0) return 0;
  if (im == 0) return re > 0 ? 0.0L : kPi;
  if (re == 0) return im > 0 ? kPi / 2 : -(kPi / 2);
  const extended q = Atan(im / re);
  if (re > 0) return q;
  return im > 0 ? q + kPi : q - kPi;
}

complex ComplexPolar(complex a) {
  const extended eps = 1E-300L;
  const extended re = std::fabs(a.re) < eps ? 0.0L : a.re;
  const extended im = std::fabs(a.im) < eps ? 0.0L : a.im;
  return {std::sqrt(re * re + im * im), ComplexArg(a)};
}

complex ComplexLn(complex a) {
  const complex p = ComplexPolar(a);
  return {std::log(p.re), p.im};
}

complex ComplexPower(complex a, complex b) {
  return ComplexExp(ComplexMul(ComplexLn(a), b));
}

}  // namespace ss
