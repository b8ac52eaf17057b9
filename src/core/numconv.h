// Locale-independent text-to-number conversion of the readers.
//
// A number is: an optional sign, decimal digits with an optional point (at least one digit in
// all), and an optional exponent made of E or e, an optional sign and digits. Nothing else is a
// number: no blanks, no "inf"/"nan", no hexadecimal, no trailing characters.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/complex.h"

namespace ss {

// The powers of ten that the 64-bit mantissa of the extended type holds exactly (5^27 < 2^64):
// one multiplication or division by them rounds once.
inline constexpr int kMaxExactPower = 27;
inline constexpr extended kPowersOfTen[kMaxExactPower + 1] = {
    1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,
    1e10L, 1e11L, 1e12L, 1e13L, 1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L,
    1e20L, 1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L};

// Converts a whole word to extended precision. Values beyond the double range fail; values too
// small for it are accepted (they round to 0 or a subnormal when stored as double).
bool StrToExtended(std::string_view word, extended& value);

// As StrToExtended, rounded to double.
bool StrToDouble(std::string_view word, double& value);

// Words one reader converted, kept in the order it read them with their values as StrToDouble
// gives them, for a second reader of the same text: it takes the value of a word that is the
// next one kept, and converts any other word itself. A word has one value whoever converts it,
// so what the second reader reads never depends on what it finds here.
class ConvertedWords {
 public:
  void Reserve(std::size_t n) { entries_.reserve(n); }
  // Keeps word (up to 16 characters; a longer one is left for the second reader to convert).
  void Keep(std::string_view word, extended value) {
    if (word.size() > kMaxSize) return;
    Entry& e = entries_.emplace_back();
    std::memcpy(e.text, word.data(), word.size());
    e.size = static_cast<std::uint32_t>(word.size());
    e.value = static_cast<double>(value);
  }
  // The value of word when it is the next word kept (and moves on); else false.
  bool Take(std::string_view word, double& value) {
    if (next_ == entries_.size() || word.size() > kMaxSize) return false;
    const Entry& e = entries_[next_];
    char text[kMaxSize] = {};
    std::memcpy(text, word.data(), word.size());
    if (e.size != word.size() || std::memcmp(e.text, text, kMaxSize) != 0) return false;
    value = e.value;
    ++next_;
    return true;
  }

 private:
  static constexpr std::size_t kMaxSize = 16;
  struct Entry {
    char text[kMaxSize] = {};  // the word, then zeros
    std::uint32_t size = 0;
    double value = 0;
  };
  std::vector<Entry> entries_;
  std::size_t next_ = 0;
};

// Optional sign and decimal digits only, within the signed 32-bit range.
bool StrToInt32(std::string_view word, std::int32_t& value);

}  // namespace ss
