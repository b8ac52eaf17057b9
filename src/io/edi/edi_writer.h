// Writer of the corrected sounding as EDI data blocks (the text of the Output tab).
#pragma once

#include <string>

#include "core/workspace.h"
#include "io/text_lines.h"

namespace ss {

// One 12-character number field: four significant digits in scientific notation with a capital
// E and a signed exponent of at least three digits, right-aligned ("  1.000E+002",
// " -1.352E+002"). The value is first taken to 15 significant digits, then rounded half away
// from zero to four, so 9.9995 gives "  1.000E+001". Zero is "  0.000E+000"; infinities and NaN
// are written as "Inf", "-Inf" and "NaN", right-aligned.
std::string FormatEdiNumber(long double value);
std::string FormatEdiNumber(double value);

// The 25 entries of the corrected blocks for rows 1..nfreq: frequencies, rotation angles, the
// corrected impedances with the variances as read, rotation angles again, and the corrected
// off-diagonal apparent resistivities and phases; seven fields to a value line.
TextLines WriteCorrectedEdi(const Workspace& ws);

}  // namespace ss
