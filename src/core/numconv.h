// Locale-independent text-to-number conversion of the readers.
//
// A number is: an optional sign, decimal digits with an optional point (at least one digit in
// all), and an optional exponent made of E or e, an optional sign and digits. Nothing else is a
// number: no blanks, no "inf"/"nan", no hexadecimal, no trailing characters.
#pragma once

#include <cstdint>
#include <string_view>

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

// The same word as the correctly rounded double (the nearest one, ties to even).
bool StrToDouble(std::string_view word, double& value);

// Optional sign and decimal digits only, within the signed 32-bit range.
bool StrToInt32(std::string_view word, std::int32_t& value);

}  // namespace ss
