// The curves of the workspace as chart points, in the colours of the series table.
#include "series/draw.h"

#include <algorithm>
#include <array>
#include <string>

#include "series/plot_style.h"

namespace ss {

namespace {

// Turns workspace arrays and reference points into labelled, coloured points of a PlotSeries.
// Periods and resistivities go in as log10, phases and the rotation angle as they are. The
// measured and corrected curves are appended to what is there, while the reference, its marks and
// the TEMIX data clear their own series first. Workspace rows count from 1, the vectors from 0.
void Add(PlotSeries& series, SeriesId id, double x, double y, const std::string& label = {}) {
  series[id].Add(x, y, label, SeriesStyleOf(id).color);
}

double Y(extended v) {
  return static_cast<double>(v);
}

// One row's four resistivities and four phases (xx, xy, yx, yy) into the series ids: the four
// resistivity series, then the four phase series.
void AddComponents(PlotSeries& series, const std::array<SeriesId, 8>& ids, double x,
                   const std::array<extended, 4>& rho, const std::array<extended, 4>& phase,
                   const std::array<bool, 4>& known = {true, true, true, true}) {
  // ids holds the resistivity series first and the phases four places on: c = 1 is xy, with ids[1]
  // and ids[5]. One known flag drops both points of a component.
  for (std::size_t c = 0; c < 4; ++c) {
    if (!known[c]) continue;
    Add(series, ids[c], x, ChartLog10(rho[c]));
    Add(series, ids[4 + c], x, Y(phase[c]));
  }
}

}  // namespace

void DrawMeasuredRow(const Workspace& ws, int i, PlotSeries& series,
                     const std::array<bool, 4>& known) {
  using enum SeriesId;
  const double x = ChartLog10(ws.period[i]);
  AddComponents(series, {kRhoXX, kRhoXY, kRhoYX, kRhoYY, kPhsXX, kPhsXY, kPhsYX, kPhsYY}, x,
                {ws.rhoxx[i], ws.rhoxy[i], ws.rhoyx[i], ws.rhoyy[i]},
                {ws.phsxx[i], ws.phsxy[i], ws.phsyx[i], ws.phsyy[i]}, known);
  // The rotation is added whatever known says, as it belongs to the row and not to a component.
  Add(series, kRotation, x, ws.zrot[i]);
}

void DrawCorrected(const Workspace& ws, PlotSeries& series,
                   const RowArray<std::array<bool, 4>>* known) {
  using enum SeriesId;
  // known is indexed by the same row number as the workspace, from 1, so its element 0 is not
  // read.
  for (int i = 1; i <= ws.nfreq; ++i) {
    AddComponents(
        series,
        {kAdjRhoXX, kAdjRhoXY, kAdjRhoYX, kAdjRhoYY, kAdjPhsXX, kAdjPhsXY, kAdjPhsYX, kAdjPhsYY},
        ChartLog10(ws.period[i]), {ws.adjrhoxx[i], ws.adjrhoxy[i], ws.adjrhoyx[i], ws.adjrhoyy[i]},
        {ws.adjphsxx[i], ws.adjphsxy[i], ws.adjphsyx[i], ws.adjphsyy[i]},
        known != nullptr ? (*known)[static_cast<std::size_t>(i)]
                         : std::array<bool, 4>{true, true, true, true});
  }
}

void DrawReference(const Workspace& ws, PlotSeries& series) {
  series[SeriesId::kReference].Clear();
  for (int i = 1; i <= ws.nref; ++i) {
    Add(series, SeriesId::kReference, ChartLog10(ws.refperiod[i]), ChartLog10(ws.refrho[i]),
        std::to_string(i));
  }
}

void DrawReferencePoints(const std::vector<double>& period, const std::vector<double>& rho,
                         PlotSeries& series) {
  series[SeriesId::kReference].Clear();
  const std::size_t n = std::min(period.size(), rho.size());
  for (std::size_t i = 0; i < n; ++i) {
    // Written as a negated comparison so that NaN is rejected too, which period[i] <= 0 would let
    // through. The label keeps the pair's place in the input: if the second of three is dropped,
    // the labels are 1 and 3.
    if (!(period[i] > 0) || !(rho[i] > 0)) continue;
    Add(series, SeriesId::kReference, ChartLog10(period[i]), ChartLog10(rho[i]),
        std::to_string(i + 1));
  }
}

void DrawReferenceCurve(const std::vector<ReferencePoint>& points, PlotSeries& series) {
  series[SeriesId::kReference].Clear();
  for (const ReferencePoint& p : points) {
    if (!(p.period > 0) || !(p.rho > 0)) continue;
    // The label is the point's own number, so it does not depend on which points are in the list
    // or skipped.
    Add(series, SeriesId::kReference, ChartLog10(p.period), ChartLog10(p.rho),
        std::to_string(p.number));
  }
}

void ClearReferenceMarks(PlotSeries& series) {
  for (const MarkStyle& style : kMarkStyles) {
    if (series[style.id].size() > 0) series[style.id].Clear();
  }
  series.SetNotes({});
}

void DrawReferenceMarks(const ReferenceMarks& marks, PlotSeries& series) {
  ClearReferenceMarks(series);
  // The colour is looked up by the id's numeric value, so kMarkStyles must stay in the order of
  // MarkId.
  auto add = [&series](MarkId id, double period, double rho, const std::string& label) {
    if (!(period > 0) || !(rho > 0)) return;
    series[id].Add(ChartLog10(period), ChartLog10(rho), label,
                   kMarkStyles[static_cast<std::size_t>(id)].color);
  };
  for (const ReferencePoint& p : marks.beyond) {
    add(MarkId::kReferenceBeyondReach, p.period, p.rho, std::to_string(p.number));
  }
  // The shortest list sets the count. Low and high are tested separately, so a period whose low is
  // not positive can still show its high.
  const std::size_t n = std::min({marks.band_period.size(), marks.low.size(), marks.high.size()});
  for (std::size_t i = 0; i < n; ++i) {
    add(MarkId::kReferenceLow, marks.band_period[i], marks.low[i], {});
    add(MarkId::kReferenceHigh, marks.band_period[i], marks.high[i], {});
  }
  // The notes must be set after the clearing above, which empties them.
  series.SetNotes(marks.notes);
}

void DrawTemix(const Workspace& ws, PlotSeries& series) {
  series[SeriesId::kTemix].Clear();
  for (int i = 1; i <= ws.ntem; ++i) {
    // A skipped row leaves the others in place, and the points carry no label, unlike those of the
    // reference.
    if (!(ws.temperiod[i] > 0) || !(ws.temrho[i] > 0)) continue;
    Add(series, SeriesId::kTemix, ChartLog10(ws.temperiod[i]), ChartLog10(ws.temrho[i]));
  }
}

}  // namespace ss
