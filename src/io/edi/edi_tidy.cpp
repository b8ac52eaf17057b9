// "Tidy EDI": the blocks found by keyword are written back in the positional layout.
#include "io/edi/edi_tidy.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string_view>

#include "core/number_text.h"
#include "core/numconv.h"
#include "io/edi/edi_convert.h"
#include "io/edi/edi_document.h"
#include "io/edi/edi_format.h"
#include "io/edi/edi_reader.h"

namespace ss {

namespace {

// The role of each of the fourteen positional blocks.
bool IsVariance(int k) {
  return k >= 2 && (k - 2) % 3 == 2;
}
// What a missing value of positional block k takes away from its row: the frequency, the
// rotation angle, or one of the four components; by slot, and by name.
constexpr int kMissingSlots = 6;
constexpr std::array<const char*, kMissingSlots> kMissingLabels = {"FREQ", "ZROT", "ZXX",
                                                                   "ZXY",  "ZYX",  "ZYY"};
int MissingSlot(int k) {
  return k < 2 ? k : 2 + (k - 2) / 3;
}

std::string Quote(std::string_view word) {
  return "\"" + std::string(word) + "\"";
}

std::string JoinNames(const std::vector<std::string>& names, const char* separator = ", ") {
  std::string s;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) s += separator;
    s += names[i];
  }
  return s;
}

std::string NoImpedanceMessage(const EdiDocument& doc) {
  if (doc.blocks.empty()) return "Cannot tidy: no data blocks found; is this an EDI file?";
  return "Cannot tidy: no impedance blocks (>ZXXR ... >ZYYI), spectra, or resistivity and phase "
         "blocks in this file";
}

// The text of a head line outside its NFREQ= options, when it holds any: the line's beginning
// with its indentation, then each later piece, trimmed, after a blank.
std::optional<std::string> TextOutsideCounts(std::string_view line, const std::string& prefix) {
  std::string rest;
  const auto keep = [&rest, &prefix](std::string_view piece) {
    const std::size_t first = piece.find_first_not_of(" \t,");
    if (first == std::string_view::npos) return;
    piece = piece.substr(first, piece.find_last_not_of(" \t,") - first + 1);
    rest += rest.empty() ? prefix : std::string(" ");
    rest += piece;
  };
  std::size_t from = 0;
  bool found = false;
  for (const auto& o : ParseEdiOptions(line)) {
    if (o.key != "NFREQ") continue;
    if (found) {
      keep(line.substr(from, o.begin - from));
    } else {
      rest = line.substr(0, o.begin);
      rest.erase(rest.find_last_not_of(" \t,") + 1);  // all of it when it is only blanks
    }
    found = true;
    from = o.end;
  }
  if (!found) return std::nullopt;
  keep(line.substr(from));
  return rest;
}

// A head line holding an NFREQ= option becomes "NFREQ= n" with the line's indentation; the rest
// of the line, when there is any, stays on a line of its own before it. Every NFREQ= of the line
// goes (a line may hold more than one), so that the text tidy writes holds only its own count;
// so do those the pieces left make when joined ("NFREQ NFREQ==x" leaves "NFREQ =x", another
// NFREQ=, which goes too).
void AppendCountLine(std::string_view line, const std::string& count, TidiedEdi& tidied) {
  TextLines& out = tidied.lines;
  line = StripCr(line);
  const std::size_t indent = line.find_first_not_of(" \t");
  const std::string prefix(line.substr(0, indent == std::string_view::npos ? 0 : indent));
  std::optional<std::string> outside = TextOutsideCounts(line, prefix);
  if (outside) {
    // Each round takes away at least one "NFREQ=": this ends.
    while (auto again = TextOutsideCounts(*outside, prefix)) outside = std::move(again);
    std::string& rest = *outside;
    // On a line of its own, text beginning with ">" (after the blanks the document reader
    // skips, vertical tabs included) would read as a marker (">END" ends the file): it is left
    // out, and said so.
    const std::size_t first = rest.find_first_not_of(" \t\r\n\v\f");
    if (first != std::string::npos && rest[first] == '>') {
      tidied.head_text_left_out.push_back(rest.substr(first));
    } else if (!rest.empty()) {
      out.push_back(std::move(rest));
    }
  }
  out.push_back(prefix + "NFREQ= " + count);
}

std::string Plural(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string Report(const TidiedEdi& t, const std::string& empty_word) {
  std::string r = "Tidied: " + Plural(t.rows, "frequency", "frequencies");
  if (!t.converted_from.empty()) r += ", impedances computed from " + t.converted_from;
  if (!t.absent_components.empty()) {
    r += ", " + JoinNames(t.absent_components) +
         (t.absent_components.size() == 1 ? " is" : " are") +
         " missing from the file (written as " + empty_word + ")";
  }
  if (t.rotation_added) r += ", no rotation block (0 used)";
  if (t.variances_added.size() == 4) {
    r += ", no variance blocks (0 used)";
  } else if (!t.variances_added.empty()) {
    r += ", no " + JoinNames(t.variances_added) +
         (t.variances_added.size() == 1 ? " block" : " blocks") + " (0 used)";
  }
  if (!t.dropped.empty()) {
    std::vector<std::string> rows;
    for (const auto& d : t.dropped) rows.push_back(d.frequency + ": " + JoinNames(d.components));
    r += ", " + Plural(t.dropped.size(), "row", "rows") + " with missing values left out (" +
         JoinNames(rows, "; ") + ")";
  }
  if (!t.partial.empty()) {
    std::vector<std::string> rows;
    for (const auto& d : t.partial) rows.push_back(d.frequency + ": " + JoinNames(d.components));
    r += ", " + Plural(t.partial.size(), "row", "rows") +
         " kept with placeholders for missing components (" + JoinNames(rows, "; ") + ")";
  }
  if (t.variances_replaced > 0) {
    r += ", " +
         Plural(static_cast<std::size_t>(t.variances_replaced), "NaN/INF variance",
                "NaN/INF variances") +
         " written as " + empty_word;
  }
  if (t.reordered) r += ", rows reordered";
  if (t.count_line_added) r += ", NFREQ= line added";
  if (t.rotation_min != 0 || t.rotation_max != 0) {
    r += t.rotation_min == t.rotation_max ? ", rotation angles all " + NumberText(t.rotation_min)
                                          : ", rotation angles from " + NumberText(t.rotation_min) +
                                                " to " + NumberText(t.rotation_max);
  }
  if (!t.left_out_unsafe.empty()) {
    r += ", left out for a value that begins with > or !: " + JoinNames(t.left_out_unsafe);
  }
  for (const auto& text : t.head_text_left_out) {
    r += ", left out of the head for reading as a marker after its NFREQ=: \"" + text + "\"";
  }
  if (!t.left_out.empty()) {
    r += ", left out for a count other than " + std::to_string(t.rows + t.dropped.size()) + ": " +
         JoinNames(t.left_out);
  }
  return r;
}

// Writes another block of the file for the rows kept, in their new order: as written when the
// rows are all there in file order, else with its header's count set and its values reordered.
void AppendOtherBlock(const EdiDocument& doc, const EdiBlock& b, const std::vector<int>& kept,
                      bool identity, TextLines& out) {
  const TextLines& lines = doc.lines();
  if (identity) {
    for (std::size_t i = b.first; i < b.end; ++i) out.emplace_back(StripCr(lines[i]));
    return;
  }
  for (std::size_t i = b.first; i < b.header; ++i) out.emplace_back(StripCr(lines[i]));
  out.push_back(HeaderWithCount(lines[b.header], static_cast<int>(kept.size()), false));
  for (std::size_t i : b.comment_lines) out.emplace_back(StripCr(lines[i]));
  std::vector<std::string_view> words;
  words.reserve(kept.size());
  for (int i : kept) words.push_back(b.values[i].text);
  AppendValueLines(words, out);
}

// The fourteen positional columns of the tidied text, one value per row in file order: the
// file's own blocks, or values converted from its spectra or its resistivities and phases.
struct Columns {
  std::array<const std::vector<EdiValue>*, kPositionalBlockCount> values{};  // nullptr: no block
  std::array<const EdiBlock*, kPositionalBlockCount> blocks{};  // the file's blocks used
  std::array<std::vector<EdiValue>, kPositionalBlockCount> converted;
  // Blocks written after the impedances (the tipper of spectra), with their values.
  std::vector<std::pair<std::string, std::vector<EdiValue>>> extra;
  std::optional<TransferFunction> transfer;     // the conversion, when the file has no impedances
  const EdiSection* spectra_section = nullptr;  // the spectra converted, when they have a section
};

// The components (xx, xy, yx, yy) missing from the sounding.
using Absent = std::array<bool, kComponents>;

EdiValue Word(std::string text, const EdiDocument& doc) {
  EdiValue v;
  v.kind = ClassifyEdiValue(text, doc.empty, v.number);
  v.text = std::move(text);
  return v;
}

EdiValue Number(long double value, bool known, const EdiDocument& doc) {
  const auto d = static_cast<double>(value);
  if (!known || !std::isfinite(d)) return EdiValue{doc.EmptyWord(), EdiValueKind::kMissing, 0};
  return EdiValue{FormatFullPrecision(d), EdiValueKind::kNumber, d};
}

// Columns from a converted transfer function.
void FillConverted(const TransferFunction& t, const EdiDocument& doc, Columns& c) {
  for (auto& column : c.converted) column.reserve(t.rows.size());
  std::array<std::vector<EdiValue>, 6> tipper;
  for (const TransferRow& row : t.rows) {
    c.converted[0].push_back(Word(row.freq_text, doc));
    c.converted[1].push_back(Word(row.rotation_text, doc));
    for (int k = 0; k < kComponents; ++k) {
      const auto kk = static_cast<std::size_t>(k);
      const bool known = row.tensor.known[kk];
      c.converted[PositionalIndex(k, 0)].push_back(Number(row.tensor.z[kk].re, known, doc));
      c.converted[PositionalIndex(k, 1)].push_back(Number(row.tensor.z[kk].im, known, doc));
      c.converted[PositionalIndex(k, 2)].push_back(Number(row.tensor.var[kk], known, doc));
    }
    for (std::size_t k = 0; k < 2; ++k) {
      const bool known = row.tipper_known[k];
      tipper[3 * k].push_back(Number(row.tipper[k].re, known, doc));
      tipper[3 * k + 1].push_back(Number(row.tipper[k].im, known, doc));
      tipper[3 * k + 2].push_back(Number(row.tipper_var[k], known, doc));
    }
  }
  for (int k = 0; k < kPositionalBlockCount; ++k) c.values[k] = &c.converted[k];
  if (!t.has_tipper) return;
  const std::array<const char*, 6> names = {"TXR.EXP", "TXI.EXP", "TXVAR.EXP",
                                            "TYR.EXP", "TYI.EXP", "TYVAR.EXP"};
  for (std::size_t k = 0; k < names.size(); ++k)
    c.extra.emplace_back(names[k], std::move(tipper[k]));
}

// The >=MTSECT section written before the impedances converted from spectra.
void AppendMtSection(const EdiDocument& doc, const EdiSection* spectra, const TransferFunction& t,
                     const std::string& count, TextLines& out) {
  out.push_back(">=MTSECT");
  if (spectra != nullptr) {
    for (std::size_t i = spectra->line; i < spectra->end; ++i) {
      for (const auto& o : ParseEdiOptions(doc.lines()[i])) {
        if (o.key == "SECTID") out.push_back("    SECTID=" + o.value);
      }
    }
  }
  out.push_back("    NFREQ= " + count);
  for (const auto& [label, id] : t.channels) {
    std::string line = "    " + label;
    out.push_back(line.append("=").append(id));
  }
  out.emplace_back();
}

// The file's fourteen positional blocks, or, for a file without impedances, the values converted
// from its spectra or its resistivities and phases. Refuses a block given twice, a file with
// nothing to convert, and a component with only one of its real and imaginary blocks.
std::optional<std::string> GatherColumns(const EdiDocument& doc, Columns& columns) {
  bool any_impedance = false;
  for (int k = 0; k < kPositionalBlockCount; ++k) {
    const char* name = kPositionalBlocks[k];
    if (doc.CountOf(name) > 1) {
      return std::string("Cannot tidy: the file has more than one >") + name + " block";
    }
    columns.blocks[k] = doc.Find(name);
    if (columns.blocks[k] != nullptr) columns.values[k] = &columns.blocks[k]->values;
    if (k >= 2 && !IsVariance(k)) any_impedance = any_impedance || columns.blocks[k] != nullptr;
  }

  // A file without impedances may hold them as spectra, or as resistivities and phases.
  if (!any_impedance) {
    bool spectra = doc.HasSection("=SPECTRASECT");
    bool rho_phase = false;
    for (const auto& b : doc.blocks) {
      spectra = spectra || b.kind.role == EdiBlockRole::kSpectra;
      rho_phase = rho_phase || b.kind.role == EdiBlockRole::kResistivity ||
                  b.kind.role == EdiBlockRole::kPhase;
    }
    TransferFunction& transfer = columns.transfer.emplace();
    if (spectra) {
      if (auto error = SpectraToImpedances(doc, transfer)) return error;
      columns.spectra_section = doc.Section("=SPECTRASECT");
    } else if (rho_phase) {
      if (auto error = ResistivityPhaseToImpedances(doc, transfer)) return error;
    } else {
      return NoImpedanceMessage(doc);
    }
    FillConverted(transfer, doc, columns);
  }

  // A component with neither a real nor an imaginary block is missing from the file; one with
  // only one of them is an error.
  std::vector<std::string> absent_parts;
  for (int c = 0; c < kComponents; ++c) {
    const bool re = columns.values[PositionalIndex(c, 0)] != nullptr;
    const bool im = columns.values[PositionalIndex(c, 1)] != nullptr;
    if (re != im) {
      absent_parts.push_back(std::string(">") + kPositionalBlocks[PositionalIndex(c, re ? 1 : 0)]);
    }
  }
  if (columns.values[0] == nullptr) return std::string("Cannot tidy: no >FREQ block");
  if (!absent_parts.empty()) {
    return "Cannot tidy: no " + JoinNames(absent_parts) +
           (absent_parts.size() == 1 ? " block" : " blocks");
  }
  return std::nullopt;
}

// The frequency count: the section's NFREQ=, else the >FREQ header's NFREQ= or "//n", else the
// number of frequencies; converted values have one row per value. Refuses a count of none, a
// block of another length, and a value that is not a number.
std::optional<std::string> CountFrequencies(const EdiDocument& doc, const Columns& columns,
                                            std::size_t& count) {
  const std::vector<EdiValue>* freq = columns.values[0];
  std::int32_t n = 0;
  std::string said;
  if (columns.transfer) {
    n = static_cast<std::int32_t>(freq->size());
    said = "the conversion gives " + std::to_string(n);
  } else {
    const EdiBlock* freq_block = columns.blocks[0];
    std::string nfreq_word = doc.nfreq_word;
    const EdiOption* header_nfreq = freq_block->Option("NFREQ");
    if (nfreq_word.empty() && header_nfreq != nullptr) nfreq_word = header_nfreq->value;
    if (!nfreq_word.empty()) {
      if (!StrToInt32(nfreq_word, n)) {
        return "Cannot tidy: NFREQ=" + nfreq_word + " is not a number of frequencies";
      }
      said = "NFREQ= says " + std::to_string(n);
    } else if (freq_block->count) {
      n = *freq_block->count;
      said = ">FREQ // says " + std::to_string(n);
    } else {
      n = static_cast<std::int32_t>(freq->size());
      said = ">FREQ holds " + std::to_string(n);
    }
  }
  if (n <= 0) return "Cannot tidy: " + said + ", no frequencies";
  count = static_cast<std::size_t>(n);
  for (int k = 0; k < kPositionalBlockCount; ++k) {
    if (columns.values[k] == nullptr || columns.values[k]->size() == count) continue;
    return std::string("Cannot tidy: block >") + kPositionalBlocks[k] + " holds " +
           std::to_string(columns.values[k]->size()) + " values, but " + said;
  }
  for (int k = 0; k < kPositionalBlockCount; ++k) {
    if (columns.values[k] == nullptr) continue;
    for (std::size_t i = 0; i < count; ++i) {
      const EdiValue& v = (*columns.values[k])[i];
      if (v.kind == EdiValueKind::kNotANumber) {
        return std::string("Cannot tidy: block >") + kPositionalBlocks[k] + ", value " +
               std::to_string(i + 1) + " " + Quote(v.text) + " is not a number";
      }
    }
  }
  return std::nullopt;
}

// Components whose every value is missing (or that have no blocks) are missing from the
// sounding: they are written as placeholders and leave no row out. Refuses a sounding without
// either off-diagonal component.
std::optional<std::string> FindAbsentComponents(const Columns& columns, Absent& absent,
                                                TidiedEdi& out) {
  int present_off_diagonal = 0;
  for (int c = 0; c < kComponents; ++c) {
    bool any = false;
    for (int p = 0; p < 2 && !any; ++p) {
      const std::vector<EdiValue>* column = columns.values[PositionalIndex(c, p)];
      if (column == nullptr) continue;
      any = std::any_of(column->begin(), column->end(),
                        [](const EdiValue& v) { return !v.missing(); });
    }
    absent[static_cast<std::size_t>(c)] = !any;
    if (!any) out.absent_components.push_back(std::string("Z") + kEdiComponents[c]);
    if (any && (c == 1 || c == 2)) ++present_off_diagonal;
  }
  if (present_off_diagonal == 0) {
    out.absent_components.clear();
    return std::string(
        "Cannot tidy: no frequency has an off-diagonal impedance; ZXY and ZYX hold only "
        "missing values");
  }
  return std::nullopt;
}

// The component of positional block k (0 xx ... 3 yy), -1 for the frequency and the rotation.
int ComponentOf(int k) {
  return k < 2 ? -1 : (k - 2) / 3;
}

// Whether block k is one of a component missing from the sounding.
bool OfAbsentComponent(int k, const Absent& absent) {
  const int c = ComponentOf(k);
  return c >= 0 && absent[static_cast<std::size_t>(c)];
}

// The slots (frequency, rotation, components) in which row i misses a value; variances and
// components missing from the sounding do not count.
std::array<bool, kMissingSlots> MissingInRow(const Columns& columns, const Absent& absent,
                                             std::size_t i) {
  std::array<bool, kMissingSlots> missing{};
  for (int k = 0; k < kPositionalBlockCount; ++k) {
    if (columns.values[k] == nullptr || IsVariance(k) || OfAbsentComponent(k, absent)) continue;
    if ((*columns.values[k])[i].missing()) missing[static_cast<std::size_t>(MissingSlot(k))] = true;
  }
  return missing;
}

// The refusal of a text in which no row is kept: the slots that hold only missing values.
std::string NoRowMessage(const std::array<bool, kMissingSlots>& all_missing) {
  std::vector<std::string> names;
  for (std::size_t m = 0; m < kMissingSlots; ++m) {
    if (all_missing[m]) names.push_back(kMissingLabels[m]);
  }
  if (names.empty()) return "Cannot tidy: every frequency has a missing value";
  return "Cannot tidy: every frequency misses a value; " + JoinNames(names) +
         (names.size() == 1 ? " holds" : " hold") + " only missing values";
}

// Rows: a missing frequency, rotation angle or impedance value of a component the sounding has
// leaves the row out (or, with TidyRows::kAnyComponent, keeps it when its frequency, its rotation
// angle and a component are there, the missing components staying placeholders). kept gets the
// rows written, by decreasing frequency; out the rows left out or kept partly, the count, whether
// the rows were reordered and the range of the rotation angles.
std::optional<std::string> ChooseRows(const Columns& columns, std::size_t count,
                                      const Absent& absent, TidyRows keep, std::vector<int>& kept,
                                      TidiedEdi& out) {
  const std::vector<EdiValue>& freq = *columns.values[0];
  kept.reserve(count);
  std::array<bool, kMissingSlots> all_missing;
  all_missing.fill(true);
  for (std::size_t i = 0; i < count; ++i) {
    const std::array<bool, kMissingSlots> missing = MissingInRow(columns, absent, i);
    for (std::size_t m = 0; m < kMissingSlots; ++m) all_missing[m] = all_missing[m] && missing[m];
    if (std::none_of(missing.begin(), missing.end(), [](bool b) { return b; })) {
      kept.push_back(static_cast<int>(i));
      continue;
    }
    DroppedRow row;
    row.frequency = freq[i].missing() ? "row " + std::to_string(i + 1) : freq[i].text + " Hz";
    for (std::size_t m = 0; m < kMissingSlots; ++m) {
      if (missing[m]) row.components.push_back(kMissingLabels[m]);
    }
    bool any_component = false;
    for (std::size_t c = 0; c < kComponents; ++c) {
      any_component = any_component || (!absent[c] && !missing[2 + c]);
    }
    const bool usable =
        keep == TidyRows::kAnyComponent && !missing[0] && !missing[1] && any_component;
    (usable ? out.partial : out.dropped).push_back(std::move(row));
    if (usable) kept.push_back(static_cast<int>(i));
  }
  if (kept.empty()) {
    out.dropped.clear();
    return NoRowMessage(all_missing);
  }
  if (kept.size() > static_cast<std::size_t>(kMaxRows)) {
    return "Cannot tidy: " + std::to_string(kept.size()) +
           " frequencies, more than the 150 this program reads";
  }
  out.rows = static_cast<int>(kept.size());
  auto decreasing = [&freq](int a, int b) {
    return freq[static_cast<std::size_t>(a)].number > freq[static_cast<std::size_t>(b)].number;
  };
  out.reordered = !std::is_sorted(kept.begin(), kept.end(), decreasing);
  std::stable_sort(kept.begin(), kept.end(), decreasing);
  if (const std::vector<EdiValue>* rotation = columns.values[1]) {
    out.rotation_min = out.rotation_max = (*rotation)[static_cast<std::size_t>(kept[0])].number;
    for (int i : kept) {
      const double r = (*rotation)[static_cast<std::size_t>(i)].number;
      out.rotation_min = std::min(out.rotation_min, r);
      out.rotation_max = std::max(out.rotation_max, r);
    }
  }
  return std::nullopt;
}

// The head, with its count lines set to count. Impedances converted from spectra get a section of
// their own, before the spectra section, which follows them as written. Returns the line where
// the head as written stops being copied (the spectra section's first line, else the head's end).
std::size_t WriteHead(const EdiDocument& doc, const Columns& columns, const std::string& count,
                      TidiedEdi& out) {
  const TextLines& lines = doc.lines();
  const EdiSection* spectra = columns.spectra_section;
  const std::size_t head_cut = spectra != nullptr && spectra->line < doc.head_end
                                   ? doc.SectionFirstLine(*spectra)
                                   : doc.head_end;
  std::size_t next_count_line = 0;
  for (std::size_t i = 0; i < head_cut; ++i) {
    if (next_count_line < doc.nfreq_lines.size() && doc.nfreq_lines[next_count_line] == i) {
      AppendCountLine(lines[i], count, out);
      ++next_count_line;
    } else {
      out.lines.emplace_back(StripCr(lines[i]));
    }
  }
  if (columns.transfer && spectra != nullptr) {
    AppendMtSection(doc, spectra, *columns.transfer, count, out.lines);
  } else if (next_count_line == 0) {
    // In a section of its own: inside the free text of >INFO the line would be read as text,
    // and an NFREQ= of a data section further on would be taken before it.
    out.lines.push_back(">=MTSECT");
    out.lines.push_back("NFREQ= " + count);
    out.count_line_added = true;
  }
  return head_cut;
}

// The values of the rows kept, in their order. NaN or INF variances and impedances become the
// file's EMPTY value: the reader takes only a number, the EMPTY value among them (an impedance is
// missing only in a row kept with a missing component).
void AppendKeptValues(const std::vector<EdiValue>& values, const std::vector<int>& kept,
                      bool variance, bool impedance, const std::string& empty_word,
                      TidiedEdi& out) {
  std::vector<std::string_view> words;
  words.reserve(kept.size());
  for (int i : kept) {
    const EdiValue& v = values[static_cast<std::size_t>(i)];
    std::string_view w = v.text;
    double number = 0;
    if ((variance || impedance) && v.missing() && !StrToDouble(v.text, number)) {
      w = empty_word;
      if (variance) ++out.variances_replaced;
    }
    words.push_back(w);
  }
  AppendValueLines(words, out.lines);
}

// The fourteen positional blocks of the rows kept, and the converted tipper. A component missing
// from the sounding is written as EMPTY values, a block the file lacks as zeros.
void WritePositionalBlocks(const Columns& columns, const Absent& absent,
                           const std::vector<int>& kept, const std::string& count,
                           const std::string& empty_word, TidiedEdi& out) {
  for (int k = 0; k < kPositionalBlockCount; ++k) {
    if (k == 0) out.lines.push_back(">!****FREQUENCIES****!");
    if (k == 1) out.lines.push_back(">!****IMPEDANCE ROTATION ANGLES****!");
    if (k == 2) out.lines.push_back(">!****IMPEDANCES****!");
    std::string header = std::string(">") + kPositionalBlocks[k];
    if (k >= 2) header += " ROT=ZROT";
    header.append(" //").append(count);
    out.lines.push_back(std::move(header));
    if (OfAbsentComponent(k, absent)) {
      AppendValueLines(std::vector<std::string_view>(kept.size(), empty_word), out.lines);
    } else if (columns.values[k] == nullptr) {
      AppendValueLines(std::vector<std::string_view>(kept.size(), "0"), out.lines);
      if (k == 1) out.rotation_added = true;
      if (IsVariance(k)) out.variances_added.push_back(kPositionalBlocks[k]);
    } else {
      AppendKeptValues(*columns.values[k], kept, IsVariance(k), k >= 2 && !IsVariance(k),
                       empty_word, out);
    }
  }
  if (!columns.extra.empty()) out.lines.push_back(">!****TIPPER****!");
  for (const auto& [name, values] : columns.extra) {
    std::string header = ">" + name;
    out.lines.push_back(header.append(" ROT=ZROT //").append(count));
    AppendKeptValues(values, kept, false, false, empty_word, out);
  }
}

// The spectra section, the other blocks and whatever lies between them, in file order. A block of
// one value per frequency (count of them) follows the rows kept; a spectra block is written as it
// is; any other block is left out, and so is one that holds a value beginning with ">" or "!".
void WriteOtherBlocks(const EdiDocument& doc, const Columns& columns, const std::vector<int>& kept,
                      std::size_t count, std::size_t head_cut, TidiedEdi& out) {
  const TextLines& lines = doc.lines();
  const bool identity = !out.reordered && kept.size() == count;
  for (std::size_t i = head_cut; i < doc.head_end; ++i) out.lines.emplace_back(StripCr(lines[i]));
  const auto& used = columns.blocks;
  WalkEdiDocument(
      doc, doc.head_end,
      [&](std::size_t i, bool block) {
        if (!block) out.lines.emplace_back(StripCr(lines[i]));
      },
      [&](const EdiBlock& b) {
        if (std::find(used.begin(), used.end(), &b) != used.end()) return;
        // A value that begins with ">" or "!" would begin a line once the values are laid out
        // anew, and be read as a marker or a comment: such a block cannot be carried.
        if (std::any_of(b.values.begin(), b.values.end(), [](const EdiValue& v) {
              return !v.text.empty() && (v.text[0] == '>' || v.text[0] == '!');
            })) {
          out.left_out_unsafe.push_back(">" + b.name);
          return;
        }
        if (b.kind.role == EdiBlockRole::kSpectra) {
          AppendOtherBlock(doc, b, kept, true, out.lines);
        } else if (b.values.size() == count) {
          AppendOtherBlock(doc, b, kept, identity, out.lines);
        } else {
          out.left_out.push_back(">" + b.name + " (" + std::to_string(b.values.size()) +
                                 " values)");
        }
      });
}

// The tidied text must read back with as many rows as were written, and with the file's EMPTY
// value: the missing values are written with the file's own. (A line that followed a comment
// ending a block's values, and so was nobody's option, follows >HEAD once that block has moved,
// and its EMPTY= would then count.)
std::optional<std::string> CheckReadsBack(const EdiDocument& doc, const TidiedEdi& out) {
  auto scratch = std::make_unique<EdiScratch>();
  if (auto error = ReadEdiImpedances(out.lines, *scratch)) {
    return "Cannot tidy: the tidied text does not read back: " + *error;
  }
  if (scratch->nfreq != out.rows) {
    return "Cannot tidy: the tidied text reads back " + std::to_string(scratch->nfreq) +
           " frequencies, not " + std::to_string(out.rows) +
           ": another line of the head begins with NFREQ=";
  }
  const EdiDocument tidied = ParseEdiDocument(out.lines);
  if (tidied.empty_word != doc.empty_word) {
    const auto as_read = [](const std::string& word) {
      return word.empty() ? std::string("none") : "EMPTY=" + word;
    };
    return "Cannot tidy: laid out anew, the file would read " + as_read(tidied.empty_word) +
           " where it reads " + as_read(doc.empty_word);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> TidyEdi(const TextLines& lines, TidiedEdi& out, TidyRows keep) {
  out = TidiedEdi{};
  if (lines.empty()) return std::string("(no EDI file is loaded ?)");
  const EdiDocument doc = ParseEdiDocument(lines);

  Columns columns;
  if (auto error = GatherColumns(doc, columns)) return error;
  if (columns.transfer) out.converted_from = columns.transfer->source;
  std::size_t count = 0;
  if (auto error = CountFrequencies(doc, columns, count)) return error;
  Absent absent{};
  if (auto error = FindAbsentComponents(columns, absent, out)) return error;
  std::vector<int> kept;
  if (auto error = ChooseRows(columns, count, absent, keep, kept, out)) return error;

  const std::string rows = std::to_string(out.rows);
  const std::string empty_word = doc.EmptyWord();
  const std::size_t head_cut = WriteHead(doc, columns, rows, out);
  WritePositionalBlocks(columns, absent, kept, rows, empty_word, out);
  WriteOtherBlocks(doc, columns, kept, count, head_cut, out);
  out.lines.push_back(">END");
  out.report = Report(out, empty_word);
  return CheckReadsBack(doc, out);
}

}  // namespace ss
