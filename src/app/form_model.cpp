// "Get TDEM model" and the slider: the layered model and its reference curve.
#include "app/form_state.h"
#include "correction/reference.h"
#include "io/model_reader.h"
#include "plot/draw.h"

namespace ss {

ActionResult FormState::LoadModel() {
  status.clear();
  LayeredModel read;
  if (auto error = ReadLayeredModel(memo3.lines(), read)) {
    return Report(ActionResult::Failed(*error));
  }
  if (auto error = CheckLayeredModel(read)) return Report(ActionResult::Failed(*error));
  ModelResponse response;
  if (ws.nfreq != 0) {
    // The set-up below moves the slider and takes the curve from this response: make sure the
    // new model gives a curve at the periods it will use before anything changes.
    TrackBarModel slider = trackbar1;
    slider.SetMin(1);
    slider.SetMax(ws.nfreq / kReferenceRangeDivisor);
    slider.SetPosition(kReferenceStartPoints);
    ComputeResponse(ws, read.model, read.nmodel, response);
    ReferenceCurve curve;
    if (auto error = ReferenceFromResponse(response, slider.position(), curve)) {
      return Report(ActionResult::Failed(*error));
    }
  }
  using enum SeriesId;
  for (SeriesId id :
       {kAdjRhoXX, kAdjRhoXY, kAdjRhoYX, kAdjRhoYY, kAdjPhsXX, kAdjPhsXY, kAdjPhsYX, kAdjPhsYY}) {
    series[id].Clear();
  }
  ws.model = std::move(read.model);
  ws.nmodel = read.nmodel;
  model_path_ = memo3_path_;
  if (ws.nfreq <= 0) {
    // Nothing to compute the curve at yet: say so, rather than seem to do nothing.
    return Report(ActionResult::Done(
        " TDEM model read; press \"Get MT  tensor\" to compute its curve at the sounding's "
        "periods"));
  }
  response_ = std::move(response);
  ReferenceSetUp();
  return ActionResult::Done(status);
}

void FormState::ReferenceSetUp() {
  if (ws.nfreq == 0) return;
  trackbar1.SetMin(1);
  trackbar1.SetMax(ws.nfreq / kReferenceRangeDivisor);
  trackbar1.SetPosition(kReferenceStartPoints);
  // "Adjust !" is enabled only with a reference curve to tie to.
  button2_enabled = ComputeReferenceCurve().ok;
}

const ModelResponse& FormState::Response() const {
  if (!response_.IsFor(ws, ws.model, ws.nmodel))
    ComputeResponse(ws, ws.model, ws.nmodel, response_);
  return response_;
}

ActionResult FormState::SetReferencePoints(int points) {
  trackbar1.SetPosition(points);
  return ComputeReferenceCurve();
}

ActionResult FormState::ComputeReferenceCurve() {
  status.clear();
  if (ws.nmodel == 0) return Report(ActionResult::Failed(" No TDEM model is loaded"));
  if (ws.nref == 0 && ws.nfreq == 0) {
    return Report(ActionResult::Failed(" TDEM curve need frequency data from MT"));
  }
  ReferenceCurve curve;
  if (auto error = ReferenceFromResponse(Response(), trackbar1.position(), curve)) {
    return Report(ActionResult::Failed(*error));
  }
  CommitReference(ws, curve);
  if (draw_charts) DrawReference(ws, series);
  updown1.SetMin(1);
  updown1.SetMax(ws.nref);
  return ActionResult::Done();
}

}  // namespace ss
