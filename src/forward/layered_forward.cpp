// Layered-earth MT forward routine.
//
// For each period the normalised impedance (impedance at the top of a layer divided by that
// layer's intrinsic impedance) is carried from the basement, where it is 1, up to the surface:
// with the wavenumbers k(m) = sqrt(i * (1/rho(m) + eps*omega) * mu0*omega), the reflection
// coefficient at the bottom of layer m is (1 - X) / (1 + X) with X = k(m)/k(m+1) * A(below), and
// the normalised impedance at its top is (1 - X') / (1 + X') with X' = that coefficient times
// exp(2 i k(m) h(m)). The surface value gives the apparent resistivity |A|^2 * rho(1) and the
// phase 45 degrees minus its argument.
//
// The arithmetic is 80-bit extended. The exponential, sine and cosine of each layer are taken in
// double (within a unit in the last place of a double) and enter as 1 - exp(2ikh), whose relative
// error stays that small where the layer is thin: the results keep their double precision (within
// 1e-15 of the recursion written wholly in extended, LayeredForward.AgreesWithThePlainRecursion;
// within a few units of the last place of the 30-digit reference, ForwardCheck). The impedance's
// angle comes from the surface value's parts, without a sine or cosine per period.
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

// 1 - exp((i - 1) x) for x >= 0, which is 1 - exp(2 i k h) of a physical layer: with e = exp(-x),
// (1 - e cos x) - i e sin x, the real part written as 2 sin^2(x/2) - expm1(-x) cos x so that no
// digit cancels where x is small (a layer thin against its skin depth, where the recursion needs
// 1 - exp(2 i k h) and not exp(2 i k h)). One exponential and one sine and cosine, in double,
// combined in extended; the part of x beyond the double (|dx| < 1e-14) enters to first order.
complex OneMinusPhasor(extended x) {
  const double xd = static_cast<double>(x);
  const extended em = std::expm1(-xd);
  const extended s = std::sin(0.5 * xd), c = std::cos(0.5 * xd);
  const extended cos_x = 1 - 2 * s * s, sin_x = 2 * s * c;
  complex w = MakeComplex(2 * s * s - em * cos_x, -(1 + em) * sin_x);
  // d(1 - exp((i - 1) x)) / dx = (1 - i) exp((i - 1) x)
  const extended dx = x - xd, p_re = 1 - w.re, p_im = -w.im;
  w.re += dx * (p_re + p_im);
  w.im += dx * (p_im - p_re);
  return w;
}

// The cosine and sine of the argument ComplexArg gives a, from a's parts: parts below 1E-300
// count as 0, and 0 has the argument 0.
void CosSinOfArgument(complex a, extended& cos_arg, extended& sin_arg) {
  const extended eps = 1E-300L;
  const extended re = std::fabs(a.re) < eps ? 0.0L : a.re;
  const extended im = std::fabs(a.im) < eps ? 0.0L : a.im;
  const extended modulus = std::sqrt(re * re + im * im);
  cos_arg = modulus == 0 ? 1.0L : re / modulus;
  sin_arg = modulus == 0 ? 0.0L : im / modulus;
}

// The model with its conductivities, and the wavenumbers of one period.
struct Layers {
  int count = 0;                       // layers, the basement included
  std::vector<extended> conductivity;  // [1..count], 1/rho
  std::vector<extended> thickness;     // [1..count-1]
  // [1..count-1], 2 h sin(pi/4): exp(2ikh) = exp((i - 1) x) with x = sqrt(t) x_per_root
  std::vector<extended> x_per_root;
  std::vector<extended> root;  // [1..count], sqrt(t) of the period at hand
  std::vector<complex> k;      // [1..count]
  bool physical = true;        // every resistivity positive, no thickness negative, all finite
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
// sqrt(t) (cos pi/4, sin pi/4) (the power of the Part as a square root), the ratio of two is real,
// and the recursion starts at the first layer that screens off those below it. Returns false when
// a t is not finite.
bool SurfacePhysicalModel(Layers& model, extended omega, complex& surface) {
  std::vector<extended>& root = model.root;
  int bottom = model.count;
  for (int m = 1; m <= model.count; ++m) {
    const extended t = (model.conductivity[m] + kDisplacementPermittivity * omega) * (kMu0 * omega);
    if (!std::isfinite(t)) return false;
    root[m] = std::sqrt(t);
    if (m < model.count && root[m] * model.x_per_root[m] > kNegligibleDecay) {
      bottom = m;
      break;
    }
  }
  // With r = root[m] / root[m + 1] and P = exp(2 i k h) = 1 - W, the step
  //   b = (1 - r a) / (1 + r a),  a' = (1 - b P) / (1 + b P)
  // is a' = (2 root[m] a + v W) / (2 root[m + 1] - v W) with v = root[m + 1] - root[m] a.
  complex a = MakeComplex(1, 0);
  for (int m = bottom - 1; m >= 1; --m) {
    const complex w = OneMinusPhasor(root[m] * model.x_per_root[m]);
    const complex vw = ComplexMul(MakeComplex(root[m + 1] - root[m] * a.re, -root[m] * a.im), w);
    a = ComplexDiv(MakeComplex(2 * root[m] * a.re + vw.re, 2 * root[m] * a.im + vw.im),
                   MakeComplex(2 * root[m + 1] - vw.re, -vw.im));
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
  model.x_per_root.resize(model.count);
  for (int m = 1; m < model.count; ++m) {
    model.thickness[m] = At(values, model.count + m);
    model.x_per_root[m] = 2 * model.thickness[m] * std::sin(kPi / 4);
    model.physical = model.physical && std::isfinite(model.thickness[m]) && model.thickness[m] >= 0;
  }
  const extended rho_top = At(values, 1);
  const extended cos_q = std::cos(kQuarterPiAsCut), sin_q = std::sin(kQuarterPiAsCut);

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
    // cos(q - theta) and sin(q - theta), q = kQuarterPiAsCut, from the parts of the surface value.
    extended cos_theta = 0, sin_theta = 0;
    CosSinOfArgument(surface, cos_theta, sin_theta);
    z[i] = MakeComplex(zabs * (cos_q * cos_theta + sin_q * sin_theta),
                       zabs * (sin_q * cos_theta - cos_q * sin_theta));
  }
}

}  // namespace ss
