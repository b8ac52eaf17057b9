// "Tidy EDI": the EDI text view rewritten in the layout "Get MT  tensor" reads.
#include "app/form_state.h"
#include "io/edi_tidy.h"

namespace ss {

void FormState::TidyEdiClick() {
  status.clear();
  TidiedEdi tidied;
  if (auto error = TidyEdi(memo1.lines(), tidied)) {
    status = *error;
    return;
  }
  memo1.SetLines(std::move(tidied.lines));
  status = tidied.report;
}

}  // namespace ss
