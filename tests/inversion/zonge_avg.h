// A small reader of Zonge TEMAVG .AVG files for the tests, the accuracy study and the benchmarks,
// until the project's TEM readers land: the loop and ramp from the "$ TEM:" lines, the columns by
// the names of the header (Station, Time in ms, Magnitude in uV/A, RampAppRes in ohm.m), the
// magnitude turned into V/(A m^2) by the receiver area. Time is taken as measured from the end of
// the ramp (see the README's note on the Zonge time origin).
#pragma once

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/tem_sounding.h"

namespace ss::testing {

struct AvgStation {
  TemSounding sounding;
  std::vector<double> ramp_app_res;  // ohm.m, as the file gives it
};

// The stations of an .AVG file in the order they first appear; empty when it cannot be read.
inline std::vector<AvgStation> ReadZongeAvg(const std::string& path) {
  std::ifstream in(path);
  std::vector<AvgStation> out;
  std::map<std::string, std::size_t> index;
  TemSetup setup;
  double rx_area = 1;
  std::vector<std::string> names;
  std::string line;
  auto number_after = [](const std::string& l, const std::string& key, double& v) {
    const auto at = l.find(key);
    if (at == std::string::npos) return false;
    std::istringstream(l.substr(at + key.size())) >> v;
    return true;
  };
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("$", 0) == 0) {
      double v = 0;
      if (number_after(line, "TXramp=", v)) setup.ramp = v * 1e-6;
      if (number_after(line, "TXdx=", v)) setup.size = v;
      if (number_after(line, "RXarea=", v)) rx_area = v;
      continue;
    }
    if (line.rfind("\\", 0) == 0 || line.find_first_not_of(" \t") == std::string::npos) continue;
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string x; words >> x;) w.push_back(x);
    if (names.empty()) {
      if (std::find(w.begin(), w.end(), "RampAppRes") != w.end()) names = w;
      continue;
    }
    if (w.size() < names.size()) continue;
    auto col = [&](const char* name) -> const std::string& {
      return w[static_cast<std::size_t>(std::find(names.begin(), names.end(), name) -
                                        names.begin())];
    };
    const std::string station = col("Station");
    auto [it, fresh] = index.try_emplace(station, out.size());
    if (fresh) {
      out.emplace_back();
      out.back().sounding.station = station;
      out.back().sounding.source = path;
      out.back().sounding.setup = setup;
      out.back().sounding.setup.shape = LoopShape::kSquare;
    }
    AvgStation& s = out[it->second];
    s.sounding.time.push_back(std::stod(col("Time")) * 1e-3);
    s.sounding.dbdt.push_back(std::stod(col("Magnitude")) * 1e-6 / rx_area);
    s.ramp_app_res.push_back(std::stod(col("RampAppRes")));
  }
  return out;
}

}  // namespace ss::testing
