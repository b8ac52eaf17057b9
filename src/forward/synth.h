// Synthetic MT soundings over a layered model, with a static shift, for exercises and tests.
#pragma once

#include <cstdint>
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
};

// The sounding over model (as the model reader stores it, nmodel values), one row per frequency
// from high down to low: Zxy = sqrt(shift_xy) * Z, Zyx = -sqrt(shift_yx) * Z for the model's
// impedance Z, small diagonal components proportional to Z, complex Gaussian noise of the given
// level (relative to each component's modulus) and its variance. The same options give the same
// rows.
std::vector<TensorRow> SynthesizeSounding(const DArray& model, int nmodel,
                                          const SynthOptions& options);

// The notes that describe such a sounding (model, shift factors, noise), one per line.
std::vector<std::string> SynthDescription(const DArray& model, int nmodel,
                                          const SynthOptions& options);

}  // namespace ss
