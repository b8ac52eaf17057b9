// Number conversion and the numbers the EDI writers write: what is parsed is a finite number,
// and a written value reads back within half a unit of its last digit (full precision: exactly).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "core/numconv.h"
#include "fuzz_check.h"
#include "io/edi/edi_format.h"
#include "io/edi/edi_writer.h"

namespace {

using ss::fuzz::Check;

// Half a unit of the last digit of a number written as mantissa and exponent ("1.457031E+03").
double HalfUnit(const std::string& text) {
  const std::size_t e = text.find_first_of("Ee");
  const std::size_t point = text.find('.');
  const int decimals =
      point == std::string::npos || point > e ? 0 : static_cast<int>(e - point - 1);
  int exponent = 0;
  Check(ss::StrToInt32(text.substr(e + 1), exponent), "exponent of " + text);
  return 0.5 * std::pow(10.0, exponent - decimals);
}

void ReadsBack(const std::string& written, double value, double slack) {
  std::string word = written;
  word.erase(0, word.find_first_not_of(' '));
  double back = 0;
  Check(ss::StrToDouble(word, back), "written \"" + word + "\" does not read back");
  // A tie (8.0703125 written as 8.070312) lies exactly half a unit away; the text read back as a
  // double carries its own rounding of a few ulps.
  const double allowed =
      HalfUnit(word) * (1 + slack) + 4 * std::numeric_limits<double>::epsilon() * std::fabs(value);
  Check(std::fabs(back - value) <= allowed || back == value,
        "written \"" + word + "\" reads back too far from the value");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  double d = 0;
  ss::extended x = 0;
  std::int32_t n = 0;
  if (ss::StrToDouble(text, d)) Check(std::isfinite(d), "a parsed double is not finite");
  if (ss::StrToExtended(text, x)) Check(std::isfinite(x), "a parsed extended is not finite");
  (void)ss::StrToInt32(text, n);

  if (size < sizeof(double)) return 0;
  // At the top of the range the nearest text may lie beyond it; the writers then write the text
  // one unit toward zero, which is within a whole unit.
  std::memcpy(&d, data, sizeof d);
  if (!std::isfinite(d)) return 0;
  // Seven digits in the complete corrected file, full precision in tidy's conversions, four in
  // the Output tab's fields (taken to 15 digits first, hence the slack).
  const std::string seven = ss::FormatEdiValue(d, "EMPTY");
  ReadsBack(seven, d, 1e-9);
  double exact = 0;
  Check(ss::StrToDouble(ss::FormatFullPrecision(d), exact) && exact == d,
        "full precision does not give the double back");
  ReadsBack(ss::FormatEdiNumber(d), d, std::fabs(d) > 1.797e308 ? 1.0 : 1e-9);
  return 0;
}
