// Builds small EDI texts in the layout "Get MT  tensor" reads, for reader and action tests, and
// reads back what that reader takes from a text.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "io/edi/edi_reader.h"
#include "io/text_lines.h"

namespace ss::testing {

struct EdiRow {
  double freq = 1;
  double rot = 0;
  double z[12] =
      {};  // zxxr, zxxi, zxxvar, zxyr, zxyi, zxyvar, zyxr, zyxi, zyxvar, zyyr, zyyi, zyyvar
};

// n rows over a uniform half-space of rho ohm.m, frequencies from fmax down by 10^0.2 per row,
// Zxy = a*Z, Zyx = -b*Z, small diagonals, variances 0.01.
std::vector<EdiRow> HalfSpaceRows(int n, double rho = 100, double fmax = 1000, double a = 1,
                                  double b = 1);

// The whole EDI text: header with "NFREQ= n" (count as given), a comment line before each group
// of blocks, values per_line to a line, each line beginning with blanks, then ">END". Values are
// written by text: with 17 significant digits by default, or as FieldText writes them.
using ValueText = std::string (*)(double);
std::string AllDigits(double v);  // "  " and printf's "%.17g"
std::string FieldText(double v);  // "  " and printf's "%13.6E", as field files write them
TextLines EdiLines(const std::vector<EdiRow>& rows, int per_line = 6, const std::string& count = "",
                   ValueText text = AllDigits);

// Sets Zxx and Zyy of every row to 0 (their variances stay).
void ZeroDiagonals(std::vector<EdiRow>& rows);

// One row as the positional reader holds it: frequency, rotation angle and the twelve impedance
// values in the reader's column order.
using ReaderRow = std::array<double, kEdiColumns>;

// The rows 1..nfreq the positional reader ("Get MT  tensor") reads from lines, and its message
// in status ("" when it takes the text). Without status, a refusal fails the test.
std::vector<ReaderRow> ReaderRows(const TextLines& lines, std::string& status);
std::vector<ReaderRow> ReaderRows(const TextLines& lines);

}  // namespace ss::testing
