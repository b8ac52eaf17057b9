#include "core/numconv.h"

#include <gtest/gtest.h>

#include "common/german_locale.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace ss {
namespace {

TEST(NumConv, AcceptsDecimalNumbers) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"45", 45},           {"2.5E+01", 25},
      {"-3.25e-1", -0.325}, {"+7", 7},
      {"0.125", 0.125},     {"1.", 1},
      {".5", 0.5},          {"1e-310", 1e-310},
      {"1E-400", 0},        {"-0", -0.0},
      {"9999", 9999},       {"1.0E32", 1e32},
      {"1e-999999999", 0},  {"000000000000000000000012.5", 12.5},
  };
  for (const auto& c : cases) {
    double v = -1;
    EXPECT_TRUE(StrToDouble(c.text, v)) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
}

TEST(NumConv, RejectsEverythingElse) {
  for (const char* text :
       {"",    "+",    "-",   ".",   "e5",          "1e",   "1e+", "100m",  "1.2.3",  " 1",
        "1 ",  "inf",  "INF", "nan", "NaN",         "0x1A", "1,5", "1e400", "-1e309", "1d5",
        "--1", "1..2", "\r",  "5\r", "1e999999999", "1e5e", "1.e", "+-1"}) {
    double v = 123;
    EXPECT_FALSE(StrToDouble(text, v)) << '"' << text << '"';
    EXPECT_EQ(v, 123) << text;
  }
}

// Under a locale with a decimal comma, which strtod follows, the readers still take the point and
// refuse the comma.
TEST(NumConv, IgnoresTheProcessLocale) {
  const testing::ScopedGermanLocale german;
  ASSERT_TRUE(german.ok());
  ASSERT_EQ(std::strtod("1,5", nullptr), 1.5);  // the locale is in force
  double v = 0;
  EXPECT_TRUE(StrToDouble("1.5", v));
  EXPECT_EQ(v, 1.5);
  EXPECT_TRUE(StrToDouble("-2.5E-3", v));
  EXPECT_EQ(v, -2.5e-3);
  EXPECT_FALSE(StrToDouble("1,5", v));
  extended e = 0;
  EXPECT_TRUE(StrToExtended("0.1", e));
  EXPECT_EQ(e, 0.1L);
  EXPECT_FALSE(StrToExtended("0,1", e));
}

TEST(NumConv, KeepsExtendedDigits) {
  extended v = 0;
  ASSERT_TRUE(StrToExtended("0.1", v));
  EXPECT_EQ(v, 0.1L);
  EXPECT_NE(v, static_cast<extended>(0.1));
}

TEST(NumConv, Integers) {
  struct Case {
    const char* text;
    bool ok;
    std::int32_t value;
  } cases[] = {
      {"30", true, 30},
      {"+150", true, 150},
      {"-4", true, -4},
      {"0", true, 0},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, INT32_MIN},
      {"2147483648", false, 0},
      {"30.0", false, 0},
      {"3e1", false, 0},
      {"", false, 0},
      {"-", false, 0},
      {"//30", false, 0},
      {"99999999999999999999", false, 0},
      {"$1E", false, 0},
  };
  for (const auto& c : cases) {
    std::int32_t v = 77;
    EXPECT_EQ(StrToInt32(c.text, v), c.ok) << c.text;
    EXPECT_EQ(v, c.ok ? c.value : 77) << c.text;
  }
}

}  // namespace
}  // namespace ss

namespace ss {
namespace {

// The quick conversion of short numbers must give the same bits as the full one.
TEST(NumConv, ShortNumbersConvertExactly) {
  const char* texts[] = {
      "1.234567E+02", "-9.999999E-27", "0.1", "3.3333333333333333333", "1234567890123456789",
      "12345678901234567890", "1e27", "1e28", "7.000000E+000", "0.000000E+00", "-0.0e5", "2.5e-28",
      "8.8534e-11", "6.30957", "1.58489e-4", "0.00000000000000000000000000001",
      // Runs of eight digits and more, leading zeros across them, and the
      // 19 digits the mantissa keeps reached inside a run.
      "0000000012345678.9", "00000000000000000000001", "0.000000001234567890123456789",
      "12345678.12345678", "1234567890123456789.0000000001", "9999999999999999999.9",
      "-00000000.00000000E+08"};
  for (const char* t : texts) {
    extended fast = 0;
    ASSERT_TRUE(StrToExtended(t, fast)) << t;
    long double reference = 0;
    const std::string_view sv(t);
    const std::size_t skip = (t[0] == '-' || t[0] == '+') ? 1 : 0;
    std::from_chars(sv.data() + skip, sv.data() + sv.size(), reference);
    if (t[0] == '-') reference = -reference;
    EXPECT_EQ(fast, reference) << t;
  }
}

}  // namespace
}  // namespace ss

namespace ss {
namespace {

TEST(NumConv, RandomShortNumbersMatchTheFullConversion) {
  std::uint64_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return seed >> 33;
  };
  char text[64];
  for (int n = 0; n < 20000; ++n) {
    const int digits = 1 + static_cast<int>(next() % 19);
    std::string mantissa;
    for (int d = 0; d < digits; ++d) mantissa += static_cast<char>('0' + next() % 10);
    const int point = static_cast<int>(next() % (digits + 1));
    mantissa.insert(mantissa.begin() + point, '.');
    if (mantissa == ".") mantissa = "0.";
    const int exponent = static_cast<int>(next() % 61) - 30;
    std::snprintf(text, sizeof text, "%sE%+d", mantissa.c_str(), exponent);
    extended fast = 0;
    ASSERT_TRUE(StrToExtended(text, fast)) << text;
    long double reference = 0;
    std::from_chars(text, text + std::char_traits<char>::length(text), reference);
    ASSERT_EQ(fast, reference) << text;
  }
}

}  // namespace
}  // namespace ss

namespace ss {
namespace {

// A double is the word's nearest double: rounding the extended value again would land one unit
// off for about one word in a few thousand ("2.877E-03" among them). strtod in the C locale is
// the independent judge.
TEST(NumConv, DoublesAreCorrectlyRounded) {
  double v = 0;
  ASSERT_TRUE(StrToDouble("2.877E-03", v));
  EXPECT_EQ(v, 2.877E-03);
  extended twice = 0;
  ASSERT_TRUE(StrToExtended("2.877E-03", twice));
  EXPECT_NE(static_cast<double>(twice), 2.877E-03);  // the double rounding the reader keeps

  std::uint64_t seed = 777;
  auto next = [&seed] {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return seed >> 33;
  };
  char text[64];
  for (int n = 0; n < 50000; ++n) {
    const int digits = 1 + static_cast<int>(next() % 20);
    std::string mantissa;
    for (int d = 0; d < digits; ++d) mantissa += static_cast<char>('0' + next() % 10);
    mantissa.insert(mantissa.begin() + static_cast<std::ptrdiff_t>(next() % (digits + 1)), '.');
    if (mantissa == ".") mantissa = "0.";
    std::snprintf(text, sizeof text, "%s%sE%+d", next() % 2 ? "-" : "", mantissa.c_str(),
                  static_cast<int>(next() % 601) - 320);
    ASSERT_TRUE(StrToDouble(text, v)) << text;
    ASSERT_EQ(v, std::strtod(text, nullptr)) << text;
  }
}

}  // namespace
}  // namespace ss
