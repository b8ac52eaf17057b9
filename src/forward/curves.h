// Apparent resistivity and phase of impedance tensors, and the measured curves of a sounding.
#pragma once

#include "core/complex.h"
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

// The apparent resistivities and phases of the corrected tensors of row i.
void ComputeAdjustedRow(Workspace& ws, int i);

}  // namespace ss
