// exp and sincos without branches or calls, so that loops over them vectorise: the TEM kernel
// evaluates them for eight wavenumbers at once. Within 2 units in the last place of the C
// library's over the ranges they are used on (VectorMath.AgreesWithTheLibrary).
#pragma once

#include <bit>
#include <cstdint>

namespace ss::vector_math {

// 1.5 * 2^52: added to a double below 2^51 in magnitude, it leaves the nearest integer in the low
// bits of the mantissa.
inline constexpr double kRoundShift = 6755399441055744.0;

// exp(x) for x in [-700, 0]: x = n ln 2 + r with |r| <= ln 2 / 2 (ln 2 in two parts), exp(r) by
// its Taylor polynomial to r^13 (below 2e-17 there), 2^n written into the exponent bits.
inline double Exp(double x) {
  constexpr double kLog2e = 1.4426950408889634;
  constexpr double kLn2Hi = 6.93147180369123816490e-01, kLn2Lo = 1.90821492927058770002e-10;
  const double t = x * kLog2e + kRoundShift;
  const double n = t - kRoundShift;
  const double r = (x - n * kLn2Hi) - n * kLn2Lo;
  double p = 1.0 / 6227020800;
  p = p * r + 1.0 / 479001600;
  p = p * r + 1.0 / 39916800;
  p = p * r + 1.0 / 3628800;
  p = p * r + 1.0 / 362880;
  p = p * r + 1.0 / 40320;
  p = p * r + 1.0 / 5040;
  p = p * r + 1.0 / 720;
  p = p * r + 1.0 / 120;
  p = p * r + 1.0 / 24;
  p = p * r + 1.0 / 6;
  p = p * r + 0.5;
  p = p * r + 1.0;
  p = p * r + 1.0;
  const std::uint64_t bits =
      (std::bit_cast<std::uint64_t>(t) - std::bit_cast<std::uint64_t>(kRoundShift) + 1023) << 52;
  return p * std::bit_cast<double>(bits);
}

// sin x and cos x for |x| below 1e6: x = q pi/2 + r with |r| <= pi/4 (pi/2 in three parts), the
// Taylor polynomials of sin r and cos r to r^17 and r^18, and the quadrant q mod 4 from the bits
// of q: odd swaps the two, bit 1 of q flips the sine's sign and bit 1 of q + 1 the cosine's.
inline void SinCos(double x, double& sin, double& cos) {
  constexpr double kTwoOverPi = 0.63661977236758134308;
  constexpr double kP1 = 1.5707963267341256, kP2 = 6.077100506506192e-11,
                   kP3 = 2.0222662487959506e-21;
  const double t = x * kTwoOverPi + kRoundShift;
  const double n = t - kRoundShift;
  const std::uint64_t q =
      std::bit_cast<std::uint64_t>(t) - std::bit_cast<std::uint64_t>(kRoundShift);
  const double r = ((x - n * kP1) - n * kP2) - n * kP3;
  const double r2 = r * r;
  double ps = -1.0 / 355687428096000.0;
  ps = ps * r2 + 1.0 / 1307674368000.0;
  ps = ps * r2 - 1.0 / 6227020800.0;
  ps = ps * r2 + 1.0 / 39916800.0;
  ps = ps * r2 - 1.0 / 362880.0;
  ps = ps * r2 + 1.0 / 5040.0;
  ps = ps * r2 - 1.0 / 120.0;
  ps = ps * r2 + 1.0 / 6.0;
  const double sin_r = r - r * r2 * ps;
  double pc = 1.0 / 6402373705728000.0;
  pc = pc * r2 - 1.0 / 20922789888000.0;
  pc = pc * r2 + 1.0 / 87178291200.0;
  pc = pc * r2 - 1.0 / 479001600.0;
  pc = pc * r2 + 1.0 / 3628800.0;
  pc = pc * r2 - 1.0 / 40320.0;
  pc = pc * r2 + 1.0 / 720.0;
  pc = pc * r2 - 1.0 / 24.0;
  pc = pc * r2 + 0.5;
  const double cos_r = 1.0 - r2 * pc;
  const std::uint64_t odd = 0 - (q & 1);  // all ones when q is odd
  const std::uint64_t s = std::bit_cast<std::uint64_t>(sin_r),
                      c = std::bit_cast<std::uint64_t>(cos_r);
  sin = std::bit_cast<double>(((s & ~odd) | (c & odd)) ^ ((q & 2) << 62));
  cos = std::bit_cast<double>(((c & ~odd) | (s & odd)) ^ (((q + 1) & 2) << 62));
}

}  // namespace ss::vector_math
