// A synthetic sounding over a layered model as an EDI file, for exercises and tests.
#pragma once

#include <optional>
#include <string>

#include "forward/synth.h"
#include "io/text_lines.h"

namespace ss {

// The sounding of SynthesizeSounding written by WriteSoundingEdi, with the notes of
// SynthDescription in >INFO. The same options give the same text.
TextLines SynthesizeEdi(const DArray& model, int nmodel, const SynthOptions& options);

// As SynthesizeEdi into out; a sounding with a value that is not finite (noise beyond the range
// of numbers, say) is refused with a message naming the row, and out is left empty.
std::optional<std::string> SynthesizeEdi(const DArray& model, int nmodel,
                                         const SynthOptions& options, TextLines& out);

}  // namespace ss
