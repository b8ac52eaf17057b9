// A TEM sounding as a field system measures it: the transmitter loop, where the receiver lies,
// how the current is turned off, and the receiver's voltage at the gate times. The readers of
// TEM data files fill it; the TEM forward routine and the inversion take it.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ss {

enum class LoopShape { kSquare, kCircle };

struct TemSetup {
  LoopShape shape = LoopShape::kSquare;
  double size = 0;  // m: the side of a square loop, the radius of a circular one
  double ramp = 0;  // s: length of the linear turn-off of the current (0: a step)
  // m: the receiver from the loop's centre, x along a side of a square loop (0, 0: central loop).
  double rx_x = 0, rx_y = 0;
};

struct TemSounding {
  std::string station;  // as the file names it ("100", "A12")
  std::string source;   // what it was read from, for messages and records
  TemSetup setup;
  // s: gate centre times, measured from the end of the turn-off ramp, increasing.
  std::vector<double> time;
  // V/(A m^2): -dBz/dt per ampere of transmitter current, which is the receiver's voltage per
  // ampere and per m^2 of receiver area; positive while the field decays.
  std::vector<double> dbdt;
  // V/(A m^2): the standard error of each value; empty when the file gives none.
  std::vector<double> error;
  // Where the station lies, when the file tells: decimal degrees, or metres in the survey's grid.
  std::optional<double> lat, lon;
  std::optional<double> x, y;
};

}  // namespace ss
