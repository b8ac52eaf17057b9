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

// Converts a whole word to extended precision. Values beyond the double range fail; values too
// small for it are accepted (they round to 0 or a subnormal when stored as double).
bool StrToExtended(std::string_view word, extended& value);

// As StrToExtended, rounded to double.
bool StrToDouble(std::string_view word, double& value);

// Optional sign and decimal digits only, within the signed 32-bit range.
bool StrToInt32(std::string_view word, std::int32_t& value);

}  // namespace ss
