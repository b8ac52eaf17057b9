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

// The TEMIX data, rows 1..ntem; a time or resistivity of 0 or below is not drawn. The series is
// cleared first.
void DrawTemix(const Workspace& ws, PlotSeries& series);

}  // namespace ss
