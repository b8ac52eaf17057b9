// The complex routines of the sounding core that are not inline.
#include "core/complex.h"

#include <cmath>

namespace ss {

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
