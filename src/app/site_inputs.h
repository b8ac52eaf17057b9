// Everything a site's correction is made from, in one place: the sounding as read, the reference
// with what it was read from, the method, the reference points and the tie point. The window
// builds it from its controls and the command line from its options, by the same rules; the
// correction and every drawing of its result take nothing else.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/site_reference.h"
#include "app/sounding.h"
#include "correction/site_correction.h"

namespace ss {

struct SiteInputs {
  std::shared_ptr<const Sounding> sounding;
  std::shared_ptr<const LoadedReference> reference;
  CorrectionMethod method = CorrectionMethod::kTensor;
  int points = 0;     // the tensor methods: the reference points, rows 1..points
  int tie_point = 1;  // kTensor: the point tied at, 1..points
};

// The reference points of nfreq frequencies as the "TDEM plot points" slider gives them: from 1
// to a third of the frequency count, at asked (the slider's start, 4, when nothing is asked),
// moved into that range; 0 for fewer than three frequencies.
inline constexpr int kReferenceRangeDivisor = 3;
inline constexpr int kReferenceStartPoints = 4;
int ReferencePoints(int nfreq, std::optional<int> asked = std::nullopt);

// Whether method can correct the sounding against a reference of kind with points reference
// points: the scalar method always; the tensor methods need impedances in the reference (a model,
// or one inverted from TEM transients) and all four components in rows 1..points. Nothing when it
// can, else why not.
std::optional<SiteError> MethodRefused(CorrectionMethod method, const Sounding& sounding,
                                       ReferenceKind kind, int points);

// The method a site is corrected by when none is asked for: the tensor tie against a layered model
// when the reference points hold all four components, else the scalar method.
CorrectionMethod DefaultMethod(const Sounding& sounding, ReferenceKind kind, int points);

// The method chosen: the one asked for, or the default. A method asked for that cannot correct the
// site is refused with why (refused set), never swapped for another; when the default is not the
// tensor tie only because a reference point lacks a component, note says so.
struct MethodChoice {
  CorrectionMethod method = CorrectionMethod::kTensor;
  std::optional<SiteError> refused;
  std::string note;
};
MethodChoice ChooseMethod(std::optional<CorrectionMethod> asked, const Sounding& sounding,
                          ReferenceKind kind, int points);

// The sounding's rows corrected against the reference by the method (see CorrectRows).
std::optional<SiteError> CorrectSite(const SiteInputs& inputs, SiteResult& result);

}  // namespace ss
