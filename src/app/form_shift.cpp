// The static shift over the whole overlap with a reference: the scalar method and the automatic
// tie point of the tensor method.
#include <algorithm>
#include <cmath>
#include <memory>

#include "app/form_state.h"
#include "correction/adjust.h"
#include "correction/reference.h"
#include "io/edi/edi_writer.h"
#include "plot/draw.h"

namespace ss {

// Handles the shift over many periods instead of at one chosen point. AdjustScalar applies two
// ready-made factors to the workspace and records them, changing nothing but the status if they
// are unusable. BestTiePoint tries the tensor correction at each usable point on a copy and keeps
// the one closest to a reference, and ModelAtSounding lists the model's resistivities by period,
// in the row order those trials use.
ActionResult FormState::AdjustScalar(const ShiftFactor& xy, const ShiftFactor& yx,
                                     const std::string& reference) {
  status.clear();
  if (ws.nfreq <= 0) return Report(ActionResult::Failed(" No MT tensor is read"));
  // The negated comparison rejects NaN as well as zero and negatives; infinity needs the separate
  // test.
  if (!(xy.s > 0) || !(yx.s > 0) || !std::isfinite(xy.s) || !std::isfinite(yx.s)) {
    return Report(ActionResult::Failed(" The shift factors are not positive numbers"));
  }
  ws.adjpoint = 0;
  ScaleSounding(ws, xy.s, yx.s);
  ShowCorrected(&known_);
  // The scalar method has no distortion matrix, so C is set to the identity.
  correction_.c = Matrix2{{{complex{1, 0}, complex{0, 0}}, {complex{0, 0}, complex{1, 0}}}};
  correction_.scalar = true;
  correction_.reference = reference;
  correction_.factor = {xy.s, yx.s};
  correction_.low = {xy.low, yx.low};
  correction_.high = {xy.high, yx.high};
  // One count stands for both modes, so the smaller is kept: 12 and 9 give 9.
  correction_.overlap = std::min(xy.overlap, yx.overlap);
  output_label = SoundingName() + ", scalar factors against " + reference;
  return ActionResult::Done();
}

int FormState::BestTiePoint(const std::vector<double>& reference, double* misfit) const {
  int best = 0;
  double best_misfit = 0;
  // Slot 0 is not a point, so a refz of size 11 allows at most 10.
  const int m = std::min({ws.nref, ws.nfreq, static_cast<int>(ws.refz.size()) - 1});
  auto trial = std::make_unique<Workspace>();
  std::vector<double> xy(static_cast<std::size_t>(std::max(ws.nfreq, 0)));
  std::vector<double> yx(xy.size());
  for (int k = 1; k <= m; ++k) {
    const auto row = static_cast<std::size_t>(k);
    if (IllConditioned({ws.zxx[row], ws.zxy[row], ws.zyx[row], ws.zyy[row]}) ||
        !TensorInvertibleAt(ws, k)) {
      continue;
    }
    *trial = ws;
    AdjustSounding(*trial, k);
    for (int i = 1; i <= ws.nfreq; ++i) {
      xy[static_cast<std::size_t>(i - 1)] = static_cast<double>(trial->adjrhoxy[i]);
      yx[static_cast<std::size_t>(i - 1)] = static_cast<double>(trial->adjrhoyx[i]);
    }
    const double fit = Misfit(xy, yx, reference);
    // The strict comparison keeps the earlier point on a tie: misfits 0.30, 0.12, 0.12 choose
    // point 2.
    if (std::isfinite(fit) && (best == 0 || fit < best_misfit)) {
      best = k;
      best_misfit = fit;
    }
  }
  // When no point qualifies the misfit is 0, so check the returned point for 0 before reading it
  // as a perfect fit.
  if (misfit != nullptr) *misfit = best_misfit;
  return best;
}

std::optional<std::string> FormState::ModelAtSounding(std::vector<double>& rho) const {
  rho.clear();
  if (ws.nmodel == 0) return std::string(" No TDEM model is loaded");
  if (ws.nfreq <= 0) return std::string(" No MT tensor is read");
  // Rows without a positive period have no reference value.
  const ModelResponse& response = Response();
  for (int i = 1; i <= ws.nfreq; ++i) {
    const auto k = static_cast<std::size_t>(i);
    // NaN holds the place of an unusable row, keeping row i at index i - 1.
    rho.push_back(response.usable[k] ? response.rho[k] : std::nan(""));
  }
  return std::nullopt;
}

}  // namespace ss
