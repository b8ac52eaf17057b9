// The curves of the workspace as chart points, in the colours of the series table.
#include "app/draw.h"

#include <string>

#include "app/plot_style.h"

namespace ss {

namespace {

// Turns workspace rows into chart points: periods and apparent resistivities go through
// ChartLog10, while phases and the rotation keep their linear scale, and each point is coloured by
// the style of its series. The measured and corrected drawers only append, so a caller that
// redraws must clear those series first; the reference and Temix drawers clear their own. Rows run
// from 1, as the loops here do.
void Add(PlotSeries& series, SeriesId id, double x, double y, const std::string& label = {}) {
  series[id].Add(x, y, label, SeriesStyleOf(id).color);
}

double Y(extended v) {
  return static_cast<double>(v);
}

}  // namespace

void DrawMeasuredRow(const Workspace& ws, int i, PlotSeries& series) {
  using enum SeriesId;
  const double x = ChartLog10(ws.period[i]);
  Add(series, kRhoXX, x, ChartLog10(ws.rhoxx[i]));
  Add(series, kRhoXY, x, ChartLog10(ws.rhoxy[i]));
  Add(series, kRhoYX, x, ChartLog10(ws.rhoyx[i]));
  Add(series, kRhoYY, x, ChartLog10(ws.rhoyy[i]));
  Add(series, kPhsXX, x, Y(ws.phsxx[i]));
  Add(series, kPhsXY, x, Y(ws.phsxy[i]));
  Add(series, kPhsYX, x, Y(ws.phsyx[i]));
  Add(series, kPhsYY, x, Y(ws.phsyy[i]));
  Add(series, kRotation, x, ws.zrot[i]);
}

void DrawCorrected(const Workspace& ws, PlotSeries& series) {
  using enum SeriesId;
  for (int i = 1; i <= ws.nfreq; ++i) {
    const double x = ChartLog10(ws.period[i]);
    Add(series, kAdjRhoXX, x, ChartLog10(ws.adjrhoxx[i]));
    Add(series, kAdjRhoXY, x, ChartLog10(ws.adjrhoxy[i]));
    Add(series, kAdjRhoYX, x, ChartLog10(ws.adjrhoyx[i]));
    Add(series, kAdjRhoYY, x, ChartLog10(ws.adjrhoyy[i]));
    Add(series, kAdjPhsXX, x, Y(ws.adjphsxx[i]));
    Add(series, kAdjPhsXY, x, Y(ws.adjphsxy[i]));
    Add(series, kAdjPhsYX, x, Y(ws.adjphsyx[i]));
    Add(series, kAdjPhsYY, x, Y(ws.adjphsyy[i]));
  }
}

void DrawReference(const Workspace& ws, PlotSeries& series) {
  series[SeriesId::kReference].Clear();
  for (int i = 1; i <= ws.nref; ++i) {
    // The label is the point's number, so the third reference point carries "3".
    Add(series, SeriesId::kReference, ChartLog10(ws.refperiod[i]), ChartLog10(ws.refrho[i]),
        std::to_string(i));
  }
}

void DrawTemix(const Workspace& ws, PlotSeries& series) {
  series[SeriesId::kTemix].Clear();
  for (int i = 1; i <= ws.ntem; ++i) {
    // The negated comparisons also skip a NaN, which a plain "<= 0" test would let through; zero
    // and negative values have no logarithm to plot.
    if (!(ws.temperiod[i] > 0) || !(ws.temrho[i] > 0)) continue;
    Add(series, SeriesId::kTemix, ChartLog10(ws.temperiod[i]), ChartLog10(ws.temrho[i]));
  }
}

}  // namespace ss
