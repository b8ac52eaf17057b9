// Z' = Z·C with its uncertainties.
#include "correction/correction.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/extended_math.h"
#include "forward/curves.h"

namespace ss {

namespace {

// asin r for 0 <= r <= 1, as atan(r / sqrt((1 - r)(1 + r))): 1 - r is exact for r near 1, and r = 1
// gives atan(infinity) = pi/2.
extended Asin(extended r) {
  return Atan(r / std::sqrt((1 - r) * (1 + r)));
}

constexpr extended kUnknown = std::numeric_limits<extended>::quiet_NaN();

extended Abs2(complex a) {
  return a.re * a.re + a.im * a.im;
}

}  // namespace

Matrix2 CorrectionMatrix(const Workspace& ws) {
  Matrix2 c{};
  if (ws.correction.size() < 5) return c;
  for (int k = 0; k < 2; ++k) {
    for (int j = 0; j < 2; ++j) {
      c[k][j] = MakeComplex(ws.correction[k + 1][j + 1], ws.correction[k + 3][j + 1]);
    }
  }
  return c;
}

CorrectedRow CorrectRow(const TensorRow& row, const Matrix2& c, const std::array<extended, 2>& left,
                        Phases phases) {
  CorrectedRow out;
  for (int r = 0; r < 2; ++r) {
    for (int j = 0; j < 2; ++j) {
      const int at = 2 * r + j;
      complex sum{};
      bool known = true;
      extended var = 0;
      for (int k = 0; k < 2; ++k) {
        const int from = 2 * r + k;
        const extended weight = Abs2(c[k][j]);
        if (weight == 0) continue;
        known = known && row.known[from];
        sum = ComplexAdd(sum, ComplexMul(row.z[from], c[k][j]));
        var += static_cast<extended>(row.var[from]) * weight;  // NaN stays NaN
      }
      const extended l = left[static_cast<std::size_t>(r)];
      if (l != 1) {
        sum = complex{sum.re * l, sum.im * l};
        var *= l * l;
      }
      out.z[at] = sum;
      out.known[at] = known;
      out.var[at] = known ? var : kUnknown;
      if (!known) {
        out.rho[at] = out.phase[at] = out.rho_err[at] = out.phase_err[at] = kUnknown;
        continue;
      }
      out.rho[at] = ApparentResistivity(sum, row.freq);
      const extended modulus = ComplexAbs(sum);
      const extended relative = std::sqrt(out.var[at]) / modulus;  // NaN when var is unknown
      out.rho_err[at] = 2 * out.rho[at] * relative;
      if (phases == Phases::kWithout) {
        out.phase[at] = out.phase_err[at] = kUnknown;
        continue;
      }
      out.phase[at] = PhaseDegrees(sum);
      out.phase_err[at] =
          relative >= 0 ? Asin(std::min<extended>(1, relative)) * 180 / kPi : kUnknown;
    }
  }
  return out;
}

}  // namespace ss
