// TEM data in its three forms as a reference curve.
#include "io/tem/tem_reference.h"

#include <algorithm>
#include <numeric>
#include <string_view>

#include "core/numconv.h"
#include "core/tokenize.h"
#include "io/temix_reader.h"

namespace ss {

namespace {

std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  ForEachWord(line, [&words](std::string_view w) {
    words.push_back(w);
    return true;
  });
  return words;
}

bool SameStation(std::string_view a, std::string_view b) {
  double x = 0, y = 0;
  if (StrToDouble(a, x) && StrToDouble(b, y)) return x == y;
  return a == b;
}

// Adds a row in ms and ohm.m when both are positive.
void AddRow(double time_ms, double rho, TemReference& out) {
  if (!(time_ms > 0) || !(rho > 0)) return;
  out.period.push_back(time_ms / static_cast<double>(kTemixTimeToPeriod));
  out.rho.push_back(rho);
}

std::optional<std::string> ReadAvg(const TextLines& lines, std::size_t header,
                                   const std::string& station, TemReference& out) {
  const auto names = Words(lines[header]);
  auto column = [&names](std::string_view name) {
    const auto it = std::find(names.begin(), names.end(), name);
    return it == names.end() ? names.size() : static_cast<std::size_t>(it - names.begin());
  };
  const std::size_t c_station = column("Station"), c_time = column("Time"),
                    c_rho = column("RampAppRes");
  std::vector<std::string> stations;
  struct Row {
    std::string_view station;
    double time, rho;
  };
  std::vector<Row> rows;
  for (std::size_t i = header + 1; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos || line[first] == '\\' || line[first] == '$') continue;
    const auto words = Words(line);
    if (words.size() < names.size()) continue;
    Row r{words[c_station], 0, 0};
    if (!StrToDouble(words[c_time], r.time) || !StrToDouble(words[c_rho], r.rho)) {
      return " TEM data: line " + std::to_string(i + 1) + " holds a time or resistivity that is " +
             "not a number";
    }
    if (std::none_of(stations.begin(), stations.end(),
                     [&r](const std::string& s) { return s == r.station; })) {
      stations.emplace_back(r.station);
    }
    rows.push_back(r);
  }
  if (stations.empty()) return std::string(" TEM data: no rows under the column header");
  std::string chosen = station;
  if (chosen.empty()) {
    if (stations.size() > 1) {
      std::string list;
      for (const auto& s : stations) list += (list.empty() ? "" : ", ") + s;
      return " TEM data: the file holds " + std::to_string(stations.size()) + " stations (" + list +
             "); choose one with --tem-station";
    }
    chosen = stations.front();
  }
  for (const Row& r : rows) {
    if (SameStation(r.station, chosen)) AddRow(r.time, r.rho, out);
  }
  const auto found =
      std::find_if(stations.begin(), stations.end(),
                   [&chosen](const std::string& s) { return SameStation(s, chosen); });
  if (found == stations.end()) {
    std::string list;
    for (const auto& s : stations) list += (list.empty() ? "" : ", ") + s;
    return " TEM data: no station " + chosen + " in the file (" + list + ")";
  }
  out.form = "Zonge AVG station " + *found;
  return std::nullopt;
}

std::optional<std::string> ReadColumns(const TextLines& lines, TemReference& out) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    line = line.substr(0, line.find('#'));
    const auto words = Words(line);
    if (words.empty()) continue;
    double time = 0, rho = 0;
    if (words.size() < 2 || !StrToDouble(words[0], time) || !StrToDouble(words[1], rho)) {
      return " TEM data: line " + std::to_string(i + 1) +
             " is not a time in ms and an apparent resistivity";
    }
    AddRow(time, rho, out);
  }
  out.form = "two columns";
  return std::nullopt;
}

}  // namespace

std::optional<std::string> ReadTemReference(const TextLines& lines, const std::string& station,
                                            TemReference& out) {
  out = TemReference{};
  if (lines.empty()) return std::string(" TEM data: the file is empty");
  std::optional<std::string> error;
  std::size_t avg_header = lines.size();
  bool temix = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto words = Words(lines[i]);
    if (words.empty()) continue;
    if (words[0] == "<DATA>") temix = true;
    if (std::find(words.begin(), words.end(), "RampAppRes") != words.end() &&
        std::find(words.begin(), words.end(), "Station") != words.end() &&
        std::find(words.begin(), words.end(), "Time") != words.end()) {
      avg_header = i;
      break;
    }
  }
  if (avg_header < lines.size()) {
    error = ReadAvg(lines, avg_header, station, out);
  } else if (temix) {
    TemixData data;
    if (auto e = ReadTemixData(lines, data)) return " TEM data:" + *e;
    for (int i = 1; i <= data.rows; ++i) {
      const double period = data.period[static_cast<std::size_t>(i)];
      const double rho = data.resistivity[static_cast<std::size_t>(i)];
      if (!(period > 0) || !(rho > 0)) continue;
      out.period.push_back(period);  // as "Get Temix data" computes it
      out.rho.push_back(rho);
    }
    out.form = "TEMIX";
  } else {
    error = ReadColumns(lines, out);
  }
  if (error) return error;
  if (out.period.empty())
    return std::string(" TEM data: no row with a positive time and resistivity");
  // By period.
  std::vector<std::size_t> order(out.period.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&out](std::size_t a, std::size_t b) { return out.period[a] < out.period[b]; });
  TemReference sorted;
  sorted.form = out.form;
  for (std::size_t k : order) {
    sorted.period.push_back(out.period[k]);
    sorted.rho.push_back(out.rho[k]);
  }
  out = std::move(sorted);
  return std::nullopt;
}

}  // namespace ss
