// A synthetic sounding over a layered model as an EDI file, for exercises and tests.
#pragma once

#include "io/text_lines.h"
#include "model/synth.h"

namespace ss {

// The sounding of SynthesizeSounding written by WriteSoundingEdi, with the notes of
// SynthDescription in >INFO. The same options give the same text.
TextLines SynthesizeEdi(const DArray& model, int nmodel, const SynthOptions& options);

}  // namespace ss
