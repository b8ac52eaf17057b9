// Magnetotelluric response of a horizontally layered earth.
#pragma once

#include "core/arrays.h"

namespace ss {

// For periods[1..nperiods] (s) and a model of nvalues = 2L - 1 values (values[1..L] the layer
// resistivities in ohm.m from the top down, values[L+1..2L-1] the thicknesses in m of all layers
// but the basement), fills rhoa (ohm.m), phase (degrees) and z (mV/km per nT) at entries
// 1..nperiods and resizes each to nperiods + 1 entries (entry 0 keeps its value).
// Nothing is checked: a period or resistivity of 0 gives non-finite results, never a trap. Model
// entries missing from values count as 0; with nvalues below 1 nothing is computed.
void LayeredForward(int nperiods, int nvalues, DArray& rhoa, const DArray& periods,
                    const DArray& values, DArray& phase, CArray& z);

}  // namespace ss
