// The table of a Zonge TEMAVG .AVG file that both readers of it share, the apparent resistivity
// one (RampAppRes) and the transients one (Magnitude): the column header, the "$ TEM:" set-up
// lines, the rows of each station and the rows of one station a caller reads. The units of the
// .mde file Zonge writes beside it are in zonge_mde.h.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/text_lines.h"

namespace ss {

// Which rows of a Zonge AVG file to read.
struct AvgChoice {
  // As the file names it, compared as numbers when both are ("100" = "100." = "100.0"); empty:
  // the file's only station.
  std::string station = {};
  std::string frequency = {};  // Hz: the base frequency of the Freq column; empty: any
  std::string component = {};  // the Cmp column ("Hz", the vertical field), any case; empty: any
};

// A length or an area of the set-up as its "$ TEM:" line writes it.
struct AvgLength {
  double value = 0;   // m or m^2 when the line names its unit; else the number as written
  bool bare = false;  // no unit word: in the unit of length of the .mde file (Zonge's m)
  // In m (or m^2 for an area), metres_per_unit being the .mde file's unit of length.
  double Metres(double metres_per_unit, bool area) const {
    return bare ? value * (area ? metres_per_unit * metres_per_unit : metres_per_unit) : value;
  }
};

// The set-up written in the header's "$ TEM:" lines, each when the file gives it.
struct AvgSetup {
  std::string array;                                        // "In Loop (Central Loop)"
  std::optional<AvgLength> tx_dx, tx_dy, tx_area, rx_area;  // lengths and areas
  std::optional<double> ramp;                               // s
  // Why the first "$ TEM:" line that cannot be read is not, or the line of a key given twice.
  std::optional<std::string> error;
};

struct AvgStation {
  std::string name;               // as its first row writes it
  std::vector<std::size_t> rows;  // 0-based indices of its rows in lines, in file order
  std::size_t odd_row = kNone;    // its first row whose word count is not the header's
  std::size_t odd_words = 0;      // how many words that row holds
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
};

struct AvgTable {
  std::size_t header = 0;            // 0-based index of the column header line
  std::vector<std::string> columns;  // the header's names
  AvgSetup setup;
  std::vector<AvgStation> stations;   // in the order of their first rows
  std::vector<std::size_t> odd_rows;  // every row whose word count is not the header's
  std::vector<std::size_t> unplaced;  // rows too short to hold a Station word
  // The index of the column named name (any case), or columns.size() when there is none.
  std::size_t Column(std::string_view name) const;
};

// True for the column header of a Zonge AVG file: a line naming Station, Time, and Magnitude or
// RampAppRes among its words before any that begins with "#" (a comment of another file naming
// the columns is no header).
bool IsAvgHeader(std::string_view line);

// Reads lines as a Zonge AVG file: rows are the lines after the column header, words split at
// blanks, "\" comment lines and "$" header lines skipped; a row belongs to the station its
// Station word names, whatever its other words hold. Fails with a message when there is no
// column header or a later one names other columns. Set-up lines that cannot be read, or that
// give a key a second time, leave setup.error set, for the readers that need the set-up.
std::optional<std::string> ReadAvgTable(const TextLines& lines, AvgTable& out);

// The station the caller names (any station when the file holds only one), or a message naming
// the stations the file holds and, when some row's word count is not the header's (a row a word
// short before its Station column names no station of the file), the first such row.
std::optional<std::string> FindAvgStation(const TextLines& lines, const AvgTable& table,
                                          const std::string& name, std::size_t& index);

// The rows of one station at one base frequency and component.
struct AvgSelection {
  // "station 100.", with its base frequency and component when it has rows of several
  // ("station 100., 16 Hz, Cmp Hz")
  std::string label;
  std::vector<std::size_t> rows;  // 0-based indices of lines
};

// The rows of a station that the caller reads. Rows of two base frequencies or two components are
// never merged: the caller's choice picks one, else the one with the most rows (a note says
// so); when two have as many, fails with the list. Fails naming the line when a row of the
// station has a word count other than the header's. Rows whose skp flag is 0 (Zonge's mark of a
// masked window) are left out with a note.
std::optional<std::string> SelectAvgRows(const TextLines& lines, const AvgTable& table,
                                         std::size_t station, const AvgChoice& choice,
                                         AvgSelection& out, std::vector<std::string>& notes);

// The word of column c of a row: converts it into value, true when it is a number. missing is set
// for "*", Zonge's mark of a missing value.
bool AvgNumber(const std::vector<std::string_view>& words, std::size_t c, double& value,
               bool& missing);

}  // namespace ss
