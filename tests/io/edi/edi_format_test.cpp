#include "io/edi/edi_format.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace ss {
namespace {

// What std::to_chars gives for seven significant digits, with a capital E.
std::string ToChars7(double v) {
  char buffer[64];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::scientific, 6);
  std::string s(buffer, r.ptr);
  for (char& c : s) {
    if (c == 'e') c = 'E';
  }
  return s;
}

TEST(EdiFormat, SevenDigitsAgreeWithToCharsEverywhere) {
  std::vector<double> values = {
      1,         -1,         10,         1e6,       9999999.5, 9999999.499999999,
      9.9999995, 9.99999949, 0.99999995, 1234567.5, 1234568.5, 12345675,
      -12345685, 2.5e-7,     1.0000005,  1e40,      -1e40,     1e-40,
      1e-41,     1e41,       1e100,      -1.5e-200, 4.9e-324,  1.7e308,
      5e-324,    1e22,       1e23,       0.1,       0.3,       123456.75};
  // Exact ties of the seventh digit, and their neighbours on both sides.
  std::mt19937_64 rng(11);
  for (int i = 0; i < 2000; ++i) {
    const double tie = std::ldexp(static_cast<double>(rng() % 9000000 + 1000000) * 2 + 1, -1);
    for (double v : {tie, std::nextafter(tie, 0.0), std::nextafter(tie, 1e300)}) {
      values.push_back(v);
      values.push_back(v * 10);
      values.push_back(-v / 1024);
    }
  }
  // Values spread over the whole double range, and over the range EDI files hold.
  std::uniform_real_distribution<double> digits(1, 10);
  std::uniform_int_distribution<int> wide(-320, 308), edi(-45, 45);
  for (int i = 0; i < 400000; ++i) {
    values.push_back(digits(rng) * std::pow(10.0, wide(rng)));
    values.push_back(-digits(rng) * std::pow(10.0, edi(rng)));
    std::uint64_t bits = rng();
    double raw;
    std::memcpy(&raw, &bits, sizeof raw);
    values.push_back(raw);
  }
  int mismatches = 0;
  for (double v : values) {
    if (!std::isfinite(v) || std::fabs(v) > 1.7e308) continue;  // placeholders, next test
    if (FormatEdiValue(v, "?") != ToChars7(v) && ++mismatches <= 10)
      ADD_FAILURE() << std::hexfloat << v << ": " << FormatEdiValue(v, "?") << " against "
                    << ToChars7(v);
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(EdiFormat, SevenDigitsKeepPlaceholdersAndTheDoubleRange) {
  EXPECT_EQ(FormatEdiValue(std::numeric_limits<long double>::quiet_NaN(), "1.0E+32"), "1.0E+32");
  EXPECT_EQ(FormatEdiValue(-std::numeric_limits<long double>::infinity(), "x"), "x");
  EXPECT_EQ(FormatEdiValue(0.0L, "x"), "0.000000E+00");
  EXPECT_EQ(FormatEdiValue(-0.0L, "x"), "-0.000000E+00");
  // Rounded up beyond the largest double, the text would not read back: one unit less.
  EXPECT_EQ(FormatEdiValue(1.7976931348623157e308L, "x"), "1.797693E+308");
  EXPECT_EQ(FormatEdiValue(1.79769305e308L, "x"), "1.797693E+308");
}

}  // namespace
}  // namespace ss
