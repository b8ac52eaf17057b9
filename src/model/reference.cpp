// Reference curve from the layered model.
#include "model/reference.h"

#include <cmath>

#include "model/layered_forward.h"

namespace ss {

std::optional<std::string> CheckReferencePeriods(const Workspace& ws, int count) {
  for (int i = 1; i <= count && i <= kMaxRows; ++i) {
    const extended p = ws.period[i];
    if (!(p > 0) || !std::isfinite(static_cast<double>(p)) || i > ws.nfreq) {
      return " TDEM curve needs positive periods: frequency " + std::to_string(i) +
             " of the MT data is 0 or below";
    }
  }
  return std::nullopt;
}

std::optional<std::string> ComputeReferenceCurve(Workspace& ws, int count, PlotSeries& series) {
  if (auto error = CheckReferencePeriods(ws, count)) return error;
  const int n = count < 0 ? 0 : count;
  DArray periods(n + 1), rho, phase;
  CArray z;
  for (int i = 1; i <= n; ++i) periods[i] = static_cast<double>(ws.period[i]);
  LayeredForward(n, ws.nmodel, rho, periods, ws.model, phase, z);
  for (int i = 1; i <= n; ++i) {
    const bool finite = std::isfinite(rho[i]) && rho[i] > 0 && std::isfinite(phase[i]) &&
                        std::isfinite(static_cast<double>(z[i].re)) &&
                        std::isfinite(static_cast<double>(z[i].im));
    if (!finite) {
      return " TDEM curve could not be computed at frequency " + std::to_string(i) +
             ": check the TDEM model";
    }
  }
  Series& curve = series[SeriesId::kReference];
  curve.Clear();
  ws.nref = count;
  SizeArray(ws.refperiod, count + 1);
  SizeArray(ws.refrho, count + 1);
  SizeArray(ws.refphs, count + 1);
  SizeArray(ws.refz, count + 1);
  for (int i = 1; i <= n; ++i) {
    ws.refperiod[i] = periods[i];
    ws.refrho[i] = rho[i];
    ws.refphs[i] = phase[i];
    ws.refz[i] = z[i];
  }
  for (int i = 1; i <= n; ++i) {
    curve.Add(ChartLog10(ws.refperiod[i]), ChartLog10(ws.refrho[i]), std::to_string(i),
              colors::kBlack);
  }
  return std::nullopt;
}

}  // namespace ss
