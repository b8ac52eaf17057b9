// The workspace and the series of a corrected site.
#include "app/site_view.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "forward/curves.h"
#include "series/draw.h"

namespace ss {

void CommitSounding(const Sounding& sounding, Workspace& ws) {
  ws.nfreq = sounding.nfreq;
  const int n = std::clamp(sounding.nfreq, 0, kMaxRows);
  for (int i = 1; i <= n; ++i) {
    const auto& row = sounding.read->rows[static_cast<std::size_t>(i)];
    auto d = [&row](int col) { return static_cast<double>(row[static_cast<std::size_t>(col)]); };
    ws.freq[i] = d(kColFreq);
    ws.zrot[i] = d(kColRot);
    ws.zxxreal[i] = d(kColZxxReal);
    ws.zxximag[i] = d(kColZxxImag);
    ws.zxxvar[i] = d(kColZxxVar);
    ws.zxyreal[i] = d(kColZxyReal);
    ws.zxyimag[i] = d(kColZxyImag);
    ws.zxyvar[i] = d(kColZxyVar);
    ws.zyxreal[i] = d(kColZyxReal);
    ws.zyximag[i] = d(kColZyxImag);
    ws.zyxvar[i] = d(kColZyxVar);
    ws.zyyreal[i] = d(kColZyyReal);
    ws.zyyimag[i] = d(kColZyyImag);
    ws.zyyvar[i] = d(kColZyyVar);
    ComputeRow(ws, i);
  }
}

void CommitCorrection(const SiteResult& result, Workspace& ws) {
  ws.adjpoint = result.tie_point;
  if (result.method != CorrectionMethod::kScalar) ws.matrices = result.matrices;
  const int n = std::min(static_cast<int>(result.rows.size()), kMaxRows);
  for (int i = 1; i <= n; ++i) {
    const Tensor& z = result.rows[static_cast<std::size_t>(i - 1)].z;
    ws.adjzxx[i] = z[0];
    ws.adjzxy[i] = z[1];
    ws.adjzyx[i] = z[2];
    ws.adjzyy[i] = z[3];
    ComputeAdjustedRow(ws, i);
  }
}

PlotSeries DrawSite(const Sounding& sounding, const SiteResult& result, int reference_points) {
  auto ws = std::make_unique<Workspace>();
  InitWorkspace(*ws);
  CommitSounding(sounding, *ws);
  RowArray<std::array<bool, 4>> known{};
  for (int i = 1; i <= ws->nfreq; ++i) {
    known[static_cast<std::size_t>(i)] = sounding.rows[static_cast<std::size_t>(i - 1)].known;
  }
  PlotSeries series;
  for (int i = 1; i <= ws->nfreq; ++i) {
    DrawMeasuredRow(*ws, i, series, known[static_cast<std::size_t>(i)]);
  }
  // The reference curve: a layered model's at the reference points, as the window draws it;
  // TEM data at every period where the correction took them (their range, or what the
  // inversion's data constrain).
  std::vector<int> rows;
  for (int i = 1; i <= ws->nfreq; ++i) {
    const auto k = static_cast<std::size_t>(i - 1);
    const bool held = k < result.reference.size() && std::isfinite(result.reference[k]) &&
                      (k >= result.constrained.size() || result.constrained[k]);
    if (result.reference_kind == ReferenceKind::kModel ? i <= reference_points : held) {
      rows.push_back(i);
    }
  }
  ws->nref = static_cast<int>(rows.size());
  SizeArray(ws->refperiod, ws->nref + 1);
  SizeArray(ws->refrho, ws->nref + 1);
  for (int j = 1; j <= ws->nref; ++j) {
    const int i = rows[static_cast<std::size_t>(j - 1)];
    ws->refperiod[j] = static_cast<double>(ws->period[i]);
    ws->refrho[j] = result.reference[static_cast<std::size_t>(i - 1)];
  }
  DrawReference(*ws, series);
  CommitCorrection(result, *ws);
  DrawCorrected(*ws, series, &known);
  return series;
}

}  // namespace ss
