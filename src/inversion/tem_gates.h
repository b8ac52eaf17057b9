// Which gates of a measured TEM sounding an inversion uses, and their errors: the gates inside the
// turn-off and those sunk into the noise left out, the noise of a sounding without errors
// estimated from the scatter of its gates.
#pragma once

#include <string>
#include <vector>

#include "core/tem_sounding.h"

namespace ss {

// The noise of a transient: relative (of each value) and absolute (V/(A m^2), the same at every
// gate), the error of a value v being sqrt((relative v)^2 + absolute^2).
struct TemNoise {
  double relative = 0;
  double absolute = 0;
};

// The noise that best explains how the gates (times increasing, values positive) scatter about a
// smooth curve: with d_i = ln v_i - (w ln v_(i-1) + (1 - w) ln v_(i+1)), the departure from the
// line in ln t through the neighbours, the relative and absolute noise that make the d_i most
// likely as normal departures, var d_i = e_i^2 + w^2 e_(i-1)^2 + (1 - w)^2 e_(i+1)^2 with
// e_j = error / v_j. The curvature of a transient is a few thousandths per gate at the spacings of
// field systems, so that only noise above that shows. Zero with fewer than five gates.
TemNoise EstimateTemNoise(const std::vector<double>& time, const std::vector<double>& value);

struct TemGates {
  std::vector<std::size_t> index;        // of each gate used, in the sounding
  std::vector<double> time, value, rel;  // s, V/(A m^2), relative error
  TemNoise noise;                        // estimated, when the sounding gives no errors
  std::vector<std::string> notes;        // gates left out and why
};

// The gates used: from earliest_ramp_fraction of the ramp on, up to the first that is not
// positive (the transient has sunk into the noise there, and later gates are no better), without
// those whose relative error is above half. Each gate's relative error is its own (or, without
// errors, that of the noise estimated from the gates), at least error_floor, with the largest
// magnitude of a negative gate added as absolute noise. No checks here: the sizes agree.
TemGates SelectTemGates(const TemSounding& sounding, double earliest_ramp_fraction,
                        double error_floor);

}  // namespace ss
