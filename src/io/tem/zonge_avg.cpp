// The table of a Zonge TEMAVG .AVG file, its stations and rows, and the units of its .mde file.
#include "io/tem/zonge_avg.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

#include "core/numconv.h"
#include "io/tem/tem_words.h"

namespace ss {

namespace {

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return Lower(x) == Lower(y); });
}

bool StartsNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && SameNoCase(text.substr(0, prefix.size()), prefix);
}

std::string_view Trim(std::string_view s) {
  const std::size_t first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

bool Contains(const std::vector<std::string_view>& words, std::string_view name) {
  return std::any_of(words.begin(), words.end(),
                     [name](std::string_view w) { return SameNoCase(w, name); });
}

std::string Quoted(std::string_view s) {
  return "\"" + std::string(s) + "\"";
}

// What a line of the file is: a row, or a line the table skips.
enum class LineKind { kBlank, kComment, kHeader, kRow };

LineKind Kind(std::string_view line) {
  const std::string_view t = Trim(line);
  if (t.empty()) return LineKind::kBlank;
  if (t[0] == '\\') return LineKind::kComment;
  if (t[0] == '$') return LineKind::kHeader;
  return LineKind::kRow;
}

// A length or an area with its unit word (empty: Zonge's unit, m or m^2) into m or m^2.
bool ToMetres(double value, std::string_view unit, int power, double& out) {
  constexpr double kFoot = 0.3048;
  double scale = 0;
  if (unit.empty() || SameNoCase(unit, power == 1 ? "m" : "m^2") ||
      (power == 2 && SameNoCase(unit, "m2"))) {
    scale = 1;
  } else if (SameNoCase(unit, power == 1 ? "ft" : "ft^2") ||
             (power == 2 && SameNoCase(unit, "ft2"))) {
    scale = power == 1 ? kFoot : kFoot * kFoot;
  } else {
    return false;
  }
  out = value * scale;
  return std::isfinite(out);
}

// A time unit (msec, usec, sec and their short forms): seconds per unit.
bool TimeUnit(std::string_view unit, double& seconds) {
  const std::string_view micro_sign = "\xC2\xB5", greek_mu = "\xCE\xBC";
  std::string u(unit);
  for (std::string_view mu : {micro_sign, greek_mu}) {
    if (std::string_view(u).substr(0, mu.size()) == mu) u = "u" + u.substr(mu.size());
  }
  for (const auto& [name, value] : {std::pair<std::string_view, double>{"s", 1},
                                    {"sec", 1},
                                    {"ms", 1e-3},
                                    {"msec", 1e-3},
                                    {"us", 1e-6},
                                    {"usec", 1e-6},
                                    {"ns", 1e-9},
                                    {"nsec", 1e-9}}) {
    if (SameNoCase(u, name)) {
      seconds = value;
      return true;
    }
  }
  return false;
}

// A unit of dB/dt as the .mde file writes it: a voltage (nV, uV, mV, V), optionally per ampere
// and per m^2 in any of the usual spellings (uV/A, uV/Am^2, uV/(A*m2), nV/A/m^2, uV).
bool DbdtUnit(std::string_view text, AvgUnits& units) {
  std::string u;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::string_view rest = text.substr(i);
    if (rest.substr(0, 2) == "\xC2\xB5" || rest.substr(0, 2) == "\xCE\xBC") {
      u += 'u';
      ++i;
    } else if (rest.substr(0, 2) == "\xC2\xB7") {
      ++i;  // a middle dot
    } else if (std::string_view(" \t()*^.-").find(text[i]) == std::string_view::npos) {
      u += text[i];
    }
  }
  double scale = 1;
  std::size_t at = 0;
  if (!u.empty() && std::string_view("nuUm").find(u[0]) != std::string_view::npos) {
    scale = u[0] == 'n' ? 1e-9 : u[0] == 'm' ? 1e-3 : 1e-6;
    at = 1;
  }
  if (at >= u.size() || Lower(u[at]) != 'v') return false;
  std::string per;
  for (char c : u.substr(at + 1)) per += Lower(c);
  struct Form {
    std::string_view text;
    bool ampere, area;
  };
  for (const Form& f : {Form{"", false, false}, Form{"/a", true, false}, Form{"/am2", true, true},
                        Form{"/a/m2", true, true}, Form{"/m2/a", true, true},
                        Form{"/m2a", true, true}, Form{"/m2", false, true}}) {
    if (per == f.text) {
      units.dbdt = scale;
      units.per_ampere = f.ampere;
      units.per_area = f.area;
      units.dbdt_text = std::string(Trim(text));
      return true;
    }
  }
  return false;
}

// Reads one "$ TEM: Key= value unit" line into setup; false when a value cannot be read.
bool ReadSetupLine(std::string_view line, AvgSetup& setup) {
  std::string_view t = Trim(Trim(line).substr(1));
  if (!StartsNoCase(t, "TEM:")) return true;
  t = Trim(t.substr(4));
  const std::size_t eq = t.find('=');
  if (eq == std::string_view::npos) return true;
  const std::string_view key = Trim(t.substr(0, eq)), value = Trim(t.substr(eq + 1));
  if (SameNoCase(key, "Array")) {
    setup.array = std::string(value);
    return true;
  }
  struct Field {
    std::string_view key;
    std::optional<double>* target;
    int power;  // 1: a length, 2: an area, 0: a time
  };
  const Field fields[] = {{"TXdx", &setup.tx_dx, 1},
                          {"TXdy", &setup.tx_dy, 1},
                          {"TXarea", &setup.tx_area, 2},
                          {"RXarea", &setup.rx_area, 2},
                          {"TXramp", &setup.ramp, 0}};
  for (const Field& f : fields) {
    if (!SameNoCase(key, f.key)) continue;
    const auto words = BlankWords(value);
    if (words.empty() || words.size() > 2) return false;
    if (words[0] == "*") return true;  // not given
    double v = 0, seconds = 1e-6;      // a ramp without its unit is in us, as Zonge writes it
    if (!StrToDouble(words[0], v)) return false;
    const std::string_view unit = words.size() == 2 ? words[1] : std::string_view();
    if (f.power == 0) {
      if (!unit.empty() && !TimeUnit(unit, seconds)) return false;
      v *= seconds;
    } else if (!ToMetres(v, unit, f.power, v)) {
      return false;
    }
    *f.target = v;
  }
  return true;
}

// Stations by name: the numbers in one map, other names in another.
class StationIndex {
 public:
  std::size_t Find(std::string_view name) const {
    double v = 0;
    if (StrToDouble(name, v)) {
      const auto it = numbers_.find(v);
      return it == numbers_.end() ? kNone : it->second;
    }
    const auto it = names_.find(name);
    return it == names_.end() ? kNone : it->second;
  }
  void Add(std::string_view name, std::size_t index) {
    double v = 0;
    if (StrToDouble(name, v)) {
      numbers_.emplace(v, index);
    } else {
      names_.emplace(std::string(name), index);
    }
  }
  static constexpr std::size_t kNone = AvgStation::kNone;

 private:
  std::map<double, std::size_t> numbers_;
  std::map<std::string, std::size_t, std::less<>> names_;
};

std::string StationList(const AvgTable& table) {
  std::string list;
  for (const auto& s : table.stations) list += (list.empty() ? "" : ", ") + s.name;
  return list;
}

}  // namespace

std::size_t AvgTable::Column(std::string_view name) const {
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (SameNoCase(columns[i], name)) return i;
  }
  return columns.size();
}

bool IsAvgHeader(std::string_view line) {
  const auto words = BlankWords(line);
  if (words.empty() || words[0][0] == '\\' || words[0][0] == '$') return false;
  return Contains(words, "Station") && Contains(words, "Time") &&
         (Contains(words, "Magnitude") || Contains(words, "RampAppRes"));
}

std::optional<std::string> ReadAvgTable(const TextLines& lines, AvgTable& out) {
  out = AvgTable{};
  std::size_t header = lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = ReaderLine(lines, i);
    if (Kind(line) == LineKind::kHeader && !out.setup.error && !ReadSetupLine(line, out.setup)) {
      out.setup.error = "line " + std::to_string(i + 1) + " holds a set-up value that is not a " +
                        "number with its unit: " + std::string(Trim(line));
    }
    if (header == lines.size() && Kind(line) == LineKind::kRow && IsAvgHeader(line)) {
      header = i;
      for (std::string_view w : BlankWords(line)) out.columns.emplace_back(w);
    }
  }
  if (header == lines.size()) {
    return std::string("no column header naming Station, Time and Magnitude or RampAppRes");
  }
  out.header = header;
  const std::size_t c_station = out.Column("Station");
  StationIndex index;
  for (std::size_t i = header + 1; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    if (Kind(line) != LineKind::kRow) continue;
    const auto words = BlankWords(line);
    if (IsAvgHeader(line)) {
      if (std::equal(words.begin(), words.end(), out.columns.begin(), out.columns.end())) continue;
      return "line " + std::to_string(i + 1) + " is a second column header that names other " +
             "columns than line " + std::to_string(header + 1);
    }
    if (words.size() != out.columns.size()) out.odd_rows.push_back(i);
    if (words.size() <= c_station) {
      out.unplaced.push_back(i);
      continue;
    }
    std::size_t s = index.Find(words[c_station]);
    if (s == StationIndex::kNone) {
      s = out.stations.size();
      index.Add(words[c_station], s);
      out.stations.push_back(AvgStation{std::string(words[c_station]), {}});
    }
    AvgStation& station = out.stations[s];
    station.rows.push_back(i);
    if (words.size() != out.columns.size() && station.odd_row == AvgStation::kNone) {
      station.odd_row = i;
      station.odd_words = words.size();
    }
  }
  return std::nullopt;
}

std::optional<std::string> FindAvgStation(const TextLines& lines, const AvgTable& table,
                                          const std::string& name, std::size_t& index) {
  if (table.stations.empty()) return std::string("no rows under the column header");
  if (name.empty()) {
    if (table.stations.size() > 1) {
      return "the file holds " + std::to_string(table.stations.size()) + " stations (" +
             StationList(table) + "); choose one with --tem-station";
    }
    index = 0;
    return std::nullopt;
  }
  for (std::size_t s = 0; s < table.stations.size(); ++s) {
    if (SameNumberOrText(table.stations[s].name, name)) {
      index = s;
      return std::nullopt;
    }
  }
  // A row a word short before its Station column names the station in another column, and its
  // station is not to be found: the rows whose word count is not the header's may be the cause.
  std::string odd;
  if (!table.odd_rows.empty()) {
    const std::size_t i = table.odd_rows.front();
    odd = "; line " + std::to_string(i + 1) + " holds " +
          std::to_string(BlankWords(lines[i]).size()) + " words where the column header (line " +
          std::to_string(table.header + 1) + ") names " + std::to_string(table.columns.size());
    if (table.odd_rows.size() > 1) {
      odd += ", and " + std::to_string(table.odd_rows.size() - 1) + " more rows";
    }
  }
  return "no station " + name + " in the file (" + StationList(table) + ")" + odd;
}

std::optional<std::string> SelectAvgRows(const TextLines& lines, const AvgTable& table,
                                         std::size_t station, const AvgChoice& choice,
                                         AvgSelection& out, std::vector<std::string>& notes) {
  out = AvgSelection{};
  const AvgStation& st = table.stations[station];
  const std::string name = "station " + st.name;
  if (st.odd_row != AvgStation::kNone) {
    return "line " + std::to_string(st.odd_row + 1) + " (" + name + ") holds " +
           std::to_string(st.odd_words) + " words where the column header (line " +
           std::to_string(table.header + 1) + ") names " + std::to_string(table.columns.size());
  }
  const std::size_t c_freq = table.Column("Freq"), c_cmp = table.Column("Cmp"),
                    c_skp = table.Column("skp"), n = table.columns.size();
  if (!choice.frequency.empty() && c_freq == n) {
    return "the file has no Freq column to choose " + choice.frequency + " Hz from";
  }
  if (!choice.component.empty() && c_cmp == n) {
    return "the file has no Cmp column to choose " + choice.component + " from";
  }
  struct Group {
    std::string_view freq, cmp;
    std::vector<std::size_t> rows;
  };
  std::vector<Group> groups;
  std::vector<std::size_t> masked;
  for (std::size_t i : st.rows) {
    const auto words = BlankWords(lines[i]);
    double skp = 1;
    if (c_skp < n && StrToDouble(words[c_skp], skp) && skp == 0) {
      masked.push_back(i + 1);
      continue;
    }
    const std::string_view freq = c_freq < n ? words[c_freq] : "";
    const std::string_view cmp = c_cmp < n ? words[c_cmp] : "";
    auto g = std::find_if(groups.begin(), groups.end(), [&](const Group& x) {
      return SameNumberOrText(x.freq, freq) && SameNoCase(x.cmp, cmp);
    });
    if (g == groups.end()) g = groups.insert(groups.end(), Group{freq, cmp, {}});
    g->rows.push_back(i);
  }
  if (!masked.empty()) {
    notes.push_back(name + ": " + LineList(masked) + " masked (skp 0), left out");
  }
  // "16 Hz, Cmp Hz": a group's base frequency and component, as far as the file has them.
  auto label = [&](const Group& g) {
    std::string text;
    if (c_freq < n) text += std::string(g.freq) + " Hz";
    if (c_cmp < n) text += (text.empty() ? "Cmp " : ", Cmp ") + std::string(g.cmp);
    return text;
  };
  std::string all;
  for (const Group& g : groups) all += (all.empty() ? "" : "; ") + label(g);
  std::vector<const Group*> chosen;
  for (const Group& g : groups) {
    if (!choice.frequency.empty() && !SameNumberOrText(g.freq, choice.frequency)) continue;
    if (!choice.component.empty() && !SameNoCase(g.cmp, choice.component)) continue;
    chosen.push_back(&g);
  }
  if (groups.empty()) return name + " has no rows that are not masked (skp 0)";
  if (chosen.empty()) {
    std::string asked;
    if (!choice.frequency.empty()) asked += " at " + choice.frequency + " Hz";
    if (!choice.component.empty()) asked += " of Cmp " + choice.component;
    return name + " has no rows" + asked + " (it has " + all + ")";
  }
  std::stable_sort(chosen.begin(), chosen.end(),
                   [](const Group* a, const Group* b) { return a->rows.size() > b->rows.size(); });
  if (chosen.size() > 1) {
    std::string list;
    for (const Group* g : chosen) {
      list +=
          (list.empty() ? "" : "; ") + label(*g) + " (" + std::to_string(g->rows.size()) + " rows)";
    }
    if (chosen[1]->rows.size() == chosen[0]->rows.size()) {
      return name + " holds rows of " + std::to_string(chosen.size()) +
             " base frequencies or components, none with the most rows: " + list +
             "; choose a frequency or component";
    }
    notes.push_back(name + " holds rows of " + std::to_string(chosen.size()) +
                    " base frequencies or components (" + list + "); read the " +
                    std::to_string(chosen[0]->rows.size()) + " rows of " + label(*chosen[0]) +
                    ", the most; choose another by its frequency or component");
  }
  out.label = groups.size() > 1 ? name + ", " + label(*chosen[0]) : name;
  out.rows = chosen[0]->rows;
  return std::nullopt;
}

bool AvgNumber(const std::vector<std::string_view>& words, std::size_t c, double& value,
               bool& missing) {
  missing = words[c] == "*";
  return !missing && StrToDouble(words[c], value);
}

std::optional<std::string> ReadZongeMode(const TextLines& mde, ZongeMode& out) {
  out = ZongeMode{};
  double foot_or_metre = 1;  // m per Unit.Length
  struct Pending {
    std::size_t line;
    std::string_view value;
    bool area;
  };
  std::vector<Pending> loop;  // Tx.Length and Tx.Area, converted once Unit.Length is known
  for (std::size_t i = 0; i < mde.size(); ++i) {
    const std::string_view line = Trim(ReaderLine(mde, i));
    if (line.empty() || line[0] != '$') continue;
    const std::string_view t = Trim(line.substr(1));
    const std::size_t eq = t.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view key = Trim(t.substr(0, eq)), value = Trim(t.substr(eq + 1));
    const std::string bad = "line " + std::to_string(i + 1) +
                            " of the .mde file: " + std::string(key) + " = " + Quoted(value) +
                            " is not ";
    if (SameNoCase(key, "Unit.Time")) {
      if (!TimeUnit(value, out.units.time)) return bad + "a unit of time (msec, usec, sec)";
      out.units.time_text = std::string(value);
    } else if (SameNoCase(key, "Unit.dBdt")) {
      if (!DbdtUnit(value, out.units)) {
        return bad + "a unit of dB/dt (uV/A, mV/A, nV/A or V/A, each with or without /m^2)";
      }
    } else if (SameNoCase(key, "Unit.Length")) {
      if (!ToMetres(1, value, 1, foot_or_metre)) return bad + "a unit of length (m, ft)";
    } else if (SameNoCase(key, "Tx.Length") || SameNoCase(key, "Tx.Area")) {
      loop.push_back({i, value, SameNoCase(key, "Tx.Area")});
    }
  }
  for (const Pending& p : loop) {
    const auto words = BlankWords(p.value);
    const std::string bad = "line " + std::to_string(p.line + 1) +
                            " of the .mde file: " + Quoted(p.value) + " is not " +
                            (p.area ? "an area" : "one or two lengths") + " with its unit";
    if (words.empty() || words.size() > 2) return bad;
    const std::string_view unit = words.size() == 2 ? words[1] : std::string_view();
    const double unit_scale = unit.empty() ? foot_or_metre : 1;
    std::vector<double> values;
    std::string_view numbers = words[0];
    for (;;) {
      const std::size_t comma = numbers.find(',');
      double v = 0;
      if (!StrToDouble(numbers.substr(0, comma), v) ||
          !ToMetres(v * (p.area ? unit_scale * unit_scale : unit_scale), unit, p.area ? 2 : 1, v)) {
        return bad;
      }
      values.push_back(v);
      if (comma == std::string_view::npos) break;
      numbers = numbers.substr(comma + 1);
    }
    if (p.area) {
      if (values.size() != 1) return bad;
      out.tx_area = values[0];
    } else {
      if (values.size() > 2) return bad;
      out.tx_dx = values[0];
      out.tx_dy = values.back();
    }
  }
  return std::nullopt;
}

std::string ZongeModeFileFor(const std::string& avg_path) {
  namespace fs = std::filesystem;
  for (const char* extension : {".mde", ".MDE"}) {
    std::error_code error;
    const fs::path path = fs::path(avg_path).replace_extension(extension);
    if (fs::is_regular_file(path, error)) return path.string();
  }
  return {};
}

}  // namespace ss
