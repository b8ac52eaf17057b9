// Pieces of EDI text the writers share: value lines, block headers with their "//n" count, and
// numbers written in full precision.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "io/edi/edi_document.h"
#include "io/text_lines.h"

namespace ss {

// The line without the carriage returns a CRLF file leaves at its end.
std::string_view StripCr(std::string_view line);

// Value words seven to a line, right-aligned in fields as wide as the widest word plus two
// blanks (at least 12), so that every line begins with a blank and no reader runs two lines'
// words together.
void AppendValueLines(const std::vector<std::string_view>& words, TextLines& out);

// A block header line with its count set to n: the number after "//" is replaced (its blanks
// kept), and so is the value of an NFREQ= option. Without "//", " //n" is appended when
// add_count is set.
std::string HeaderWithCount(std::string_view header, int n, bool add_count);

// A value in the common EDI form with seven significant digits: "1.457031E+03",
// "-9.594140E-01" (two-digit exponent, three when needed). Infinities and NaN are written as the
// given placeholder word.
std::string FormatEdiValue(long double value, const std::string& placeholder);

// A number written in scientific notation whose rounding carried it beyond the largest double
// ("1.798E+308" for 1.7976931e308): the same text one unit of its last digit toward zero, so
// that it reads back. Any other text is returned as it is.
std::string WithinDoubleRange(std::string text);

// Seventeen significant digits, enough to give the double back: "-1.0234567890123457E+00".
std::string FormatFullPrecision(double value);

}  // namespace ss
