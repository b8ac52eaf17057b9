// The reference curve: the layered model's response at the first periods of the sounding.
#pragma once

#include <optional>
#include <string>

#include "core/workspace.h"

namespace ss {

struct ReferenceCurve {
  int count = 0;              // points, as the slider gave them (may be 0 or below: no point)
  DArray period, rho, phase;  // entries 1..count: s, ohm.m, degrees
  CArray z;                   // mV/km per nT
};

// Computes the curve of model (nmodel values) at the sounding's rows 1..count. Returns a status
// message, and leaves curve unusable, when a row has no positive period or a value comes out
// non-finite; changes nothing of the workspace.
std::optional<std::string> ComputeReference(const Workspace& ws, const DArray& model, int nmodel,
                                            int count, ReferenceCurve& curve);

// Makes curve the workspace's reference curve (nref, refperiod, refrho, refphs, refz).
void CommitReference(Workspace& ws, const ReferenceCurve& curve);

}  // namespace ss
