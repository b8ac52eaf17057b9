// The table of a Zonge TEMAVG .AVG file, its stations and rows.
#include "io/tem/zonge_avg.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "core/ascii_case.h"
#include "core/numconv.h"
#include "io/tem/tem_words.h"
#include "io/tem/zonge_mde.h"

namespace ss {

namespace {

// Header names are matched without regard to case, the same way AvgTable::Column looks them up.
bool Contains(const std::vector<std::string_view>& words, std::string_view name) {
  return std::any_of(words.begin(), words.end(),
                     [name](std::string_view w) { return SameNoCase(w, name); });
}

// What a line of the file is: a row, or a line the table skips.
enum class LineKind { kBlank, kComment, kHeader, kRow };

// The first character after any blanks decides. A line of kind kRow is not yet known to hold data:
// the column header is of that kind too.
LineKind Kind(std::string_view line) {
  const std::string_view t = TrimBlanks(line);
  if (t.empty()) return LineKind::kBlank;
  if (t[0] == '\\') return LineKind::kComment;
  if (t[0] == '$') return LineKind::kHeader;
  return LineKind::kRow;
}

// The words of a line up to one that begins with "#".
std::vector<std::string_view> WordsBeforeComment(std::string_view line) {
  auto words = BlankWords(line);
  const auto hash =
      std::find_if(words.begin(), words.end(), [](std::string_view w) { return w[0] == '#'; });
  // Without a "#" word, hash is end() and nothing is erased. BlankWords gives no empty words, so
  // w[0] exists.
  words.erase(hash, words.end());
  return words;
}

// The "$ TEM:" keys read: the 1-based line and the value of each, by its name in lower case.
using SetupKeys = std::map<std::string, std::pair<std::size_t, std::string>>;

// Reads the "$ TEM: Key= value unit" line at index into setup; a message when a value cannot be
// read or the key was given before with another value (which one holds is not for us to guess).
std::optional<std::string> ReadSetupLine(const TextLines& lines, std::size_t index, SetupKeys& seen,
                                         AvgSetup& setup) {
  // The line must be of kind kHeader: the first character cut off below is its "$".
  const std::string_view line = ReaderLine(lines, index);
  std::string_view t = TrimBlanks(TrimBlanks(line).substr(1));
  // Other "$" lines, and "TEM:" lines without "=", are passed over without a message.
  if (!StartsWithNoCase(t, "TEM:")) return std::nullopt;
  t = TrimBlanks(t.substr(4));
  const std::size_t eq = t.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  const std::string_view key = TrimBlanks(t.substr(0, eq)), value = TrimBlanks(t.substr(eq + 1));
  const std::string at = "line " + std::to_string(index + 1);
  // try_emplace leaves an earlier entry in place, so first is either the new entry or the one the
  // key had before. Keys the code has no use for are remembered too, so a contradiction in one of
  // those is also an error.
  const auto [first, added] =
      seen.try_emplace(LowerCase(key), std::pair{index + 1, std::string(value)});
  if (!added) {
    // Values are compared as text: "100 m" given again is accepted, but "100. m" after it counts
    // as a second value.
    if (first->second.second == value) return std::nullopt;  // the same again
    return at + " gives \"" + std::string(key) + "=\" a second value (line " +
           std::to_string(first->second.first) + " gives " + first->second.second + ")";
  }
  if (SameNoCase(key, "Array")) {
    setup.array = std::string(value);
    return std::nullopt;
  }
  // Ties a key to the member it fills. A null length marks the ramp, which is kept in seconds
  // rather than as an AvgLength; area makes the unit count squared.
  struct Field {
    std::string_view key;
    std::optional<AvgLength>* length;  // or the ramp
    bool area;
  };
  const Field fields[] = {{"TXdx", &setup.tx_dx, false},
                          {"TXdy", &setup.tx_dy, false},
                          {"TXarea", &setup.tx_area, true},
                          {"RXarea", &setup.rx_area, true},
                          {"TXramp", nullptr, false}};
  for (const Field& f : fields) {
    if (!SameNoCase(key, f.key)) continue;
    const std::string bad = at + " holds a set-up value that is not a number with its unit: " +
                            std::string(TrimBlanks(line));
    const auto words = BlankWords(value);
    if (words.empty() || words.size() > 2) return bad;
    // Leaves the member unset, so a value not given can be told from one of 0.
    if (words[0] == "*") return std::nullopt;  // not given
    // TimeUnitSeconds replaces this default when a unit is written. Without one, 450 becomes 450 *
    // 1e-6 = 4.5e-4 s.
    double v = 0, seconds = 1e-6;  // a ramp without its unit is in us, as Zonge writes it
    if (!StrToDouble(words[0], v)) return bad;
    const std::string_view unit = words.size() == 2 ? words[1] : std::string_view();
    if (f.length == nullptr) {
      if (!unit.empty() && !TimeUnitSeconds(unit, seconds)) return bad;
      setup.ramp = v * seconds;
    } else if (unit.empty()) {
      *f.length = AvgLength{v, true};
    } else {
      // The 2 or 1 passed along is the power of the unit, so that an area is converted by the
      // square of what a length is.
      AvgLength length;
      if (!InMetres(v, unit, f.area ? 2 : 1, length.value)) return bad;
      *f.length = length;
    }
  }
  return std::nullopt;
}

// Stations by name: the numbers in one map, other names in another.
class StationIndex {
 public:
  // Numbers are looked up by value, so "100", "100." and "1e2" lead to one station. This is the
  // rule of SameNumberOrText, without comparing each row's name with all stations so far.
  std::size_t Find(std::string_view name) const {
    double v = 0;
    if (StrToDouble(name, v)) {
      const auto it = numbers_.find(v);
      return it == numbers_.end() ? kNone : it->second;
    }
    const auto it = names_.find(name);
    return it == names_.end() ? kNone : it->second;
  }
  // Must convert the name just as Find does, or a station could be added to one map and searched
  // in the other. An index already stored is not replaced.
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
  // std::less<> lets Find search with a string_view without building a string for each row.
  std::map<std::string, std::size_t, std::less<>> names_;
};

std::string StationList(const AvgTable& table) {
  std::vector<std::string> names;
  for (const auto& s : table.stations) names.push_back(s.name);
  return NameList(names);
}

}  // namespace

// A name that is not there gives columns.size(), which callers test for before using the result as
// an index. When a name occurs twice, the first column counts.
std::size_t AvgTable::Column(std::string_view name) const {
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (SameNoCase(columns[i], name)) return i;
  }
  return columns.size();
}

bool IsAvgHeader(std::string_view line) {
  const auto words = WordsBeforeComment(line);
  // The empty test comes first, since words[0] is read next. Comment and "$" lines are turned away
  // even if they happen to name all the columns.
  if (words.empty() || words[0][0] == '\\' || words[0][0] == '$') return false;
  return Contains(words, "Station") && Contains(words, "Time") &&
         (Contains(words, "Magnitude") || Contains(words, "RampAppRes"));
}

std::optional<std::string> ReadAvgTable(const TextLines& lines, AvgTable& out) {
  out = AvgTable{};
  // lines.size() stands for "no header yet"; the first header found is the one kept.
  std::size_t header = lines.size();
  SetupKeys keys;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = ReaderLine(lines, i);
    // "$" lines are read over the whole file, also below the column header. An error in them is
    // stored in the set-up instead of returned, so the rows can still be read by a caller with no
    // use for the set-up; no more set-up lines are read after it.
    if (Kind(line) == LineKind::kHeader && !out.setup.error) {
      out.setup.error = ReadSetupLine(lines, i, keys, out.setup);
    }
    if (header == lines.size() && Kind(line) == LineKind::kRow && IsAvgHeader(line)) {
      header = i;
      for (std::string_view w : WordsBeforeComment(line)) out.columns.emplace_back(w);
    }
  }
  if (header == lines.size()) {
    return std::string("no column header naming Station, Time and Magnitude or RampAppRes");
  }
  out.header = header;
  // Needs no test, since IsAvgHeader accepts no line without Station.
  const std::size_t c_station = out.Column("Station");
  StationIndex index;
  for (std::size_t i = header + 1; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    if (Kind(line) != LineKind::kRow) continue;
    if (IsAvgHeader(line)) {
      const auto words = WordsBeforeComment(line);
      // A header repeated word for word, as between blocks, is skipped. The words must match
      // exactly, including case; other columns would give the rows below another meaning.
      if (std::equal(words.begin(), words.end(), out.columns.begin(), out.columns.end())) continue;
      return "line " + std::to_string(i + 1) + " is a second column header that names other " +
             "columns than line " + std::to_string(header + 1);
    }
    const auto words = BlankWords(line);
    // A row of the wrong length is noted, not refused, so that damage in one station does not keep
    // the others from being read. SelectAvgRows refuses it once its station is chosen.
    if (words.size() != out.columns.size()) out.odd_rows.push_back(i);
    // A row too short to reach the Station column belongs to no station and is kept by its index
    // alone.
    if (words.size() <= c_station) {
      out.unplaced.push_back(i);
      continue;
    }
    std::size_t s = index.Find(words[c_station]);
    if (s == StationIndex::kNone) {
      // A new station goes at the end, so s is its index once it has been pushed, and the stations
      // stay in the order they first appear. Rows of one station need not be adjacent.
      s = out.stations.size();
      index.Add(words[c_station], s);
      out.stations.push_back(AvgStation{std::string(words[c_station]), {}});
    }
    AvgStation& station = out.stations[s];
    station.rows.push_back(i);
    // Only the first such row is kept, as the one the message will name.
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
    // A single station needs no name; with several, the message lists them and leaves the choice
    // to the user.
    if (table.stations.size() > 1) {
      return "the file holds " + std::to_string(table.stations.size()) + " stations (" +
             StationList(table) + "); " + std::string(kChooseOneStation);
    }
    index = 0;
    return std::nullopt;
  }
  for (std::size_t s = 0; s < table.stations.size(); ++s) {
    // Names are compared as numbers where both are, so asking for "100" finds "100.".
    if (SameNumberOrText(table.stations[s].name, name)) {
      index = s;
      return std::nullopt;
    }
  }
  // A row a word short before its Station column names the station in another column, and its
  // station is not to be found: the rows whose word count is not the header's may be the cause.
  std::string odd;
  if (!table.odd_rows.empty()) {
    // The first odd row is named with its word count and the others are only counted. It is a
    // possible cause, so it goes at the end of the message.
    const std::size_t i = table.odd_rows.front();
    odd = "; line " + std::to_string(i + 1) + " holds " +
          std::to_string(BlankWords(lines[i]).size()) + " words where the column header (line " +
          std::to_string(table.header + 1) + ") names " + std::to_string(table.columns.size());
    if (table.odd_rows.size() > 1) {
      odd += ", and " + std::to_string(table.odd_rows.size() - 1) + " more rows";
    }
  }
  // Station names written with a decimal comma ("100,5") are no numbers, and so not the number
  // asked for.
  std::string comma;
  for (const AvgStation& s : table.stations) {
    // Each name is tried with its commas as points: "100,5" becomes "100.5", and if that is the
    // station asked for, the message says how the file writes it.
    std::string point = s.name;
    for (char& c : point) c = c == ',' ? '.' : c;
    if (point != s.name && SameNumberOrText(point, name)) {
      comma = "; the file writes it \"" + s.name +
              "\", with a decimal comma, which is not read "
              "(write decimal points)";
      break;
    }
  }
  return "no station " + name + " in the file (" + StationList(table) + ")" + comma + odd;
}

std::optional<std::string> SelectAvgRows(const TextLines& lines, const AvgTable& table,
                                         std::size_t station, const AvgChoice& choice,
                                         AvgSelection& out, std::vector<std::string>& notes) {
  out = AvgSelection{};
  // station must be an index that FindAvgStation gave; it is not tested here.
  const AvgStation& st = table.stations[station];
  const std::string name = "station " + st.name;
  // Tested before any row is split: past this point each row has as many words as the header, so
  // the column indexes below n can be used on it directly.
  if (st.odd_row != AvgStation::kNone) {
    return "line " + std::to_string(st.odd_row + 1) + " (" + name + ") holds " +
           std::to_string(st.odd_words) + " words where the column header (line " +
           std::to_string(table.header + 1) + ") names " + std::to_string(table.columns.size());
  }
  const std::size_t c_freq = table.Column("Freq"), c_cmp = table.Column("Cmp"),
                    c_skp = table.Column("skp"), n = table.columns.size();
  // A choice the file cannot answer is refused rather than ignored, since the user would otherwise
  // take the rows for those asked for.
  if (!choice.frequency.empty() && c_freq == n) {
    return "the file has no Freq column to choose " + choice.frequency + " Hz from";
  }
  if (!choice.component.empty() && c_cmp == n) {
    return "the file has no Cmp column to choose " + choice.component + " from";
  }
  // The rows of one base frequency and component. The two names are views into lines, which has to
  // stay alive while the groups are in use.
  struct Group {
    std::string_view freq, cmp;
    std::vector<std::size_t> rows;
  };
  std::vector<Group> groups;
  std::vector<std::size_t> masked;
  for (std::size_t i : st.rows) {
    const auto words = BlankWords(lines[i]);
    // A row is masked only if skp reads as exactly 0; without the column, or with a word there
    // that is no number, the row is kept.
    double skp = 1;
    if (c_skp < n && StrToDouble(words[c_skp], skp) && skp == 0) {
      masked.push_back(i + 1);
      continue;
    }
    // A column the file lacks gives the same empty text for each row, so it does not split the
    // groups.
    const std::string_view freq = c_freq < n ? words[c_freq] : "";
    const std::string_view cmp = c_cmp < n ? words[c_cmp] : "";
    // "16" and "16." fall into one group, as do components that differ in case; the label shows
    // the spelling of the first row.
    auto g = std::find_if(groups.begin(), groups.end(), [&](const Group& x) {
      return SameNumberOrText(x.freq, freq) && SameNoCase(x.cmp, cmp);
    });
    // insert gives an iterator to the new group, so g is good even when the vector has moved its
    // elements.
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
  // Lists the groups before the choice is applied, so a choice that fits none can be answered with
  // what the station does have.
  std::string all;
  for (const Group& g : groups) all += (all.empty() ? "" : "; ") + label(g);
  // These point into groups, which must not grow from here on.
  std::vector<const Group*> chosen;
  for (const Group& g : groups) {
    if (!choice.frequency.empty() && !SameNumberOrText(g.freq, choice.frequency)) continue;
    if (!choice.component.empty() && !SameNoCase(g.cmp, choice.component)) continue;
    chosen.push_back(&g);
  }
  // Comes before the test of chosen, because with all rows masked chosen is empty too and the
  // message would blame the choice.
  if (groups.empty()) return name + " has no rows that are not masked (skp 0)";
  if (chosen.empty()) {
    std::string asked;
    if (!choice.frequency.empty()) asked += " at " + choice.frequency + " Hz";
    if (!choice.component.empty()) asked += " of Cmp " + choice.component;
    return name + " has no rows" + asked + " (it has " + all + ")";
  }
  // Puts the group with the most rows first, so comparing the first two is enough to find a tie.
  // Groups of 20, 31 and 20 rows give the one of 31 with a note; groups of 31, 31 and 20 are
  // refused, as neither of the first two stands out.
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
  // The group is named whenever the station has several, even if the choice left only one, so the
  // form shown to the user says which rows were read.
  out.label = groups.size() > 1 ? name + ", " + label(*chosen[0]) : name;
  // These are indexes into lines from 0, in file order; a caller adds 1 for a message.
  out.rows = chosen[0]->rows;
  return std::nullopt;
}

bool AvgNumber(const std::vector<std::string_view>& words, std::size_t c, double& value,
               bool& missing) {
  // c must be below words.size(). There are three outcomes: true with a number in value, false
  // with missing set for "*", and false with missing clear for a word that is no number.
  missing = words[c] == "*";
  return !missing && StrToDouble(words[c], value);
}

}  // namespace ss
