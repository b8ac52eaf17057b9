// "Get TDEM model" and the slider: the layered model and its reference curve.
#include "app/form_state.h"
#include "io/model_reader.h"
#include "model/reference.h"

namespace ss {

void FormState::Button5Click() {
  status.clear();
  LayeredModel read;
  if (auto error = ReadLayeredModel(memo3.lines(), read)) {
    status = *error;
    return;
  }
  if (const int layer = FirstNonPositiveResistivity(read)) {
    status = " TDEM model: the resistivity of layer " + std::to_string(layer) + " is 0 or below";
    return;
  }
  if (ws.nfreq != 0) {
    // The set-up below moves the slider and computes the curve at once: make sure the new model
    // gives a curve at the periods it will use before anything changes.
    TrackBarModel slider = trackbar1;
    slider.SetMin(1);
    slider.SetMax(ws.nfreq / 3);
    slider.SetPosition(4);
    ReferenceCurve curve;
    if (auto error = ComputeReference(ws, read.model, read.nmodel, slider.position(), curve)) {
      status = *error;
      return;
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
  ReferenceSetUp();
}

void FormState::ReferenceSetUp() {
  if (ws.nfreq == 0) return;
  trackbar1.SetMin(1);
  trackbar1.SetMax(ws.nfreq / 3);
  trackbar1.SetPosition(4);
  TrackBar1Click();
  button2_enabled = true;
}

void FormState::TrackBar1Click() {
  status.clear();
  if (ws.nmodel == 0) {
    status = " No TDEM model is loaded";
    return;
  }
  if (ws.nref == 0 && ws.nfreq == 0) {
    status = " TDEM curve need frequency data from MT";
    return;
  }
  ReferenceCurve curve;
  if (auto error = ComputeReference(ws, ws.model, ws.nmodel, trackbar1.position(), curve)) {
    status = *error;
    return;
  }
  CommitReference(ws, curve, series);
  updown1.SetMin(1);
  updown1.SetMax(ws.nref);
}

}  // namespace ss
