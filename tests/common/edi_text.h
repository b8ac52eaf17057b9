// Builds small EDI texts in the layout "Get MT  tensor" reads, for reader and action tests.
#pragma once

#include <string>
#include <vector>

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
// written with format (all 17 digits by default).
TextLines EdiLines(const std::vector<EdiRow>& rows, int per_line = 6, const std::string& count = "",
                   const char* format = "  %.17g");

}  // namespace ss::testing
