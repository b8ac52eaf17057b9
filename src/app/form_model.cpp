// "Get TDEM model" and the slider: the reference read from the model view (a layered model, TEM
// apparent resistivity, or TEM transients inverted into a model) and its reference curve.
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "app/form_state.h"
#include "app/site_view.h"
#include "core/number_text.h"
#include "correction/reference.h"
#include "io/tem/tem_words.h"
#include "series/draw.h"

namespace ss {

namespace {

// The status of a reference read: what it is, and what "Get MT  tensor" must still do.
std::string ReadMessage(const LoadedReference& r) {
  std::string message;
  if (const TemInversionResult* inv = r.inversion ? &*r.inversion : nullptr) {
    const bool smooth = r.inversion_options.kind == TemInversionKind::kSmooth;
    message = "TEM transients inverted (" +
              (smooth ? std::string("smooth")
                      : std::to_string(r.inversion_options.few_layers) + " layers") +
              (r.station.empty() ? std::string() : ", station " + r.station) +
              "): chi^2/N = " + GeneralText(inv->chi2, 3) + " over " +
              std::to_string(inv->time.size()) + " gates, depth of investigation " +
              GeneralText(inv->doi, 3) + " m";
  } else if (r.reference.kind == ReferenceKind::kTemResistivity) {
    message =
        "TEM apparent resistivity read: " + std::to_string(r.reference.period.size()) + " times";
    if (!r.notes.empty()) message += "; " + r.notes.front();
  }
  return message;
}

// A message of the readers in the window's words: a refusal that ends where the user chooses names
// the control that does.
std::string WindowWords(const std::string& message) {
  auto ends = [&message](std::string_view end) {
    return message.size() >= end.size() &&
           message.compare(message.size() - end.size(), end.size(), end) == 0;
  };
  if (ends(kIsLayeredModel)) {
    return message + ": choose \"layered model\" above the model view";
  }
  if (ends(kChooseOneStation)) return message + " in \"TEM station\"";
  return message;
}

}  // namespace

ActionResult FormState::LoadModel() {
  status.clear();
  ReferenceRequest request;
  request.source = reference_source;
  request.station = tem_station;
  auto read = std::make_shared<LoadedReference>();
  ModelResponse checked;
  if (auto error = LoadSiteReference(memo3_path_, memo3.lines(), memo3_mde_, request, *read)) {
    return Report(ActionResult::Failed(WindowWords(*error)));
  }
  if (read->reference.kind != ReferenceKind::kTemResistivity && sounding_) {
    // The set-up below takes the curve from this model's response: make sure it gives one at the
    // periods it will use before anything changes.
    ReferenceCurve curve;
    ComputeResponse(ws, read->reference.model, read->reference.nmodel, checked);
    if (auto error = ReferenceFromResponse(checked, ReferencePoints(ws.nfreq), curve)) {
      return Report(ActionResult::Failed(*error));
    }
  }
  ClearReference();
  reference_ = std::move(read);
  if (checked.rows > 0) response_ = std::move(checked);
  if (reference_->reference.kind != ReferenceKind::kTemResistivity) {
    ws.model = reference_->reference.model;
    ws.nmodel = reference_->reference.nmodel;
  } else {
    // No model: the slider and the selector have nothing to tie to.
    ws.nmodel = 0;
    ws.nref = 0;
  }
  DescribeTemReference();
  std::string message = ReadMessage(*reference_);
  if (!sounding_) {
    // Nothing to compute the curve at yet: say so, rather than seem to do nothing.
    UpdateAdjustEnabled();
    message += (message.empty() ? "TDEM model read" : std::string()) +
               "; press \"Get MT  tensor\" to compute its curve at the sounding's periods";
    return Report(ActionResult::Done(message));
  }
  const ActionResult set_up = ReferenceSetUp(kReferenceStartPoints);
  const std::string said = FollowInputs();
  if (set_up.ok) DrawReferenceCurve();  // at the points of the method chosen
  UpdateAdjustEnabled();
  if (!set_up.ok) message += (message.empty() ? "" : "; ") + set_up.message;
  if (!said.empty()) message += (message.empty() ? "" : "; ") + said;
  if (reference_at_ && !reference_at_->constrained.empty()) {
    int constrained = 0;
    for (const bool c : reference_at_->constrained) constrained += c ? 1 : 0;
    message += "; the TEM data constrain " + std::to_string(constrained) + " of the sounding's " +
               std::to_string(ws.nfreq) + " periods";
  }
  return Report(ActionResult::Done(message));
}

ActionResult FormState::ReferenceSetUp(std::optional<int> position) {
  if (!reference_ || !sounding_) return ActionResult::Done();
  if (reference_->reference.kind == ReferenceKind::kTemResistivity) {
    reference_curve_ok_ = true;
    DrawReferenceCurve();
    return ActionResult::Done();
  }
  trackbar1.SetMin(1);
  trackbar1.SetMax(ws.nfreq / kReferenceRangeDivisor);
  if (position) trackbar1.SetPosition(*position);
  ws.nref = trackbar1.position();
  const ActionResult curve = ComputeReferenceCurve();
  reference_curve_ok_ = curve.ok;
  if (!curve.ok) {
    series[SeriesId::kReference].Clear();
    ws.nref = 0;
  }
  return curve;
}

const ModelResponse& FormState::Response() const {
  if (!response_.IsFor(ws, ws.model, ws.nmodel))
    ComputeResponse(ws, ws.model, ws.nmodel, response_);
  return response_;
}

const ReferenceAtRows* FormState::ReferenceAt() const {
  if (!reference_ || !sounding_) return nullptr;
  if (!reference_at_) reference_at_ = EvaluateReference(sounding_->rows, reference_->reference);
  return &*reference_at_;
}

ActionResult FormState::SetReferencePoints(int points) {
  trackbar1.SetPosition(points);
  return ComputeReferenceCurve();
}

ActionResult FormState::ComputeReferenceCurve() {
  status.clear();
  if (reference_ && reference_->reference.kind == ReferenceKind::kTemResistivity) {
    return Report(ActionResult::Failed(
        "The TEM apparent resistivity is drawn as it is: the slider sets the points of a "
        "model's curve"));
  }
  if (!reference_ || ws.nmodel == 0) return Report(ActionResult::Failed(std::string(kNoTdemModel)));
  if (!sounding_ || (ws.nref == 0 && ws.nfreq == 0)) {
    return Report(ActionResult::Failed(std::string(kTdemNeedsMt)));
  }
  ReferenceCurve curve;
  if (auto error = ReferenceFromResponse(Response(), trackbar1.position(), curve)) {
    return Report(ActionResult::Failed(*error));
  }
  CommitReference(ws, curve);
  DrawReferenceCurve();
  updown1.SetMin(1);
  updown1.SetMax(ws.nref);
  // The points change which method is the default: a point may lack a component. A method the
  // user chose stays, and "Adjust !" says why it cannot tie.
  if (!method_chosen_ && sounding_) {
    method_ = DefaultMethod(*sounding_, reference_->reference.kind, MethodPoints());
  }
  UpdateAdjustEnabled();
  return ActionResult::Done();
}

void FormState::DrawReferenceCurve() {
  ClearReferenceMarks(series);
  if (!reference_ || !sounding_) return;
  if (reference_->reference.kind == ReferenceKind::kTemResistivity) {
    // TEM apparent resistivity is drawn as it is, at its own periods.
    DrawReferencePoints(reference_->reference.period, reference_->reference.rho, series);
    ReferenceMarks marks;
    marks.notes.reference = "reference: " + reference_->reference.name;
    DrawReferenceMarks(marks, series);
    return;
  }
  // The slider's points, the curve's values as the slider's action computed them (the scalar
  // method, which ties at no point, takes every period); a TEM model's curve apart where its data
  // do not reach.
  const ReferenceAtRows* evaluated = ReferenceAt();
  if (evaluated == nullptr) return;
  ReferenceAtRows at = *evaluated;
  const int rows_with = static_cast<int>(at.rho.size());
  const int n = method_ == CorrectionMethod::kScalar ? rows_with : std::min(ws.nref, rows_with);
  std::vector<int> rows;
  for (int i = 1; i <= n; ++i) {
    if (i <= ws.nref) at.rho[static_cast<std::size_t>(i - 1)] = ws.refrho[i];
    rows.push_back(i);
  }
  const ReferenceDrawing drawn = DrawingOfReference(*sounding_, *reference_, at, rows);
  ss::DrawReferenceCurve(drawn.curve, series);
  DrawReferenceMarks(drawn.marks, series);
}

}  // namespace ss
