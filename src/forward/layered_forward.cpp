// Layered-earth MT forward routine.
//
// For each period the normalised impedance (impedance at the top of a layer divided by that
// layer's intrinsic impedance) is carried from the basement, where it is 1, up to the surface:
// with the wavenumbers k(m) = sqrt(i * (1/rho(m) + eps*omega) * mu0*omega), the reflection
// coefficient at the bottom of layer m is (1 - X) / (1 + X) with X = k(m)/k(m+1) * A(below), and
// the normalised impedance at its top is (1 - X') / (1 + X') with X' = that coefficient times
// exp(2 i k(m) h(m)). The surface value gives the apparent resistivity |A|^2 * rho(1) and the
// phase 45 degrees minus its argument.
#include "forward/layered_forward.h"

#include <cmath>
#include <vector>

#include "core/complex.h"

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

// exp(2 i k h) of a layer whose factor is below e^-kNegligibleDecay changes its normalised
// impedance by less than 2e-21 relative (|(1 - X')/(1 + X') - 1| <= 2|X'| + ..., |b| <= 1): the
// layers below it are screened off, and the recursion starts there with 1, as at the basement.
constexpr extended kNegligibleDecay = 48;

// (1 - x) / (1 + x), as (1 - x)(1 + conj x) / |1 + x|^2.
inline complex Reflect(complex x) {
  const extended scale = 1 / ((1 + x.re) * (1 + x.re) + x.im * x.im);
  return {(1 - x.re * x.re - x.im * x.im) * scale, -2 * x.im * scale};
}

// exp(2 i k h) for the wavenumber k of a layer h thick.
inline complex LayerPhasor(complex k, extended h) {
  const extended decay = std::exp(-2 * h * k.im);
  return MakeComplex(decay * std::cos(2 * h * k.re), decay * std::sin(2 * h * k.re));
}

// The model with its conductivities, and the wavenumbers of one period.
struct Layers {
  int count = 0;                         // layers, the basement included
  std::vector<extended> conductivity;    // [1..count], 1/rho
  std::vector<extended> thickness;       // [1..count-1]
  std::vector<extended> decay_per_root;  // [1..count-1], 2 h sin(pi/4): -ln|exp(2ikh)| / sqrt(t)
  std::vector<extended> turn_per_root;   // [1..count-1], 2 h cos(pi/4): arg exp(2ikh) / sqrt(t)
  std::vector<extended> root;            // [1..count], sqrt(t) of the period at hand
  std::vector<complex> k;                // [1..count]
  bool physical = true;  // every resistivity positive, no thickness negative, all finite
};

// The normalised impedance at the surface by the recursion through every layer, for any
// numbers: what is not finite shows in the result.
complex SurfaceAnyModel(Layers& model, extended omega) {
  std::vector<complex>& k = model.k;
  for (int m = 1; m <= model.count; ++m) {
    const extended t = (model.conductivity[m] + kDisplacementPermittivity * omega) * (kMu0 * omega);
    k[m] = ComplexPower(MakeComplex(0, t), MakeComplex(0.5L, 0));
  }
  complex a = MakeComplex(1, 0);
  for (int m = model.count - 1; m >= 1; --m) {
    const complex b = Reflect(ComplexMul(ComplexDiv(k[m], k[m + 1]), a));
    a = Reflect(ComplexMul(b, LayerPhasor(k[m], model.thickness[m])));
  }
  return a;
}

// The same for a physical model and a positive period: t > 0 in every layer, so every k is
// sqrt(t) (cos pi/4, sin pi/4), the ratio of two is real, and the recursion starts at the first
// layer that screens off those below it. Returns false when a t is not finite.
bool SurfacePhysicalModel(Layers& model, extended omega, complex& surface) {
  std::vector<extended>& root = model.root;
  int bottom = model.count;
  for (int m = 1; m <= model.count; ++m) {
    const extended t = (model.conductivity[m] + kDisplacementPermittivity * omega) * (kMu0 * omega);
    if (!std::isfinite(t)) return false;
    root[m] = std::sqrt(t);
    if (m < model.count && root[m] * model.decay_per_root[m] > kNegligibleDecay) {
      bottom = m;
      break;
    }
  }
  // With r = root[m] / root[m + 1] and P = exp(2 i k h), the step
  //   b = (1 - r a) / (1 + r a),  a' = (1 - b P) / (1 + b P)
  // is a' = (u - v P) / (u + v P) with u = root[m + 1] + root[m] a, v = root[m + 1] - root[m] a.
  complex a = MakeComplex(1, 0);
  for (int m = bottom - 1; m >= 1; --m) {
    const extended turn = root[m] * model.turn_per_root[m];
    const extended decay = std::exp(-root[m] * model.decay_per_root[m]);
    const complex phasor = MakeComplex(decay * std::cos(turn), decay * std::sin(turn));
    const complex ra = MakeComplex(root[m] * a.re, root[m] * a.im);
    const complex u = MakeComplex(root[m + 1] + ra.re, ra.im);
    const complex vp = ComplexMul(MakeComplex(root[m + 1] - ra.re, -ra.im), phasor);
    a = ComplexDiv(ComplexSub(u, vp), ComplexAdd(u, vp));
  }
  surface = a;
  return true;
}

}  // namespace

void LayeredForward(int nperiods, int nvalues, DArray& rhoa, const DArray& periods,
                    const DArray& values, DArray& phase, CArray& z) {
  const int n = nperiods < 0 ? 0 : nperiods;
  SizeArray(rhoa, n + 1);
  SizeArray(phase, n + 1);
  SizeArray(z, n + 1);
  if (nvalues < 1) return;

  Layers model;
  model.count = nvalues / 2 + 1;
  model.conductivity.resize(model.count + 1);
  model.thickness.resize(model.count);
  model.root.resize(model.count + 1);
  model.k.resize(model.count + 1);
  for (int m = 1; m <= model.count; ++m) {
    const double rho = At(values, m);
    model.conductivity[m] = 1.0L / rho;
    model.physical = model.physical && std::isfinite(rho) && rho > 0;
  }
  model.decay_per_root.resize(model.count);
  model.turn_per_root.resize(model.count);
  for (int m = 1; m < model.count; ++m) {
    model.thickness[m] = At(values, model.count + m);
    model.decay_per_root[m] = 2 * model.thickness[m] * std::sin(kPi / 4);
    model.turn_per_root[m] = 2 * model.thickness[m] * std::cos(kPi / 4);
    model.physical = model.physical && std::isfinite(model.thickness[m]) && model.thickness[m] >= 0;
  }
  const extended rho_top = At(values, 1);

  for (int i = 1; i <= n; ++i) {
    const extended omega = 2.0L * kPi / periods[i];
    complex surface;
    if (!(model.physical && omega > 0 && SurfacePhysicalModel(model, omega, surface))) {
      surface = SurfaceAnyModel(model, omega);
    }
    const extended modulus = ComplexAbs(surface);
    rhoa[i] = static_cast<double>(modulus * modulus * rho_top);
    const extended theta = ComplexArg(surface);
    phase[i] = static_cast<double>(45.0L - theta * 180.0L / kPi);
    const extended zabs = std::sqrt(5.0L * rhoa[i] / periods[i]);
    z[i] = MakeComplex(zabs * std::cos(kQuarterPiAsCut - theta),
                       zabs * std::sin(kQuarterPiAsCut - theta));
  }
}

}  // namespace ss
