// Words, numbers in messages and rows ordered by time for the TEM readers.
#include "io/tem/tem_words.h"

#include <algorithm>
#include <charconv>

#include "core/numconv.h"

namespace ss {

// The words are views into line, so the text behind line must outlive them.
std::vector<std::string_view> BlankWords(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    // Blanks at the end of the line leave start at line.size() with nothing after it; this test
    // keeps an empty word from being added.
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

bool ColumnWords(std::string_view line, std::vector<std::string_view>& words,
                 std::string_view& comma_word) {
  const auto blank_words = BlankWords(line);
  words.clear();
  // Only in a line of one word can commas be the sole separators: "0.5,20" gives "0.5" and "20".
  if (blank_words.size() == 1) {
    std::string_view rest = blank_words[0];
    for (;;) {
      const std::size_t comma = rest.find(',');
      // Empty pieces are dropped, so ",0.5,,20," also gives two words. At the last piece comma is
      // npos, and substr takes all that is left.
      if (comma != 0 && !rest.empty()) words.push_back(rest.substr(0, comma));
      if (comma == std::string_view::npos) break;
      rest = rest.substr(comma + 1);
    }
    return true;
  }
  // Commas are first stripped from the ends: "0.5, 20" gives "0.5" and "20", and a comma standing
  // alone vanishes. One that remains inside, as in "1,23 45,6", stops the reading at "1,23"; words
  // then holds just those before it.
  for (std::string_view w : blank_words) {
    while (!w.empty() && w.front() == ',') w.remove_prefix(1);
    while (!w.empty() && w.back() == ',') w.remove_suffix(1);
    if (w.find(',') != std::string_view::npos) {
      comma_word = w;
      return false;
    }
    if (!w.empty()) words.push_back(w);
  }
  return true;
}

std::string_view TrimBlanks(std::string_view s) {
  const std::size_t first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

std::string DecimalCommaHint(std::string_view word) {
  const std::size_t comma = word.find(',');
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  // The comma needs a digit on both sides, as in "7,165e+4"; a comma at either end gets no hint.
  // The position tests come first because they keep the two digit lookups within the word. Only
  // the first comma is looked at.
  if (comma == std::string_view::npos || comma == 0 || comma + 1 >= word.size() ||
      !digit(word[comma - 1]) || !digit(word[comma + 1])) {
    return {};
  }
  return "; a decimal comma is not read (write decimal points)";
}

bool SameNumberOrText(std::string_view a, std::string_view b) {
  double x = 0, y = 0;
  // Both must be numbers for the comparison by value; a number against a name falls through to the
  // comparison as text.
  if (StrToDouble(a, x) && StrToDouble(b, y)) return x == y;
  return a == b;
}

std::string LineList(const std::vector<std::size_t>& lines) {
  constexpr std::size_t kShown = 5;
  std::string text = lines.size() == 1 ? "line " : "lines ";
  const std::size_t shown = std::min(lines.size(), kShown);
  for (std::size_t i = 0; i < shown; ++i) {
    if (i > 0) text += i + 1 == lines.size() ? " and " : ", ";
    text += std::to_string(lines[i]);
  }
  if (lines.size() > shown) text += " and " + std::to_string(lines.size() - shown) + " more";
  return text;
}

std::string NameList(const std::vector<std::string>& names) {
  constexpr std::size_t kShown = 10;
  const std::size_t shown = std::min(names.size(), kShown);
  std::string text;
  for (std::size_t i = 0; i < shown; ++i) {
    text += (i > 0 ? ", " : "") + names[i];
  }
  if (names.size() > shown) text += " and " + std::to_string(names.size() - shown) + " more";
  return text;
}

std::optional<std::string> OrderByTime(std::vector<TimedRow>& rows, double scale,
                                       std::string_view unit, std::string_view values,
                                       std::vector<std::string>& notes) {
  // The sort is stable, so rows of equal time stay in the order they came and the one kept below
  // is the first of them. Times must not be NaN, which would break the ordering.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const TimedRow& a, const TimedRow& b) { return a.time < b.time; });
  std::vector<TimedRow> kept;
  kept.reserve(rows.size());
  for (std::size_t i = 0; i < rows.size();) {
    std::size_t end = i + 1;
    bool same = true;
    // Runs of equal times are adjacent after the sort. Times are compared exactly, and each value
    // with the first of its run, so three rows with one differing value count as different.
    while (end < rows.size() && rows[end].time == rows[i].time) {
      same = same && rows[end].value == rows[i].value;
      ++end;
    }
    kept.push_back(rows[i]);
    if (end - i == 1) {
      ++i;
      continue;
    }
    std::vector<std::size_t> lines;
    for (std::size_t k = i; k < end; ++k) {
      // Rows of unknown line are not named; if the whole run is of that kind, the message has no
      // list of lines.
      if (rows[k].line != 0) lines.push_back(rows[k].line);
    }
    std::sort(lines.begin(), lines.end());
    std::string message = "the time " + GeneralText(rows[i].time * scale, 6) + " ";
    message += unit;
    message += " is given ";
    message += end - i == 2 ? "twice" : std::to_string(end - i) + " times";
    message += same ? " with the same value" : " with different ";
    if (!same) message += values;
    if (!lines.empty()) message += " (" + LineList(lines) + ")";
    // On this failure rows stays sorted but not thinned, and notes may hold entries for earlier
    // times.
    if (!same) return message;
    message += "; read once";
    notes.push_back(std::move(message));
    i = end;
  }
  rows = std::move(kept);
  return std::nullopt;
}

}  // namespace ss
