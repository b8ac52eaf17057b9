// The nodes and factors of the inverse Laplace transform's contour.
#include "forward/tem_contour.h"

#include <numbers>

namespace ss {

void AppendContour(double t0, std::vector<std::complex<double>>& s,
                   std::vector<std::complex<double>>& factor) {
  using cplx = std::complex<double>;
  const double mu = kContourMu / t0;
  for (int k = 0; k <= kContourNodes; ++k) {
    // (h / pi) s'(theta_k), s' = i mu cos(i theta - alpha), halved at k = 0: the terms k and -k
    // of h s' exp(st) F(s) / (2 pi i) are conjugates, their sum Im of it.
    const cplx z{-kContourAlpha, k * kContourStep};
    s.push_back(mu * (1.0 + std::sin(z)));
    factor.push_back((k == 0 ? 0.5 : 1.0) * kContourStep / std::numbers::pi * cplx(0, mu) *
                     std::cos(z));
  }
}

}  // namespace ss
