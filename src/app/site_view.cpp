// The workspace and the series of a corrected site.
#include "app/site_view.h"

#include <algorithm>
#include <memory>

#include "forward/curves.h"
#include "plot/draw.h"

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
  if (result.reference_kind == ReferenceKind::kModel) {
    const int m = std::clamp(reference_points, 0, ws->nfreq);
    ws->nref = m;
    SizeArray(ws->refperiod, m + 1);
    SizeArray(ws->refrho, m + 1);
    for (int i = 1; i <= m; ++i) {
      ws->refperiod[i] = static_cast<double>(ws->period[i]);
      ws->refrho[i] = result.reference[static_cast<std::size_t>(i - 1)];
    }
    DrawReference(*ws, series);
  }
  CommitCorrection(result, *ws);
  DrawCorrected(*ws, series, &known);
  return series;
}

}  // namespace ss
