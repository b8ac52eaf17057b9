// TEM data as the reference of a static shift correction: apparent resistivity against the
// equivalent MT period (the transient time in ms divided by 194), from the three forms field
// data comes in.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "io/text_lines.h"

namespace ss {

struct TemReference {
  std::vector<double> period;  // s, increasing
  std::vector<double> rho;     // ohm.m, positive
  std::string form;            // "TEMIX", "two columns", "Zonge AVG station 100."
};

// Reads TEM data in any of its forms, told apart by their text:
// - TEMIX data text, as "Get Temix data" reads it (a "<DATA>" line);
// - Zonge TEMAVG .AVG files (a column header naming Station, Time and RampAppRes): the rows of
//   one station, the one named by station (compared as numbers when both are numbers); a file
//   with several stations and no station named is refused with the list of names;
// - plain text of two columns, time in ms and apparent resistivity in ohm.m, "#" comments.
// Rows whose time or resistivity is not positive are left out; the rest are ordered by period.
// Fails with a message (beginning with a blank) when no row remains or a word is not a number.
std::optional<std::string> ReadTemReference(const TextLines& lines, const std::string& station,
                                            TemReference& out);

}  // namespace ss
