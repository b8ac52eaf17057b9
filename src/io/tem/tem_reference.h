// TEM data as the reference of a static shift correction: apparent resistivity against the
// equivalent MT period (the transient time in ms divided by 194), from the three forms field
// data comes in.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "io/tem/zonge_avg.h"
#include "io/text_lines.h"

namespace ss {

struct TemReference {
  std::vector<double> period;  // s, increasing
  std::vector<double> rho;     // ohm.m, positive
  std::string form;            // "TEMIX", "two columns", "Zonge AVG station 100."
  // What a caller may print: rows left out or read once, the base frequency read...
  std::vector<std::string> notes;
};

// Reads TEM data in any of its forms, told apart by their text (RecognizeTemFile):
// - TEMIX data text, as "Get Temix data" reads it (a "<DATA>" line);
// - Zonge TEMAVG .AVG files: the Time and RampAppRes columns, found by the header's names, of the
//   station, base frequency and component choice names (see AvgChoice and SelectAvgRows); a file
//   with several stations and no station named is refused with the list of names; rows of other
//   stations are not looked at; mde holds the lines of the .mde file beside it (its Unit.Time),
//   empty when there is none;
// - plain text of two columns, time in ms and apparent resistivity in ohm.m, "#" comments; words
//   are separated by blanks and TABs, or by commas at their ends ("0.5, 20") or in a line of one
//   word ("0.5,20"); a comma within a number ("1,23 45,6") is refused, naming the line, since
//   decimal commas are not read.
// TEMIX text and two columns hold one sounding and name no station: a station, base frequency or
// component asked of them is refused. A layered model and our text of transients are refused as
// what they are. Rows whose time or
// resistivity is not positive, or is "*" in a Zonge file, are left out with a note; a time given
// twice with the same resistivity is read once with a note, with different ones it is refused
// naming the time; the rest are ordered by period. A byte-order mark before the first line is
// skipped. Fails with a message (naming the line where there is one) when no row remains or a word
// is not a number.
std::optional<std::string> ReadTemReference(const TextLines& lines, const AvgChoice& choice,
                                            TemReference& out, const TextLines& mde = {});

// Loads the file at path (and the .mde file beside a Zonge AVG file) and reads it as
// ReadTemReference does.
std::optional<std::string> LoadTemReference(const std::string& path, const AvgChoice& choice,
                                            TemReference& out);

}  // namespace ss
