// Every TEM reader and the recognition of TEM files on any text: the apparent resistivity forms
// (TEMIX text, two columns, Zonge AVG), the transients of a Zonge AVG file with its .mde file and
// our transient text. The input is the file, then, after NUL bytes, the text of a .mde file and the
// station, base frequency and component asked for. A .mde file read gives units above 0 and a loop
// that is a number. An accepted sounding holds only finite values, times above 0 and increasing,
// and our transient text written from it reads back to the same values; so does the text written
// from a sounding made of the input's bytes.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "io/tem/avg_transients.h"
#include "io/tem/tem_file_kind.h"
#include "io/tem/tem_reference.h"
#include "io/tem/transient_text.h"

namespace {

using ss::fuzz::Check;

bool Finite(const std::vector<double>& v) {
  for (double x : v) {
    if (!std::isfinite(x)) return false;
  }
  return true;
}

bool Increasing(const std::vector<double>& v) {
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (!(v[i] > 0) || (i > 0 && !(v[i] > v[i - 1]))) return false;
  }
  return true;
}

bool Finite(const std::optional<double>& v) {
  return !v || std::isfinite(*v);
}

void CheckSounding(const ss::TemSounding& s, const std::string& reader) {
  Check(!s.time.empty() && s.dbdt.size() == s.time.size() &&
            (s.error.empty() || s.error.size() == s.time.size()),
        reader + ": a value per gate");
  Check(Increasing(s.time), reader + ": times above 0 and increasing");
  Check(Finite(s.time) && Finite(s.dbdt) && Finite(s.error), reader + ": finite values");
  for (double e : s.error) Check(e > 0, reader + ": errors above 0");
  const ss::TemSetup& t = s.setup;
  Check(t.size > 0 && std::isfinite(t.size) && t.ramp >= 0 && std::isfinite(t.ramp) &&
            std::isfinite(t.rx_x) && std::isfinite(t.rx_y),
        reader + ": the loop, ramp and receiver");
  Check(Finite(s.lat) && Finite(s.lon) && Finite(s.x) && Finite(s.y), reader + ": coordinates");

  std::string text;
  const auto written = ss::WriteTransientText(s, text);
  Check(!written, reader + ": the writer refuses an accepted sounding: " + written.value_or(""));
  ss::TemSounding back;
  const auto read = ss::ReadTransientText(ss::SplitLines(text), back);
  Check(!read, reader + ": the written text does not read back: " + read.value_or(""));
  Check(back.station == s.station && back.setup.shape == t.shape && back.setup.size == t.size &&
            back.setup.ramp == t.ramp && back.setup.rx_x == t.rx_x && back.setup.rx_y == t.rx_y,
        reader + ": the header reads back");
  Check(back.time == s.time && back.dbdt == s.dbdt && back.error == s.error,
        reader + ": the rows read back");
  Check(back.lat == s.lat && back.lon == s.lon && back.x == s.x && back.y == s.y,
        reader + ": the coordinates read back");
}

// The input's bytes read as doubles make a sounding: whatever the writer writes of it reads back
// the same, for values no text would give (subnormals, the largest doubles, -0).
void WriterOnValues(const std::uint8_t* data, std::size_t size) {
  std::vector<double> v(size / sizeof(double));
  if (!v.empty()) std::memcpy(v.data(), data, v.size() * sizeof(double));
  for (double& x : v) {
    if (!std::isfinite(x)) x = 1;
  }
  if (v.size() < 8) return;
  ss::TemSounding s;
  s.setup = {v[0] < 0 ? ss::LoopShape::kCircle : ss::LoopShape::kSquare, std::fabs(v[0]),
             std::fabs(v[1]), v[2], v[3]};
  s.lat = std::fmod(v[4], 90);
  s.x = v[5];
  const bool errors = v[6] > 0;
  for (std::size_t i = 7; i + 2 < v.size(); i += 3) {
    const double t = std::fabs(v[i]);
    if (!s.time.empty() && !(t > s.time.back())) continue;
    s.time.push_back(t);
    s.dbdt.push_back(v[i + 1]);
    if (errors) s.error.push_back(std::fabs(v[i + 2]));
  }
  std::string text;
  if (ss::WriteTransientText(s, text)) return;
  CheckSounding(s, "values written");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ss;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (parts.size() < 4) {
    const std::size_t nul = input.find('\0', start);
    if (nul == std::string_view::npos) break;
    parts.push_back(input.substr(start, nul - start));
    start = nul + 1;
  }
  parts.push_back(input.substr(start));
  parts.resize(5);
  const TextLines lines = SplitLines(parts[0]);
  const TextLines mde = SplitLines(parts[1]);
  const AvgChoice choice{std::string(parts[2]), std::string(parts[3]), std::string(parts[4])};

  (void)TemFileKindName(RecognizeTemFile(lines));

  ZongeMode mode;
  if (!ReadZongeMode(mde, mode)) {
    Check(std::isfinite(mode.units.time) && mode.units.time > 0 && std::isfinite(mode.units.dbdt) &&
              mode.units.dbdt > 0,
          ".mde file: units that are no positive numbers");
    Check(Finite(mode.tx_dx) && Finite(mode.tx_dy) && Finite(mode.tx_area),
          ".mde file: a loop that is no number");
  }

  TemReference ref;
  if (!ReadTemReference(lines, choice, ref, mde)) {
    Check(!ref.period.empty() && ref.rho.size() == ref.period.size(), "reference: a rho per time");
    Check(Increasing(ref.period) && Finite(ref.period), "reference: periods above 0, increasing");
    Check(Finite(ref.rho), "reference: finite resistivities");
    for (double r : ref.rho) Check(r > 0, "reference: resistivities above 0");
  }

  TemSounding s;
  if (!ReadTransientText(lines, s)) CheckSounding(s, "transient text");
  std::vector<std::string> notes;
  if (!ReadAvgTransients(lines, mde, choice, s, notes)) CheckSounding(s, "Zonge AVG");
  std::vector<AvgStationRead> all;
  if (!ReadAllAvgTransients(lines, mde, choice, all, notes)) {
    for (const auto& station : all) {
      Check(station.sounding.has_value() != !station.refused.empty(),
            "every station: read or refused");
      if (station.sounding) CheckSounding(*station.sounding, "Zonge AVG, every station");
    }
  }
  if (!ReadTemTransients(lines, mde, choice, s, notes)) CheckSounding(s, "any transients");
  WriterOnValues(data, size);
  return 0;
}
