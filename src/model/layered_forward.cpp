// Layered-earth MT forward routine.
//
// For each period the normalised impedance (impedance at the top of a layer divided by that
// layer's intrinsic impedance) is carried from the basement, where it is 1, up to the surface:
// with the wavenumbers k(m) = sqrt(i * (1/rho(m) + eps*omega) * mu0*omega), the reflection
// coefficient at the bottom of layer m is (1 - X) / (1 + X) with X = k(m)/k(m+1) * A(below), and
// the normalised impedance at its top is (1 - X') / (1 + X') with X' = that coefficient times
// exp(2 i k(m) h(m)). The surface value gives the apparent resistivity |A|^2 * rho(1) and the
// phase 45 degrees minus its argument.
#include "model/layered_forward.h"

#include <cmath>
#include <vector>

namespace ss {

namespace {

// The permittivity of the displacement-current term, in F/m. It is not the vacuum permittivity
// (8.854e-12 F/m, ten times smaller): the forward routine has always used this value, and the
// stored check values of "MTforward" depend on it (at their six digits the term shows at the
// shortest periods).
constexpr extended kDisplacementPermittivity = 8.8534e-11L;

// pi/4 as the routine has always written it, cut after 13 decimals: it sets the phase of the
// impedance the routine returns, and the stored check values depend on it.
constexpr extended kQuarterPiAsCut = 0.7853981633975L;

// Magnetic permeability of free space, H/m.
constexpr extended kMu0 = kPi * 4e-7L;

double At(const DArray& a, int i) {
  return i >= 0 && static_cast<std::size_t>(i) < a.size() ? a[i] : 0.0;
}
}  // namespace

void LayeredForward(int nperiods, int nvalues, DArray& rhoa, const DArray& periods,
                    const DArray& values, DArray& phase, CArray& z) {
  const int n = nperiods < 0 ? 0 : nperiods;
  SizeArray(rhoa, n + 1);
  SizeArray(phase, n + 1);
  SizeArray(z, n + 1);
  if (nvalues < 1) return;

  const int layers = nvalues / 2 + 1;
  std::vector<double> rho(layers + 1), thickness(layers);
  for (int m = 1; m <= layers; ++m) rho[m] = At(values, m);
  for (int m = 1; m < layers; ++m) thickness[m] = At(values, layers + m);

  const complex one = MakeComplex(1, 0);
  const complex half = MakeComplex(0.5L, 0);
  std::vector<complex> k(layers + 1), a(layers + 1);
  a[1] = MakeComplex(1, 0);

  for (int i = 1; i <= n; ++i) {
    const extended omega = 2.0L * kPi / periods[i];
    for (int m = 1; m <= layers; ++m) {
      const extended t = (1.0L / rho[m] + kDisplacementPermittivity * omega) * (kMu0 * omega);
      k[m] = ComplexPower(MakeComplex(0, t), half);
    }
    for (int j = 2; j <= layers; ++j) {
      const int m = layers - j + 1;
      complex x = ComplexMul(ComplexDiv(k[m], k[m + 1]), a[j - 1]);
      const complex b = ComplexDiv(ComplexSub(one, x), ComplexAdd(one, x));
      const complex y = ComplexMul(
          ComplexMul(ComplexMul(k[m], MakeComplex(thickness[m], 0)), MakeComplex(2.0L, 0)),
          MakeComplex(0, 1));
      x = ComplexMul(b, ComplexExp(y));
      a[j] = ComplexDiv(ComplexSub(one, x), ComplexAdd(one, x));
    }
    const complex surface = a[layers];
    const extended modulus = ComplexAbs(surface);
    rhoa[i] = static_cast<double>(modulus * modulus * rho[1]);
    const extended theta = ComplexPolar(surface).im;
    phase[i] = static_cast<double>(45.0L - theta * 180.0L / kPi);
    const extended zabs = std::sqrt(5.0L * rhoa[i] / periods[i]);
    z[i] = MakeComplex(zabs * std::cos(kQuarterPiAsCut - theta),
                       zabs * std::sin(kQuarterPiAsCut - theta));
  }
}

}  // namespace ss
