// The working state of the main window: the sounding as read, the curves derived from it, the
// layered model, the reference curve, the adjustment and its results, and the TEMIX data.
#pragma once

#include <array>

#include "core/arrays.h"
#include "core/complex.h"

namespace ss {

constexpr int kMaxRows = 150;  // rows 1..150 of every per-frequency array

template <typename T>
using RowArray = std::array<T, kMaxRows + 1>;  // index 0 unused

// The seven matrices of one adjustment: the tensors at the adjustment point as complex 2x2
// matrices, their 4x4 real forms, the inverse, the correction matrix and the corrected tensor of
// the row in hand. Sized at creation; the routines that fill them keep the sizes.
struct AdjustmentMatrices {
  AdjustmentMatrices();
  CCArray target;         // 3 by 3, indices 1..2
  CCArray measured;       // 3 by 3: the tensor at the adjustment point, then each row's in turn
  DDArray realtarget;     // 5 by 5, indices 1..4
  DDArray realmeasured;   // 5 by 5
  DDArray inverse;        // 5 by 5
  DDArray correction;     // 5 by 5
  DDArray realcorrected;  // 5 by 5
};

struct Workspace {
  // Counts and indices.
  int nfreq = 0;     // sounding rows in use
  int nref = 0;      // reference points (slider position when last copied)
  int nmodel = 0;    // model values handed to the forward routine; 0 = no model read
  int adjpoint = 0;  // row at which the sounding is tied to the reference curve
  int ntem = 0;      // TEMIX rows

  // Sounding as read (doubles).
  RowArray<double> freq{};  // Hz
  RowArray<double> zrot{};  // rotation angle as written in the file (degrees)
  RowArray<double> zxxreal{}, zxximag{}, zxyreal{}, zxyimag{};  // mV/km per nT
  RowArray<double> zyxreal{}, zyximag{}, zyyreal{}, zyyimag{};
  RowArray<double> zxxvar{}, zxyvar{}, zyxvar{}, zyyvar{};  // carried through, never used

  // Derived from the sounding.
  RowArray<extended> period{};  // s
  RowArray<complex> zxx{}, zxy{}, zyx{}, zyy{};
  RowArray<extended> rhoxx{}, rhoxy{}, rhoyx{}, rhoyy{};  // ohm.m
  RowArray<extended> phsxx{}, phsxy{}, phsyx{}, phsyy{};  // degrees

  // Corrected by the adjustment.
  RowArray<complex> adjzxx{}, adjzxy{}, adjzyx{}, adjzyy{};
  RowArray<extended> adjrhoxx{}, adjrhoxy{}, adjrhoyx{}, adjrhoyy{};
  RowArray<extended> adjphsxx{}, adjphsxy{}, adjphsyx{}, adjphsyy{};

  // Layered model: resistivities (ohm.m) then thicknesses (m), 1-based.
  DArray model;
  // Reference curve, entries 1..nref.
  DArray refperiod, refrho, refphs;
  CArray refz;
  // TEMIX data, entries 1..ntem.
  DArray temperiod, temrho;

  // Adjustment matrices.
  AdjustmentMatrices matrices;
};

// What window creation does to the workspace: sizes the adjustment matrices anew, zeroes the
// counters and rows 1..150 of the frequency, rotation and twelve component arrays.
void InitWorkspace(Workspace& ws);

}  // namespace ss
