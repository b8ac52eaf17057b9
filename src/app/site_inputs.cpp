// The rules that turn a site's files and choices into the inputs of its correction.
#include "app/site_inputs.h"

#include <algorithm>

#include "app/controls.h"

namespace ss {

int ReferencePoints(int nfreq, std::optional<int> asked) {
  TrackBarModel slider;
  slider.SetMin(1);
  slider.SetMax(nfreq / kReferenceRangeDivisor);
  slider.SetPosition(asked.value_or(kReferenceStartPoints));
  return slider.position();
}

std::optional<SiteError> MethodRefused(CorrectionMethod method, const Sounding& sounding,
                                       ReferenceKind kind, int points) {
  if (method == CorrectionMethod::kScalar) return std::nullopt;
  if (kind == ReferenceKind::kTemResistivity) return SiteError{SiteFailure::kNeedsModelReference};
  // The points tied at must hold all four components, and so must some row of each component
  // (a sounding without a component in any row has nothing to tie it with).
  bool whole = true;  // (a sounding of no row lacks nothing)
  for (std::size_t c = 0; c < 4 && !sounding.rows.empty(); ++c) {
    whole = whole && std::any_of(sounding.rows.begin(), sounding.rows.end(),
                                 [c](const TensorRow& r) { return r.known[c]; });
  }
  if (!whole || !TensorPointsComplete(sounding.rows, points)) {
    return SiteError{SiteFailure::kNeedsAllComponents};
  }
  return std::nullopt;
}

CorrectionMethod DefaultMethod(const Sounding& sounding, ReferenceKind kind, int points) {
  if (kind != ReferenceKind::kModel) return CorrectionMethod::kScalar;
  return MethodRefused(CorrectionMethod::kTensor, sounding, kind, points)
             ? CorrectionMethod::kScalar
             : CorrectionMethod::kTensor;
}

MethodChoice ChooseMethod(std::optional<CorrectionMethod> asked, const Sounding& sounding,
                          ReferenceKind kind, int points) {
  MethodChoice choice;
  if (asked) {
    choice.method = *asked;
    choice.refused = MethodRefused(*asked, sounding, kind, points);
    return choice;
  }
  choice.method = DefaultMethod(sounding, kind, points);
  if (kind == ReferenceKind::kModel && choice.method == CorrectionMethod::kScalar) {
    // Said only where a tensor tie was possible but for a component a reference point lacks.
    bool whole = true;  // every component measured in some row
    for (std::size_t c = 0; c < 4; ++c) {
      whole = whole && std::any_of(sounding.rows.begin(), sounding.rows.end(),
                                   [c](const TensorRow& r) { return r.known[c]; });
    }
    if (whole) {
      choice.note =
          "a row among the tensor method's reference points lacks a component (a placeholder), "
          "so the scalar method corrects the sounding";
    }
  }
  return choice;
}

std::optional<SiteError> CorrectSite(const SiteInputs& inputs, SiteResult& result) {
  if (!inputs.sounding || !inputs.reference) {
    result = SiteResult{};
    return SiteError{SiteFailure::kNoReferencePoint};
  }
  SiteOptions options;
  options.method = inputs.method;
  options.points = inputs.points;
  options.tie_point = inputs.tie_point;
  return CorrectRows(inputs.sounding->rows, inputs.reference->reference, options, result);
}

}  // namespace ss
