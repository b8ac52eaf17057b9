// Zonge TEMAVG transients into TemSoundings.
//
// What the columns measure, as Zonge writes them and as TEM100.AVG (Zonge TEMAVG 7.77, in-loop
// 360 m x 360 m, TXramp 450 us, RXarea 10000 m^2, uV/A and msec in its .mde file) confirms:
// - Time is the gate's centre measured from the end of the turn-off ramp. With that origin, the
//   file's RampAppRes is, to its 4 or 5 digits, the resistivity of the half-space whose in-loop
//   response to a 450 us linear ramp (at the centre of a circular loop of the same area) gives
//   Magnitude / RXarea at Time, from 0.12 ms to the last gate; measured from the start of the
//   ramp instead, the late gates would give 10 to 20% more.
// - Magnitude is the receiver's voltage per ampere of current (uV/A here), not per m^2 of its
//   area: divided by RXarea, it is -dBz/dt per ampere. It is signed; the late gates' negative
//   values are noise and are kept as read.
// - %Mag is not read: it is 0.0 on 1251 of the file's 1275 rows and grows to 18 at the late gates
//   of the one station where it is not, so it is no error of the value that we could state
//   (perhaps a scatter over stacked records, 0 for a single record).
#include "io/tem/avg_transients.h"

#include <cmath>
#include <tuple>

#include "core/ascii_case.h"
#include "io/tem/tem_words.h"
#include "io/tem/zonge_mde.h"

namespace ss {

namespace {

// What every station of a file shares: its table, units, loop, ramp and receiver area.
struct AvgFile {
  AvgTable table;
  AvgUnits units;
  TemSetup setup;
  double rx_area = 0;  // m^2; used only when Magnitude is not per m^2
  std::size_t c_time = 0, c_magnitude = 0, c_amps = 0;
};

std::optional<std::string> OpenFile(const TextLines& avg, const TextLines& mde, AvgFile& file,
                                    std::vector<std::string>& notes) {
  if (auto e = ReadAvgTable(avg, file.table)) return e;
  const AvgTable& t = file.table;
  const std::size_t n = t.columns.size();
  file.c_time = t.Column("Time");
  file.c_magnitude = t.Column("Magnitude");
  file.c_amps = t.Column("Amps");
  if (file.c_magnitude == n) {
    return "the column header (line " + std::to_string(t.header + 1) +
           ") names no Magnitude column: the file holds no transients";
  }
  if (t.setup.error) return *t.setup.error;
  if (!t.unplaced.empty()) {
    notes.push_back(LineList(t.unplaced) + ": too short to hold a Station word, left out");
  }
  ZongeMode mode;
  if (auto e = ReadZongeMode(mde, mode)) return e;
  file.units = mode.units;
  if (mde.empty()) {
    notes.push_back(
        "no .mde file beside it: Time read in msec, Magnitude in uV/A and lengths without their "
        "unit in m, Zonge's defaults");
  }
  if (!file.units.per_ampere && file.c_amps == n) {
    return "Magnitude is in " + file.units.dbdt_text +
           ", not per ampere, and the file has no Amps column to divide it by";
  }

  const std::string_view array = TrimBlanks(t.setup.array);
  if (array.empty()) {
    notes.push_back(
        "no \"$ TEM: Array=\" line: read as an in-loop sounding, the receiver at "
        "the loop's centre");
  } else if (!ContainsNoCase(array, "in loop") && !ContainsNoCase(array, "central")) {
    return "the array is \"" + std::string(array) +
           "\": only in-loop (central loop) soundings are read, since the file does not say "
           "where else the receiver lies";
  }

  // The loop: the header's sides, else its area, else the .mde file's. A length of the header
  // without its unit word is in the .mde file's unit of length.
  const AvgSetup& s = t.setup;
  const double unit = mode.units.length;
  const auto metres = [unit](const std::optional<AvgLength>& v, bool area) {
    return v ? std::optional<double>(v->Metres(unit, area)) : std::nullopt;
  };
  std::optional<double> dx = metres(s.tx_dx, false), dy = metres(s.tx_dy, false),
                        area = metres(s.tx_area, true);
  const std::optional<double> rx_area = metres(s.rx_area, true);
  if (!(dx && dy) && !area) {
    dx = mode.tx_dx;
    dy = mode.tx_dy;
    area = mode.tx_area;
  }
  double side = 0;
  if (dx && dy) {
    if (std::fabs(*dx - *dy) > 1e-6 * std::fmax(std::fabs(*dx), std::fabs(*dy))) {
      return "the loop is a rectangle of " + GeneralText(*dx, 6) + " m x " + GeneralText(*dy, 6) +
             " m: only square and circular loops are read";
    }
    side = *dx;
  } else if (area) {
    side = std::sqrt(*area);
  } else {
    return "no loop size: the header has no TXdx and TXdy or TXarea, and no .mde file gives "
           "Tx.Length or Tx.Area";
  }
  if (!(side > 0) || !std::isfinite(side)) {
    return "the loop's side of " + GeneralText(side, 6) + " m is not a length";
  }
  file.setup.shape = LoopShape::kSquare;
  file.setup.size = side;
  if (!s.ramp) {
    notes.push_back("no \"$ TEM: TXramp=\" line: read as an abrupt turn-off (ramp 0)");
  } else if (!(*s.ramp >= 0) || !std::isfinite(*s.ramp)) {
    return "the ramp of " + GeneralText(*s.ramp, 6) + " s is not a length of time";
  } else {
    file.setup.ramp = *s.ramp;
  }
  if (!file.units.per_area) {
    if (!rx_area) {
      return "no \"$ TEM: RXarea=\" line: Magnitude in " + file.units.dbdt_text +
             " needs the receiver's area";
    }
    if (!(*rx_area > 0) || !std::isfinite(*rx_area)) {
      return "the receiver's area of " + GeneralText(*rx_area, 6) + " m^2 is not an area";
    }
    file.rx_area = *rx_area;
  }
  return std::nullopt;
}

std::optional<std::string> ReadStation(const TextLines& avg, const AvgFile& file,
                                       std::size_t station, const AvgChoice& choice,
                                       TemSounding& out, std::vector<std::string>& notes) {
  AvgSelection sel;
  if (auto e = SelectAvgRows(avg, file.table, station, choice, sel, notes)) return e;
  const AvgTable& t = file.table;
  std::vector<TimedRow> rows;
  std::vector<std::size_t> missing, early;
  for (std::size_t i : sel.rows) {
    const auto words = BlankWords(avg[i]);
    const std::string line = "line " + std::to_string(i + 1);
    double time = 0, value = 0, amps = 1;
    bool gone = false;
    for (const auto& [c, v, name] : {std::tuple{file.c_time, &time, "Time"},
                                     std::tuple{file.c_magnitude, &value, "Magnitude"}}) {
      bool absent = false;
      if (AvgNumber(words, c, *v, absent)) continue;
      if (!absent)
        return line + ": the " + name + " \"" + std::string(words[c]) + "\" is not a number" +
               DecimalCommaHint(words[c]);
      gone = true;
    }
    if (gone) {
      missing.push_back(i + 1);
      continue;
    }
    time *= file.units.time;
    if (!(time > 0)) {
      early.push_back(i + 1);
      continue;
    }
    value *= file.units.dbdt;
    if (!file.units.per_ampere) {
      bool absent = false;
      if (!AvgNumber(words, file.c_amps, amps, absent) || !(amps > 0)) {
        return line + ": the current \"" + std::string(words[file.c_amps]) +
               "\" is not a number of amperes above 0" + DecimalCommaHint(words[file.c_amps]);
      }
      value /= amps;
    }
    if (!file.units.per_area) value /= file.rx_area;
    if (!std::isfinite(time) || !std::isfinite(value)) {
      return line + ": the time or value is beyond the range of numbers";
    }
    rows.push_back({time, value, i + 1});
  }
  if (!missing.empty()) {
    notes.push_back(sel.label + ": " + LineList(missing) +
                    " with no Time or Magnitude (\"*\"), left out");
  }
  if (!early.empty()) {
    notes.push_back(sel.label + ": " + LineList(early) +
                    " at or before the end of the ramp, left out");
  }
  if (auto e = OrderByTime(rows, 1 / file.units.time, file.units.time_text, "values of Magnitude",
                           notes)) {
    return sel.label + ": " + *e;
  }
  if (rows.empty()) return sel.label + ": no gate left to read";
  TemSounding s;
  s.station = t.stations[station].name;
  s.source = "Zonge AVG " + sel.label;
  s.setup = file.setup;
  for (const TimedRow& r : rows) {
    s.time.push_back(r.time);
    s.dbdt.push_back(r.value);
  }
  out = std::move(s);
  return std::nullopt;
}

}  // namespace

std::optional<std::string> ReadAvgTransients(const TextLines& avg, const TextLines& mde,
                                             const AvgChoice& choice, TemSounding& out,
                                             std::vector<std::string>& notes) {
  AvgFile file;
  if (auto e = OpenFile(avg, mde, file, notes)) return e;
  std::size_t station = 0;
  if (auto e = FindAvgStation(avg, file.table, choice.station, station)) return e;
  return ReadStation(avg, file, station, choice, out, notes);
}

std::optional<std::string> ReadAllAvgTransients(const TextLines& avg, const TextLines& mde,
                                                const AvgChoice& choice,
                                                std::vector<AvgStationRead>& out,
                                                std::vector<std::string>& notes) {
  out.clear();
  AvgFile file;
  if (auto e = OpenFile(avg, mde, file, notes)) return e;
  if (file.table.stations.empty()) return std::string("no rows under the column header");
  for (std::size_t s = 0; s < file.table.stations.size(); ++s) {
    AvgStationRead read;
    read.station = file.table.stations[s].name;
    TemSounding sounding;
    if (auto e = ReadStation(avg, file, s, choice, sounding, read.notes)) {
      read.refused = *e;
    } else {
      read.sounding = std::move(sounding);
    }
    out.push_back(std::move(read));
  }
  return std::nullopt;
}

}  // namespace ss
