// Static shift adjustment: one complex 2x2 correction matrix that ties the sounding's
// off-diagonal impedances at the adjustment point to the reference impedance, applied to every
// row.
#pragma once

#include "core/series.h"
#include "core/workspace.h"

namespace ss {

// Whether the real form of the measured tensor at row k has an inverse (the correction needs it).
// Changes nothing.
bool TensorInvertibleAt(const Workspace& ws, int k);

// With k the adjustment point (1 <= k <= nref, the tensor at k invertible): fills the adjustment
// matrices, the corrected tensors Z(i) * B^-1 * T of rows 1..nfreq with their apparent
// resistivities and phases, and adds their points to the eight corrected series (which the caller
// has cleared). Points that cannot be drawn (a resistivity of 0, a period of 0 or below) are left
// out.
void AdjustSounding(Workspace& ws, int k, PlotSeries& series);

}  // namespace ss
