// Z' with its uncertainties.
#include "correction/correction.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "forward/curves.h"

namespace ss {

namespace {

// Applies a correction matrix and row factors to impedances and works out what becomes of their
// errors. CorrectRow multiplies first and then describes the product, while a tensor corrected
// elsewhere can go straight to the description. Components that cannot be determined are marked
// with NaN.
constexpr extended kUnknown = std::numeric_limits<extended>::quiet_NaN();

extended Abs2(complex a) {
  return a.re * a.re + a.im * a.im;
}

}  // namespace

Tensor MultiplyTensor(const Tensor& z, const Matrix2& c, const std::array<extended, 2>& left) {
  Tensor out{};
  for (int r = 0; r < 2; ++r) {
    for (int j = 0; j < 2; ++j) {
      complex sum{};
      for (int k = 0; k < 2; ++k) {
        // Skipping a zero coefficient keeps an unmeasured NaN component out of the sum, as 0 times
        // NaN is NaN.
        if (Abs2(c[k][j]) == 0) continue;
        sum = ComplexAdd(sum, ComplexMul(z[2 * r + k], c[k][j]));
      }
      const extended l = left[static_cast<std::size_t>(r)];
      out[2 * r + j] = l == 1 ? sum : complex{sum.re * l, sum.im * l};
    }
  }
  return out;
}

CorrectedRow DescribeCorrectedRow(const TensorRow& row, const Tensor& corrected, const Matrix2& c,
                                  const std::array<extended, 2>& left) {
  CorrectedRow out;
  for (int r = 0; r < 2; ++r) {
    for (int j = 0; j < 2; ++j) {
      const int at = 2 * r + j;
      bool known = true;
      extended var = 0;
      for (int k = 0; k < 2; ++k) {
        const int from = 2 * r + k;
        const extended weight = Abs2(c[k][j]);
        if (weight == 0) continue;
        known = known && row.known[from];
        var += static_cast<extended>(row.var[from]) * weight;  // NaN stays NaN
      }
      const extended l = left[static_cast<std::size_t>(r)];
      var *= l * l;
      out.z[at] = corrected[at];
      out.known[at] = known;
      out.var[at] = known ? var : kUnknown;
      if (!known) {
        out.rho[at] = out.phase[at] = out.rho_err[at] = out.phase_err[at] = kUnknown;
        continue;
      }
      const complex z = corrected[at];
      out.rho[at] = ApparentResistivity(z, row.freq);
      out.phase[at] = PhaseDegrees(z);
      const extended relative = std::sqrt(out.var[at]) / ComplexAbs(z);  // NaN: var unknown
      // Resistivity goes with |Z| squared, hence the 2: a relative error of 0.05 gives 10 percent
      // in rho and about 2.87 degrees in phase.
      out.rho_err[at] = 2 * out.rho[at] * relative;
      // The test must come before std::min, which would return 1 for a NaN second argument and
      // report 90 degrees.
      out.phase_err[at] =
          relative >= 0 ? std::asin(std::min<extended>(1, relative)) * 180 / kPi : kUnknown;
    }
  }
  return out;
}

CorrectedRow CorrectRow(const TensorRow& row, const Matrix2& c,
                        const std::array<extended, 2>& left) {
  return DescribeCorrectedRow(row, MultiplyTensor(row.z, c, left), c, left);
}

}  // namespace ss
