// Our plain text of a TEM sounding as measured (README, "TEM data as measured"): a header of
// keyword lines (station, loop, ramp, receiver, lat/lon, x/y), a "data time dbdt [error]" line,
// then one row per gate in s and V/(A m^2); a word that begins with "#" begins a comment (but for
// the station's name: "station #4" names station #4).
//
//   # station 100 of a survey
//   station 100
//   loop square 360        # side in m; "loop circle R" for a circular loop of radius R (m)
//   ramp 4.5e-4            # s, the linear turn-off of the current (0: a step)
//   receiver 0 0           # m from the loop's centre, x along a side
//   data time dbdt error
//   5.832e-05 7.165e-09 1.4e-10
//   ...
#pragma once

#include <optional>
#include <string>

#include "core/tem_sounding.h"
#include "io/text_lines.h"

namespace ss {

// Reads the text into out. loop, ramp, receiver and the data line are required, each keyword
// given once; rows hold the columns the data line names, times above 0 and increasing, errors
// above 0. Words are separated by blanks and TABs (a decimal comma is no number). Returns the
// message naming the line that stops it; out is set only when the text is read.
std::optional<std::string> ReadTransientText(const TextLines& lines, TemSounding& out);

// Writes s as the text ReadTransientText reads back to the same values (each number in its
// shortest form, or in 17 digits where our reader would not give the shortest back exactly). Fails,
// writing nothing, when s could not be read back: a value that is not finite, times not above 0 and
// increasing, as many errors as times unless none, a loop or ramp out of range, or a station name
// that is not one word.
std::optional<std::string> WriteTransientText(const TemSounding& s, std::string& text);

}  // namespace ss
