// A synthetic sounding's EDI text.
#include "app/synth_file.h"

#include "io/edi_sounding.h"

namespace ss {

TextLines SynthesizeEdi(const DArray& model, int nmodel, const SynthOptions& options) {
  return WriteSoundingEdi(SynthesizeSounding(model, nmodel, options), options.site,
                          SynthDescription(model, nmodel, options));
}

}  // namespace ss
