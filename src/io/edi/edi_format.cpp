// EDI text pieces shared by the tidy step and the corrected file.
#include "io/edi/edi_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/numconv.h"

namespace ss {

namespace {

constexpr std::size_t kValuesPerLine = 7;
constexpr std::size_t kMinField = 12;

// Scientific notation with digits significant digits, a capital E and an exponent of at least
// two digits: what std::to_chars gives, upper-cased.
std::string Scientific(double value, int digits) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                    std::chars_format::scientific, digits - 1);
  std::string s(buffer, result.ptr);
  for (char& c : s) {
    if (c == 'e') c = 'E';
  }
  return s;
}

// 10^k in double for k from -kMaxScale to kMaxScale, each within a unit in the last place: the
// products and quotients of 10 are formed in long double and rounded to double once.
constexpr int kMaxScale = 48;
struct PowersOfTen {
  double p[2 * kMaxScale + 1];
  constexpr PowersOfTen() : p() {
    long double up = 1, down = 1;
    for (int k = 0; k <= kMaxScale; ++k, up *= 10, down /= 10) {
      p[kMaxScale + k] = static_cast<double>(up);
      p[kMaxScale - k] = static_cast<double>(down);
    }
  }
};
constexpr PowersOfTen kScale;

// Seven significant digits the quick way, for the values EDI files hold (1e-40 to 1e40): the
// value is scaled by a power of ten in double arithmetic to a number of seven integer digits.
// Its error (the power's and the product's, below 4e-16 relative, 4e-9 at 10^7) cannot move it
// across a rounding boundary unless its fraction lies within 1e-6 of one half. Those near-ties, and
// values outside the range, return false and are left to std::to_chars, so that the text is always
// the one std::to_chars gives.
bool QuickScientific7(double value, std::string& out) {
  const double a = std::fabs(value);
  if (!(a >= 1e-40 && a <= 1e40)) return false;
  std::uint64_t bits;
  std::memcpy(&bits, &a, sizeof bits);
  // a lies in [2^b, 2^(b+1)) (a normal double in this range), so floor(log10 a) is e or e + 1.
  const int b = static_cast<int>(bits >> 52) - 1023;
  int e = b * 78913 >> 18;  // floor(b log10 2), exact for |b| < 1100; from -41 to 39 here
  double s = a * kScale.p[kMaxScale + 6 - e];
  if (s >= 1e7) s = a * kScale.p[kMaxScale + 6 - ++e];
  const auto whole = static_cast<std::uint32_t>(s);
  const double fraction = s - whole;  // exact: s < 2^24
  if (std::fabs(fraction - 0.5) < 1e-6) return false;
  auto digits = whole + (fraction > 0.5 ? 1U : 0U);
  if (digits >= 10000000U) {  // 9999999.5 and above round to 1.000000 of the next decade
    digits /= 10;
    ++e;
  }
  if (digits < 1000000U) return false;  // cannot happen with the scaling above; be safe
  // "00" to "99": the six digits after the point go two at a time.
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  char text[16];
  std::size_t n = 0;
  if (value < 0) text[n++] = '-';
  text[n++] = static_cast<char>('0' + digits / 1000000U);
  text[n++] = '.';
  const std::uint32_t rest = digits % 1000000U;
  for (const std::size_t pair : {rest / 10000U, rest / 100U % 100U, rest % 100U}) {
    text[n++] = kPairs[2 * pair];
    text[n++] = kPairs[2 * pair + 1];
  }
  text[n++] = 'E';
  text[n++] = e < 0 ? '-' : '+';
  const int magnitude = e < 0 ? -e : e;
  if (magnitude >= 100) text[n++] = static_cast<char>('0' + magnitude / 100);
  text[n++] = static_cast<char>('0' + magnitude / 10 % 10);
  text[n++] = static_cast<char>('0' + magnitude % 10);
  out.assign(text, n);
  return true;
}

}  // namespace

std::string_view StripCr(std::string_view line) {
  while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

void AppendValueLines(const std::vector<std::string_view>& words, TextLines& out) {
  std::size_t width = kMinField;
  for (auto w : words) width = std::max(width, w.size() + 2);
  for (std::size_t i = 0; i < words.size(); i += kValuesPerLine) {
    std::string line;
    line.reserve(width * kValuesPerLine);
    const std::size_t last = std::min(words.size(), i + kValuesPerLine);
    for (std::size_t j = i; j < last; ++j)
      line.append(width - words[j].size(), ' ').append(words[j]);
    out.push_back(std::move(line));
  }
}

std::string HeaderWithCount(std::string_view header, int n, bool add_count) {
  std::string line(StripCr(header));
  const std::string count = std::to_string(n);
  const std::size_t slashes = line.find("//");
  // NFREQ= before the "//" marker.
  const std::string_view options = std::string_view(line).substr(0, slashes);
  for (const auto& o : ParseEdiOptions(options)) {
    if (o.key != "NFREQ" || o.value.empty()) continue;
    const std::size_t value_at = o.end - o.value.size();
    line.replace(value_at, o.value.size(), count);
    break;
  }
  const std::size_t marker = line.find("//");
  if (marker == std::string::npos) {
    if (add_count) line.append(" //").append(count);
    return line;
  }
  std::size_t i = marker + 2;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  std::size_t j = i;
  while (j < line.size() && line[j] >= '0' && line[j] <= '9') ++j;
  line.replace(i, j - i, count);
  return line;
}

std::string WithinDoubleRange(std::string text) {
  const std::size_t e = text.find_first_of("Ee");
  double v = 0;
  const std::size_t first = text.find_first_not_of(' ');
  if (e == std::string::npos || first == std::string::npos ||
      StrToDouble(std::string_view(text).substr(first), v)) {
    return text;
  }
  for (std::size_t i = e; i-- > first;) {
    char& c = text[i];
    if (c == '.') continue;
    if (c < '0' || c > '9') break;
    if (c > '0') {
      --c;
      break;
    }
    c = '9';  // borrow from the digit before
  }
  return text;
}

std::string FormatEdiValue(long double value, const std::string& placeholder) {
  const double v = static_cast<double>(value);
  if (!std::isfinite(v)) return placeholder;
  std::string text;
  if (QuickScientific7(v, text)) return text;
  text = Scientific(v, 7);
  return std::fabs(v) > 1.7e308 ? WithinDoubleRange(std::move(text)) : text;
}

std::string FormatFullPrecision(double value) {
  if (!std::isfinite(value)) return std::isnan(value) ? "NaN" : (value < 0 ? "-Inf" : "Inf");
  return Scientific(value, 17);
}

}  // namespace ss
