// 1D inversion of a measured TEM sounding into a layered earth: a smooth (Occam) model on a fixed
// mesh, or a few layers by Levenberg-Marquardt from several starts; with the posterior covariance
// of the last linearised step, for the uncertainty of what is computed from the model.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/tem_sounding.h"
#include "core/worker_threads.h"
#include "correction/tem_mt_reference.h"
#include "forward/tem_forward.h"
#include "inversion/tem_gates.h"
#include "io/model_reader.h"

namespace ss {

enum class TemInversionKind { kSmooth, kFewLayers };

struct TemInversionOptions {
  TemInversionKind kind = TemInversionKind::kSmooth;
  int mesh_layers = 30;       // smooth: layers of the fixed mesh, the basement included (20..40)
  int few_layers = 3;         // few-layer: layers, the basement included (2..6)
  int starts = 6;             // few-layer: starting models tried
  double error_floor = 0.03;  // the least relative error of a gate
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
  TemNoise noise;  // estimated from the scatter of the gates, for a sounding without errors
  // The parameters m (ln rho of each layer, then ln thickness of each layer above the basement
  // for the few-layer form) and their posterior covariance (row-major, m.size() squared):
  // (J^T W^T W J + mu R^T R)^-1 of the last step, scaled by chi^2/N when that is above 1.
  std::vector<double> parameters, covariance;
  // The smooth form: models of 2 and 3 layers (Levenberg-Marquardt on the same gates) that fit
  // the data as well as the smooth one, each a sharp earth where the smooth one is gradual.
  std::vector<TemEarth> alternatives;
};

// The model found with its uncertainty, as the MT reference takes it.
inline TemModel ModelOf(const TemInversionResult& r) {
  return {r.earth, r.parameters, r.covariance, r.doi, r.chi2, r.alternatives};
}

// Inverts sounding on the gates SelectTemGates keeps (a sounding without errors gets those of the
// noise estimated from the scatter of its gates, at least error_floor). When the fit misses the
// target by a factor 2, the earliest gates within a ramp's length of the turn-off that lie more
// than 3 standard deviations off it are left out (the receiver settling, or a turn-off whose end
// is not linear) and the fit starts again, up to three times. Each gate left out has a note.
// Fails with a message when the setup or the options are unusable, when fewer than four gates
// remain (the message then holds the notes that say why), or when the fit ends on a value that is
// not a finite number (the model, its response, depth of investigation or covariance).
std::optional<std::string> InvertTem(const TemSounding& sounding,
                                     const TemInversionOptions& options, TemInversionResult& out);

// What InvertTem gave for one sounding of many: its message when it failed, else its result.
struct TemInversionOutcome {
  std::optional<std::string> error;
  TemInversionResult result;
};

// Inverts every sounding as InvertTem does, on threads threads at once (0: as many as the machine
// has cores; fewer when the system cannot start as many, see RunJobs), and returns the outcomes
// in the order of soundings. Each inversion depends on its sounding alone, so the outcomes are the
// same whatever the number of threads. start starts the threads (tests give one that fails).
std::vector<TemInversionOutcome> InvertTemMany(const std::vector<TemSounding>& soundings,
                                               const TemInversionOptions& options,
                                               unsigned threads = 0,
                                               const ThreadStart& start = StartThread);

}  // namespace ss
