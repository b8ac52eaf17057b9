// The TEM transients of a run of correct or tem-invert: the file read once, each station it holds
// inverted once, the stations inverted side by side (InvertTemMany).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/tem_sounding.h"
#include "inversion/tem_inversion.h"
#include "io/tem/zonge_avg.h"

namespace ss {

struct TemStation {
  std::string path;  // the file it was read from
  TemSounding sounding;
  std::vector<std::string> notes;  // what the reader said of it
  std::string refused;             // why it cannot be used, when it cannot
  std::optional<TemInversionResult> inversion;
  std::string inversion_error;  // why the inversion failed, when it did
};

struct TemData {
  std::string path;
  std::vector<TemStation> stations;
  std::vector<std::string> notes;  // what holds for the whole file
};

// Reads the transients of the file at path (our transient text, or a Zonge AVG file with the
// .mde file beside it): the station choice names, or every station of the file when it names
// none. Fails with the message that stops the reading (naming the file's line), or when the
// file holds no usable station.
std::optional<std::string> LoadTemData(const std::string& path, const AvgChoice& choice,
                                       TemData& out);

// Inverts the stations listed (indices into data.stations, in any order; a station listed twice,
// or inverted already, is inverted once) by InvertTemMany on threads threads (0: every core); each
// station's inversion or error is set. The results do not depend on the number of threads.
void InvertStations(TemData& data, const std::vector<std::size_t>& which,
                    const TemInversionOptions& options, unsigned threads = 0);

}  // namespace ss
