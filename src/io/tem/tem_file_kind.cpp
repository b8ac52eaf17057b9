// Telling TEM files apart, and measured transients from the files that hold them.
#include "io/tem/tem_file_kind.h"

#include <filesystem>

#include "core/ascii_case.h"
#include "core/numconv.h"
#include "core/tokenize.h"
#include "io/tem/avg_transients.h"
#include "io/tem/tem_words.h"
#include "io/tem/transient_text.h"

namespace ss {

namespace {

// Sorts a TEM file by its text alone and reads measured transients from the two kinds that hold
// them. Loading takes the lines from disk, adds the .mde lines when the text is a Zonge AVG file,
// and passes both to the reader, which recognizes the same lines again and picks the parser or a
// refusal. Errors travel up as optional messages, where an empty optional means success. Nothing
// is kept between calls.
constexpr double kBasementThickness = 9999;

// Our transient text: its "data time dbdt" line, or a first line "loop square" or "loop circle"
// (so that a file of ours without its data line is told what it lacks). A first word alone
// would not do: "x", "data" or "station" may head a column of numbers.
bool IsTransientLine(const std::vector<std::string_view>& words, bool first) {
  // This line counts wherever it stands in the file, while the "loop" form below counts only as
  // the first line that is not a comment.
  if (words.size() >= 3 && SameNoCase(words[0], "data") && SameNoCase(words[1], "time") &&
      SameNoCase(words[2], "dbdt")) {
    return true;
  }
  return first && words.size() >= 2 && SameNoCase(words[0], "loop") &&
         (SameNoCase(words[1], "square") || SameNoCase(words[1], "circle"));
}

// Only numbers, as the model reader takes them (words at blanks, commas and TABs), an even count,
// the last 9999.
bool IsLayeredModel(const TextLines& lines) {
  std::size_t count = 0;
  double last = 0;
  bool numbers = true;
  for (std::size_t i = 0; i < lines.size() && numbers; ++i) {
    // Each word overwrites last, so after the walk it holds the file's final number; the first
    // word that is no number ends both loops. "100 10" then "300 9999" gives count 4 and last
    // 9999, a model.
    ForEachWord(ReaderLine(lines, i), [&](std::string_view w) {
      numbers = StrToDouble(w, last);
      ++count;
      return numbers;
    });
  }
  return numbers && count >= 2 && count % 2 == 0 && last == kBasementThickness;
}

bool IsColumns(const TextLines& lines) {
  std::size_t rows = 0;
  std::vector<std::string_view> words;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string_view line = ReaderLine(lines, i);
    // Without a '#', find gives npos and substr keeps the whole line.
    line = line.substr(0, line.find('#'));
    std::string_view comma;
    if (!ColumnWords(line, words, comma)) return false;
    if (words.empty()) continue;
    double v = 0;
    // One bad row refuses the whole file. Words after the second are not checked here, so further
    // columns may hold text.
    if (words.size() < 2 || !StrToDouble(words[0], v) || !StrToDouble(words[1], v)) return false;
    ++rows;
  }
  // A file that is empty or all comments has no bad row, yet must not pass as columns.
  return rows > 0;
}

}  // namespace

TemFileKind RecognizeTemFile(const TextLines& lines) {
  bool temix = false;
  bool transients = false;
  bool first = true;  // no line with words met yet but comments
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = ReaderLine(lines, i);
    // Returns at once, so an AVG header wins even after a "<DATA>" line; the other marks are only
    // noted until every line has been seen.
    if (IsAvgHeader(line)) return TemFileKind::kZongeAvg;
    // Returning false stops at the first word, so "<DATA>" counts only at the start of a line, and
    // in capitals.
    ForEachWord(line, [&temix](std::string_view w) {
      temix = temix || w == "<DATA>";
      return false;
    });
    const auto words = BlankWords(line);
    if (words.empty() || words[0][0] == '#') continue;
    transients = transients || IsTransientLine(words, first);
    first = false;
  }
  if (temix) return TemFileKind::kTemix;
  if (transients) return TemFileKind::kTransientText;
  // Must come before the column test: a model written one pair to a line, such as "100 10" and
  // "300 9999", would pass as columns too.
  if (IsLayeredModel(lines)) return TemFileKind::kLayeredModel;
  if (IsColumns(lines)) return TemFileKind::kColumns;
  return TemFileKind::kUnknown;
}

const char* TemFileKindName(TemFileKind kind) {
  switch (kind) {
    case TemFileKind::kTemix:
      return "TEMIX apparent resistivity";
    case TemFileKind::kColumns:
      return "apparent resistivity in two columns";
    case TemFileKind::kZongeAvg:
      return "a Zonge AVG file";
    case TemFileKind::kTransientText:
      return "TEM transients as measured";
    case TemFileKind::kLayeredModel:
      return "a layered model";
    case TemFileKind::kUnknown:
      break;
  }
  return "not a TEM file we read";
}

std::optional<std::string> ReadTemTransients(const TextLines& lines, const TextLines& mde,
                                             const AvgChoice& choice, TemSounding& out,
                                             std::vector<std::string>& notes) {
  std::optional<std::string> error;
  TemSounding read;
  switch (RecognizeTemFile(lines)) {
    case TemFileKind::kTransientText:
      error = ReadTransientText(lines, read);
      // The choice can be checked only after parsing, which is what yields the station's name.
      if (!error) error = CheckOneSoundingChoice(choice, read.station, "our transient text");
      break;
    case TemFileKind::kZongeAvg:
      error = ReadAvgTransients(lines, mde, choice, read, notes);
      break;
    case TemFileKind::kLayeredModel:
      return "TEM data: " + std::string(kIsLayeredModel);
    case TemFileKind::kTemix:
    case TemFileKind::kColumns:
      return std::string("TEM data: this file holds apparent resistivity, not transients");
    case TemFileKind::kUnknown:
      return std::string(
          "TEM data: this is no TEM file we read (our transient text, or a Zonge "
          "AVG file)");
  }
  if (error) return "TEM data: " + *error;
  // Reached only on success, so a failed read leaves the caller's sounding untouched; notes may
  // already have grown by then.
  out = std::move(read);
  return std::nullopt;
}

std::optional<std::string> CheckOneSoundingChoice(const AvgChoice& choice,
                                                  const std::string& station,
                                                  const std::string& what) {
  // An empty field of the choice asks for nothing and passes.
  if (!choice.station.empty() && !SameNumberOrText(choice.station, station)) {
    return "no station " + choice.station + ": the file (" + what + ") holds one sounding, " +
           (station.empty() ? std::string("and names no station") : "of station " + station);
  }
  if (!choice.frequency.empty()) {
    return "the file (" + what + ") has no base frequency to choose " + choice.frequency +
           " Hz from";
  }
  if (!choice.component.empty()) {
    return "the file (" + what + ") has no component to choose " + choice.component + " from";
  }
  return std::nullopt;
}

std::optional<std::string> LoadTemFiles(const std::string& path, TextLines& lines, TextLines& mde) {
  // Cleared first, so that no early return leaves lines of an earlier file in a reused buffer.
  mde.clear();
  if (auto e = LoadTextFile(path, lines)) return e;
  if (RecognizeTemFile(lines) != TemFileKind::kZongeAvg) return std::nullopt;
  const std::string mde_path = ZongeModeFileFor(path);
  if (mde_path.empty()) return std::nullopt;
  // A missing .mde file is accepted above, but one that is found and fails to load fails the whole
  // call.
  return LoadTextFile(mde_path, mde);
}

std::vector<std::string> TemInputFiles(const std::string& path) {
  std::vector<std::string> files = {path};
  if (std::string mde = ZongeModeFileFor(path); !mde.empty()) files.push_back(std::move(mde));
  return files;
}

std::optional<std::string> LoadTemTransients(const std::string& path, const AvgChoice& choice,
                                             TemSounding& out, std::vector<std::string>& notes) {
  TextLines lines, mde;
  if (auto e = LoadTemFiles(path, lines, mde)) return e;
  if (auto e = ReadTemTransients(lines, mde, choice, out, notes)) return e;
  // For "data/a.avg" the source becomes "a.avg: " followed by what the parser wrote.
  out.source = std::filesystem::path(path).filename().string() + ": " + out.source;
  return std::nullopt;
}

}  // namespace ss
