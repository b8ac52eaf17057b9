// Text-to-number conversion independent of the process locale.
#include "core/numconv.h"

#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>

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

// Non-zero in each byte of v that is not an ASCII digit.
inline std::uint64_t NonDigitBytes(std::uint64_t v) {
  return ((v & 0xF0F0F0F0F0F0F0F0ULL) ^ 0x3030303030303030ULL) |
         (((v & 0x0F0F0F0F0F0F0F0FULL) + 0x0606060606060606ULL) & 0x1010101010101010ULL);
}

// The value of eight ASCII digits, the first in the lowest byte.
inline std::uint64_t EightDigitsValue(std::uint64_t v) {
  v = ((v & 0x0F0F0F0F0F0F0F0FULL) * 2561) >> 8;
  v = ((v & 0x00FF00FF00FF00FFULL) * 6553601) >> 16;
  return ((v & 0x0000FFFF0000FFFFULL) * 42949672960001ULL) >> 32;
}

// The mantissa as it is read: digits from the first non-zero one on, the first 19 of them kept.
struct Digits {
  std::uint64_t mantissa = 0;
  int significant = 0;

  void Add(char c) {
    if (c == '0' && significant == 0) return;
    if (++significant <= 19) mantissa = mantissa * 10 + static_cast<unsigned>(c - '0');
  }

  // Reads the run of digits at p, up to eight at a time while at least eight characters are left
  // and the run is longer than one digit; returns how many it read.
  [[gnu::always_inline]] int Run(const char*& p, const char* end) {
    static constexpr std::uint64_t kScale[9] = {1,      10,      100,      1000,     10000,
                                                100000, 1000000, 10000000, 100000000};
    int count = 0;
    while (end - p >= 8 && IsDigit(p[1])) {
      std::uint64_t v;
      std::memcpy(&v, p, sizeof v);  // x86: the first character in the lowest byte
      const std::uint64_t bad = NonDigitBytes(v);
      const int n = bad != 0 ? std::countr_zero(bad) / 8 : 8;
      if (n == 0) return count;
      const std::uint64_t kept = n == 8 ? ~0ULL : (1ULL << (8 * n)) - 1;
      int added = n;
      if (significant == 0) {
        // Leading zeros are not significant.
        const std::uint64_t nonzero = (v ^ 0x3030303030303030ULL) & kept;
        added = nonzero == 0 ? 0 : n - std::countr_zero(nonzero) / 8;
      }
      if (significant + added > 19) break;  // beyond what the mantissa keeps: digit by digit
      // The n digits moved to the top bytes, below them zeros: the same value.
      mantissa = mantissa * kScale[n] + EightDigitsValue(v << (64 - 8 * n));
      significant += added;
      p += n;
      count += n;
      if (n < 8) return count;
    }
    for (; p < end && IsDigit(*p); ++p, ++count) Add(*p);
    return count;
  }
};

// Checks the grammar ([+-] digits [. digits] [(e|E) [+-] digits], at least one mantissa digit)
// and gathers the number's parts in the same pass; mantissa_start is where the digits begin.
bool Scan(std::string_view w, std::size_t& mantissa_start, Scanned& out) {
  // Locals, not out's members: stores through out could alias the text (char may alias anything),
  // and the compiler would then load every character again after every digit.
  const char* p = w.data();
  const char* const end = p + w.size();
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  mantissa_start = static_cast<std::size_t>(p - w.data());
  Digits m;
  int digits = m.Run(p, end);
  int exponent = 0;
  if (p < end && *p == '.') {
    ++p;
    const int fraction = m.Run(p, end);
    digits += fraction;
    exponent -= fraction;
  }
  if (digits == 0) return false;
  bool negative_exponent = false;
  bool huge_exponent = false;
  if (p < end && (*p == 'e' || *p == 'E')) {
    ++p;
    if (p < end && (*p == '+' || *p == '-')) negative_exponent = *p++ == '-';
    if (p == end || !IsDigit(*p)) return false;
    int e = 0;
    for (; p < end && IsDigit(*p); ++p) {
      if (e > 100000) {
        huge_exponent = true;
      } else {
        e = e * 10 + (*p - '0');
      }
    }
    exponent += negative_exponent ? -e : e;
  }
  out.negative = negative;
  out.negative_exponent = negative_exponent;
  out.mantissa = m.mantissa;
  out.significant = m.significant;
  out.exponent = exponent;
  out.huge_exponent = huge_exponent;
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

// A whole word to extended precision. Inlined into both readers, so that the value stays in a
// register: an extended number stored and loaded again at once waits for the store to complete.
[[gnu::always_inline]] inline bool ToExtended(std::string_view word, extended& value) {
  std::size_t start = 0;
  Scanned n;
  if (!Scan(word, start, n)) return false;
  if (!IsFastPath(n)) return SlowPath(word, start, n, value);
  const extended v = FastPathValue(n);
  value = n.negative ? -v : v;
  return true;
}

}  // namespace

bool StrToExtended(std::string_view word, extended& value) {
  return ToExtended(word, value);
}

bool StrToDouble(std::string_view word, double& value) {
  extended v;
  if (!ToExtended(word, v)) return false;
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
