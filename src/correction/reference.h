// The reference curve: the layered model's response at the first periods of the sounding.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/workspace.h"

namespace ss {

struct ReferenceCurve {
  int count = 0;              // points, as the slider gave them (may be 0 or below: no point)
  DArray period, rho, phase;  // entries 1..count: s, ohm.m, degrees
  CArray z;                   // mV/km per nT
};

// The model's response at every row 1..nfreq of a sounding, from which the reference curve of
// any number of points is taken without computing again. Rows without a positive, finite
// period are not usable.
struct ModelResponse {
  DArray model;  // the model (nmodel values) and the rows' periods it belongs to
  int nmodel = 0;
  DArray period;             // entries 1..rows
  std::vector<bool> usable;  // entries 1..rows
  DArray rho, phase;         // entries 1..rows
  CArray z;
  int rows = 0;
  // Whether this is the response of model at the workspace's rows.
  bool IsFor(const Workspace& ws, const DArray& of_model, int of_nmodel) const;
};

// The response of model at the sounding's rows 1..nfreq.
void ComputeResponse(const Workspace& ws, const DArray& model, int nmodel, ModelResponse& out);

// How many responses ComputeResponse has computed in this process (what the tests count).
long ResponsesComputed();

// The reference curve of count points (rows 1..count) taken from the response. Returns a status
// message, and leaves curve unusable, when one of those rows has no positive period or a value
// comes out non-finite.
std::optional<std::string> ReferenceFromResponse(const ModelResponse& response, int count,
                                                 ReferenceCurve& curve);

// Makes curve the workspace's reference curve (nref, refperiod, refrho, refphs, refz).
void CommitReference(Workspace& ws, const ReferenceCurve& curve);

}  // namespace ss
