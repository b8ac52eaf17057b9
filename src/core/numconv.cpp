// Text-to-number conversion independent of the process locale.
#include "core/numconv.h"

#include <cfloat>
#include <charconv>
#include <cmath>

namespace ss {

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// What one pass over a number's text found.
struct Scanned {
  bool negative = false;
  bool negative_exponent = false;
  std::uint64_t mantissa = 0;  // the significant digits, when there are at most 19
  int significant = 0;         // digits from the first nonzero one on
  int exponent = 0;            // the decimal exponent of the mantissa's last digit
  bool huge_exponent = false;  // an exponent beyond 100000 in magnitude
  std::size_t start = 0;       // where the digits begin, after the sign
};

// Checks the grammar ([+-] digits [. digits] [(e|E) [+-] digits], at least one mantissa digit)
// and gathers the number's parts in the same pass.
bool Scan(std::string_view w, Scanned& out) {
  std::size_t i = 0;
  if (i < w.size() && (w[i] == '+' || w[i] == '-')) out.negative = w[i++] == '-';
  out.start = i;
  int digits = 0;
  auto add = [&out](char c) {
    if (c == '0' && out.significant == 0) return;
    if (++out.significant <= 19) out.mantissa = out.mantissa * 10 + static_cast<unsigned>(c - '0');
  };
  // Beyond 19 significant digits the mantissa and exponent are not kept exactly: such a number
  // takes the library's route.
  for (; i < w.size() && IsDigit(w[i]); ++i, ++digits) add(w[i]);
  if (i < w.size() && w[i] == '.') {
    for (++i; i < w.size() && IsDigit(w[i]); ++i, ++digits, --out.exponent) add(w[i]);
  }
  if (digits == 0) return false;
  if (i < w.size() && (w[i] == 'e' || w[i] == 'E')) {
    ++i;
    if (i < w.size() && (w[i] == '+' || w[i] == '-')) out.negative_exponent = w[i++] == '-';
    if (i == w.size() || !IsDigit(w[i])) return false;
    int e = 0;
    for (; i < w.size() && IsDigit(w[i]); ++i) {
      if (e > 100000) {
        out.huge_exponent = true;
      } else {
        e = e * 10 + (w[i] - '0');
      }
    }
    out.exponent += out.negative_exponent ? -e : e;
  }
  return i == w.size();
}

// The correctly rounded value of the digits after the sign through the library; a value beyond
// the double range fails unless it still rounds to the largest double, one below it underflows.
template <typename T>
bool FromChars(std::string_view word, const Scanned& n, T& value) {
  T v = 0;
  const char* first = word.data() + n.start;
  const char* last = word.data() + word.size();
  const auto result = std::from_chars(first, last, v, std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) {
    if (!n.negative_exponent) return false;  // far beyond the double range
    v = 0;                                   // far below it: underflows to 0
  } else if (result.ec != std::errc() || result.ptr != last) {
    return false;
  }
  if (std::isinf(static_cast<double>(v))) return false;
  value = n.negative ? -v : v;
  return true;
}

}  // namespace

bool StrToExtended(std::string_view word, extended& value) {
  Scanned n;
  if (!Scan(word, n)) return false;
  // Clinger's fast path: with at most 19 significant digits the mantissa is an exact integer, and
  // with a decimal exponent of at most 27 in magnitude one multiplication or division by an exact
  // power of ten rounds once, so the result is the correctly rounded value.
  if (n.significant > 19 || n.huge_exponent ||
      (n.mantissa != 0 && (n.exponent < -kMaxExactPower || n.exponent > kMaxExactPower))) {
    return FromChars(word, n, value);
  }
  const auto m = static_cast<extended>(n.mantissa);
  const extended v = n.mantissa == 0   ? 0
                     : n.exponent >= 0 ? m * kPowersOfTen[n.exponent]
                                       : m / kPowersOfTen[-n.exponent];
  value = n.negative ? -v : v;
  return true;
}

bool StrToDouble(std::string_view word, double& value) {
  Scanned n;
  return Scan(word, n) && FromChars(word, n, value);
}

bool StrToInt32(std::string_view word, std::int32_t& value) {
  std::size_t i = 0;
  bool negative = false;
  if (i < word.size() && (word[i] == '+' || word[i] == '-')) {
    negative = word[i] == '-';
    ++i;
  }
  if (i == word.size()) return false;
  std::int64_t v = 0;
  for (; i < word.size(); ++i) {
    if (!IsDigit(word[i])) return false;
    v = v * 10 + (word[i] - '0');
    if (v > static_cast<std::int64_t>(INT32_MAX) + 1) return false;
  }
  if (negative) v = -v;
  if (v > INT32_MAX || v < INT32_MIN) return false;
  value = static_cast<std::int32_t>(v);
  return true;
}

}  // namespace ss
