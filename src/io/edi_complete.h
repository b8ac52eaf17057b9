// A complete corrected EDI file: the input's head, the corrected blocks, and the input's other
// data blocks.
#pragma once

#include "io/text_lines.h"

namespace ss {

// Composes the corrected file from the input's lines (as "Get MT  tensor" read them) and the
// corrected blocks of the Output view:
//   - the input's lines before its first data block (the ">FREQ" line after the "NFREQ=" line,
//     together with any comment lines directly above it);
//   - ">!****STATIC SHIFT CORRECTED: TDEM point K of M****!";
//   - the corrected blocks;
//   - every later block of the input whose keyword the corrected blocks do not hold, verbatim and
//     in order with the comment lines directly above it, except apparent resistivity and phase
//     blocks (stale after the correction);
//   - ">END".
TextLines ComposeCorrectedEdi(const TextLines& input, const TextLines& corrected, int point,
                              int points);

}  // namespace ss
