// The locale-independent formatter against printf in the "C" locale, which it must equal.
#include "core/number_text.h"

#include <gtest/gtest.h>

#include "common/german_locale.h"
#include "core/numconv.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace ss {
namespace {

std::string Printf(const char* format, double v) {
  // Large enough for the longest case here: 2.5e300 with two decimals takes 304 characters.
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, format, v);
  return buffer;
}

TEST(NumberText, EqualsPrintfInTheCLocale) {
  // Includes a negative zero, a subnormal (1e-310), and values at the edges of the general format:
  // 999.95 rounds up to "1e+03" at three digits, and 0.000123456 still prints without an exponent
  // while 1.5e-5 needs one.
  const double values[] = {0.0,     -0.0,   1.0,      0.29904, 4060.0,  1.5e-5, 123456789.0,
                           2.5e300, 1e-310, -7.25e-3, 0.1,     1.0 / 3, 999.95, 0.000123456};
  for (const double v : values) {
    SCOPED_TRACE(v);
    EXPECT_EQ(GeneralText(v, 3), Printf("%.3g", v));
    EXPECT_EQ(GeneralText(v, 6), Printf("%.6g", v));
    EXPECT_EQ(GeneralText(v, 15), Printf("%.15g", v));
    EXPECT_EQ(ScientificText(v, 4), Printf("%.4e", v));
    EXPECT_EQ(FixedText(v, 2), Printf("%.2f", v));
  }
  // 80-bit values rounded once from all their digits, not through a double.
  for (const long double v : {1.0L / 3, 289.5214999999999999L, 1e-4000L, 0.1L}) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15Lg", v);
    EXPECT_EQ(GeneralText(v, 15), buffer);
    std::snprintf(buffer, sizeof buffer, "%.6Lg", v);
    EXPECT_EQ(GeneralText(v, 6), buffer);
  }
}

// Under a locale with a decimal comma, which printf follows, the text stays that of the "C" locale.
TEST(NumberText, IgnoresTheProcessLocale) {
  const double values[] = {0.29904, -1234.5, 1.5e-5, 2.5e300};
  // Collected before the locale changes; the second loop must produce its texts in exactly this
  // order, because k alone pairs them.
  std::vector<std::string> c_texts;
  for (const double v : values) {
    for (const std::string& t : {NumberText(v), GeneralText(v, 6), GeneralText(1.0L * v, 15),
                                 ScientificText(v, 4), FixedText(v, 2)}) {
      c_texts.push_back(t);
    }
  }
  const testing::ScopedGermanLocale german;
  ASSERT_TRUE(german.ok());
  // Without this check the comparisons below could pass with the decimal point still in use,
  // proving nothing.
  ASSERT_EQ(Printf("%.2f", 1.5), "1,50");  // the locale is in force
  std::size_t k = 0;
  for (const double v : values) {
    for (const std::string& t : {NumberText(v), GeneralText(v, 6), GeneralText(1.0L * v, 15),
                                 ScientificText(v, 4), FixedText(v, 2)}) {
      EXPECT_EQ(t, c_texts[k++]) << v;
    }
  }
}

TEST(NumberText, ShortestReadsBack) {
  for (const double v : {0.1, 1e-5, 2.5, 1.0 / 3, 6.02214076e23, 5e-324}) {
    double back = 0;
    ASSERT_TRUE(StrToDouble(NumberText(v), back)) << NumberText(v);
    // Exact equality, down to 5e-324, the smallest positive double.
    EXPECT_EQ(back, v) << NumberText(v);
  }
  // Reading back alone would also accept 0.10000000000000001, so the literal text pins the
  // shortness.
  EXPECT_EQ(NumberText(0.1), "0.1");
  EXPECT_EQ(NumberText(1e-5), "1e-05");
}

TEST(NumberText, NonFiniteAndPadding) {
  EXPECT_EQ(GeneralText(std::numeric_limits<double>::infinity(), 4), "inf");
  EXPECT_EQ(GeneralText(-std::numeric_limits<double>::infinity(), 4), "-inf");
  EXPECT_EQ(GeneralText(std::nan(""), 4), "nan");
  // Ten characters padded to twelve; a text longer than the width comes back uncut.
  EXPECT_EQ(PadLeft(ScientificText(1234.5, 4), 12), "  1.2345e+03");
  EXPECT_EQ(PadLeft("long text", 3), "long text");
}

}  // namespace
}  // namespace ss
