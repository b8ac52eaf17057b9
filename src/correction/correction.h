// The correction as one complex matrix C, and what it does to a tensor and its uncertainties:
// Z' = Z·C, each variance carried through C, and the apparent resistivities and phases of Z'
// with their errors.
#pragma once

#include "core/tensor.h"
#include "core/workspace.h"

namespace ss {

// C from the adjustment's 4x4 real correction matrix [Re -Im; Im Re] (after "Adjust !"):
// C[k][j] = correction[k+1][j+1] + i correction[k+3][j+1], so that the corrected tensor of every
// row is Z·C exactly as the adjustment computes it.
Matrix2 CorrectionMatrix(const Workspace& ws);

// Corrects one row. Z'_rj = Z_r0 C_0j + Z_r1 C_1j is unknown when a Z_rk it needs (C_kj not 0)
// is; var(Z'_rj) = sum over k of var(Z_rk) |C_kj|^2, unknown (NaN) when one of those is. The
// apparent resistivity and phase are those of the measured curves; their errors follow from the
// standard error dZ = sqrt(var) as 2 rho dZ/|Z'| and asin(min(1, dZ/|Z'|)) in degrees.
// With left = (l_x, l_y) the rows are scaled too: Z'_rj = l_r (Z_r0 C_0j + Z_r1 C_1j) and the
// variances take l_r^2 (the scalar method: C = I, l_r = 1/sqrt(s_r)).
// Without phases the phases and their errors are left unknown (NaN): they are the costly part, and
// a file without phase blocks has no use for them.
enum class Phases { kWith, kWithout };
CorrectedRow CorrectRow(const TensorRow& row, const Matrix2& c,
                        const std::array<extended, 2>& left = {1, 1},
                        Phases phases = Phases::kWith);

}  // namespace ss
