// Regional impedance tensors, in double arithmetic.
#include "forward/regional_tensor.h"

#include <cmath>

namespace ss {

// Components are stored row by row: xx, xy, yx, yy.
Tensor OneDimensionalTensor(complex z) {
  return {complex{}, z, complex{-z.re, -z.im}, complex{}};
}

Tensor TwoDimensionalTensor(complex z_te, complex z_tm, double strike_deg) {
  const double a = strike_deg * 3.14159265358979323846 / 180;
  const double c = std::cos(a), s = std::sin(a);
  // R^T {0, te; -tm, 0} R with R = [c, s; -s, c], part by part.
  auto part = [c, s](extended te, extended tm) {
    const double t = static_cast<double>(te), m = static_cast<double>(tm);
    // At a strike of 90 degrees c is about 0 and s is 1, so xy becomes the TM value and yx minus
    // the TE one: the modes change places. With te equal to tm the diagonal vanishes at any angle.
    const double xx = c * s * (m - t);
    const double xy = c * c * t + s * s * m;
    const double yx = -(s * s * t + c * c * m);
    const double yy = -xx;
    return std::array<double, 4>{xx, xy, yx, yy};
  };
  // R is real, so the real and imaginary parts rotate independently.
  const auto re = part(z_te.re, z_tm.re), im = part(z_te.im, z_tm.im);
  Tensor z;
  for (std::size_t k = 0; k < 4; ++k) z[k] = MakeComplex(re[k], im[k]);
  return z;
}

Tensor DistortTensor(const RealMatrix2& c, const Tensor& z) {
  Tensor out;
  for (std::size_t r = 0; r < 2; ++r) {
    for (std::size_t j = 0; j < 2; ++j) {
      const double are = static_cast<double>(z[j].re), aim = static_cast<double>(z[j].im);
      const double bre = static_cast<double>(z[2 + j].re), bim = static_cast<double>(z[2 + j].im);
      // Entries j and 2 + j of z form its column j; row r of C weighs them.
      out[2 * r + j] = MakeComplex(c[r][0] * are + c[r][1] * bre, c[r][0] * aim + c[r][1] * bim);
    }
  }
  return out;
}

}  // namespace ss
