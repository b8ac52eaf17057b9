// Synthetic soundings.
#include "forward/synth.h"

#include <cmath>

#include "core/number_text.h"
#include "forward/layered_forward.h"

namespace ss {

namespace {

// splitmix64: small, fast and the same on every platform.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  double Uniform() {  // in (0, 1)
    return (static_cast<double>(Next() >> 11) + 0.5) / 9007199254740992.0;
  }
  double Gaussian() {  // Box-Muller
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

}  // namespace

std::vector<TensorRow> SynthesizeSounding(const DArray& model, int nmodel, const SynthOptions& o) {
  const int n = o.count < 0 ? 0 : o.count;
  DArray freq(static_cast<std::size_t>(n) + 1), period(static_cast<std::size_t>(n) + 1), rhoa,
      phase;
  CArray z;
  for (int j = 1; j <= n; ++j) {
    const double t = n > 1 ? static_cast<double>(j - 1) / (n - 1) : 0.0;
    freq[j] = o.high * std::pow(o.low / o.high, t);
    period[j] = 1 / freq[j];
  }
  LayeredForward(n, nmodel, rhoa, period, model, phase, z);

  std::vector<TensorRow> rows(static_cast<std::size_t>(n));
  Random random(o.seed);
  const double axy = std::sqrt(o.shift_xy), ayx = std::sqrt(o.shift_yx);
  for (int j = 1; j <= n; ++j) {
    TensorRow& row = rows[static_cast<std::size_t>(j - 1)];
    row.freq = freq[j];
    const double zr = static_cast<double>(z[j].re), zi = static_cast<double>(z[j].im);
    auto rotate = [zr, zi](double scale, double angle, double& re, double& im) {
      re = scale * (zr * std::cos(angle) - zi * std::sin(angle));
      im = scale * (zr * std::sin(angle) + zi * std::cos(angle));
    };
    double parts[4][2];
    rotate(0.04 * axy, 0.5, parts[0][0], parts[0][1]);   // Zxx
    rotate(axy, 0, parts[1][0], parts[1][1]);            // Zxy
    rotate(-ayx, 0, parts[2][0], parts[2][1]);           // Zyx
    rotate(0.03 * ayx, -0.3, parts[3][0], parts[3][1]);  // Zyy
    double scale[4];
    for (int c = 0; c < 4; ++c) scale[c] = std::hypot(parts[c][0], parts[c][1]);
    for (int c = 0; c < 4; ++c) {
      const double sigma = o.noise / 100 * scale[c];
      const double g1 = random.Gaussian(), g2 = random.Gaussian();
      // Each part rounded to double as the text will hold it.
      const double re = parts[c][0] + sigma * g1 / std::sqrt(2.0);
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
  const int layers = (nmodel + 1) / 2;
  for (int m = 1; m <= layers; ++m) {
    std::string line = "Layer " + std::to_string(m) + ": " + NumberText(model[m]) + " ohm.m";
    line += m < layers ? ", " + NumberText(model[layers + m]) + " m" : " (basement)";
    notes.push_back(line);
  }
  notes.push_back("Static shift factors: xy " + NumberText(o.shift_xy) + ", yx " +
                  NumberText(o.shift_yx));
  notes.push_back("Noise: " + NumberText(o.noise) + " % of each component, seed " +
                  std::to_string(o.seed));
  return notes;
}

}  // namespace ss
