// The locale-independent formatter against printf in the "C" locale, which it must equal.
#include "core/number_text.h"

#include "core/numconv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace ss {
namespace {

std::string Printf(const char* format, double v) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, format, v);
  return buffer;
}

TEST(NumberText, EqualsPrintfInTheCLocale) {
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
}

TEST(NumberText, ShortestReadsBack) {
  for (const double v : {0.1, 1e-5, 2.5, 1.0 / 3, 6.02214076e23, 5e-324}) {
    double back = 0;
    ASSERT_TRUE(StrToDouble(NumberText(v), back)) << NumberText(v);
    EXPECT_EQ(back, v) << NumberText(v);
  }
  EXPECT_EQ(NumberText(0.1), "0.1");
  EXPECT_EQ(NumberText(1e-5), "1e-05");
}

TEST(NumberText, NonFiniteAndPadding) {
  EXPECT_EQ(GeneralText(std::numeric_limits<double>::infinity(), 4), "inf");
  EXPECT_EQ(GeneralText(-std::numeric_limits<double>::infinity(), 4), "-inf");
  EXPECT_EQ(GeneralText(std::nan(""), 4), "nan");
  EXPECT_EQ(PadLeft(ScientificText(1234.5, 4), 12), "  1.2345e+03");
  EXPECT_EQ(PadLeft("long text", 3), "long text");
}

}  // namespace
}  // namespace ss
