// "Tidy EDI": the EDI text view rewritten in the layout "Get MT  tensor" reads.
#include "app/form_state.h"
#include "io/edi/edi_tidy.h"
#include "series/draw.h"

namespace ss {

ActionResult FormState::Tidy() {
  status.clear();
  TidiedEdi tidied;
  if (auto error = TidyEdi(memo1.lines(), tidied)) return Report(ActionResult::Failed(*error));
  // A text tidied again keeps the record of the first tidy, which saw the file as given.
  TidyRecord record = RecordOfTidy(tidied);
  if (tidy_record_ && tidied_revision_ == memo1.revision()) {
    record.rows_before = tidy_record_->rows_before;
    record.dropped.insert(record.dropped.begin(), tidy_record_->dropped.begin(),
                          tidy_record_->dropped.end());
    record.report = tidy_record_->report;
  }
  memo1.SetLines(std::move(tidied.lines));
  tidy_record_ = std::move(record);
  tidied_revision_ = memo1.revision();
  // A new text, to be read before it can be adjusted: what was read from the old one goes.
  sounding_.reset();
  reference_at_.reset();
  using enum SeriesId;
  for (SeriesId id :
       {kRhoXX, kRhoXY, kRhoYX, kRhoYY, kPhsXX, kPhsXY, kPhsYX, kPhsYY, kRotation, kReference}) {
    series[id].Clear();
  }
  ClearReferenceMarks(series);
  ClearCorrection();
  UpdateAdjustEnabled();
  return Report(ActionResult::Done(tidied.report));
}

}  // namespace ss
