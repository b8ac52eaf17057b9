// Synthetic soundings.
#include "forward/synth.h"

#include <cmath>

#include "core/number_text.h"
#include "forward/layered_forward.h"
#include "forward/regional_tensor.h"

namespace ss {

namespace {

// splitmix64: small, fast and the same on every platform.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  double Uniform() {  // in (0, 1)
    // The top 53 bits, scaled by 2^-53. The added half keeps a draw of 0 at 2^-54, so the
    // logarithm in Gaussian stays finite.
    return (static_cast<double>(Next() >> 11) + 0.5) / 9007199254740992.0;
  }
  double Gaussian() {  // Box-Muller
    // Each deviate uses up two draws, u before v, and drops the sine partner, so no state is kept
    // besides state_.
    const double u = Uniform(), v = Uniform();
    return std::sqrt(-2 * std::log(u)) * std::cos(2 * 3.14159265358979323846 * v);
  }

 private:
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  std::uint64_t state_;
};

using Parts = double[4][2];  // re and im of each component

// The shifted 1D sounding's components at a row of impedance z, and each one's noise scale: its
// modulus.
void ShiftedParts(complex z, double axy, double ayx, Parts parts, double scale[4]) {
  const double zr = static_cast<double>(z.re), zi = static_cast<double>(z.im);
  // Multiplies z by factor e^(i angle), the angle in radians.
  auto rotate = [zr, zi](double factor, double angle, double& re, double& im) {
    re = factor * (zr * std::cos(angle) - zi * std::sin(angle));
    im = factor * (zr * std::sin(angle) + zi * std::cos(angle));
  };
  // The diagonal is a small, phase-turned copy of z. With |z| = 5 and axy = 2, Zxy has modulus 10
  // and Zxx 0.04 * 2 * 5 = 0.4.
  rotate(0.04 * axy, 0.5, parts[0][0], parts[0][1]);   // Zxx
  rotate(axy, 0, parts[1][0], parts[1][1]);            // Zxy
  rotate(-ayx, 0, parts[2][0], parts[2][1]);           // Zyx
  rotate(0.03 * ayx, -0.3, parts[3][0], parts[3][1]);  // Zyy
  for (int c = 0; c < 4; ++c) scale[c] = std::hypot(parts[c][0], parts[c][1]);
}

// The distorted 2D-like site's components, and each one's noise scale: the size of its row.
void DistortedParts(complex te, complex tm, const SynthOptions& o, Parts parts, double scale[4]) {
  // The caller must have checked that o.distortion holds a matrix.
  const Tensor z = DistortTensor(*o.distortion, TwoDimensionalTensor(te, tm, o.strike));
  for (std::size_t c = 0; c < 4; ++c) {
    parts[c][0] = static_cast<double>(z[c].re);
    parts[c][1] = static_cast<double>(z[c].im);
  }
  for (std::size_t r = 0; r < 2; ++r) {
    // Both components of a row share one scale, so one that is near 0 still gets the noise of its
    // row: moduli 3 and 4 give 5 for both.
    const double size = std::hypot(std::hypot(parts[2 * r][0], parts[2 * r][1]),
                                   std::hypot(parts[2 * r + 1][0], parts[2 * r + 1][1]));
    scale[2 * r] = scale[2 * r + 1] = size;
  }
}

// The layers of a model, one note each.
void DescribeLayers(const DArray& model, int nmodel, const std::string& prefix,
                    std::vector<std::string>& notes) {
  // Five values make three layers: resistivities at 1..3, thicknesses at 4 and 5, so layer m finds
  // its thickness at layers + m.
  const int layers = (nmodel + 1) / 2;
  for (int m = 1; m <= layers; ++m) {
    std::string line =
        prefix + "Layer " + std::to_string(m) + ": " + NumberText(model[m]) + " ohm.m";
    line += m < layers ? ", " + NumberText(model[layers + m]) + " m" : " (basement)";
    notes.push_back(line);
  }
}

}  // namespace

std::vector<TensorRow> SynthesizeSounding(const DArray& model, int nmodel, const SynthOptions& o) {
  const int n = o.count < 0 ? 0 : o.count;
  DArray freq(static_cast<std::size_t>(n) + 1), period(static_cast<std::size_t>(n) + 1), rhoa,
      phase;
  CArray z;
  for (int j = 1; j <= n; ++j) {
    // Runs from 0 to 1 over the rows; a single row takes t = 0, the high frequency, and avoids 0 /
    // 0.
    const double t = n > 1 ? static_cast<double>(j - 1) / (n - 1) : 0.0;
    // Equal steps in the logarithm: from 1000 to 0.001 Hz with 7 rows, row 4 has t = 0.5 and 1 Hz.
    freq[j] = o.high * std::pow(o.low / o.high, t);
    period[j] = 1 / freq[j];
  }
  LayeredForward(n, nmodel, rhoa, period, model, phase, z);
  // Without a TM model both modes share the same impedance, which makes the regional earth 1D.
  CArray z_tm = z;
  if (o.distortion && o.tm_nmodel > 0) {
    DArray tm_rhoa, tm_phase;
    LayeredForward(n, o.tm_nmodel, tm_rhoa, period, o.tm_model, tm_phase, z_tm);
  }

  std::vector<TensorRow> rows(static_cast<std::size_t>(n));
  // One generator serves all rows, so the order of the draws (row, component, real before
  // imaginary) is part of what a seed reproduces.
  Random random(o.seed);
  // Apparent resistivity goes with the square of the impedance, so a shift factor of 4 doubles the
  // impedance.
  const double axy = std::sqrt(o.shift_xy), ayx = std::sqrt(o.shift_yx);
  for (int j = 1; j <= n; ++j) {
    TensorRow& row = rows[static_cast<std::size_t>(j - 1)];
    row.freq = freq[j];
    double parts[4][2], scale[4];
    if (o.distortion) {
      DistortedParts(z[j], z_tm[j], o, parts, scale);
    } else {
      ShiftedParts(z[j], axy, ayx, parts, scale);
    }
    for (int c = 0; c < 4; ++c) {
      const double sigma = o.noise / 100 * scale[c];
      // Drawn even when the noise is 0, so a change of noise level or model rescales the same
      // deviates instead of shifting the sequence.
      const double g1 = random.Gaussian(), g2 = random.Gaussian();
      // Each part rounded to double as the text will hold it.
      const double re = parts[c][0] + sigma * g1 / std::sqrt(2.0);
      // Each part carries half the variance, so that the complex noise as a whole has variance
      // sigma squared, the value stored in var. Noise of 5 % on a scale of 10 gives sigma 0.5 and
      // var 0.25, 0.125 of it in each part.
      const double im = parts[c][1] + sigma * g2 / std::sqrt(2.0);
      row.z[c] = MakeComplex(re, im);
      row.known[c] = true;
      row.var[c] = sigma * sigma;
    }
  }
  return rows;
}

std::vector<std::string> SynthDescription(const DArray& model, int nmodel, const SynthOptions& o) {
  std::vector<std::string> notes = {
      "Synthetic MT sounding over a layered earth (staticshift synth).",
      "Impedance in mV/km per nT; variances from the noise level."};
  // Follows the same choice as SynthesizeSounding: with a distortion the shift factors play no
  // part, so they are not reported.
  if (!o.distortion) {
    DescribeLayers(model, nmodel, "", notes);
    notes.push_back("Static shift factors: xy " + NumberText(o.shift_xy) + ", yx " +
                    NumberText(o.shift_yx));
  } else {
    const RealMatrix2& c = *o.distortion;
    notes.push_back("A 2D-like earth, the strike at " + NumberText(o.strike) +
                    " degrees from x toward y; TE mode (E along the strike):");
    DescribeLayers(model, nmodel, "TE ", notes);
    if (o.tm_nmodel > 0) {
      notes.push_back("TM mode (E across the strike):");
      DescribeLayers(o.tm_model, o.tm_nmodel, "TM ", notes);
    } else {
      notes.push_back("TM mode: the same model (a 1D earth)");
    }
    notes.push_back("Galvanic distortion Z = C Z_regional, C = [" + NumberText(c[0][0]) + " " +
                    NumberText(c[0][1]) + "; " + NumberText(c[1][0]) + " " + NumberText(c[1][1]) +
                    "]");
  }
  // The wording matches the noise scales of DistortedParts and ShiftedParts; change them together.
  notes.push_back("Noise: " + NumberText(o.noise) +
                  (o.distortion ? " % of each component's row of the tensor, seed "
                                : " % of each component, seed ") +
                  std::to_string(o.seed));
  return notes;
}

}  // namespace ss
