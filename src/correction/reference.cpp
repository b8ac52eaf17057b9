// Reference curve from the layered model.
#include "correction/reference.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "forward/layered_forward.h"

namespace ss {

namespace {

// Computes a layered model's response at the sounding's periods and cuts reference curves from it.
// ComputeResponse does the costly work once, IsFor tells whether that result still applies, and
// ReferenceFromResponse takes the first points from it. CommitReference then copies an accepted
// curve into the workspace.
std::atomic<long> responses_computed{0};

bool UsablePeriod(extended p) {
  return p > 0 && std::isfinite(static_cast<double>(p));
}

}  // namespace

bool ModelResponse::IsFor(const Workspace& ws, const DArray& of_model, int of_nmodel) const {
  if (rows != ws.nfreq || nmodel != of_nmodel || model != of_model) return false;
  for (int i = 1; i <= rows; ++i) {
    // Periods are compared as doubles because ComputeResponse stores them so. A NaN period never
    // compares equal, so such a sounding never matches.
    if (period[i] != static_cast<double>(ws.period[i])) return false;
  }
  return true;
}

long ResponsesComputed() {
  return responses_computed.load();
}

void ComputeResponse(const Workspace& ws, const DArray& model, int nmodel, ModelResponse& out) {
  ++responses_computed;
  // The clamp keeps the loop inside the workspace's fixed row arrays.
  const int n = std::clamp(ws.nfreq, 0, kMaxRows);
  out.model = model;
  out.nmodel = nmodel;
  out.rows = n;
  out.period.assign(n + 1, 0.0);
  out.usable.assign(n + 1, false);
  // Rows without a usable period are computed at 1 s, and never used.
  DArray at(n + 1, 1.0);
  for (int i = 1; i <= n; ++i) {
    out.period[i] = static_cast<double>(ws.period[i]);
    out.usable[i] = UsablePeriod(ws.period[i]);
    if (out.usable[i]) at[i] = out.period[i];
  }
  LayeredForward(n, nmodel, out.rho, at, model, out.phase, out.z);
}

std::optional<std::string> ReferenceFromResponse(const ModelResponse& response, int count,
                                                 ReferenceCurve& curve) {
  const int n = count < 0 ? 0 : count;
  for (int i = 1; i <= n; ++i) {
    // A count beyond the computed rows fails here, before the copies below could run past the
    // response's end.
    if (i > response.rows || !response.usable[i]) {
      return "TDEM curve needs positive periods: frequency " + std::to_string(i) +
             " of the MT data is 0 or below";
    }
  }
  curve.count = count;
  // Slot 0 is copied too, so index i names the same row in both; a count of 0 copies just that
  // slot.
  curve.period.assign(response.period.begin(), response.period.begin() + n + 1);
  curve.rho.assign(response.rho.begin(), response.rho.begin() + n + 1);
  curve.phase.assign(response.phase.begin(), response.phase.begin() + n + 1);
  curve.z.assign(response.z.begin(), response.z.begin() + n + 1);
  for (int i = 1; i <= n; ++i) {
    // This runs after the copy, so on failure curve already holds the rejected values and must not
    // be committed.
    const bool finite = std::isfinite(curve.rho[i]) && curve.rho[i] > 0 &&
                        std::isfinite(curve.phase[i]) &&
                        std::isfinite(static_cast<double>(curve.z[i].re)) &&
                        std::isfinite(static_cast<double>(curve.z[i].im));
    if (!finite) {
      return "TDEM curve could not be computed at frequency " + std::to_string(i) +
             ": check the TDEM model";
    }
  }
  return std::nullopt;
}

void CommitReference(Workspace& ws, const ReferenceCurve& curve) {
  ws.nref = curve.count;
  const int n = curve.count < 0 ? 0 : curve.count;
  SizeArray(ws.refperiod, curve.count + 1);
  SizeArray(ws.refrho, curve.count + 1);
  SizeArray(ws.refphs, curve.count + 1);
  SizeArray(ws.refz, curve.count + 1);
  for (int i = 1; i <= n; ++i) {
    ws.refperiod[i] = curve.period[i];
    ws.refrho[i] = curve.rho[i];
    ws.refphs[i] = curve.phase[i];
    ws.refz[i] = curve.z[i];
  }
}

}  // namespace ss
