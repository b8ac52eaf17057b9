// Text-to-number conversion independent of the process locale.
#include "core/numconv.h"

#include <cfloat>
#include <charconv>
#include <cmath>

namespace ss {

namespace {

inline bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Checks the grammar; on success tells where the mantissa starts (after the sign), whether the
// value is negative and whether the exponent is negative.
bool MatchNumber(std::string_view w, std::size_t& mantissa_start, bool& negative,
                 bool& negative_exponent) {
  std::size_t i = 0;
  const std::size_t n = w.size();
  negative = false;
  negative_exponent = false;
  if (i < n && (w[i] == '+' || w[i] == '-')) {
    negative = w[i] == '-';
    ++i;
  }
  mantissa_start = i;
  std::size_t digits = 0;
  while (i < n && IsDigit(w[i])) ++i, ++digits;
  if (i < n && w[i] == '.') {
    ++i;
    while (i < n && IsDigit(w[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < n && (w[i] == 'e' || w[i] == 'E')) {
    ++i;
    if (i < n && (w[i] == '+' || w[i] == '-')) {
      negative_exponent = w[i] == '-';
      ++i;
    }
    std::size_t exp_digits = 0;
    while (i < n && IsDigit(w[i])) ++i, ++exp_digits;
    if (exp_digits == 0) return false;
  }
  return i == n;
}

// Exact powers of ten in the 64-bit mantissa of the extended type (5^27 < 2^64).
constexpr int kMaxExactPower = 27;
constexpr extended kPowersOfTen[kMaxExactPower + 1] = {
    1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,
    1e10L, 1e11L, 1e12L, 1e13L, 1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L,
    1e20L, 1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L};

// Clinger's fast path: with at most 19 significant digits the mantissa is an exact integer, and
// with a decimal exponent of at most 27 in magnitude one multiplication or division by an exact
// power of ten rounds once, so the result is the correctly rounded value. Returns false when the
// number is outside that case.
bool FastPath(const char* p, const char* last, extended& v) {
  std::uint64_t mantissa = 0;
  int digits = 0;
  int exponent = 0;
  bool seen_nonzero = false;
  for (; p < last && IsDigit(*p); ++p) {
    if (*p != '0') seen_nonzero = true;
    if (seen_nonzero) {
      if (++digits > 19) return false;
      mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
    }
  }
  if (p < last && *p == '.') {
    for (++p; p < last && IsDigit(*p); ++p) {
      if (*p != '0') seen_nonzero = true;
      if (seen_nonzero) {
        if (++digits > 19) return false;
        mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
      }
      --exponent;
    }
  }
  if (p < last) {  // exponent, grammar already checked
    ++p;
    bool neg = false;
    if (*p == '+' || *p == '-') neg = *p++ == '-';
    int e = 0;
    for (; p < last; ++p) {
      if (e > 100000) return false;
      e = e * 10 + (*p - '0');
    }
    exponent += neg ? -e : e;
  }
  if (mantissa == 0) {
    v = 0;
    return true;
  }
  if (exponent < -kMaxExactPower || exponent > kMaxExactPower) return false;
  const extended m = static_cast<extended>(mantissa);
  v = exponent >= 0 ? m * kPowersOfTen[exponent] : m / kPowersOfTen[-exponent];
  return true;
}

}  // namespace

bool StrToExtended(std::string_view word, extended& value) {
  std::size_t start = 0;
  bool negative = false;
  bool negative_exponent = false;
  if (!MatchNumber(word, start, negative, negative_exponent)) return false;
  const char* first = word.data() + start;
  const char* last = word.data() + word.size();
  extended v = 0;
  if (FastPath(first, last, v)) {
    value = negative ? -v : v;
    return true;
  }
  const auto result = std::from_chars(first, last, v, std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) {
    if (!negative_exponent) return false;  // far beyond the double range
    v = 0;                                 // far below it: underflows to 0
  } else if (result.ec != std::errc() || result.ptr != last) {
    return false;
  }
  if (std::fabs(v) > static_cast<extended>(DBL_MAX)) {
    // Beyond the largest double, unless it still rounds to it.
    if (std::isinf(static_cast<double>(v))) return false;
  }
  value = negative ? -v : v;
  return true;
}

bool StrToDouble(std::string_view word, double& value) {
  extended v;
  if (!StrToExtended(word, v)) return false;
  value = static_cast<double>(v);
  return true;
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
