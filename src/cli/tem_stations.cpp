// Reading and inverting the TEM stations of a run.
#include "cli/tem_stations.h"

#include <algorithm>

#include "core/number_text.h"
#include "io/tem/avg_transients.h"
#include "io/tem/tem_file_kind.h"
#include "io/tem/transient_text.h"

namespace ss {

// Reads a run's TEM file into a list of stations, then inverts chosen ones in one batch.
// LoadTemData fills TemData and marks each station that cannot be used with a reason in refused.
// InvertStations works on that same TemData by index, skips refused stations, and stores a result
// or an error in each of the others, which also marks them as done for later calls.
std::optional<std::string> LoadTemData(const std::string& path, const AvgChoice& choice,
                                       TemData& out) {
  out = TemData{};
  out.path = path;
  TextLines lines, mde;
  if (auto error = LoadTemFiles(path, lines, mde)) return error;
  if (RecognizeTemFile(lines) == TemFileKind::kZongeAvg && choice.station.empty()) {
    std::vector<AvgStationRead> read;
    if (auto error = ReadAllAvgTransients(lines, mde, choice, read, out.notes)) return error;
    for (AvgStationRead& r : read) {
      TemStation s;
      // The name is set first so that a station refused without a sounding can still be named in
      // messages; a sounding, when there is one, replaces it whole.
      s.sounding.station = r.station;
      if (r.sounding) s.sounding = std::move(*r.sounding);
      s.refused = std::move(r.refused);
      s.notes = std::move(r.notes);
      out.stations.push_back(std::move(s));
    }
  } else {
    TemStation s;
    if (auto error = ReadTemTransients(lines, mde, choice, s.sounding, s.notes)) return error;
    out.stations.push_back(std::move(s));
  }
  for (TemStation& s : out.stations) s.path = path;
  // Some refused stations are allowed: the load fails only when none is left, and the message then
  // gives the first station's reason.
  const bool usable = std::any_of(out.stations.begin(), out.stations.end(),
                                  [](const TemStation& s) { return s.refused.empty(); });
  if (!usable) {
    return "no station of the file can be used: " + out.stations.front().sounding.station + ": " +
           out.stations.front().refused;
  }
  return std::nullopt;
}

void InvertStations(TemData& data, const std::vector<std::size_t>& which,
                    const TemInversionOptions& options, unsigned threads) {
  std::vector<std::size_t> todo;
  std::vector<TemSounding> soundings;
  for (const std::size_t k : which) {
    const TemStation& s = data.stations[k];
    if (!s.refused.empty() || s.inversion || !s.inversion_error.empty()) continue;
    if (std::find(todo.begin(), todo.end(), k) != todo.end()) continue;
    todo.push_back(k);
    soundings.push_back(s.sounding);
  }
  std::vector<TemInversionOutcome> outcomes = InvertTemMany(soundings, options, threads);
  for (std::size_t i = 0; i < todo.size(); ++i) {
    TemStation& s = data.stations[todo[i]];
    if (outcomes[i].error) {
      s.inversion_error = std::move(*outcomes[i].error);
    } else {
      s.inversion = std::move(outcomes[i].result);
    }
  }
}

}  // namespace ss
