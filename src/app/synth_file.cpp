// A synthetic sounding's EDI text.
#include "app/synth_file.h"

#include <cmath>

#include "io/edi/edi_blocks.h"
#include "io/edi/edi_format.h"
#include "io/edi/edi_sounding.h"

namespace ss {

// Turns a layered model into EDI text by passing the synthetic rows and their description to the
// sounding writer. One overload returns the text unchecked; the other first tests each impedance
// and variance and gives a message instead of text.
TextLines SynthesizeEdi(const DArray& model, int nmodel, const SynthOptions& options) {
  return WriteSoundingEdi(SynthesizeSounding(model, nmodel, options), options.site,
                          SynthDescription(model, nmodel, options));
}

std::optional<std::string> SynthesizeEdi(const DArray& model, int nmodel,
                                         const SynthOptions& options, TextLines& out) {
  // Cleared before anything can fail, so a refusal never leaves an earlier text behind.
  out.clear();
  const std::vector<TensorRow> rows = SynthesizeSounding(model, nmodel, options);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    for (int c = 0; c < kComponents; ++c) {
      const auto k = static_cast<std::size_t>(c);
      if (std::isfinite(rows[i].z[k].re) && std::isfinite(rows[i].z[k].im) &&
          std::isfinite(rows[i].var[k])) {
        continue;
      }
      // Only the first bad component is reported, with rows counted from 1.
      return "row " + std::to_string(i + 1) + " (" + FormatEdiValue(rows[i].freq, "?") +
             " Hz): the synthetic Z" + kEdiComponents[k] +
             " is not a finite number (is the noise level too large?)";
    }
  }
  out = WriteSoundingEdi(rows, options.site, SynthDescription(model, nmodel, options));
  return std::nullopt;
}

}  // namespace ss
