// 1D inversion of a measured TEM sounding into a layered earth: a smooth (Occam) model on a fixed
// mesh, or a few layers by Levenberg-Marquardt from several starts; with the posterior covariance
// of the last linearised step, for the uncertainty of what is computed from the model.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/tem_sounding.h"
#include "correction/tem_mt_reference.h"
#include "forward/tem_forward.h"
#include "io/model_reader.h"

namespace ss {

enum class TemInversionKind { kSmooth, kFewLayers };

struct TemInversionOptions {
  TemInversionKind kind = TemInversionKind::kSmooth;
  int mesh_layers = 30;       // smooth: layers of the fixed mesh, the basement included (20..40)
  int few_layers = 3;         // few-layer: layers, the basement included (2..6)
  int starts = 6;             // few-layer: starting models tried
  double error_floor = 0.03;  // relative error given to gates without one, and its least value
  double target_chi2 = 1.0;   // chi^2/N aimed at
  int max_iterations = 30;
  std::uint64_t seed = 1;  // of the few-layer starts
  // Gates earlier than this fraction of the ramp are left out: the end of a real turn-off is not
  // linear and the receiver's own response still shows there (on TEM100.AVG the first gates lie
  // far from any 1D model).
  double earliest_ramp_fraction = 1.0 / 3;
};

struct TemInversionResult {
  TemEarth earth;      // the model found
  LayeredModel model;  // the same as "Get TDEM model" reads it (basement thickness 9999)
  double chi2 = 0;     // chi^2/N of the gates used
  int iterations = 0;
  // m: depth of investigation: the depth above which 95% of the data-weighted sensitivity to
  // ln rho lies (sum over gates of |d ln data / d ln rho| / error, per layer, on the model found).
  double doi = 0;
  // The gates used (s, V/(A m^2)), their relative errors and the model's prediction.
  std::vector<double> time, observed, error, predicted;
  std::vector<std::string> notes;  // gates left out and why, fits that did not reach the target
  // The parameters m (ln rho of each layer, then ln thickness of each layer above the basement
  // for the few-layer form) and their posterior covariance (row-major, m.size() squared):
  // (J^T W^T W J + mu R^T R)^-1 of the last step, scaled by chi^2/N when that is above 1.
  std::vector<double> parameters, covariance;
};

// The model found with its uncertainty, as the MT reference takes it.
inline TemModel ModelOf(const TemInversionResult& r) {
  return {r.earth, r.parameters, r.covariance, r.doi};
}

// Inverts sounding. Gates are left out (each with a note) when earlier than
// earliest_ramp_fraction of the ramp, when not positive (and every later one: the transient has
// sunk into the noise there), or when their error is above half their value; the largest
// magnitude of a negative gate counts as the sounding's noise and is added to every error. Fails
// with a message when the setup or the options are unusable or fewer than four gates remain.
std::optional<std::string> InvertTem(const TemSounding& sounding,
                                     const TemInversionOptions& options, TemInversionResult& out);

}  // namespace ss
