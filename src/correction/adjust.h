// Static shift adjustment: one complex 2x2 correction matrix that ties the sounding's
// off-diagonal impedances at the adjustment point to the reference impedance, applied to every
// row. The tensors are handled as 4x4 real block matrices.
#pragma once

#include "core/tensor.h"
#include "core/workspace.h"

namespace ss {

// The tie at the measured tensor b (xx, xy, yx, yy) with the reference impedance ref: the target
// T is b with ref and -ref as its off-diagonals, and m.correction becomes D = real(B)^-1 real(T).
// False when real(B) has no inverse: m is then partly filled and D is not usable.
bool TieAt(const Tensor& b, complex ref, AdjustmentMatrices& m);

// One row's corrected tensor Z·B^-1·T through the correction matrix of the last TieAt; the row's
// real form and the corrected real form are left in m.
Tensor ApplyTie(const Tensor& z, AdjustmentMatrices& m);

// The complex C of a 4x4 real correction matrix [Re -Im; Im Re]: C[k][j] = d[k+1][j+1] +
// i d[k+3][j+1], so that the corrected tensor of every row is Z·C as ApplyTie computes it.
Matrix2 CorrectionMatrix(const DDArray& d);

}  // namespace ss
