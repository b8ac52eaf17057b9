// Impedance tensors with their uncertainties, one row per frequency, as the complete corrected
// file carries them: what a file holds, and what the correction makes of it.
#pragma once

#include <array>

#include "core/complex.h"

namespace ss {

// Components in the order xx, xy, yx, yy; index c = 2 * r + j for row r and column j.
constexpr int kComponents = 4;

// One impedance tensor: xx, xy, yx, yy.
using Tensor = std::array<complex, kComponents>;

// One frequency of a sounding as its file holds it.
struct TensorRow {
  double freq = 0;                        // Hz
  Tensor z{};                             // mV/km per nT
  std::array<bool, kComponents> known{};  // false where the file holds a placeholder
  std::array<double, kComponents> var{};  // variance of each component; NaN when unknown
  double zrot = 0;  // degrees: the angle the tensor is rotated to, as read; NaN when unknown
};

// A complex 2x2 matrix, [row][column] from 0.
using Matrix2 = std::array<std::array<complex, 2>, 2>;

// A real 2x2 matrix, [row][column] from 0: a galvanic distortion.
using RealMatrix2 = std::array<std::array<double, 2>, 2>;

// One corrected frequency: the tensor, its variances and what is computed from it. NaN marks a
// value that cannot be known (a placeholder in what it comes from).
struct CorrectedRow {
  Tensor z{};
  std::array<bool, kComponents> known{};
  std::array<extended, kComponents> var{};        // (mV/km per nT)^2
  std::array<extended, kComponents> rho{};        // ohm.m
  std::array<extended, kComponents> phase{};      // degrees
  std::array<extended, kComponents> rho_err{};    // ohm.m, standard error
  std::array<extended, kComponents> phase_err{};  // degrees, standard error
};

}  // namespace ss
