// Synthetic MT soundings over a layered model, with a static shift, for exercises and tests.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/arrays.h"
#include "core/tensor.h"

namespace ss {

struct SynthOptions {
  double shift_xy = 1;  // apparent-resistivity factor of Zxy
  double shift_yx = 1;  // apparent-resistivity factor of Zyx
  double high = 1000;   // first (highest) frequency, Hz
  double low = 0.001;   // last (lowest) frequency, Hz
  int count = 40;       // frequencies, log-spaced from high down to low
  double noise = 0;     // percent of each component's modulus
  std::uint64_t seed = 1;
  std::string site = "SITE";  // DATAID and SECTID
  // A galvanically distorted 2D-like site instead of the shift factors: Z = C Z_regional with
  // Z_regional = TwoDimensionalTensor(Z_TE, Z_TM, strike), Z_TE the model's impedance and Z_TM
  // that of tm_model (the model's own when tm_nmodel is 0); the noise of each component is then
  // the percentage of its row of the tensor, sqrt(|Z_r1|^2 + |Z_r2|^2).
  std::optional<RealMatrix2> distortion;
  double strike = 0;  // degrees from x toward y
  DArray tm_model;    // as the model reader stores it
  int tm_nmodel = 0;
};

// The sounding over model (as the model reader stores it, nmodel values), one row per frequency
// from high down to low: Zxy = sqrt(shift_xy) * Z, Zyx = -sqrt(shift_yx) * Z for the model's
// impedance Z, small diagonal components proportional to Z, complex Gaussian noise of the given
// level (relative to each component's modulus) and its variance; or, with a distortion, the
// distorted 2D-like site it describes. The same options give the same rows.
std::vector<TensorRow> SynthesizeSounding(const DArray& model, int nmodel,
                                          const SynthOptions& options);

// The notes that describe such a sounding (models, shift factors or distortion and strike, noise),
// one per line.
std::vector<std::string> SynthDescription(const DArray& model, int nmodel,
                                          const SynthOptions& options);

}  // namespace ss
