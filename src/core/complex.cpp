// The complex routines of the sounding core that are not inline.
#include "core/complex.h"

#include <cmath>

#include "core/extended_math.h"

namespace ss {

complex ComplexPolar(complex a) {
  const complex c = WithoutTinyParts(a);
  return {std::sqrt(c.re * c.re + c.im * c.im), ArgumentOfPlain(c)};
}

complex ComplexLn(complex a) {
  const complex p = ComplexPolar(a);
  return {std::log(p.re), p.im};
}

complex ComplexPower(complex a, complex b) {
  return ComplexExp(ComplexMul(ComplexLn(a), b));
}

}  // namespace ss
