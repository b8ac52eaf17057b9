// The model response comparison of "MTforward": the layered-earth forward routine run on a
// built-in three-layer model at 41 built-in periods, each result listed beside the value it is
// expected to give.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/arrays.h"

namespace ss {

constexpr int kForwardCheckPeriods = 41;
constexpr int kForwardCheckValues = 5;  // three layers

// Expected apparent resistivity (ohm.m), phase (degrees) and real part of the impedance
// (mV/km per nT), each with six significant digits.
struct ForwardCheckRow {
  long double rhoa = 0;
  long double phase = 0;
  long double re_z = 0;
};

// The model values, entry 0 unused: 100, 10 and 300 ohm.m from the top down, then the
// thicknesses 500 m and 500 m of the two upper layers.
extern const std::array<long double, kForwardCheckValues + 1> kForwardCheckModel;
// 10^(k/5) s for k = -20..20 in this order, each rounded to six significant digits; entry 0
// unused.
extern const std::array<long double, kForwardCheckPeriods + 1> kForwardCheckPeriod;
// One row per period; entry 0 unused.
extern const std::array<ForwardCheckRow, kForwardCheckPeriods + 1> kForwardCheckExpected;

struct ForwardCheckResult {
  DArray rhoa, phase;
  CArray z;
};

// LayeredForward for the built-in model at the built-in periods (entries 1..41).
ForwardCheckResult ComputeForwardCheck();

// General decimal form with up to 15 significant digits: trailing zeros and a bare decimal point
// dropped, '.' as the decimal point whatever the locale; an exponent only below 1e-4 or from 1e15
// up.
std::string FormatGeneral15(long double v);

// The 123 lines "MTforward" writes: for the apparent resistivities, then the phases, then the real
// parts of the impedance, one line per period made of the expected value, "  ... " and the value
// just computed.
std::vector<std::string> ForwardCheckLines();

// The definition of kForwardCheckExpected as C++ source, worked out afresh from LayeredForward
// with every value rounded to six significant digits; the rows published with the program keep
// their published values. Printed by "staticshift-cli forward-check --table-source".
std::string ForwardCheckTableSource();

}  // namespace ss
