// The survey report of correct, read back by the tests: its rows by column name.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "common/temp_dir.h"

namespace ss::testing {

// The cells of a CSV line; a quoted cell may hold commas and doubled quotes.
inline std::vector<std::string> CsvCells(const std::string& line) {
  std::vector<std::string> cells(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"' && quoted && i + 1 < line.size() && line[i + 1] == '"') {
      cells.back() += '"';
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      cells.emplace_back();
    } else {
      cells.back() += c;
    }
  }
  return cells;
}

// The report's rows, each a map from the header's names to its cells.
inline std::vector<std::map<std::string, std::string>> ReportRows(const std::string& text) {
  const TextLines lines = Lines(text);
  std::vector<std::map<std::string, std::string>> rows;
  if (lines.empty()) return rows;
  const auto names = CsvCells(lines[0]);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const auto cells = CsvCells(lines[i]);
    std::map<std::string, std::string> row;
    for (std::size_t k = 0; k < names.size() && k < cells.size(); ++k) row[names[k]] = cells[k];
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace ss::testing
