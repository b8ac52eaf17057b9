// Measured transients of a Zonge TEMAVG .AVG file: the Magnitude column of a station as a
// TemSounding, with the loop, receiver area and ramp of the file's "$ TEM:" header and the units
// of the .mde file beside it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/tem_sounding.h"
#include "io/tem/zonge_avg.h"
#include "io/text_lines.h"

namespace ss {

// Reads the station choice names (see AvgChoice) from the lines of an AVG file; mde holds the
// lines of its .mde file, empty when there is none (Zonge's defaults then hold: Time in msec,
// Magnitude in uV/A). Columns are found by their names in the header. Converts into the units of
// TemSounding: Time (the gate centre after the end of the ramp, as Zonge writes it) into s, and
// Magnitude into V/(A m^2): times its unit in V, divided by the Amps column when the unit is not
// per ampere and by RXarea when it is not per m^2. Negative values (noise at late times) are kept;
// gates at or before the end of the ramp and values written as "*" are left out with a note; the
// file gives no errors. The loop is square: TXdx and TXdy, else a square of TXarea, else the
// .mde file's Tx.Length or Tx.Area; the receiver lies at its centre (an in-loop sounding).
// Returns the message that stops the reading: the file's set-up cannot be used, or a row of the
// station cannot be read (naming the line); notes get what a caller may print.
std::optional<std::string> ReadAvgTransients(const TextLines& avg, const TextLines& mde,
                                             const AvgChoice& choice, TemSounding& out,
                                             std::vector<std::string>& notes);

// One station of a file read whole.
struct AvgStationRead {
  std::string station;                  // as the file names it
  std::optional<TemSounding> sounding;  // empty when the station is refused
  std::string refused;                  // why, when it is
  std::vector<std::string> notes;
};

// Every station of an AVG file in the order of their first rows, each read as ReadAvgTransients
// reads it by name (choice.station is not looked at). A station that cannot be read is refused
// alone. Fails only when nothing of the file can be used (no header, no Magnitude column, a
// set-up or .mde file that cannot be read); notes get what holds for every station.
std::optional<std::string> ReadAllAvgTransients(const TextLines& avg, const TextLines& mde,
                                                const AvgChoice& choice,
                                                std::vector<AvgStationRead>& out,
                                                std::vector<std::string>& notes);

}  // namespace ss
