// "Tidy EDI": the EDI text view rewritten in the layout "Get MT  tensor" reads.
#include <array>
#include <charconv>

#include "app/form_state.h"
#include "io/edi/edi_document.h"
#include "io/edi/edi_tidy.h"

namespace ss {

ActionResult FormState::Tidy() {
  status.clear();
  TidiedEdi tidied;
  if (auto error = TidyEdi(memo1.lines(), tidied)) return Report(ActionResult::Failed(*error));
  memo1.SetLines(std::move(tidied.lines));
  button2_enabled = false;  // a new text, to be read before it can be adjusted
  return Report(ActionResult::Done(tidied.report));
}

std::optional<std::string> FormState::PlaceholderReadAsData() const {
  if (!sounding_doc_) return std::nullopt;
  const double empty = sounding_doc_->empty;
  const std::array<const RowArray<double>*, 14> columns = {
      &ws.freq,   &ws.zrot,    &ws.zxxreal, &ws.zxximag, &ws.zxxvar,  &ws.zxyreal, &ws.zxyimag,
      &ws.zxyvar, &ws.zyxreal, &ws.zyximag, &ws.zyxvar,  &ws.zyyreal, &ws.zyyimag, &ws.zyyvar};
  for (int i = 1; i <= ws.nfreq; ++i) {
    for (const RowArray<double>* column : columns) {
      const double v = (*column)[static_cast<std::size_t>(i)];
      if (!IsEdiPlaceholder(v, empty)) continue;
      char text[32];
      const auto end = std::to_chars(text, text + sizeof text, v).ptr;
      return " frequency " + std::to_string(i) + " holds the placeholder " +
             std::string(text, end) + " for a missing value, which the reader would take as data";
    }
  }
  return std::nullopt;
}

}  // namespace ss
