// What the TEM readers share: words split at blanks only, numbers written into messages, and the
// ordering of rows by time that finds a time given twice.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/number_text.h"

namespace ss {

// s without the blanks and TABs at its ends.
std::string_view TrimBlanks(std::string_view s);

// The words of line separated by blanks and TABs; a comma is part of a word (in "1,23" it is a
// decimal comma or a column separator, and only the reader can tell which).
std::vector<std::string_view> BlankWords(std::string_view line);

// The words of a row of a text in columns: separated by blanks and TABs, a comma at either end of
// a word being a separator too ("0.5, 20"), and a line of one word split at its commas ("0.5,20").
// A comma within a word of a line of several ("1,23 45,6") is a decimal comma, which is not read:
// returns false with that word in comma_word.
bool ColumnWords(std::string_view line, std::vector<std::string_view>& words,
                 std::string_view& comma_word);

// What to say of a word that is not a number when it holds a decimal comma ("7,165e+4"): "; a
// decimal comma is not read (write decimal points)", else nothing.
std::string DecimalCommaHint(std::string_view word);

// Words compared as numbers when both are numbers ("100" = "100." = "1e2"), else as text.
bool SameNumberOrText(std::string_view a, std::string_view b);

// A row of a TEM reader: a time, its value and the line it comes from (1-based, 0 when unknown).
struct TimedRow {
  double time = 0;
  double value = 0;
  std::size_t line = 0;
};

// Orders rows by time. A time given twice with the same value is kept once and a note says so; a
// time given twice with different values fails with a message naming the time (in unit, as
// scale * time) and the lines, since which one holds is not for a reader to guess.
std::optional<std::string> OrderByTime(std::vector<TimedRow>& rows, double scale,
                                       std::string_view unit, std::string_view values,
                                       std::vector<std::string>& notes);

// "lines 3, 5 and 9" (the first few of a long list, then how many more).
std::string LineList(const std::vector<std::size_t>& lines);

// "100, 120, 140": names for a message, the first ten of a longer list and then how many more
// ("100, 120, 140, 160, 180, 200, 220, 240, 260, 280 and 9990 more"), so that a file of many
// stations gives a line one can read.
std::string NameList(const std::vector<std::string>& names);

// The words that end a refusal each front end completes with where the user chooses: a layered
// model read as TEM data (the window's reference selector, the command line's --model), and a
// file of several stations with none chosen (the station selector, --tem-station).
inline constexpr std::string_view kIsLayeredModel = "this is a layered model";
inline constexpr std::string_view kChooseOneStation = "choose one";

}  // namespace ss
