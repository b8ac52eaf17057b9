// "Get TDEM model" and the slider: the reference read from the model view (a layered model, TEM
// apparent resistivity, or TEM transients inverted into a model) and its reference curve.
#include <cstdio>
#include <filesystem>

#include "app/form_state.h"
#include "correction/reference.h"
#include "io/model_reader.h"
#include "io/tem/tem_file_kind.h"
#include "io/tem/tem_reference.h"
#include "series/draw.h"

namespace ss {

namespace {

std::string FileName(const std::string& path) {
  return path.empty() ? std::string("the model view")
                      : std::filesystem::path(path).filename().string();
}

// Up to 3 significant digits ("1.23", "420").
std::string Short3(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.3g", v);
  return buffer;
}

}  // namespace

ActionResult FormState::LoadModel() {
  status.clear();
  switch (reference_source) {
    case ReferenceSource::kTemResistivity:
      return LoadTemResistivity();
    case ReferenceSource::kTemSmooth:
    case ReferenceSource::kTemFewLayers:
      return LoadTemTransients();
    case ReferenceSource::kLayeredModel:
      break;
  }
  LayeredModel read;
  if (auto error = ReadLayeredModel(memo3.lines(), read)) {
    return Report(ActionResult::Failed(*error));
  }
  if (auto error = CheckLayeredModel(read)) return Report(ActionResult::Failed(*error));
  return UseModel(std::move(read), ReferenceKind::kModel,
                  "TDEM model: " + std::filesystem::path(memo3_path_).filename().string());
}

ActionResult FormState::UseModel(LayeredModel read, ReferenceKind kind, std::string name) {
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
  ClearCorrection();
  if (reference_kind_ == ReferenceKind::kTemResistivity) series[SeriesId::kReference].Clear();
  ws.model = std::move(read.model);
  ws.nmodel = read.nmodel;
  model_path_ = memo3_path_;
  reference_kind_ = kind;
  reference_name_ = std::move(name);
  tem_period_.clear();
  tem_rho_.clear();
  if (kind != ReferenceKind::kTemInversion) inversion_.reset();
  if (ws.nfreq <= 0) {
    // Nothing to compute the curve at yet: say so, rather than seem to do nothing.
    return Report(ActionResult::Done(
        "TDEM model read; press \"Get MT  tensor\" to compute its curve at the sounding's "
        "periods"));
  }
  response_ = std::move(response);
  ReferenceSetUp();
  return ActionResult::Done(status);
}

ActionResult FormState::LoadTemResistivity() {
  TemReference tem;
  if (auto error =
          ReadTemReference(memo3.lines(), AvgChoice{tem_station, "", ""}, tem, memo3_mde_)) {
    return Report(ActionResult::Failed(*error));
  }
  ClearCorrection();
  series[SeriesId::kReference].Clear();
  // No model: the slider and the selector have nothing to tie to.
  ws.nmodel = 0;
  ws.nref = 0;
  inversion_.reset();
  model_path_ = memo3_path_;
  reference_kind_ = ReferenceKind::kTemResistivity;
  reference_name_ = "TEM data: " + FileName(memo3_path_) + " (" + tem.form + ")";
  tem_period_ = std::move(tem.period);
  tem_rho_ = std::move(tem.rho);
  if (draw_charts) DrawTemData();
  std::string message = "TEM apparent resistivity read: " + std::to_string(tem_period_.size()) +
                        " times (" + tem.form + ")";
  if (!tem.notes.empty()) message += "; " + tem.notes.front();
  if (const std::string said = FallBackToScalar(); !said.empty()) message += "; " + said;
  if (ws.nfreq > 0) {
    button2_enabled = true;
  } else {
    message += "; press \"Get MT  tensor\" to read the sounding";
  }
  return Report(ActionResult::Done(message));
}

ActionResult FormState::LoadTemTransients() {
  TemSounding sounding;
  std::vector<std::string> notes;
  if (auto error = ReadTemTransients(memo3.lines(), memo3_mde_, AvgChoice{tem_station, "", ""},
                                     sounding, notes)) {
    return Report(ActionResult::Failed(*error));
  }
  TemInversionOptions options;
  const bool smooth = reference_source == ReferenceSource::kTemSmooth;
  options.kind = smooth ? TemInversionKind::kSmooth : TemInversionKind::kFewLayers;
  TemInversionResult result;
  if (auto error = InvertTem(sounding, options, result)) {
    return Report(ActionResult::Failed("The TEM inversion failed: " + *error));
  }
  const std::string how = smooth ? "smooth" : std::to_string(options.few_layers) + " layers";
  std::string name = "TEM inversion: " + FileName(memo3_path_) + " (" + how;
  if (!sounding.station.empty()) name += ", station " + sounding.station;
  name += ")";
  LayeredModel model = result.model;
  const std::optional<TemInversionResult> previous = std::move(inversion_);
  inversion_ = std::move(result);
  ActionResult used = UseModel(std::move(model), ReferenceKind::kTemInversion, std::move(name));
  if (!used.ok) {
    inversion_ = previous;
    return used;
  }
  std::string message = "TEM transients inverted (" + how +
                        "): chi^2/N = " + Short3(inversion_->chi2) + " over " +
                        std::to_string(inversion_->time.size()) +
                        " gates, depth of investigation " + Short3(inversion_->doi) + " m";
  if (ws.nfreq <= 0) message += "; press \"Get MT  tensor\" to compute its curve";
  return Report(ActionResult::Done(message));
}

void FormState::DrawTemData() {
  DrawReferencePoints(tem_period_, tem_rho_, series);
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
  if (reference_kind_ == ReferenceKind::kTemResistivity) {
    return Report(ActionResult::Failed(
        "The TEM apparent resistivity is drawn as it is: the slider sets the points of a "
        "model's curve"));
  }
  if (ws.nmodel == 0) return Report(ActionResult::Failed(std::string(kNoTdemModel)));
  if (ws.nref == 0 && ws.nfreq == 0) {
    return Report(ActionResult::Failed(std::string(kTdemNeedsMt)));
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
