// A site's sounding and correction put into a workspace and drawn into the charts' series, as
// the window shows them after "Get MT  tensor" and "Adjust !".
#pragma once

#include <vector>

#include "app/site_inputs.h"
#include "app/sounding.h"
#include "core/series.h"
#include "core/workspace.h"
#include "correction/site_correction.h"
#include "series/draw.h"

namespace ss {

// Rows 1..nfreq of the workspace's sounding arrays from what the reader took, each with its
// period, complex components, apparent resistivities and phases; nfreq set.
void CommitSounding(const Sounding& sounding, Workspace& ws);

// The corrected rows 1..nfreq (tensors, apparent resistivities and phases), the adjustment point
// and the adjustment matrices of a correction of the workspace's sounding.
void CommitCorrection(const SiteResult& result, Workspace& ws);

// The reference as the charts show it at rows (1-based rows of the sounding; an entry of
// reference holding the value at each row, NaN where there is none): its curve, point numbers the
// rows' positions in rows; a TEM model's curve where its data constrain it, the rest apart as
// beyond their reach, with its 95% band and the period whose Niblett-Bostick depth is the depth of
// investigation; and the reference's name.
struct ReferenceDrawing {
  std::vector<ReferencePoint> curve;
  ReferenceMarks marks;
};
ReferenceDrawing DrawingOfReference(const Sounding& sounding, const LoadedReference& reference,
                                    const ReferenceAtRows& at, const std::vector<int>& rows);

// The rows a correction's reference is drawn at: the reference points of the tensor methods, every
// row with a reference for the scalar method.
std::vector<int> ReferenceRowsOf(const SiteInputs& inputs, const SiteResult& result);

// The charts of a corrected site, in the window after "Adjust !" and in every picture of it: the
// measured curves (the components the sounding holds), the reference at ReferenceRowsOf with its
// marks, and the corrected curves.
PlotSeries DrawSite(const SiteInputs& inputs, const SiteResult& result);

// The Output tab's corrected blocks of the correction, as the complete corrected file holds them:
// the corrected impedances with their propagated variances, and the input's values where it holds
// a placeholder (a component or variance unknown).
TextLines CorrectedBlocks(const Sounding& sounding, const SiteResult& result);

}  // namespace ss
