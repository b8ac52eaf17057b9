// The reference curve: the layered model's response at the first periods of the sounding.
#pragma once

#include <optional>
#include <string>

#include "core/series.h"
#include "core/workspace.h"

namespace ss {

// Checks that rows 1..count have a positive, finite period, as the forward routine needs;
// returns a status message naming the first row that has not.
std::optional<std::string> CheckReferencePeriods(const Workspace& ws, int count);

// Computes the curve at rows 1..count with the workspace's model and, when every value is
// finite, sets nref, refperiod, refrho, refphs and refz and redraws the reference series (labels
// are the point numbers). Otherwise returns a status message and changes nothing.
std::optional<std::string> ComputeReferenceCurve(Workspace& ws, int count, PlotSeries& series);

}  // namespace ss
