// The units of Zonge's TEM files: the .mde file Zonge writes beside an AVG file (the units of its
// columns, of its lengths, and the loop), and the unit words both files write.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "io/text_lines.h"

namespace ss {

// The units of the columns and the loop the .mde file beside an AVG file gives.
struct AvgUnits {
  double time = 1e-3;      // s per unit of the Time column (Zonge's default: msec)
  double dbdt = 1e-6;      // V per unit of the Magnitude column (Zonge's default: uV/A)
  bool per_ampere = true;  // Magnitude is per ampere of transmitter current
  bool per_area = false;   // Magnitude is per m^2 of receiver area
  double length = 1;       // m per unit of length (Unit.Length; Zonge's default: m)
  std::string time_text = "msec", dbdt_text = "uV/A", length_text = "m";  // as the file writes
};

struct ZongeMode {
  AvgUnits units;
  std::optional<double> tx_dx, tx_dy, tx_area;  // m, m, m^2: the loop, when given
};

// Reads the "$ Key = value" lines of a .mde file: Unit.Time (msec, usec, sec), Unit.dBdt (uV/A,
// mV/A, nV/A, V/A, with or without A and /m^2), Unit.Length (m, ft), Tx.Length ("360,360 m") and
// Tx.Area (a length or area without its unit word is in Unit.Length). Other keys are not looked
// at; empty lines give Zonge's defaults. Fails naming the line of a value it cannot read.
std::optional<std::string> ReadZongeMode(const TextLines& mde, ZongeMode& out);

// The .mde file beside an AVG file (the same name with .mde or .MDE), or empty when none exists.
std::string ZongeModeFileFor(const std::string& avg_path);

// A time unit (msec, usec, sec and their short forms, the micro sign for u): seconds per unit.
bool TimeUnitSeconds(std::string_view unit, double& seconds);

// value, a length (power 1) or an area (power 2) in unit (m, ft, m^2, m2, ft^2, ft2, any case;
// empty: m or m^2), in m or m^2; false when the unit is none of these or the result is not
// finite.
bool InMetres(double value, std::string_view unit, int power, double& out);

}  // namespace ss
