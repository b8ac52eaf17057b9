// A site's sounding and correction put into a workspace and drawn into the charts' series, as
// the window shows them after "Get MT  tensor" and "Adjust !".
#pragma once

#include "app/sounding.h"
#include "core/series.h"
#include "core/workspace.h"
#include "correction/site_correction.h"

namespace ss {

// Rows 1..nfreq of the workspace's sounding arrays from what the reader took, each with its
// period, complex components, apparent resistivities and phases; nfreq set.
void CommitSounding(const Sounding& sounding, Workspace& ws);

// The corrected rows 1..nfreq (tensors, apparent resistivities and phases), the adjustment point
// and the adjustment matrices of a correction of the workspace's sounding.
void CommitCorrection(const SiteResult& result, Workspace& ws);

// The window's charts after "Adjust !" on the site: the measured curves (the components the
// sounding holds), the reference curve (a layered model's at the first reference_points rows,
// TEM data at every row where the correction took them) and the corrected curves.
PlotSeries DrawSite(const Sounding& sounding, const SiteResult& result, int reference_points);

}  // namespace ss
