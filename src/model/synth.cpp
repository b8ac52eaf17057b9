// Synthetic soundings.
#include "model/synth.h"

#include <charconv>
#include <cmath>

#include "model/layered_forward.h"

namespace ss {

namespace {

// splitmix64: small, fast and the same on every platform.
class Random {
 public:
  // The seed is the whole state, so equal seeds give equal sequences.
  explicit Random(std::uint64_t seed) : state_(seed) {}
  double Uniform() {  // in (0, 1)
    // The top 53 bits plus a half, over 2^53. The half keeps a draw of 0 above 0, so that Gaussian
    // never takes the logarithm of 0.
    return (static_cast<double>(Next() >> 11) + 0.5) / 9007199254740992.0;
  }
  double Gaussian() {  // Box-Muller
    // Each call uses two draws, u before v; the second normal value the method could give is not
    // kept.
    const double u = Uniform(), v = Uniform();
    return std::sqrt(-2 * std::log(u)) * std::cos(2 * 3.14159265358979323846 * v);
  }

 private:
  std::uint64_t Next() {
    // Unsigned arithmetic wraps at 2^64, which the mixing relies on.
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  std::uint64_t state_;
};

// " 1.234568E+02": seven significant digits, a leading blank keeps the values apart.
std::string Value(double v) {
  char buffer[40];
  // to_chars ignores the locale, so the decimal mark is a point everywhere.
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::scientific, 6);
  std::string text(buffer, r.ptr);
  for (char& c : text) {
    if (c == 'e') c = 'E';
  }
  // 123.4568 gives the 12 characters 1.234568E+02, padded to 14 and then given the separating
  // blank. A negative value with a three-digit exponent fills the 14 by itself.
  if (text.size() < 14) text.insert(0, 14 - text.size(), ' ');
  return " " + text;
}

void Block(TextLines& out, const std::string& header, const DArray& values) {
  out.push_back(header);
  std::string line;
  // Entry 0 is skipped, as the arrays count from 1. Eight values give a line of six and a line of
  // two; an array with entry 0 alone gives just the header.
  for (std::size_t i = 1; i < values.size(); ++i) {
    line += Value(values[i]);
    if (i % 6 == 0 || i + 1 == values.size()) {
      out.push_back(line);
      line.clear();
    }
  }
}

std::string Number(double v) {
  char buffer[40];
  // The shortest text that reads back as the same double: 100 stays 100, while 100000 becomes
  // 1e+05.
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
  return std::string(buffer, r.ptr);
}

}  // namespace

// Runs the forward routine at the chosen frequencies, spreads its one impedance over four tensor
// components, adds noise and writes the result as EDI text. Both o.low and o.high must be above 0,
// and model holds the resistivities from entry 1, followed by the thicknesses.
TextLines SynthesizeEdi(const DArray& model, int nmodel, const SynthOptions& o) {
  const int n = o.count;
  DArray freq(n + 1), period(n + 1), rhoa, phase;
  CArray z;
  for (int j = 1; j <= n; ++j) {
    // Frequencies are evenly spaced in the logarithm, from high down to low: 100 to 0.01 Hz in
    // five rows gives 100, 10, 1, 0.1 and 0.01. A single row takes t = 0, which avoids 0 / 0.
    const double t = n > 1 ? static_cast<double>(j - 1) / (n - 1) : 0.0;
    freq[j] = o.high * std::pow(o.low / o.high, t);
    period[j] = 1 / freq[j];
  }
  LayeredForward(n, nmodel, rhoa, period, model, phase, z);

  // Components per row: xx, xy, yx, yy; real, imaginary and variance of each.
  DArray comp[12];
  for (auto& c : comp) c.assign(n + 1, 0.0);
  Random random(o.seed);
  // Apparent resistivity goes with |Z|^2, so a resistivity factor is applied to the impedance as
  // its square root: a factor of 4 doubles Zxy.
  const double axy = std::sqrt(o.shift_xy), ayx = std::sqrt(o.shift_yx);
  for (int j = 1; j <= n; ++j) {
    const double zr = static_cast<double>(z[j].re), zi = static_cast<double>(z[j].im);
    // Multiplies the impedance by scale * exp(i * angle), which turns its phase by angle radians.
    auto rotate = [zr, zi](double scale, double angle, double& re, double& im) {
      re = scale * (zr * std::cos(angle) - zi * std::sin(angle));
      im = scale * (zr * std::sin(angle) + zi * std::cos(angle));
    };
    double parts[4][2];
    // A layered earth has no diagonal impedance. These small turned copies stand in for it, and
    // give the noise below a magnitude to scale with.
    rotate(0.04 * axy, 0.5, parts[0][0], parts[0][1]);   // Zxx
    rotate(axy, 0, parts[1][0], parts[1][1]);            // Zxy
    // Zyx has the opposite sign to Zxy, as over a layered earth.
    rotate(-ayx, 0, parts[2][0], parts[2][1]);           // Zyx
    rotate(0.03 * ayx, -0.3, parts[3][0], parts[3][1]);  // Zyy
    double scale[4];
    for (int c = 0; c < 4; ++c) scale[c] = std::hypot(parts[c][0], parts[c][1]);
    for (int c = 0; c < 4; ++c) {
      const double sigma = o.noise / 100 * scale[c];
      // Both values are drawn whatever the noise level, so one seed gives the same deviates at 1 %
      // and at 5 %. Changing the order of rows, components or draws changes the output of a seed.
      const double g1 = random.Gaussian(), g2 = random.Gaussian();
      // Each part gets sigma / sqrt(2), so the two variances add up to the sigma^2 stored as the
      // component's variance. For a magnitude of 2 and 5 % noise, sigma is 0.1 and the variance
      // 0.01.
      comp[3 * c][j] = parts[c][0] + sigma * g1 / std::sqrt(2.0);
      comp[3 * c + 1][j] = parts[c][1] + sigma * g2 / std::sqrt(2.0);
      comp[3 * c + 2][j] = sigma * sigma;
    }
  }

  const std::string count = std::to_string(n);
  // Five values are three resistivities and two thicknesses, so the thickness of layer m is entry
  // layers + m; the basement has none.
  const int layers = (nmodel + 1) / 2;
  TextLines out = {">HEAD",
                   "   DATAID=\"" + o.site + "\"",
                   "   ACQBY=\"staticshift synth\"",
                   "   FILEBY=\"staticshift synth\"",
                   "   LAT=0:00:00.0",
                   "   LONG=0:00:00.0",
                   "   ELEV=0",
                   "   STDVERS=\"SEG 1.0\"",
                   "   PROGVERS=\"staticshift synth\"",
                   "   EMPTY=1.0E+32",
                   "",
                   ">INFO MAXLINES=1000",
                   "   Synthetic MT sounding over a layered earth (staticshift synth).",
                   "   Impedance in mV/km per nT; variances from the noise level."};
  for (int m = 1; m <= layers; ++m) {
    std::string line = "   Layer " + std::to_string(m) + ": " + Number(model[m]) + " ohm.m";
    line += m < layers ? ", " + Number(model[layers + m]) + " m" : " (basement)";
    out.push_back(line);
  }
  out.push_back("   Static shift factors: xy " + Number(o.shift_xy) + ", yx " + Number(o.shift_yx));
  out.push_back("   Noise: " + Number(o.noise) + " % of each component, seed " +
                std::to_string(o.seed));
  const TextLines defs = {"",
                          ">=DEFINEMEAS",
                          "   MAXCHAN=5",
                          "   MAXRUN=999",
                          "   MAXMEAS=9999",
                          "   UNITS=M",
                          "   REFTYPE=CART",
                          "   REFLAT=0:00:00.0",
                          "   REFLONG=0:00:00.0",
                          "   REFELEV=0",
                          ">HMEAS ID=1001.001 CHTYPE=HX X=0.0 Y=0.0 AZM=0.0",
                          ">HMEAS ID=1002.001 CHTYPE=HY X=0.0 Y=0.0 AZM=90.0",
                          ">HMEAS ID=1003.001 CHTYPE=HZ X=0.0 Y=0.0 AZM=0.0",
                          ">EMEAS ID=1004.001 CHTYPE=EX X=-50.0 Y=0.0 X2=50.0 Y2=0.0",
                          ">EMEAS ID=1005.001 CHTYPE=EY X=0.0 Y=-50.0 X2=0.0 Y2=50.0",
                          "",
                          ">=MTSECT",
                          "   SECTID=\"" + o.site + "\"",
                          "   NFREQ= " + count,
                          "   HX=1001.001",
                          "   HY=1002.001",
                          "   HZ=1003.001",
                          "   EX=1004.001",
                          "   EY=1005.001",
                          ""};
  out.insert(out.end(), defs.begin(), defs.end());
  out.push_back(">!****FREQUENCIES****!");
  Block(out, ">FREQ //" + count, freq);
  out.push_back(">!****IMPEDANCE ROTATION ANGLES****!");
  Block(out, ">ZROT //" + count, DArray(n + 1, 0.0));
  out.push_back(">!****IMPEDANCES****!");
  // The order must match comp: three entries per component, at 3c, 3c + 1 and 3c + 2.
  const char* names[12] = {"ZXXR", "ZXXI", "ZXX.VAR", "ZXYR", "ZXYI", "ZXY.VAR",
                           "ZYXR", "ZYXI", "ZYX.VAR", "ZYYR", "ZYYI", "ZYY.VAR"};
  for (int c = 0; c < 12; ++c) {
    Block(out, std::string(">") + names[c] + " ROT=ZROT //" + count, comp[c]);
  }
  out.push_back(">END");
  return out;
}

}  // namespace ss
