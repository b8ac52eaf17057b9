// The impedance tensor of a regional earth in the measurement frame: a 1D earth, and a 2D-like
// one whose two modes come from two layered models, with the strike at an angle to the axes.
#pragma once

#include "core/tensor.h"

namespace ss {

// A 1D earth's tensor from its impedance z: {0, z, -z, 0}.
Tensor OneDimensionalTensor(complex z);

// A 2D earth's tensor in the measurement frame: z_te (the electric field along the strike) and
// z_tm (across it), with the strike at strike_deg degrees from the x axis toward y. In the
// strike's frame the tensor is {0, z_te, -z_tm, 0}; measured, Z = R^T Z_strike R with
// R = [cos a, sin a; -sin a, cos a]. A strike of 0 gives {0, z_te, -z_tm, 0}.
Tensor TwoDimensionalTensor(complex z_te, complex z_tm, double strike_deg);

// C Z for a real C (the measured tensor of a galvanic distortion C over Z).
Tensor DistortTensor(const RealMatrix2& c, const Tensor& z);

}  // namespace ss
