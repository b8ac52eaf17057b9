// The table of a Zonge TEMAVG .AVG file that both readers of it share, the apparent resistivity
// one (RampAppRes) and the transients one (Magnitude): the column header, the "$ TEM:" set-up
// lines, the rows of each station, the rows of one station a caller reads, and the units of the
// .mde file Zonge writes beside it.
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

// The set-up written in the header's "$ TEM:" lines, in SI units, each when the file gives it.
struct AvgSetup {
  std::string array;                                     // "In Loop (Central Loop)"
  std::optional<double> tx_dx, tx_dy, tx_area, rx_area;  // m, m, m^2, m^2
  std::optional<double> ramp;                            // s
  std::optional<std::string> error;  // why the first "$ TEM:" line that cannot be read is not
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
// RampAppRes among its words.
bool IsAvgHeader(std::string_view line);

// Reads lines as a Zonge AVG file: rows are the lines after the column header, words split at
// blanks, "\" comment lines and "$" header lines skipped; a row belongs to the station its
// Station word names, whatever its other words hold. Fails with a message when there is no
// column header or a later one names other columns. Set-up lines that cannot be read leave
// setup.error set, for the readers that need the set-up.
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

// The units of the columns and the loop the .mde file beside an AVG file gives.
struct AvgUnits {
  double time = 1e-3;      // s per unit of the Time column (Zonge's default: msec)
  double dbdt = 1e-6;      // V per unit of the Magnitude column (Zonge's default: uV/A)
  bool per_ampere = true;  // Magnitude is per ampere of transmitter current
  bool per_area = false;   // Magnitude is per m^2 of receiver area
  std::string time_text = "msec", dbdt_text = "uV/A";  // as the file writes them
};

struct ZongeMode {
  AvgUnits units;
  std::optional<double> tx_dx, tx_dy, tx_area;  // m, m, m^2: the loop, when given
};

// Reads the "$ Key = value" lines of a .mde file: Unit.Time (msec, usec, sec), Unit.dBdt (uV/A,
// mV/A, nV/A, V/A, with or without A and /m^2), Unit.Length (m, ft), Tx.Length ("360,360 m") and
// Tx.Area. Other keys are not looked at; empty lines give Zonge's defaults. Fails naming the line
// of a value it cannot read.
std::optional<std::string> ReadZongeMode(const TextLines& mde, ZongeMode& out);

// The .mde file beside an AVG file (the same name with .mde or .MDE), or empty when none exists.
std::string ZongeModeFileFor(const std::string& avg_path);

}  // namespace ss
