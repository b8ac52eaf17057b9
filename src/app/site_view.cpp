// The workspace and the series of a corrected site.
#include "app/site_view.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>

#include "core/number_text.h"
#include "forward/curves.h"
#include "io/edi/edi_writer.h"
#include "series/draw.h"

namespace ss {

// Needs sounding.read to be set. The rows the reader took are counted from 1, as the workspace
// arrays are, so the index i serves both without a shift.
void CommitSounding(const Sounding& sounding, Workspace& ws) {
  ws.nfreq = sounding.nfreq;
  // The clamp keeps the loop inside the workspace arrays; a count of 0 or below copies no row.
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
    // This comes after the row's assignments because it works from the values just stored in the
    // workspace.
    ComputeRow(ws, i);
  }
}

// The result's rows count from 0 and the workspace's from 1, so rows[0] goes to index 1. Both
// callers here commit the sounding first.
void CommitCorrection(const SiteResult& result, Workspace& ws) {
  ws.adjpoint = result.tie_point;
  // The scalar method leaves the workspace's matrices as they were.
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

namespace {

// The magnetic permeability of free space, in henries per metre.
constexpr double kMu0 = 4e-7 * 3.14159265358979323846;

// log10 of the period whose Niblett-Bostick depth, sqrt(rho_a T / (2 pi mu0)), on the reference
// is depth: interpolated in log depth between the rows that enclose it; nothing when no two do.
std::optional<double> PeriodAtDepth(const std::vector<double>& period,
                                    const std::vector<double>& rho, double depth) {
  std::vector<std::pair<double, double>> by_period;  // log10 T, log10 depth
  for (std::size_t i = 0; i < period.size() && i < rho.size(); ++i) {
    // Both logarithms below need positive values; written as negations, the tests also drop NaN.
    // For 100 ohm-m at 1 s the depth comes to about 3559 m.
    if (!(period[i] > 0) || !(rho[i] > 0) || !std::isfinite(rho[i])) continue;
    const double d = std::sqrt(rho[i] * period[i] / (2 * 3.14159265358979323846 * kMu0));
    by_period.emplace_back(std::log10(period[i]), std::log10(d));
  }
  // Sorting by period makes neighbours in the list neighbours on the curve, whichever way the
  // sounding's frequencies run.
  std::sort(by_period.begin(), by_period.end());
  if (!(depth > 0)) return std::nullopt;
  const double target = std::log10(depth);
  for (std::size_t i = 1; i < by_period.size(); ++i) {
    const auto [t0, d0] = by_period[i - 1];
    const auto [t1, d1] = by_period[i];
    // A positive product means both rows lie on the same side of the target; equal depths would
    // divide by zero. With log depths 2 and 3 at log periods -3 and -2, a target of 2.5 gives
    // -2.5. Where the curve crosses the depth more than once, the crossing at the shortest period
    // is returned.
    if ((d0 - target) * (d1 - target) > 0 || d0 == d1) continue;
    return t0 + (target - d0) / (d1 - d0) * (t1 - t0);
  }
  return std::nullopt;
}

// Takes a row counted from 1, which must exist in the sounding; the division is done in extended
// precision before narrowing to double.
double RowPeriod(const Sounding& sounding, int row) {
  return static_cast<double>(
      1 / static_cast<extended>(sounding.rows[static_cast<std::size_t>(row - 1)].freq));
}

}  // namespace

ReferenceDrawing DrawingOfReference(const Sounding& sounding, const LoadedReference& reference,
                                    const ReferenceAtRows& at, const std::vector<int>& rows) {
  ReferenceDrawing d;
  d.marks.notes.reference = "reference: " + reference.reference.name;
  const bool tem_model = reference.reference.kind == ReferenceKind::kTemInversion;
  for (std::size_t j = 0; j < rows.size(); ++j) {
    const int row = rows[j];
    const auto k = static_cast<std::size_t>(row - 1);
    // For a row below 1 the unsigned k wraps to a huge value, so row is tested first. Rows without
    // a finite reference are skipped but keep their number: of rows 2, 5 and 7 with none at 5, the
    // points are numbered 1 and 3.
    if (row < 1 || k >= at.rho.size() || !std::isfinite(at.rho[k])) continue;
    const ReferencePoint p{RowPeriod(sounding, row), at.rho[k], static_cast<int>(j) + 1};
    (at.Holds(k) ? d.curve : d.marks.beyond).push_back(p);
    if (k < at.log10_sd.size() && std::isfinite(at.log10_sd[k])) {
      // The spread is a factor because the deviation is in log10: 0.1 gives 10^0.2, about 1.58, so
      // 100 ohm-m gets a band from about 63 to 158.
      const double spread = std::pow(10.0, 2 * at.log10_sd[k]);  // 95%: two standard deviations
      d.marks.band_period.push_back(p.period);
      d.marks.low.push_back(p.rho / spread);
      d.marks.high.push_back(p.rho * spread);
    }
  }
  if (tem_model && reference.inversion) {
    // The depth is sought on the reference at all rows, not just those drawn, so the mark may fall
    // outside the drawn points. Each entry of at.rho needs a row in the sounding.
    std::vector<double> period;
    for (std::size_t k = 0; k < at.rho.size(); ++k) {
      period.push_back(RowPeriod(sounding, static_cast<int>(k) + 1));
    }
    const double doi = reference.inversion->doi;
    if (const auto at_doi = PeriodAtDepth(period, at.rho, doi)) {
      d.marks.notes.has_doi = true;
      d.marks.notes.doi_log_period = *at_doi;
      d.marks.notes.doi_label = "TEM depth of investigation " + GeneralText(doi, 3) + " m";
    }
  }
  return d;
}

// The tensor methods take rows 1 to points, cut off at the reference's length, without looking at
// the values; DrawingOfReference then skips those that are not finite.
std::vector<int> ReferenceRowsOf(const SiteInputs& inputs, const SiteResult& result) {
  std::vector<int> rows;
  const bool scalar = result.method == CorrectionMethod::kScalar;
  const int n = static_cast<int>(result.reference.size());
  for (int i = 1; i <= n; ++i) {
    if (scalar ? std::isfinite(result.reference[static_cast<std::size_t>(i - 1)])
               : i <= inputs.points) {
      rows.push_back(i);
    }
  }
  return rows;
}

// Both the sounding and the reference in inputs must be set, as they are used without a test.
PlotSeries DrawSite(const SiteInputs& inputs, const SiteResult& result) {
  const Sounding& sounding = *inputs.sounding;
  auto ws = std::make_unique<Workspace>();
  InitWorkspace(*ws);
  CommitSounding(sounding, *ws);
  // Counted from 1 like the workspace, so row i takes the flags of sounding.rows[i - 1].
  RowArray<std::array<bool, 4>> known{};
  for (int i = 1; i <= ws->nfreq; ++i) {
    known[static_cast<std::size_t>(i)] = sounding.rows[static_cast<std::size_t>(i - 1)].known;
  }
  PlotSeries series;
  for (int i = 1; i <= ws->nfreq; ++i) {
    DrawMeasuredRow(*ws, i, series, known[static_cast<std::size_t>(i)]);
  }
  ReferenceAtRows at;
  at.rho = result.reference;
  at.z = result.reference_z;
  at.constrained = result.constrained;
  at.log10_sd = result.reference_log10_sd;
  const ReferenceDrawing drawn =
      DrawingOfReference(sounding, *inputs.reference, at, ReferenceRowsOf(inputs, result));
  DrawReferenceCurve(drawn.curve, series);
  DrawReferenceMarks(drawn.marks, series);
  CommitCorrection(result, *ws);
  DrawCorrected(*ws, series, &known);
  return series;
}

TextLines CorrectedBlocks(const Sounding& sounding, const SiteResult& result) {
  auto ws = std::make_unique<Workspace>();
  InitWorkspace(*ws);
  CommitSounding(sounding, *ws);
  CommitCorrection(result, *ws);
  const double empty = sounding.doc ? sounding.doc->empty : kEdiDefaultEmpty;
  // The smallest of the three counts keeps i valid in the workspace and in the result's rows.
  const int n = std::min({ws->nfreq, static_cast<int>(result.rows.size()), kMaxRows});
  for (int i = 1; i <= n; ++i) {
    const CorrectedRow& r = result.rows[static_cast<std::size_t>(i - 1)];
    const std::array<complex*, 4> adj = {&ws->adjzxx[i], &ws->adjzxy[i], &ws->adjzyx[i],
                                         &ws->adjzyy[i]};
    // Copies of the impedances as read, while adj and var point into the workspace so that the
    // loop below changes what is written out.
    const std::array<complex, 4> read = {ws->zxx[i], ws->zxy[i], ws->zyx[i], ws->zyy[i]};
    const std::array<double*, 4> var = {&ws->zxxvar[i], &ws->zxyvar[i], &ws->zyxvar[i],
                                        &ws->zyyvar[i]};
    for (std::size_t c = 0; c < 4; ++c) {
      // A placeholder stays the input's: the component as read, its variance as read.
      if (!r.known[c]) *adj[c] = read[c];
      // A variance that is not finite leaves in place the input's one, which CommitSounding
      // stored.
      if (std::isfinite(static_cast<double>(r.var[c]))) *var[c] = static_cast<double>(r.var[c]);
    }
    // Components 1 and 2 are xy and yx. Their resistivity and phase were computed before the
    // placeholder was put back, so they are replaced by the file's own empty value.
    if (!r.known[1]) ws->adjrhoxy[i] = ws->adjphsxy[i] = empty;
    if (!r.known[2]) ws->adjrhoyx[i] = ws->adjphsyx[i] = empty;
  }
  return WriteCorrectedEdi(*ws);
}

}  // namespace ss
