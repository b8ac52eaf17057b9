// Apparent resistivity and phase of impedance tensors, and the measured curves of a sounding.
#pragma once

#include "core/complex.h"
#include "core/series.h"
#include "core/workspace.h"

namespace ss {

// 0.2 * period * |z|^2 in ohm.m for z in mV/km per nT: |z|^2 / 5 / f. A frequency of 0 gives
// infinity; nothing is tested.
extended ApparentResistivity(complex z, double f);

// Argument of z in degrees, in (-180, 180], not folded into any quadrant; parts below 1E-300
// count as 0.
extended PhaseDegrees(complex z);

// Period, the four complex components, apparent resistivities and phases of row i.
void ComputeRow(Workspace& ws, int i);

// Adds row i's nine points (four resistivities, four phases, rotation angle) to the measured
// series. A coordinate that is not finite (frequency 0 or below, a zero component) leaves that
// one point out.
void PlotRow(const Workspace& ws, int i, PlotSeries& series);

}  // namespace ss
