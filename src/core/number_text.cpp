// Locale-independent number formatting on std::to_chars.
#include "core/number_text.h"

#include <charconv>

namespace ss {

namespace {

// Large enough for any double in any of the formats below with up to 40 digits of precision
// ("%.40f" of 1e308 needs 350 characters).
constexpr std::size_t kBuffer = 400;

template <typename Real, typename... Args>
std::string ToChars(Real v, Args... args) {
  char buffer[kBuffer];
  const auto r = std::to_chars(buffer, buffer + kBuffer, v, args...);
  return std::string(buffer, r.ptr);
}

int Clamp(int digits) {
  return digits < 0 ? 0 : digits > 40 ? 40 : digits;
}

}  // namespace

std::string NumberText(double v) {
  return ToChars(v);
}

std::string GeneralText(double v, int digits) {
  return ToChars(v, std::chars_format::general, Clamp(digits));
}

std::string GeneralText(long double v, int digits) {
  return ToChars(v, std::chars_format::general, Clamp(digits));
}

std::string ScientificText(double v, int digits) {
  return ToChars(v, std::chars_format::scientific, Clamp(digits));
}

std::string FixedText(double v, int decimals) {
  return ToChars(v, std::chars_format::fixed, Clamp(decimals));
}

std::string PadLeft(std::string text, std::size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

}  // namespace ss
