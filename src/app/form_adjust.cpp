// "Adjust !": the static shift correction, its curves and the corrected EDI blocks.
#include <algorithm>

#include "app/form_state.h"
#include "core/numconv.h"
#include "io/edi_writer.h"
#include "model/adjust.h"

namespace ss {

void FormState::Button2Click() {
  status.clear();
  const int m = ws.nref;
  if (m <= 0) {
    status = " No TDEM model is loaded";
    return;
  }
  // The adjustment point: the label's value, pulled back to the slider's position, and never
  // beyond the reference points that exist.
  std::int32_t k = 1;
  if (!StrToInt32(label1, k) || k < 1) k = 1;
  int bound = trackbar1.position();
  bound = std::min({bound, m, static_cast<int>(ws.refz.size()) - 1, ws.nfreq});
  if (bound < 1) {
    status = " No TDEM model is loaded";
    return;
  }
  const bool pulled_back = bound < k;
  if (pulled_back) k = bound;
  if (!TensorInvertibleAt(ws, k)) {
    status =
        " Unable to adjust: the MT tensor at TDEM point " + std::to_string(k) + " has no inverse";
    return;
  }

  using enum SeriesId;
  for (SeriesId id :
       {kAdjRhoXX, kAdjRhoXY, kAdjRhoYX, kAdjRhoYY, kAdjPhsXX, kAdjPhsXY, kAdjPhsYX, kAdjPhsYY}) {
    series[id].Clear();
  }
  if (pulled_back) {
    label1 = std::to_string(k);
    updown1.SetMax(bound);
  }
  ws.adjpoint = k;
  AdjustSounding(ws, k, series);
  memo4.SetLines(WriteCorrectedEdi(ws));
}

}  // namespace ss
