// The MT reference of a TEM inversion: the MT apparent resistivity of the model found, with its
// uncertainty from the posterior covariance of the inversion, and which periods the TEM data
// actually constrain.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/complex.h"

#include "forward/tem_forward.h"

namespace ss {

// A layered earth found from TEM data with what is known of its uncertainty: the parameters m
// (ln rho of each layer, then ln thickness of each layer above the basement when they were
// free; otherwise the thicknesses of earth were held) and their covariance (row-major, m.size()
// squared), and the depth of investigation (m) of the data.
struct TemModel {
  TemEarth earth;
  std::vector<double> parameters, covariance;
  double doi = 0;
};

struct TemMtReference {
  std::vector<double> period;      // s, as given
  std::vector<double> rho;         // ohm.m: MT apparent resistivity of the model (LayeredForward)
  std::vector<complex> z;          // its impedance (mV/km per nT), as LayeredForward gives it
  std::vector<double> log10_sd;    // standard deviation of log10 rho
  std::vector<double> covariance;  // of log10 rho between periods, row-major
  // m: Niblett-Bostick depth of the model's response, sqrt(rho_a T / (2 pi mu0)); a period is
  // constrained when that depth lies above the depth of investigation of the inversion.
  std::vector<double> depth;
  std::vector<bool> constrained;
};

// For the periods (s, positive and finite) and a TEM model: rho and z from LayeredForward, and
// the covariance G C_m G^T with G = d log10 rho / d m by central differences. Fails with a message
// when a period is not positive or the model has no layer or a covariance of the wrong size.
std::optional<std::string> MtReferenceFromTem(const TemModel& inversion,
                                              const std::vector<double>& periods,
                                              TemMtReference& out);

}  // namespace ss
