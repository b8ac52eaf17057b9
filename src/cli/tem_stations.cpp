// Reading and inverting the TEM stations of a run.
#include "cli/tem_stations.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

#include "io/tem/avg_transients.h"
#include "io/tem/tem_file_kind.h"
#include "io/tem/transient_text.h"

namespace ss {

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
  const bool usable = std::any_of(out.stations.begin(), out.stations.end(),
                                  [](const TemStation& s) { return s.refused.empty(); });
  if (!usable) {
    return "no station of the file can be used: " + out.stations.front().sounding.station + ": " +
           out.stations.front().refused;
  }
  return std::nullopt;
}

void InvertStations(TemData& data, const std::vector<std::size_t>& which,
                    const TemInversionOptions& options) {
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t k = next++; k < which.size(); k = next++) {
      TemStation& s = data.stations[which[k]];
      if (!s.refused.empty() || s.inversion) continue;
      TemInversionResult result;
      if (auto error = InvertTem(s.sounding, options, result)) {
        s.inversion_error = *error;
      } else {
        s.inversion = std::move(result);
      }
    }
  };
  const std::size_t threads =
      std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, which.size());
  std::vector<std::thread> pool;
  for (std::size_t t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
  for (std::thread& t : pool) t.join();
}

std::string InversionSummary(const TemInversionResult& r, const TemInversionOptions& options) {
  char text[160];
  const std::string kind = options.kind == TemInversionKind::kSmooth
                               ? "smooth inversion"
                               : std::to_string(options.few_layers) + "-layer inversion";
  std::snprintf(text, sizeof text,
                "%s, chi^2/N %.3g after %d iterations, depth of investigation %.0f m", kind.c_str(),
                r.chi2, r.iterations, r.doi);
  return text;
}

}  // namespace ss
