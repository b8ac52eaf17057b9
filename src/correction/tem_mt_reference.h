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
// squared), the depth of investigation (m) of the data, and chi^2/N of the fit (0: not known).
struct TemModel {
  TemEarth earth;
  std::vector<double> parameters, covariance;
  double doi = 0;
  double chi2 = 0;
  std::vector<TemEarth> alternatives;  // other earths that fit the TEM data as well
};

// chi^2/N above which a TEM model is no reference: where the inversion misses its data by this
// much (a resistive cover over a conductor that the smooth mesh cannot place), the MT response
// of its model is off by more than its covariance says, even at the periods it would constrain.
inline constexpr double kMaxTemMisfit = 2.0;

// How far the earth below the depth of investigation is changed to see what it moves, and how far
// the MT response of a constrained period may move (relative rho_a).
inline constexpr double kBelowContrast = 10;
inline constexpr double kMaxUnseenEffect = 0.03;

struct TemMtReference {
  std::vector<double> period;      // s, as given
  std::vector<double> rho;         // ohm.m: MT apparent resistivity of the model (LayeredForward)
  std::vector<complex> z;          // its impedance (mV/km per nT), as LayeredForward gives it
  std::vector<double> log10_sd;    // standard deviation of log10 rho
  std::vector<double> covariance;  // of log10 rho between periods, row-major
  // m: Niblett-Bostick depth of the model's response, sqrt(rho_a T / (2 pi mu0)).
  std::vector<double> depth;
  // |change of log10 rho_a| when the earth below the depth of investigation is replaced by one
  // kBelowContrast times more conductive or resistive (the larger of the two): what the TEM data
  // cannot see moves the response by this much.
  std::vector<double> below_effect;
  // The largest |difference of log10 rho_a| between the model and its alternatives (0 without).
  std::vector<double> alternative_effect;
  // A period is constrained when both effects stay within log10(1 + kMaxUnseenEffect) there and
  // at every shorter period, and its log10_sd within the same. (A
  // Niblett-Bostick depth above the depth of investigation let through periods of a resistive
  // cover whose response a conductor at that depth moved by 10-20%: factors 14-30% off with
  // intervals that missed the truth.)
  std::vector<bool> constrained;
};

// For the periods (s, positive and finite) and a TEM model: rho and z from LayeredForward, and
// the covariance G C_m G^T with G = d log10 rho / d m by central differences, to which the
// departure of the alternative that departs most is added as one standard deviation (d d^T).
// Fails with a message when a period is not positive or the model has no layer or a covariance
// of the wrong size.
std::optional<std::string> MtReferenceFromTem(const TemModel& inversion,
                                              const std::vector<double>& periods,
                                              TemMtReference& out);

}  // namespace ss
