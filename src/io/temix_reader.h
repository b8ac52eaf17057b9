// Reader of TEMIX data text: the rows of a TDEM sounding after its "<DATA>" line, each a transient
// time, an unused word and an apparent resistivity, turned into equivalent MT periods.
#pragma once

#include <optional>
#include <string>

#include "core/arrays.h"
#include "io/fixed_texts.h"
#include "io/text_lines.h"

namespace ss {

// Its status messages (io/fixed_texts.h): kTemixNotLoaded for no text, kTemixNoData for no
// "<DATA>" line before an "<END" line or the end, kTemixUnreadable for a value that is not a
// number or a text that ends early.

// A transient time divided by this factor gives the equivalent MT period in seconds.
constexpr long double kTemixTimeToPeriod = 194.0L;

struct TemixData {
  int rows = 0;
  DArray period;       // 1-based, s
  DArray resistivity;  // 1-based, ohm.m
};

// Reads the block that follows the "<DATA>" line (a byte-order mark before the first line
// skipped) and its four header lines, up to the first line
// whose first word is exactly "<END". The block's words are taken three at a time whatever the
// line breaks; the middle word of a row is never looked at and a last incomplete row is ignored.
// Any number of rows is read. On failure returns the status message and leaves out unchanged.
std::optional<std::string> ReadTemixData(const TextLines& lines, TemixData& out);

}  // namespace ss
