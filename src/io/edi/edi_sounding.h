// A sounding written as an EDI file in the layout "Get MT  tensor" reads: a head, >INFO notes,
// the measurement definitions, then the frequency, rotation and twelve impedance blocks, each
// value with seven significant digits.
#pragma once

#include <string>
#include <vector>

#include "core/tensor.h"
#include "io/text_lines.h"

namespace ss {

// rows in file order; site names DATAID and SECTID; notes go into >INFO, one per line. Rotation
// angles are 0; an unknown value is written as 1.0E+32, the file's EMPTY value.
TextLines WriteSoundingEdi(const std::vector<TensorRow>& rows, const std::string& site,
                           const std::vector<std::string>& notes);

}  // namespace ss
