// "Tidy EDI": the EDI text view rewritten in the layout "Get MT  tensor" reads.
#include "app/form_state.h"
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

}  // namespace ss
