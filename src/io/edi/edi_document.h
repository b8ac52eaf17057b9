// An EDI file as written in the field, read into one document. Unlike the positional reader
// behind "Get MT  tensor", the parser finds sections and data blocks by their keywords: keywords
// and options in any case, blanks before ">", comment lines (">!" between blocks, "!" inside a
// block), options and "//n" counts on block header lines, blanks, commas and TABs between values,
// free text in any 8-bit encoding. It keeps every line and every value word as written, so that a
// file can be rewritten without reformatting a single number it does not change.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/numconv.h"
#include "io/edi/edi_blocks.h"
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

enum class EdiValueKind { kNumber, kMissing, kNotANumber };

// A value word: a number, a missing value (the file's EMPTY value in any written form, or
// "NaN"/"INF"/"Infinity" in any case and with either sign) or not a number at all. value is set
// for numbers and for EMPTY values.
EdiValueKind ClassifyEdiValue(std::string_view word, double empty, double& value);

// One value of a data block: its word as written and what it means.
struct EdiValue {
  std::string text;
  EdiValueKind kind = EdiValueKind::kNumber;
  double number =
      0;  // numbers and EMPTY values; 0 for NaN/INF words and words that are not numbers

  bool missing() const { return kind == EdiValueKind::kMissing; }
};

// A data block: the comment lines that introduce it, its header line and its value lines.
struct EdiBlock {
  std::string name;        // upper case, without ">" and options: "FREQ", "ZXY.VAR", "SPECTRA"
  EdiBlockKind kind;       // what the block holds, from its name
  std::size_t first = 0;   // first line: the introducing comment lines, else the header
  std::size_t header = 0;  // the header line
  std::size_t end = 0;     // one past its last line: the next ">" line, or the end
  std::vector<EdiOption> options;          // the header's options, before any "//"
  std::optional<std::int32_t> count;       // the header's "//n"
  std::vector<std::size_t> comment_lines;  // lines inside the block that begin with "!"
  std::vector<EdiValue> values;            // in file order

  const EdiOption* Option(std::string_view key) const;
};

// A section (">HEAD", ">INFO", ">=DEFINEMEAS", ">=MTSECT"...) or a measurement (">HMEAS",
// ">EMEAS") and the lines that follow it up to the next marker line.
struct EdiSection {
  std::string name;      // upper case: "HEAD", "INFO", "=MTSECT", "HMEAS"
  std::size_t line = 0;  // the section's own line
  std::size_t end = 0;   // one past its last line
};

struct EdiDocument {
  // The text as read, shared with whoever holds it (the window's view of the file, say).
  std::shared_ptr<const TextLines> text = std::make_shared<const TextLines>();
  const TextLines& lines() const { return *text; }
  std::vector<EdiSection> sections;  // in file order, measurements among them
  std::vector<EdiBlock> blocks;      // in file order
  std::size_t head_end = 0;  // first line of the first data block; end_line when there is none
  std::size_t end_line = 0;  // the ">END" line, or the number of lines
  bool has_end = false;
  std::string empty_word;           // EMPTY= as written, empty when absent or not a number
  double empty = kEdiDefaultEmpty;  // the value of empty_word, or the default
  // NFREQ= as written: of a data section before the first block, else any before it, else of a
  // data section after it.
  std::string nfreq_word;
  std::optional<std::int32_t> nfreq;     // nfreq_word as a count, when it is one
  std::vector<std::size_t> nfreq_lines;  // lines before head_end holding an NFREQ= option

  // The first block with this name (upper case), or nullptr.
  const EdiBlock* Find(std::string_view name) const;
  int CountOf(std::string_view name) const;
  // The first section with this name, or nullptr.
  const EdiSection* Section(std::string_view name) const;
  bool HasSection(std::string_view name) const { return Section(name) != nullptr; }
  // The first line of a section together with the comment lines right above it.
  std::size_t SectionFirstLine(const EdiSection& s) const;
  // The EMPTY word to write for a missing value: the file's own, else "1.0E32".
  std::string EmptyWord() const { return empty_word.empty() ? "1.0E32" : empty_word; }
};

// Reads the structure of lines up to ">END". Never fails: what it cannot place is left where it is
// (free text, lines between blocks) for the caller to carry along.
EdiDocument ParseEdiDocument(TextLines lines);
// The same, sharing the lines with whoever holds them (the window's view of the file, say).
EdiDocument ParseEdiDocument(std::shared_ptr<const TextLines> lines);

// Walks the document's lines from line `from` up to its end line in file order: each data block
// (with the comment lines that introduce it) goes once to on_block, every other line to on_line
// with its index. on_line may be called at a block's first line too, before it: on_line(i,
// false) for a line that stands alone, on_line(i, true) right before block i's lines.
template <typename OnLine, typename OnBlock>
void WalkEdiDocument(const EdiDocument& doc, std::size_t from, OnLine&& on_line,
                     OnBlock&& on_block) {
  std::size_t next_block = 0;
  std::size_t i = from;
  while (i < doc.end_line) {
    while (next_block < doc.blocks.size() && doc.blocks[next_block].first < i) ++next_block;
    const bool block = next_block < doc.blocks.size() && doc.blocks[next_block].first == i;
    on_line(i, block);
    if (!block) {
      ++i;
      continue;
    }
    const EdiBlock& b = doc.blocks[next_block];
    i = b.end;
    on_block(b);
  }
}

// Whether a value equals a placeholder for a missing number: the file's EMPTY value or 1.0E32,
// with either sign and in any written form, or not finite.
bool IsEdiPlaceholder(double value, double empty);

}  // namespace ss
