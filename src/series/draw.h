// What the actions draw: the one place that knows which series each curve goes to, in which
// colour, on which axis quantity. The numerics only compute into the workspace.
#pragma once

#include <array>
#include <vector>

#include "core/series.h"
#include "core/workspace.h"

namespace ss {

// The nine points of row i's measured curves: log10 period against log10 of the four apparent
// resistivities, against the four phases, and against the rotation angle. A coordinate that is
// not finite (a frequency of 0 or below, a zero component) leaves that one point out, and so does
// a component that is not known (xx, xy, yx, yy: a placeholder in the file).
void DrawMeasuredRow(const Workspace& ws, int i, PlotSeries& series,
                     const std::array<bool, 4>& known = {true, true, true, true});

// The eight corrected curves of rows 1..nfreq (the caller has cleared their series); with known,
// a component that is not known in a row is not drawn there.
void DrawCorrected(const Workspace& ws, PlotSeries& series,
                   const RowArray<std::array<bool, 4>>* known = nullptr);

// The reference curve, points 1..nref labelled with their numbers; the series is cleared first.
void DrawReference(const Workspace& ws, PlotSeries& series);

// A reference given point by point (TEM apparent resistivity, or a reference at the periods a
// correction used): period (s) against rho (ohm.m), each labelled with its number from 1; a pair
// without a positive period and rho (NaN where there is no reference) is not drawn. The series
// is cleared first.
void DrawReferencePoints(const std::vector<double>& period, const std::vector<double>& rho,
                         PlotSeries& series);

// A point of the reference: its period (s), apparent resistivity (ohm.m) and number (its label).
struct ReferencePoint {
  double period = 0;
  double rho = 0;
  int number = 0;
};

// The reference curve of points, which are drawn where period and rho are positive; the series is
// cleared first.
void DrawReferenceCurve(const std::vector<ReferencePoint>& points, PlotSeries& series);

// The reference's marks on the resistivity chart (cleared first): the model's curve at points
// beyond the TEM data's reach, the 95% band from low to high (ohm.m) at the periods (s), and the
// notes (the reference's name, the depth of investigation).
struct ReferenceMarks {
  std::vector<ReferencePoint> beyond;
  std::vector<double> band_period, low, high;
  ChartNotes notes;
};
void DrawReferenceMarks(const ReferenceMarks& marks, PlotSeries& series);
void ClearReferenceMarks(PlotSeries& series);

// The TEMIX data, rows 1..ntem; a time or resistivity of 0 or below is not drawn. The series is
// cleared first.
void DrawTemix(const Workspace& ws, PlotSeries& series);

}  // namespace ss
