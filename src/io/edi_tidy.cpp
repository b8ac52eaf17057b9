// "Tidy EDI": the blocks found by keyword are written back in the positional layout.
#include "io/edi_tidy.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <memory>
#include <string_view>

#include "core/numconv.h"
#include "io/edi_document.h"
#include "io/edi_format.h"
#include "io/edi_reader.h"

namespace ss {

namespace {

// The role of each of the fourteen positional blocks.
bool IsVariance(int k) {
  // Blocks 0 and 1 are the frequency and the rotation angle; from 2 on they come in threes (real,
  // imaginary, variance), so this holds for k = 4, 7, 10 and 13. Reordering kPositionalBlocks
  // would break this arithmetic and that of MissingSlot.
  return k >= 2 && (k - 2) % 3 == 2;
}
// What a missing value of positional block k takes away from its row: the frequency, the
// rotation angle, or one of the four components; by slot, and by name.
constexpr int kMissingSlots = 6;
// The order must match the numbers MissingSlot returns, since TidyEdi uses one index for both its
// missing flags and these names.
constexpr std::array<const char*, kMissingSlots> kMissingLabels = {"FREQ", "ZROT", "ZXX",
                                                                   "ZXY",  "ZYX",  "ZYY"};
// The three blocks of a component share one slot: k = 8, 9 and 10 all give 2 + 2 = 4, "ZYX". A row
// lacking both the real and the imaginary part therefore names the component once.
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

// Shortest decimal text of a double ("30", "-12.5").
std::string Shortest(double v) {
  // The shortest form that reads back to the same double takes at most 24 characters, so the
  // conversion cannot run out of room and its error code is not looked at.
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
  return std::string(buffer, result.ptr);
}

// Picks the most helpful reason why no impedance block was found. The order of the tests matters:
// a file with both spectra and resistivity blocks gets the spectra message, because impedances can
// still be exported from spectra. A spectra section counts even when no spectra block follows it.
std::string NoImpedanceMessage(const EdiDocument& doc) {
  bool spectra = doc.HasSection("=SPECTRASECT");
  bool rho_phase = false;
  for (const auto& b : doc.blocks) {
    spectra = spectra || b.kind.role == EdiBlockRole::kSpectra;
    rho_phase = rho_phase || b.kind.role == EdiBlockRole::kResistivity ||
                b.kind.role == EdiBlockRole::kPhase;
  }
  if (spectra) {
    return " Cannot tidy: the file holds only spectra (>SPECTRA blocks), no impedances; export it "
           "as impedances (>ZXXR ... >ZYYI blocks) first";
  }
  if (rho_phase) {
    return " Cannot tidy: the file holds only apparent resistivity and phase blocks (>RHOXY, "
           ">PHSXY ...), no impedances; they cannot be rebuilt from these";
  }
  if (doc.blocks.empty()) return " Cannot tidy: no data blocks found; is this an EDI file?";
  return " Cannot tidy: no impedance blocks (>ZXXR ... >ZYYI) in this file";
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
    // When only separators precede the option, the search gives npos and npos + 1 wraps to 0, so
    // the whole string is erased.
    rest.erase(rest.find_last_not_of(" \t,") + 1);  // all of it when it is only blanks
    std::string_view after = line.substr(o.end);
    // With nothing but separators left the search gives npos; the minimum turns that into the full
    // length, which empties the view instead of running past its end.
    after.remove_prefix(std::min(after.size(), after.find_first_not_of(" \t,")));
    if (!after.empty()) {
      // Text after the option takes the line's indentation when nothing stood before it, else it
      // is joined to the earlier text by one blank. With a count of 18, "  NFREQ=20 NCHAN=5"
      // becomes "  NCHAN=5" followed by "  NFREQ= 18".
      if (rest.empty()) {
        rest = prefix;
      } else {
        rest += ' ';
      }
      rest += after;
    }
    if (!rest.empty()) out.push_back(std::move(rest));
    break;
  }
  // The blank after "=" makes "NFREQ=" a word of its own. ComposeCorrectedEdi looks for a line
  // whose first word is exactly that, and "NFREQ=18" would not match.
  out.push_back(prefix + "NFREQ= " + count);
}

std::string Plural(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Builds the status line from the fields TidyEdi has filled in, so it has to run after the last
// block is written; each clause appears only when its change took place.
std::string Report(const TidiedEdi& t, const std::string& empty_word) {
  std::string r = " Tidied: " + Plural(t.rows, "frequency", "frequencies");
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
  if (t.variances_replaced > 0) {
    r += ", " +
         Plural(static_cast<std::size_t>(t.variances_replaced), "NaN/INF variance",
                "NaN/INF variances") +
         " written as " + empty_word;
  }
  if (t.reordered) r += ", rows reordered";
  if (t.count_line_added) r += ", NFREQ= line added";
  // Angles that are all 0 go unmentioned. This also covers a file without a rotation block, where
  // both limits keep their initial 0.
  if (t.rotation_min != 0 || t.rotation_max != 0) {
    r += t.rotation_min == t.rotation_max ? ", rotation angles all " + Shortest(t.rotation_min)
                                          : ", rotation angles from " + Shortest(t.rotation_min) +
                                                " to " + Shortest(t.rotation_max);
  }
  if (!t.left_out.empty()) {
    // Each row of the file was either written or dropped, so the sum is the file's own frequency
    // count, the number the block sizes were compared with.
    r += ", left out for a count other than " + std::to_string(t.rows + t.dropped.size()) + ": " +
         JoinNames(t.left_out);
  }
  return r;
}

// Writes another block of the file for the rows kept, in their new order: as written when the
// rows are all there in file order, else with its header's count set and its values reordered.
void AppendOtherBlock(const EdiDocument& doc, const EdiBlock& b, const std::vector<int>& kept,
                      bool identity, TextLines& out) {
  const TextLines& lines = doc.lines;
  if (identity) {
    for (std::size_t i = b.first; i < b.end; ++i) out.emplace_back(StripCr(lines[i]));
    return;
  }
  // The block is laid out anew: introducing comments, header with the new count, then comments
  // from among the values, which are gathered ahead of them because the value lines they stood
  // between no longer exist.
  for (std::size_t i = b.first; i < b.header; ++i) out.emplace_back(StripCr(lines[i]));
  out.push_back(HeaderWithCount(lines[b.header], static_cast<int>(kept.size()), false));
  for (std::size_t i : b.comment_lines) out.emplace_back(StripCr(lines[i]));
  std::vector<std::string_view> words;
  words.reserve(kept.size());
  // The rows in kept index the file's original n rows, so the block must hold exactly n values;
  // the caller checks this before asking for a reordered copy.
  for (int i : kept) words.push_back(b.values[i].text);
  AppendValueLines(words, out);
}

}  // namespace

// Works in stages: find the positional blocks, settle the frequency count, choose and sort the
// rows, write head and blocks, then read the result back. Rows are handled throughout as indexes
// into the file's value lists, so one sorted list keeps all blocks aligned. After an error, out
// may be partly filled.
std::optional<std::string> TidyEdi(const TextLines& lines, TidiedEdi& out) {
  out = TidiedEdi{};
  if (lines.empty()) return std::string("(no EDI file is loaded ?)");
  const EdiDocument doc = ParseEdiDocument(lines);

  // These point into doc.blocks, so doc must stay alive and unchanged until the end; the walk over
  // the other blocks also compares these addresses. A null entry past the checks below means an
  // absent rotation or variance block, which is filled with zeros.
  const EdiBlock* blocks[kPositionalBlockCount];
  bool any_impedance = false;
  std::vector<std::string> absent;
  for (int k = 0; k < kPositionalBlockCount; ++k) {
    const char* name = kPositionalBlocks[k];
    if (doc.CountOf(name) > 1) {
      return std::string(" Cannot tidy: the file has more than one >") + name + " block";
    }
    blocks[k] = doc.Find(name);
    if (k >= 2 && !IsVariance(k)) {
      any_impedance = any_impedance || blocks[k] != nullptr;
      if (blocks[k] == nullptr) absent.push_back(std::string(">") + name);
    }
  }
  // Tested before the missing >FREQ and the list of absent blocks, so that a file without
  // impedances gets an explanation of what it holds instead of eight block names.
  if (!any_impedance) return NoImpedanceMessage(doc);
  const EdiBlock* freq = blocks[0];
  if (freq == nullptr) return std::string(" Cannot tidy: no >FREQ block");
  if (!absent.empty()) {
    return " Cannot tidy: no " + JoinNames(absent) + (absent.size() == 1 ? " block" : " blocks");
  }

  // The frequency count: the section's NFREQ=, else the >FREQ header's NFREQ= or "//n", else
  // the number of frequencies.
  std::int32_t n = 0;
  // Keeps the source of the count in words, so that a later mismatch can tell the user which
  // statement the block disagrees with.
  std::string said;
  std::string nfreq_word = doc.nfreq_word;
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
  // Must come before the conversion to an unsigned size, where a negative count would become a
  // huge one.
  if (n <= 0) return " Cannot tidy: " + said + ", no frequencies";
  const auto count_n = static_cast<std::size_t>(n);
  // From here on each block present has exactly n values, which is what makes indexing it by row
  // valid in the loops below.
  for (int k = 0; k < kPositionalBlockCount; ++k) {
    if (blocks[k] == nullptr || blocks[k]->values.size() == count_n) continue;
    return std::string(" Cannot tidy: block >") + kPositionalBlocks[k] + " holds " +
           std::to_string(blocks[k]->values.size()) + " values, but " + said;
  }

  // Rows: a missing frequency, rotation angle or impedance value leaves the row out; a variance
  // that is NaN or INF is written as the file's EMPTY value.
  const std::string empty_word = doc.EmptyWord();
  std::vector<int> kept;
  kept.reserve(count_n);
  std::array<bool, kMissingSlots> all_missing;
  // Starts true and is combined with each row, so a slot stays true only if no row at all has a
  // usable value for it. It serves only the error message for the case that no row is kept.
  all_missing.fill(true);
  for (int i = 0; i < n; ++i) {
    std::array<bool, kMissingSlots> missing{};
    bool complete = true;
    for (int k = 0; k < kPositionalBlockCount; ++k) {
      if (blocks[k] == nullptr) continue;
      const EdiValue& v = blocks[k]->values[static_cast<std::size_t>(i)];
      if (v.kind == EdiValueKind::kNotANumber) {
        return std::string(" Cannot tidy: block >") + kPositionalBlocks[k] + ", value " +
               std::to_string(i + 1) + " " + Quote(v.text) + " is not a number";
      }
      // A missing variance does not cost the row; only the frequency, the angle and the real and
      // imaginary parts do.
      if (v.missing() && !IsVariance(k)) {
        complete = false;
        missing[static_cast<std::size_t>(MissingSlot(k))] = true;
      }
    }
    for (std::size_t m = 0; m < kMissingSlots; ++m) all_missing[m] = all_missing[m] && missing[m];
    if (complete) {
      kept.push_back(i);
      continue;
    }
    DroppedRow row;
    const EdiValue& f = freq->values[static_cast<std::size_t>(i)];
    row.frequency = f.missing() ? "row " + std::to_string(i + 1) : f.text + " Hz";
    for (std::size_t m = 0; m < kMissingSlots; ++m) {
      if (missing[m]) row.components.push_back(kMissingLabels[m]);
    }
    out.dropped.push_back(std::move(row));
  }
  if (kept.empty()) {
    std::vector<std::string> names;
    for (std::size_t m = 0; m < kMissingSlots; ++m) {
      if (all_missing[m]) names.push_back(kMissingLabels[m]);
    }
    out.dropped.clear();
    // No single item need be missing throughout: if one row lacks ZXX and the only other lacks
    // ZYY, nothing is kept yet no name qualifies.
    if (names.empty()) return std::string(" Cannot tidy: every frequency has a missing value");
    return " Cannot tidy: no frequency has all four impedance components; " + JoinNames(names) +
           (names.size() == 1 ? " holds" : " hold") + " only missing values";
  }
  // The limit applies to the rows kept, not to those in the file: 160 rows of which 12 are
  // incomplete leave 148 and pass.
  if (kept.size() > static_cast<std::size_t>(kMaxRows)) {
    return " Cannot tidy: " + std::to_string(kept.size()) +
           " frequencies, more than the 150 this program reads";
  }
  out.rows = static_cast<int>(kept.size());
  // Strictly greater, so equal frequencies do not count as out of order, and the stable sort
  // leaves them in file order. Rows with a missing frequency are already gone, so each number
  // compared is set.
  auto decreasing = [freq](int a, int b) {
    return freq->values[static_cast<std::size_t>(a)].number >
           freq->values[static_cast<std::size_t>(b)].number;
  };
  out.reordered = !std::is_sorted(kept.begin(), kept.end(), decreasing);
  std::stable_sort(kept.begin(), kept.end(), decreasing);
  // True only when kept is exactly 0, 1, ... n - 1. Dropping one row is enough to make it false,
  // as the other blocks then need a new count and fewer values.
  const bool identity = !out.reordered && kept.size() == count_n;
  if (blocks[1] != nullptr) {
    // kept is not empty here, so its first row can start the range; starting from 0 would wrongly
    // widen a range such as 30 to 45.
    out.rotation_min = out.rotation_max =
        blocks[1]->values[static_cast<std::size_t>(kept[0])].number;
    for (int i : kept) {
      const double r = blocks[1]->values[static_cast<std::size_t>(i)].number;
      out.rotation_min = std::min(out.rotation_min, r);
      out.rotation_max = std::max(out.rotation_max, r);
    }
  }

  // The head, with its count lines.
  const std::string count = std::to_string(out.rows);
  std::size_t next_count_line = 0;
  for (std::size_t i = 0; i < doc.head_end; ++i) {
    // One cursor moves along nfreq_lines in step with the head, which relies on those line numbers
    // being in ascending order.
    if (next_count_line < doc.nfreq_lines.size() && doc.nfreq_lines[next_count_line] == i) {
      AppendCountLine(lines[i], count, out.lines);
      ++next_count_line;
    } else {
      out.lines.emplace_back(StripCr(lines[i]));
    }
  }
  if (doc.nfreq_lines.empty()) {
    out.lines.push_back("NFREQ= " + count);
    out.count_line_added = true;
  }

  // The fourteen blocks.
  std::vector<std::string_view> words;
  words.reserve(kept.size());
  for (int k = 0; k < kPositionalBlockCount; ++k) {
    if (k == 0) out.lines.push_back(">!****FREQUENCIES****!");
    if (k == 1) out.lines.push_back(">!****IMPEDANCE ROTATION ANGLES****!");
    if (k == 2) out.lines.push_back(">!****IMPEDANCES****!");
    std::string header = std::string(">") + kPositionalBlocks[k];
    if (k >= 2) header += " ROT=ZROT";
    header.append(" //").append(count);
    out.lines.push_back(std::move(header));
    words.clear();
    if (blocks[k] == nullptr) {
      // Absent blocks are still written in full, since the layout is positional and a skipped
      // block would shift those after it.
      words.assign(kept.size(), "0");
      if (k == 1) out.rotation_added = true;
      if (IsVariance(k)) out.variances_added.push_back(kPositionalBlocks[k]);
    } else {
      for (int i : kept) {
        const EdiValue& v = blocks[k]->values[static_cast<std::size_t>(i)];
        std::string_view w = v.text;
        double number = 0;
        // An EMPTY value is missing too but parses as a number, so it stays as written; only words
        // that do not parse are replaced. The views in words refer to doc or to empty_word, both
        // of which outlive this loop.
        if (IsVariance(k) && v.missing() && !StrToDouble(v.text, number)) {  // NaN or INF
          w = empty_word;
          ++out.variances_replaced;
        }
        words.push_back(w);
      }
    }
    AppendValueLines(words, out.lines);
  }

  // The other blocks and whatever lies between them, in file order.
  WalkEdiDocument(
      doc, doc.head_end,
      [&](std::size_t i, bool block) {
        // Lines inside a block are skipped here because the second callback decides about the
        // block as a whole.
        if (!block) out.lines.emplace_back(StripCr(lines[i]));
      },
      [&](const EdiBlock& b) {
        // Compared by address, not by name: the positional blocks are already written above and
        // must not appear twice.
        if (std::find(std::begin(blocks), std::end(blocks), &b) != std::end(blocks)) return;
        if (b.kind.role == EdiBlockRole::kSpectra) {
          // Passing true for identity copies the lines unchanged whatever happened to the rows, so
          // the number of spectra values is never checked against the frequency count.
          AppendOtherBlock(doc, b, kept, true, out.lines);
        } else if (b.values.size() == count_n) {
          AppendOtherBlock(doc, b, kept, identity, out.lines);
        } else {
          // Without one value per frequency there is no telling which value belongs to which row.
          // With 20 frequencies, a block of 12 values is listed as ">NAME (12 values)".
          out.left_out.push_back(">" + b.name + " (" + std::to_string(b.values.size()) +
                                 " values)");
        }
      });
  out.lines.push_back(">END");
  out.report = Report(out, empty_word);

  // The text must read back with as many rows as were written.
  auto scratch = std::make_unique<EdiScratch>();
  // Runs the finished text through the reader, so that a layout it rejects becomes an error here
  // rather than on a later load.
  if (auto error = ReadEdiImpedances(out.lines, *scratch)) {
    return " Cannot tidy: the tidied text does not read back: " + *error;
  }
  // A text can be readable and still give the wrong number of rows, so the count is compared as
  // well.
  if (scratch->nfreq != out.rows) {
    return " Cannot tidy: the tidied text reads back " + std::to_string(scratch->nfreq) +
           " frequencies, not " + count + ": another line of the head begins with NFREQ=";
  }
  return std::nullopt;
}

}  // namespace ss
