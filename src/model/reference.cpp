// Reference curve from the layered model.
#include "model/reference.h"

#include <cmath>

#include "model/layered_forward.h"

namespace ss {

// Computes the layered model's response at the sounding's first periods into a curve the caller
// holds, and makes it the workspace's reference in a separate step. ComputeReference only reads
// the workspace, so a failure leaves the earlier reference standing. CommitReference tests nothing
// and belongs after a computation that returned no message.
std::optional<std::string> ComputeReference(const Workspace& ws, const DArray& model, int nmodel,
                                            int count, ReferenceCurve& curve) {
  const int n = count < 0 ? 0 : count;
  for (int i = 1; i <= n; ++i) {
    // The row limit is tested before the array is read: a row past kMaxRows gets period 0, which
    // ends in the message below.
    const extended p = i <= kMaxRows ? ws.period[i] : 0;
    if (i > ws.nfreq || !(p > 0) || !std::isfinite(static_cast<double>(p))) {
      return " TDEM curve needs positive periods: frequency " + std::to_string(i) +
             " of the MT data is 0 or below";
    }
  }
  curve.count = count;
  curve.period.assign(n + 1, 0.0);
  for (int i = 1; i <= n; ++i) curve.period[i] = static_cast<double>(ws.period[i]);
  LayeredForward(n, nmodel, curve.rho, curve.period, model, curve.phase, curve.z);
  for (int i = 1; i <= n; ++i) {
    // The casts matter: a value too large for double turns infinite here and is refused.
    const bool finite = std::isfinite(curve.rho[i]) && curve.rho[i] > 0 &&
                        std::isfinite(curve.phase[i]) &&
                        std::isfinite(static_cast<double>(curve.z[i].re)) &&
                        std::isfinite(static_cast<double>(curve.z[i].im));
    if (!finite) {
      return " TDEM curve could not be computed at frequency " + std::to_string(i) +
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
