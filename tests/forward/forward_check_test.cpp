// The check of the forward routine and of the six-digit table of "MTforward" against
// tests/data/forward_reference.txt: values from tools/forward_reference.py, an independent
// evaluation in 30-digit decimal arithmetic; run python3 tools/forward_reference.py to
// regenerate.
#include "forward/forward_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "forward/layered_forward.h"

namespace ss {
namespace {

long double Parse(std::string_view text) {
  long double v = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  EXPECT_TRUE(r.ec == std::errc() && r.ptr == text.data() + text.size()) << text;
  return v;
}

// v rounded to six significant digits, as a long double.
long double Round6(long double v) {
  char buffer[64];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 6);
  return Parse(std::string_view(buffer, r.ptr - buffer));
}

TEST(ForwardCheck, PeriodsAndModel) {
  for (int k = -20; k <= 20; ++k) {
    const int i = k + 21;
    EXPECT_EQ(kForwardCheckPeriod[i], Round6(std::pow(10.0L, k / 5.0L))) << i;
  }
  EXPECT_EQ(kForwardCheckPeriod[1], 0.0001L);
  EXPECT_EQ(kForwardCheckPeriod[8], 0.00251189L);
  EXPECT_EQ(kForwardCheckPeriod[41], 10000.0L);
  EXPECT_EQ(kForwardCheckModel, (std::array<long double, 6>{0, 100, 10, 300, 500, 500}));
}

// tests/data/forward_reference.txt, one row per check period: period (s), rho_a (ohm.m), phase
// (degrees), Re Z and Im Z (mV/km per nT), each with 20 significant digits.
using ReferenceRow = std::array<long double, 5>;
std::vector<ReferenceRow> ReadReference() {
  std::vector<ReferenceRow> rows;
  std::ifstream in(std::string(STATICSHIFT_SOURCE_DIR) + "/tests/data/forward_reference.txt");
  EXPECT_TRUE(in.is_open()) << "cannot read tests/data/forward_reference.txt";
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    ReferenceRow row{};
    std::size_t n = 0;
    for (std::string f; fields >> f; ++n) {
      if (n < row.size()) row[n] = Parse(f);
    }
    EXPECT_EQ(n, row.size()) << line;
    rows.push_back(row);
  }
  return rows;
}

// The forward routine carries the impedance from the basement up in 80-bit extended arithmetic
// and hands rho_a and the phase over as doubles, so against the 30-digit reference what is left
// is the rounding to double: at most 2^-53 = 1.1e-16 relative for rho_a, half an ulp (7.1e-15
// below 128) for the phase in degrees, and half the relative rounding of rho_a for the impedance,
// whose modulus is the square root of 5 rho_a / T. The bounds leave room for a few ulps of the
// extended arithmetic (5.4e-20 each) and nothing more; a routine in double precision throughout
// misses them.
TEST(ForwardCheck, RoutineMatchesTheIndependentReference) {
  const std::vector<ReferenceRow> reference = ReadReference();
  ASSERT_EQ(reference.size(), 41u);
  DArray periods(42), rhoa, phase;
  CArray z;
  for (int i = 1; i <= 41; ++i) {
    periods[i] = static_cast<double>(reference[i - 1][0]);
    EXPECT_EQ(periods[i], static_cast<double>(kForwardCheckPeriod[i])) << i;
  }
  LayeredForward(41, 5, rhoa, periods, {0, 100, 10, 300, 500, 500}, phase, z);
  for (int i = 1; i <= 41; ++i) {
    const ReferenceRow& ref = reference[i - 1];
    EXPECT_LT(std::fabs(rhoa[i] / ref[1] - 1), 2e-16L) << i << ": " << rhoa[i];
    EXPECT_LT(std::fabs(phase[i] - ref[2]), 1e-14L) << i << ": " << phase[i];
    EXPECT_LT(std::fabs(z[i].re / ref[3] - 1), 1e-16L) << i << ": " << z[i].re;
    EXPECT_LT(std::fabs(z[i].im / ref[4] - 1), 1e-16L) << i << ": " << z[i].im;
  }
  // "MTforward" runs the same computation.
  const ForwardCheckResult check = ComputeForwardCheck();
  EXPECT_EQ(check.rhoa, rhoa);
  EXPECT_EQ(check.phase, phase);
  EXPECT_EQ(check.z, z);
}

// Every value of the six-digit table is the reference rounded to six significant digits, except
// two apparent resistivities among the rows published with the program, which keep their
// published value one unit off in the last digit: at 0.00251189 s the reference gives
// 102.71830 (published 102.719, 6.8e-6 too high), at 0.0630957 s 48.628872 (published 48.6288,
// 1.5e-6 too low). Both stay within the 1e-5 the comparison promises.
TEST(ForwardCheck, TableIsTheReferenceRoundedToSixDigits) {
  const std::vector<ReferenceRow> reference = ReadReference();
  ASSERT_EQ(reference.size(), 41u);
  enum Column { kRhoa, kPhase, kReZ };
  const struct Published {
    int row;
    Column column;
    long double stored, reference_rounded;
  } published[] = {
      {8, kRhoa, 102.719L, 102.718L},
      {15, kRhoa, 48.6288L, 48.6289L},
  };
  int differing = 0;
  for (int i = 1; i <= 41; ++i) {
    const ForwardCheckRow& e = kForwardCheckExpected[i];
    const long double stored[] = {e.rhoa, e.phase, e.re_z};
    for (const Column c : {kRhoa, kPhase, kReZ}) {
      const long double exact = reference[i - 1][1 + c];
      EXPECT_EQ(Round6(stored[c]), stored[c]) << "more than six digits, row " << i;
      const auto p = std::find_if(std::begin(published), std::end(published),
                                  [&](const Published& q) { return q.row == i && q.column == c; });
      if (p == std::end(published)) {
        EXPECT_EQ(stored[c], Round6(exact)) << "row " << i << ", column " << c;
        continue;
      }
      ++differing;
      EXPECT_EQ(stored[c], p->stored) << i;
      EXPECT_EQ(Round6(exact), p->reference_rounded) << i;
      EXPECT_LT(std::fabs(stored[c] / exact - 1), 1e-5L) << i;
    }
  }
  EXPECT_EQ(differing, 2);
}

TEST(ForwardCheck, PublishedRows) {
  struct Row {
    int i;
    long double rhoa, phase, re_z;
  } rows[] = {
      {1, 100, 45, 1581.14L},
      {8, 102.719L, 44.1718L, 324.326L},
      {15, 48.6288L, 64.9987L, 26.2362L},
      {21, 33.8698L, 29.3135L, 11.3471L},
      {41, 289.521L, 44.0025L, 0.273679L},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(kForwardCheckExpected[r.i].rhoa, r.rhoa) << r.i;
    EXPECT_EQ(kForwardCheckExpected[r.i].phase, r.phase) << r.i;
    EXPECT_EQ(kForwardCheckExpected[r.i].re_z, r.re_z) << r.i;
  }
}

// The stored table is what the documented regeneration prints.
TEST(ForwardCheck, TableSourceReproducesTheTable) {
  std::istringstream in(ForwardCheckTableSource());
  std::vector<std::array<long double, 3>> rows;
  for (std::string line; std::getline(in, line);) {
    const auto open = line.find('{');
    const auto close = line.find('}');
    if (open == std::string::npos || close == std::string::npos || close < open) continue;
    std::array<long double, 3> row{};
    std::istringstream fields(line.substr(open + 1, close - open - 1));
    int n = 0;
    for (std::string f; std::getline(fields, f, ',') && n < 3; ++n) {
      const auto b = f.find_first_not_of(' ');
      ASSERT_EQ(f.back(), 'L') << line;
      row[n] = Parse(std::string_view(f).substr(b, f.size() - b - 1));
    }
    ASSERT_EQ(n, 3) << line;
    rows.push_back(row);
  }
  ASSERT_EQ(rows.size(), 42u);
  for (int i = 1; i <= 41; ++i) {
    EXPECT_EQ(rows[i][0], kForwardCheckExpected[i].rhoa) << i;
    EXPECT_EQ(rows[i][1], kForwardCheckExpected[i].phase) << i;
    EXPECT_EQ(rows[i][2], kForwardCheckExpected[i].re_z) << i;
  }
}

TEST(ForwardCheck, GeneralFormatWithFifteenDigits) {
  const struct {
    long double v;
    const char* text;
  } cases[] = {
      {100, "100"},
      {45, "45"},
      {1581.14L, "1581.14"},
      {1581.1388248125049, "1581.1388248125"},
      {0.273679L, "0.273679"},
      {0.27367902599218058, "0.273679025992181"},
      {99.999999748095405, "99.9999997480954"},
      {-2.5L, "-2.5"},
      {10000, "10000"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatGeneral15(c.v), c.text);
}

TEST(ForwardCheck, Lines) {
  const auto lines = ForwardCheckLines();
  ASSERT_EQ(lines.size(), 123u);
  const ForwardCheckResult r = ComputeForwardCheck();
  for (int g = 0; g < 3; ++g) {
    for (int i = 1; i <= 41; ++i) {
      const std::string& line = lines[41 * g + i - 1];
      const auto sep = line.find("  ... ");
      ASSERT_NE(sep, std::string::npos) << line;
      EXPECT_EQ(line.find("  ... ", sep + 1), std::string::npos) << line;
      const long double expected = Parse(std::string_view(line).substr(0, sep));
      const long double computed = Parse(std::string_view(line).substr(sep + 6));
      const ForwardCheckRow& e = kForwardCheckExpected[i];
      const long double stored[] = {e.rhoa, e.phase, e.re_z};
      // As the routine gives them: rho_a and the phase as doubles, the impedance in extended.
      const long double result[] = {r.rhoa[i], r.phase[i], r.z[i].re};
      EXPECT_EQ(expected, stored[g]) << line;
      EXPECT_EQ(line.substr(sep + 6), FormatGeneral15(result[g])) << line;
      if (g == 1) {
        EXPECT_LT(std::fabs(computed - expected), 0.0002L) << line;
      } else {
        EXPECT_LT(std::fabs(computed / expected - 1), 1e-5L) << line;
      }
    }
  }
  EXPECT_EQ(lines[0].substr(0, 9), "100  ... ");
  EXPECT_EQ(lines[41].substr(0, 8), "45  ... ");
  EXPECT_EQ(lines[82], "1581.14  ... 1581.1388248125");
  EXPECT_EQ(lines[7].substr(0, 13), "102.719  ... ");
  EXPECT_EQ(lines[122].substr(0, 14), "0.273679  ... ");
}

}  // namespace
}  // namespace ss
