// TEM data in its three forms as a reference curve.
#include "io/tem/tem_reference.h"

#include <cmath>

#include "core/numconv.h"
#include "io/tem/tem_file_kind.h"
#include "io/tem/tem_words.h"
#include "io/tem/zonge_mde.h"
#include "io/temix_reader.h"

namespace ss {

namespace {

// With the header's factor of 194, a transient time of 19.4 ms becomes a period of 0.1 s.
// OrderByTime gets the same factor later, so its messages turn periods back into the ms the user
// wrote.
constexpr double kTimeToPeriod = static_cast<double>(kTemixTimeToPeriod);  // ms per s of period

// Keeps a row of a period (s) and a resistivity (ohm.m) when both are positive, else counts it
// as left out.
void AddRow(double period, double rho, std::size_t line, std::vector<TimedRow>& rows,
            std::vector<std::size_t>& left_out, std::size_t& left_out_count) {
  // A NaN fails both comparisons and so counts as left out, which also keeps it away from the sort
  // in OrderByTime.
  if (period > 0 && rho > 0) {
    rows.push_back({period, rho, line});
    return;
  }
  ++left_out_count;
  if (line != 0) left_out.push_back(line);
}

std::optional<std::string> ReadAvg(const TextLines& lines, const TextLines& mde,
                                   const AvgChoice& choice, std::vector<TimedRow>& rows,
                                   std::vector<std::size_t>& left_out, std::size_t& left_out_count,
                                   TemReference& out) {
  AvgTable table;
  if (auto e = ReadAvgTable(lines, table)) return e;
  // Column gives columns.size() for a name it does not find. Only RampAppRes needs that test:
  // ReadAvgTable accepts no header without Time, but accepts one with Magnitude in place of
  // RampAppRes.
  const std::size_t c_time = table.Column("Time"), c_rho = table.Column("RampAppRes");
  if (c_rho == table.columns.size()) {
    return "the column header (line " + std::to_string(table.header + 1) +
           ") names no RampAppRes column: the file holds transients, not apparent resistivity";
  }
  ZongeMode mode;
  if (auto e = ReadZongeMode(mde, mode)) return e;
  if (mde.empty())
    out.notes.push_back("no .mde file beside it: Time read in msec, Zonge's default");
  std::size_t station = 0;
  // The index set here is what SelectAvgRows looks the station up by, so this has to succeed
  // first.
  if (auto e = FindAvgStation(lines, table, choice.station, station)) return e;
  AvgSelection sel;
  // SelectAvgRows refuses a station that has a row whose word count differs from the header's, so
  // c_time and c_rho are within words for each row below.
  if (auto e = SelectAvgRows(lines, table, station, choice, sel, out.notes)) return e;
  std::vector<std::size_t> missing;
  for (std::size_t i : sel.rows) {
    const auto words = BlankWords(lines[i]);
    double time = 0, rho = 0;
    bool absent_time = false, absent_rho = false;
    const bool time_ok = AvgNumber(words, c_time, time, absent_time);
    const bool rho_ok = AvgNumber(words, c_rho, rho, absent_rho);
    // A "*" is absent rather than wrong and passes this test. The hint looks at the time when the
    // time is the bad word, else at the resistivity.
    if ((!time_ok && !absent_time) || (!rho_ok && !absent_rho)) {
      return "line " + std::to_string(i + 1) + " holds a time or resistivity that is not a number" +
             DecimalCommaHint(words[time_ok || absent_time ? c_rho : c_time]);
    }
    // These rows get a note of their own and stay out of left_out_count, which is for numbers that
    // are not above 0.
    if (absent_time || absent_rho) {
      missing.push_back(i + 1);
      continue;
    }
    // The Time column in ms as the period's factor takes it: as written when it is in msec.
    if (mode.units.time != 1e-3) time *= mode.units.time * 1e3;
    // Tested after scaling, since a finite time can overflow there: 1e306 in seconds times 1e3 is
    // beyond a double. AddRow would take an infinite time as positive.
    if (!std::isfinite(time)) {
      return "line " + std::to_string(i + 1) + ": the time is beyond the range of numbers";
    }
    // The line number is 1-based here, while sel.rows holds indexes from 0.
    AddRow(time / kTimeToPeriod, rho, i + 1, rows, left_out, left_out_count);
  }
  if (!missing.empty()) {
    out.notes.push_back(sel.label + ": " + LineList(missing) +
                        " with no Time or RampAppRes (\"*\"), left out");
  }
  out.form = "Zonge AVG " + sel.label;
  return std::nullopt;
}

std::optional<std::string> ReadColumns(const TextLines& lines, std::vector<TimedRow>& rows,
                                       std::vector<std::size_t>& left_out,
                                       std::size_t& left_out_count) {
  std::vector<std::string_view> words;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string_view line = ReaderLine(lines, i);
    // Comments are cut before the words are split, so a comma in a comment cannot get the row
    // refused. Without a "#", find gives npos and the whole line stays.
    line = line.substr(0, line.find('#'));
    const std::string at = "line " + std::to_string(i + 1);
    std::string_view comma;
    if (!ColumnWords(line, words, comma)) {
      return at + " holds \"" + std::string(comma) +
             "\": a comma within a number is not read (write decimal points)";
    }
    // Blank lines, lines of comment only and a lone comma all end up here without words.
    if (words.empty()) continue;
    double time = 0, rho = 0;
    // The count is tested first so that words[1] exists. Words after the second are not looked at,
    // so further columns do no harm.
    if (words.size() < 2 || !StrToDouble(words[0], time) || !StrToDouble(words[1], rho)) {
      return at + " is not a time in ms and an apparent resistivity";
    }
    AddRow(time / kTimeToPeriod, rho, i + 1, rows, left_out, left_out_count);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> ReadTemReference(const TextLines& lines, const AvgChoice& choice,
                                            TemReference& out, const TextLines& mde) {
  // Cleared at the start, so a failed read leaves no curve of an earlier call in out, though form
  // and notes may already be set.
  out = TemReference{};
  if (lines.empty()) return std::string("TEM data: the file is empty");
  std::vector<TimedRow> rows;  // period in s, resistivity, line
  std::vector<std::size_t> left_out;
  std::size_t left_out_count = 0;
  std::optional<std::string> error;
  // Each form that can be read fills rows with periods in s; the checks, the ordering and the copy
  // into out below are then the same for all of them.
  switch (RecognizeTemFile(lines)) {
    case TemFileKind::kLayeredModel:
      return "TEM data: " + std::string(kIsLayeredModel);
    case TemFileKind::kTransientText:
      return std::string(
          "TEM data: this file holds TEM transients (dB/dt), not apparent "
          "resistivity");
    case TemFileKind::kZongeAvg:
      error = ReadAvg(lines, mde, choice, rows, left_out, left_out_count, out);
      break;
    case TemFileKind::kTemix: {
      if (auto e = CheckOneSoundingChoice(choice, "", "TEMIX")) return "TEM data: " + *e;
      TemixData data;
      if (auto e = ReadTemixData(lines, data)) return "TEM data:" + *e;
      // The arrays are read from index 1 to data.rows inclusive; element 0 is not part of the
      // sounding.
      for (int i = 1; i <= data.rows; ++i) {
        const double period = data.period[static_cast<std::size_t>(i)];
        const double rho = data.resistivity[static_cast<std::size_t>(i)];
        AddRow(period, rho, 0, rows, left_out, left_out_count);  // as "Get Temix data" has it
      }
      out.form = "TEMIX";
      break;
    }
    // Text of no known form is tried as two columns too, so the user gets a message naming the
    // first line that does not fit.
    case TemFileKind::kColumns:
    case TemFileKind::kUnknown:
      error = CheckOneSoundingChoice(choice, "", "two columns");
      if (!error) error = ReadColumns(lines, rows, left_out, left_out_count);
      out.form = "two columns";
      break;
  }
  if (error) return "TEM data: " + *error;
  if (left_out_count > 0) {
    out.notes.push_back(std::to_string(left_out_count) + (left_out_count == 1 ? " row" : " rows") +
                        " whose time or resistivity is not above 0 left out" +
                        (left_out.empty() ? "" : " (" + LineList(left_out) + ")"));
  }
  // Tested after the left-out note is made but before ordering, so a curve handed back has at
  // least one point.
  if (rows.empty()) return std::string("TEM data: no row with a positive time and resistivity");
  // After this the periods are strictly increasing, as the header promises: equal ones have been
  // merged or refused.
  if (auto e = OrderByTime(rows, kTimeToPeriod, "ms", "resistivities", out.notes)) {
    return "TEM data: " + *e;
  }
  for (const TimedRow& r : rows) {
    out.period.push_back(r.time);
    out.rho.push_back(r.value);
  }
  return std::nullopt;
}

std::optional<std::string> LoadTemReference(const std::string& path, const AvgChoice& choice,
                                            TemReference& out) {
  TextLines lines, mde;
  // For a file without an .mde beside it, mde stays empty, which ReadAvg takes as times in msec.
  if (auto e = LoadTemFiles(path, lines, mde)) return e;
  return ReadTemReference(lines, choice, out, mde);
}

}  // namespace ss
