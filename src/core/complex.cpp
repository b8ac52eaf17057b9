// The complex routines of the sounding core that are not inline.
#include "core/complex.h"

#include <cmath>

namespace ss {

complex ComplexPolar(complex a) {
  const extended eps = 1E-300L;
  const extended re = std::fabs(a.re) < eps ? 0.0L : a.re;
  const extended im = std::fabs(a.im) < eps ? 0.0L : a.im;
  const extended modulus = std::sqrt(re * re + im * im);
  extended arg;
  if (re == 0 && im == 0) {
    arg = 0;
  } else if (im == 0) {
    arg = re > 0 ? 0.0L : kPi;
  } else if (re == 0) {
    arg = im > 0 ? kPi / 2 : -(kPi / 2);
  } else {
    const extended q = std::atan(im / re);
    if (re > 0) {
      arg = q;
    } else if (im > 0) {
      arg = q + kPi;
    } else {
      arg = q - kPi;
    }
  }
  return {modulus, arg};
}

complex ComplexLn(complex a) {
  const complex p = ComplexPolar(a);
  return {std::log(p.re), p.im};
}

complex ComplexPower(complex a, complex b) {
  return ComplexExp(ComplexMul(ComplexLn(a), b));
}

}  // namespace ss
