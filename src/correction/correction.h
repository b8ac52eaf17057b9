// What a correction does to a tensor and its uncertainties: Z' = diag(l) Z C, each variance
// carried through C and l, and the apparent resistivities and phases of Z' with their errors.
#pragma once

#include <array>

#include "core/tensor.h"

namespace ss {

// The row factors of a correction without them (the tensor method): l = (1, 1).
inline constexpr std::array<extended, 2> kNoRowFactors = {1, 1};

// Z' = diag(l) Z C in complex arithmetic: Z'_rj = l_r (Z_r0 C_0j + Z_r1 C_1j), a term left out
// where C_kj is 0. The scalar method's correction (C the identity, l_r = 1/sqrt(s_r)).
Tensor MultiplyTensor(const Tensor& z, const Matrix2& c, const std::array<extended, 2>& left);

// One corrected row from the corrected tensor as the method computed it (through the 4x4 real
// forms, or MultiplyTensor) and the C and l it stands for. Z'_rj is unknown when a Z_rk it needs
// (C_kj not 0) is; var(Z'_rj) = l_r^2 sum over k of var(Z_rk) |C_kj|^2, unknown (NaN) when one
// of those is. The apparent resistivity and phase are those of the measured curves; their
// errors follow from the standard error dZ = sqrt(var) as 2 rho dZ/|Z'| and asin(min(1,
// dZ/|Z'|)) in degrees.
CorrectedRow DescribeCorrectedRow(const TensorRow& row, const Tensor& corrected, const Matrix2& c,
                                  const std::array<extended, 2>& left = kNoRowFactors);

// Both in one: the row corrected by MultiplyTensor and described.
CorrectedRow CorrectRow(const TensorRow& row, const Matrix2& c,
                        const std::array<extended, 2>& left = kNoRowFactors);

}  // namespace ss
