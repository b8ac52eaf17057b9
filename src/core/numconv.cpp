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

// What one pass over a number's text found.
struct Scanned {
  bool negative = false;
  bool negative_exponent = false;
  std::uint64_t mantissa = 0;  // the significant digits, when there are at most 19
  int significant = 0;         // digits from the first nonzero one on
  int exponent = 0;            // the decimal exponent of the mantissa's last digit
  bool huge_exponent = false;  // an exponent beyond 100000 in magnitude
};

// Checks the grammar ([+-] digits [. digits] [(e|E) [+-] digits], at least one mantissa digit)
// and gathers the number's parts in the same pass; mantissa_start is where the digits begin.
bool Scan(std::string_view w, std::size_t& mantissa_start, Scanned& out) {
  const char* p = w.data();
  const char* const end = p + w.size();
  if (p < end && (*p == '+' || *p == '-')) out.negative = *p++ == '-';
  mantissa_start = static_cast<std::size_t>(p - w.data());
  int digits = 0;
  auto digit = [&out](char c) {
    if (c == '0' && out.significant == 0) return;
    if (++out.significant <= 19) out.mantissa = out.mantissa * 10 + static_cast<unsigned>(c - '0');
  };
  for (; p < end && IsDigit(*p); ++p, ++digits) digit(*p);
  if (p < end && *p == '.') {
    for (++p; p < end && IsDigit(*p); ++p, ++digits) {
      digit(*p);
      --out.exponent;
    }
  }
  if (digits == 0) return false;
  if (p < end && (*p == 'e' || *p == 'E')) {
    ++p;
    if (p < end && (*p == '+' || *p == '-')) out.negative_exponent = *p++ == '-';
    if (p == end || !IsDigit(*p)) return false;
    int e = 0;
    for (; p < end && IsDigit(*p); ++p) {
      if (e > 100000) {
        out.huge_exponent = true;
      } else {
        e = e * 10 + (*p - '0');
      }
    }
    out.exponent += out.negative_exponent ? -e : e;
  }
  return p == end;
}

// Clinger's fast path: with at most 19 significant digits the mantissa is an exact integer, and
// with a decimal exponent of at most 27 in magnitude one multiplication or division by an exact
// power of ten rounds once, so the result is the correctly rounded value.
bool IsFastPath(const Scanned& n) {
  if (n.significant > 19 || n.huge_exponent) return false;
  return n.mantissa == 0 || (n.exponent >= -kMaxExactPower && n.exponent <= kMaxExactPower);
}

extended FastPathValue(const Scanned& n) {
  if (n.mantissa == 0) return 0;
  const extended m = static_cast<extended>(n.mantissa);
  return n.exponent >= 0 ? m * kPowersOfTen[n.exponent] : m / kPowersOfTen[-n.exponent];
}

// The general case, through the library.
bool SlowPath(std::string_view word, std::size_t start, const Scanned& n, extended& value) {
  extended v = 0;
  const char* first = word.data() + start;
  const char* last = word.data() + word.size();
  const auto result = std::from_chars(first, last, v, std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) {
    if (!n.negative_exponent) return false;  // far beyond the double range
    v = 0;                                   // far below it: underflows to 0
  } else if (result.ec != std::errc() || result.ptr != last) {
    return false;
  }
  if (std::fabs(v) > static_cast<extended>(DBL_MAX)) {
    // Beyond the largest double, unless it still rounds to it.
    if (std::isinf(static_cast<double>(v))) return false;
  }
  value = n.negative ? -v : v;
  return true;
}

}  // namespace

// The value is returned in a register, not through memory: an extended number stored and loaded
// again at once waits for the store to complete.
bool StrToExtended(std::string_view word, extended& value) {
  std::size_t start = 0;
  Scanned n;
  if (!Scan(word, start, n)) return false;
  if (!IsFastPath(n)) return SlowPath(word, start, n, value);
  const extended v = FastPathValue(n);
  value = n.negative ? -v : v;
  return true;
}

bool StrToDouble(std::string_view word, double& value) {
  std::size_t start = 0;
  Scanned n;
  if (!Scan(word, start, n)) return false;
  extended v;
  if (IsFastPath(n)) {
    v = FastPathValue(n);
    if (n.negative) v = -v;
  } else if (!SlowPath(word, start, n, v)) {
    return false;
  }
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
