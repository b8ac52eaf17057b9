// "Tidy EDI": the blocks found by keyword are written back in the positional layout.
#include "io/edi_tidy.h"

#include <algorithm>
#include <memory>
#include <numeric>
#include <string_view>

#include "core/numconv.h"
#include "io/edi_reader.h"
#include "io/edi_standard.h"

namespace ss {

namespace {

enum class Role { kFreq, kRotation, kImpedance, kVariance };

struct Column {
  const char* keyword;
  Role role;
  int component;  // 0..3 for Zxx, Zxy, Zyx, Zyy; -1 for the frequency and the rotation
};

// The fourteen blocks in the order "Get MT  tensor" reads them.
constexpr int kColumns = 14;
constexpr Column kLayout[kColumns] = {
    {"FREQ", Role::kFreq, -1},     {"ZROT", Role::kRotation, -1},   {"ZXXR", Role::kImpedance, 0},
    {"ZXXI", Role::kImpedance, 0}, {"ZXX.VAR", Role::kVariance, 0}, {"ZXYR", Role::kImpedance, 1},
    {"ZXYI", Role::kImpedance, 1}, {"ZXY.VAR", Role::kVariance, 1}, {"ZYXR", Role::kImpedance, 2},
    {"ZYXI", Role::kImpedance, 2}, {"ZYX.VAR", Role::kVariance, 2}, {"ZYYR", Role::kImpedance, 3},
    {"ZYYI", Role::kImpedance, 3}, {"ZYY.VAR", Role::kVariance, 3},
};
const char* const kComponentNames[4] = {"ZXX", "ZXY", "ZYX", "ZYY"};

// Values per line, as the corrected blocks are written.
constexpr std::size_t kValuesPerLine = 7;
constexpr std::size_t kMinField = 12;

std::string Quote(std::string_view word) {
  return "\"" + std::string(word) + "\"";
}

std::string JoinNames(const std::vector<std::string>& names) {
  std::string s;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) s += ", ";
    s += names[i];
  }
  return s;
}

std::string_view StripCr(std::string_view line) {
  while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

std::string NoImpedanceMessage(const EdiFile& file) {
  bool spectra = file.HasSection("=SPECTRASECT");
  bool rho_phase = false;
  for (const auto& b : file.blocks) {
    spectra = spectra || b.keyword == "SPECTRA";
    rho_phase = rho_phase || StartsWith(b.keyword, "RHO") || StartsWith(b.keyword, "PHS");
  }
  if (spectra) {
    return " Cannot tidy: the file holds only spectra (>SPECTRA blocks), no impedances; export it "
           "as impedances (>ZXXR ... >ZYYI blocks) first";
  }
  if (rho_phase) {
    return " Cannot tidy: the file holds only apparent resistivity and phase blocks (>RHOXY, "
           ">PHSXY ...), no impedances; they cannot be rebuilt from these";
  }
  if (file.blocks.empty()) return " Cannot tidy: no data blocks found; is this an EDI file?";
  return " Cannot tidy: no impedance blocks (>ZXXR ... >ZYYI) in this file";
}

// Writes words right-aligned in fields as wide as the widest word plus two blanks, so that every
// line begins with a blank and the reader never runs two lines' words together.
void AppendValueLines(const std::vector<std::string_view>& words, TextLines& out) {
  std::size_t width = kMinField;
  for (auto w : words) width = std::max(width, w.size() + 2);
  for (std::size_t i = 0; i < words.size(); i += kValuesPerLine) {
    std::string line;
    line.reserve(width * kValuesPerLine);
    const std::size_t last = std::min(words.size(), i + kValuesPerLine);
    for (std::size_t j = i; j < last; ++j)
      line.append(width - words[j].size(), ' ').append(words[j]);
    out.push_back(std::move(line));
  }
}

// A head line holding an NFREQ= option becomes "NFREQ= n" with the line's indentation; the rest
// of the line, when there is any, stays on a line of its own before it.
void AppendCountLine(std::string_view line, const std::string& count, TextLines& out) {
  line = StripCr(line);
  const std::size_t indent = line.find_first_not_of(" \t");
  const std::string prefix(line.substr(0, indent == std::string_view::npos ? 0 : indent));
  for (const auto& o : ParseEdiOptions(line)) {
    if (o.key != "NFREQ") continue;
    std::string rest(line.substr(0, o.begin));
    rest.erase(rest.find_last_not_of(" \t,") + 1);  // all of it when it is only blanks
    std::string_view after = line.substr(o.end);
    after.remove_prefix(std::min(after.size(), after.find_first_not_of(" \t,")));
    if (!after.empty()) {
      rest = rest.empty() ? prefix : rest + " ";
      rest += after;
    }
    if (!rest.empty()) out.push_back(std::move(rest));
    break;
  }
  out.push_back(prefix + "NFREQ= " + count);
}

std::string Plural(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string Report(const TidiedEdi& t, const std::string& empty_word) {
  std::string r = " Tidied: " + Plural(t.rows, "frequency", "frequencies");
  if (t.rotation_added) r += ", no rotation block (0 used)";
  if (t.variances_added.size() == 4) {
    r += ", no variance blocks (0 used)";
  } else if (!t.variances_added.empty()) {
    r += ", no " + JoinNames(t.variances_added) +
         (t.variances_added.size() == 1 ? " block" : " blocks") + " (0 used)";
  }
  if (t.dropped > 0) r += ", " + Plural(t.dropped, "row", "rows") + " with missing values left out";
  if (t.variances_replaced > 0) {
    r += ", " + Plural(t.variances_replaced, "NaN/INF variance", "NaN/INF variances") +
         " written as " + empty_word;
  }
  if (t.reordered) r += ", rows reordered";
  if (t.count_line_added) r += ", NFREQ= line added";
  return r;
}

}  // namespace

std::optional<std::string> TidyEdi(const TextLines& lines, TidiedEdi& out) {
  out = TidiedEdi{};
  if (lines.empty()) return std::string("(no EDI file is loaded ?)");
  const EdiFile file = ParseEdi(lines);

  const EdiBlock* blocks[kColumns];
  bool any_impedance = false;
  std::vector<std::string> absent;
  for (int k = 0; k < kColumns; ++k) {
    const Column& c = kLayout[k];
    if (file.CountOf(c.keyword) > 1) {
      return std::string(" Cannot tidy: the file has more than one >") + c.keyword + " block";
    }
    blocks[k] = file.Find(c.keyword);
    if (c.role == Role::kImpedance) {
      any_impedance = any_impedance || blocks[k] != nullptr;
      if (blocks[k] == nullptr) absent.push_back(std::string(">") + c.keyword);
    }
  }
  if (!any_impedance) return NoImpedanceMessage(file);
  const EdiBlock* freq = blocks[0];
  if (freq == nullptr) return std::string(" Cannot tidy: no >FREQ block");
  if (!absent.empty()) {
    return " Cannot tidy: no " + JoinNames(absent) + (absent.size() == 1 ? " block" : " blocks");
  }

  // The frequency count: the section's NFREQ=, else the >FREQ header's NFREQ= or "//n", else
  // the number of frequencies.
  std::int32_t n = 0;
  std::string said;
  std::string nfreq_word = file.nfreq_word;
  const EdiOption* header_nfreq = freq->Option("NFREQ");
  if (nfreq_word.empty() && header_nfreq != nullptr) nfreq_word = header_nfreq->value;
  if (!nfreq_word.empty()) {
    if (!StrToInt32(nfreq_word, n)) {
      return " Cannot tidy: NFREQ=" + nfreq_word + " is not a number of frequencies";
    }
    said = "NFREQ= says " + std::to_string(n);
  } else if (freq->count) {
    n = *freq->count;
    said = ">FREQ // says " + std::to_string(n);
  } else {
    n = static_cast<std::int32_t>(freq->values.size());
    said = ">FREQ holds " + std::to_string(n);
  }
  if (n <= 0) return " Cannot tidy: " + said + ", no frequencies";
  for (int k = 0; k < kColumns; ++k) {
    if (blocks[k] == nullptr || blocks[k]->values.size() == static_cast<std::size_t>(n)) continue;
    return std::string(" Cannot tidy: block >") + kLayout[k].keyword + " holds " +
           std::to_string(blocks[k]->values.size()) + " values, but " + said;
  }

  // Rows: a missing frequency, rotation angle or impedance value leaves the row out; a variance
  // that is NaN or INF is written as the file's EMPTY value.
  const std::string empty_word = file.empty_word.empty() ? "1.0E32" : file.empty_word;
  std::vector<double> frequency(n, 0.0);
  std::vector<int> kept;
  kept.reserve(n);
  bool all_missing[6] = {true, true, true, true, true, true};  // freq, rotation, four components
  for (int i = 0; i < n; ++i) {
    bool complete = true;
    bool missing[6] = {};
    for (int k = 0; k < kColumns; ++k) {
      if (blocks[k] == nullptr) continue;
      const std::string& word = blocks[k]->values[i];
      double v = 0;
      const EdiValueKind kind = ClassifyEdiValue(word, file.empty, v);
      if (kind == EdiValueKind::kNotANumber) {
        return std::string(" Cannot tidy: block >") + kLayout[k].keyword + ", value " +
               std::to_string(i + 1) + " " + Quote(word) + " is not a number";
      }
      if (k == 0) frequency[i] = v;
      if (kind == EdiValueKind::kMissing && kLayout[k].role != Role::kVariance) {
        complete = false;
        missing[k < 2 ? k : 2 + kLayout[k].component] = true;
      }
    }
    for (int m = 0; m < 6; ++m) all_missing[m] = all_missing[m] && missing[m];
    if (complete) kept.push_back(i);
  }
  if (kept.empty()) {
    std::vector<std::string> names;
    const char* labels[6] = {"FREQ", "ZROT", "ZXX", "ZXY", "ZYX", "ZYY"};
    for (int m = 0; m < 6; ++m) {
      if (all_missing[m]) names.push_back(labels[m]);
    }
    if (names.empty()) return std::string(" Cannot tidy: every frequency has a missing value");
    return " Cannot tidy: no frequency has all four impedance components; " + JoinNames(names) +
           (names.size() == 1 ? " holds" : " hold") + " only missing values";
  }
  if (kept.size() > static_cast<std::size_t>(kMaxRows)) {
    return " Cannot tidy: " + std::to_string(kept.size()) +
           " frequencies, more than the 150 this program reads";
  }
  out.dropped = n - static_cast<int>(kept.size());
  out.rows = static_cast<int>(kept.size());
  auto decreasing = [&frequency](int a, int b) { return frequency[a] > frequency[b]; };
  out.reordered = !std::is_sorted(kept.begin(), kept.end(), decreasing);
  std::stable_sort(kept.begin(), kept.end(), decreasing);

  // The head, with its count lines.
  const std::string count = std::to_string(out.rows);
  std::size_t next_count_line = 0;
  for (std::size_t i = 0; i < file.head_end; ++i) {
    if (next_count_line < file.nfreq_lines.size() && file.nfreq_lines[next_count_line] == i) {
      AppendCountLine(lines[i], count, out.lines);
      ++next_count_line;
    } else {
      out.lines.emplace_back(StripCr(lines[i]));
    }
  }
  if (file.nfreq_lines.empty()) {
    out.lines.push_back("NFREQ= " + count);
    out.count_line_added = true;
  }

  // The fourteen blocks.
  std::vector<std::string_view> words;
  words.reserve(kept.size());
  for (int k = 0; k < kColumns; ++k) {
    const Column& c = kLayout[k];
    if (c.role == Role::kFreq) out.lines.push_back(">!****FREQUENCIES****!");
    if (c.role == Role::kRotation) out.lines.push_back(">!****IMPEDANCE ROTATION ANGLES****!");
    if (k == 2) out.lines.push_back(">!****IMPEDANCES****!");
    std::string header = std::string(">") + c.keyword;
    if (c.role == Role::kImpedance || c.role == Role::kVariance) header += " ROT=ZROT";
    out.lines.push_back(header + " //" + count);
    words.clear();
    if (blocks[k] == nullptr) {
      words.assign(kept.size(), "0");
      if (c.role == Role::kRotation) out.rotation_added = true;
      if (c.role == Role::kVariance) out.variances_added.push_back(c.keyword);
    } else {
      for (int i : kept) {
        std::string_view w = blocks[k]->values[i];
        double v = 0;
        if (c.role == Role::kVariance && !StrToDouble(w, v)) {
          w = empty_word;
          ++out.variances_replaced;
        }
        words.push_back(w);
      }
    }
    AppendValueLines(words, out.lines);
  }

  // The other blocks and whatever lies between them, in file order.
  std::vector<bool> consumed(file.end_line - file.head_end, false);
  for (int k = 0; k < kColumns; ++k) {
    if (blocks[k] == nullptr) continue;
    for (std::size_t i = blocks[k]->first; i < blocks[k]->end; ++i)
      consumed[i - file.head_end] = true;
  }
  for (std::size_t i = file.head_end; i < file.end_line; ++i) {
    if (!consumed[i - file.head_end]) out.lines.emplace_back(StripCr(lines[i]));
  }
  out.lines.push_back(">END");
  out.report = Report(out, empty_word);

  // The text must read back with as many rows as were written.
  auto scratch = std::make_unique<EdiScratch>();
  if (auto error = ReadEdiImpedances(out.lines, *scratch)) {
    return " Cannot tidy: the tidied text does not read back: " + *error;
  }
  if (scratch->nfreq != out.rows) {
    return " Cannot tidy: the tidied text reads back " + std::to_string(scratch->nfreq) +
           " frequencies, not " + count + ": another line of the head begins with NFREQ=";
  }
  return std::nullopt;
}

}  // namespace ss
