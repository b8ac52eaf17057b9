// Workspace set-up at window creation.
#include "core/workspace.h"

namespace ss {

// Gives a workspace its starting state: matrices sized with a spare row and column for 1-based
// indices, counters and raw rows zeroed.
AdjustmentMatrices::AdjustmentMatrices() {
  SizeMatrix(target, 3, 3);
  SizeMatrix(measured, 3, 3);
  SizeMatrix(realtarget, 5, 5);
  SizeMatrix(realmeasured, 5, 5);
  SizeMatrix(inverse, 5, 5);
  SizeMatrix(correction, 5, 5);
  SizeMatrix(realcorrected, 5, 5);
}

void InitWorkspace(Workspace& ws) {
  ws.matrices = AdjustmentMatrices();
  ws.adjpoint = 0;
  ws.nref = 0;
  ws.nmodel = 0;
  ws.ntem = 0;
  ws.nfreq = 0;
  // Derived curves, model and reference arrays are not touched here, so they keep their earlier
  // contents.
  for (auto* a :
       {&ws.freq, &ws.zrot, &ws.zxxreal, &ws.zxximag, &ws.zxxvar, &ws.zxyreal, &ws.zxyimag,
        &ws.zxyvar, &ws.zyxreal, &ws.zyximag, &ws.zyxvar, &ws.zyyreal, &ws.zyyimag, &ws.zyyvar}) {
    a->fill(0);
  }
}

}  // namespace ss
