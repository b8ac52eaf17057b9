// Numbers as text, whatever the process's locale: std::to_chars formats as printf does in the "C"
// locale, so a picture's Qt application or a decimal-comma user setting never changes what the
// program writes.
#pragma once

#include <string>

namespace ss {

// The shortest text that reads back as the same double ("0.1", "1e-05", "2.5").
std::string NumberText(double v);

// printf's "%.{digits}g": up to digits significant digits, trailing zeros dropped ("0.299",
// "4060", "1.5e-05").
std::string GeneralText(double v, int digits);
// The same of an 80-bit value, rounded once from all its digits.
std::string GeneralText(long double v, int digits);

// printf's "%.{digits}e" ("1.2346e+03").
std::string ScientificText(double v, int digits);

// printf's "%.{decimals}f" ("12.50").
std::string FixedText(double v, int decimals);

// text padded on the left with blanks to width characters (printf's "%{width}s").
std::string PadLeft(std::string text, std::size_t width);

}  // namespace ss
