// Static shift adjustment: one complex 2x2 correction matrix that ties the sounding's
// off-diagonal impedances at the adjustment point to the reference impedance, applied to every
// row.
#pragma once

#include "core/workspace.h"

namespace ss {

// Whether the real form of the measured tensor at row k has an inverse (the correction needs it).
// Changes nothing.
bool TensorInvertibleAt(const Workspace& ws, int k);

// With k the adjustment point (1 <= k <= nref, the tensor at k invertible; not checked here):
// fills the adjustment matrices and the corrected tensors Z(i) * B^-1 * T of rows 1..nfreq with
// their apparent resistivities and phases.
void AdjustSounding(Workspace& ws, int k);

}  // namespace ss
