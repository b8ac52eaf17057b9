// Reader of EDI files as they are written in the field. Unlike the positional reader behind
// "Get MT  tensor", it finds sections and data blocks by their keywords: keywords and options in
// any case, blanks before ">", comment lines, options and "//n" counts on block header lines,
// blanks, commas and TABs between values, free text in any 8-bit encoding. It keeps every word as
// written, so that a file can be rewritten without reformatting a single number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/text_lines.h"

namespace ss {

// The EMPTY value a file uses for a missing number when its head names none.
constexpr double kEdiDefaultEmpty = 1.0e32;

// One option "KEY=VALUE" of a section line or a block header ("KEY= VALUE" and "KEY = VALUE" too).
struct EdiOption {
  std::string key;        // upper case
  std::string value;      // the word as written, quotes kept; empty when nothing follows "="
  std::size_t begin = 0;  // the option's first character in its text
  std::size_t end = 0;    // one past its last character
};

// The options of one line. Words that are not part of an option are skipped.
std::vector<EdiOption> ParseEdiOptions(std::string_view text);

// A data block: the comment lines that introduce it, its header line and its value lines.
struct EdiBlock {
  std::string keyword;     // upper case, without ">" and options: "FREQ", "ZXY.VAR", "SPECTRA"
  std::size_t first = 0;   // first line: the introducing comment lines, else the header
  std::size_t header = 0;  // the header line
  std::size_t end = 0;     // one past the last value line: the next ">" line or the end
  std::vector<EdiOption> options;     // the header's options, before any "//"
  std::optional<std::int32_t> count;  // the header's "//n"
  std::vector<std::string> values;    // the value words, in file order

  const EdiOption* Option(std::string_view key) const;
};

struct EdiFile {
  std::vector<std::string> sections;  // "HEAD", "INFO", "=DEFINEMEAS", "=MTSECT"... in file order
  std::vector<EdiBlock> blocks;       // in file order
  std::size_t head_end = 0;  // first line of the first data block; end_line when there is none
  std::size_t end_line = 0;  // the ">END" line, or the number of lines
  bool has_end = false;
  std::string empty_word;                // EMPTY= as written, empty when absent or not a number
  double empty = kEdiDefaultEmpty;       // the value of empty_word, or the default
  std::string nfreq_word;                // NFREQ= of a data section (else of the head), as written
  std::vector<std::size_t> nfreq_lines;  // lines before head_end holding an NFREQ= option

  // The first block with this keyword (upper case), or nullptr.
  const EdiBlock* Find(std::string_view keyword) const;
  int CountOf(std::string_view keyword) const;
  bool HasSection(std::string_view name) const;
};

// Reads the structure of lines up to ">END". Never fails: what it cannot place is left where it is
// (free text, lines between blocks) for the caller to carry along.
EdiFile ParseEdi(const TextLines& lines);

enum class EdiValueKind { kNumber, kMissing, kNotANumber };

// A value word: a number, a missing value (the file's EMPTY value in any written form, or
// "NaN"/"INF"/"Infinity" in any case and with either sign) or not a number at all. value is set
// for numbers and for EMPTY values.
EdiValueKind ClassifyEdiValue(std::string_view word, double empty, double& value);

}  // namespace ss
