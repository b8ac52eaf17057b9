// "Tidy EDI": the EDI text view rewritten in the layout "Get MT  tensor" reads.
#include <charconv>
#include <memory>

#include "app/form_state.h"
#include "io/edi_document.h"
#include "io/edi_reader.h"
#include "io/edi_tidy.h"

namespace ss {

ActionResult FormState::Tidy() {
  status.clear();
  TidiedEdi tidied;
  if (auto error = TidyEdi(memo1.lines(), tidied)) return Report(ActionResult::Failed(*error));
  memo1.SetLines(std::move(tidied.lines));
  return Report(ActionResult::Done(tidied.report));
}

std::optional<std::string> FormState::ReasonToTidy() const {
  auto scratch = std::make_unique<EdiScratch>();
  if (auto error = ReadEdiImpedances(memo1.lines(), *scratch)) return error;
  const EdiDocument doc = ParseEdiDocument(memo1.lines());
  for (int i = 1; i <= scratch->nfreq; ++i) {
    for (int k = 0; k < kEdiColumns; ++k) {
      const double v = static_cast<double>(scratch->rows[i][k]);
      if (IsEdiPlaceholder(v, doc.empty)) {
        char text[32];
        const auto end = std::to_chars(text, text + sizeof text, v).ptr;
        return " frequency " + std::to_string(i) + " holds the placeholder " +
               std::string(text, end) + " for a missing value, which the reader would take as data";
      }
    }
  }
  return std::nullopt;
}

}  // namespace ss
