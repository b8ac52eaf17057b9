// Workspace set-up at window creation.
#include "core/workspace.h"

namespace ss {

void InitWorkspace(Workspace& ws) {
  SizeMatrix(ws.target, 3, 3);
  SizeMatrix(ws.measured, 3, 3);
  SizeMatrix(ws.realtarget, 5, 5);
  SizeMatrix(ws.realmeasured, 5, 5);
  SizeMatrix(ws.inverse, 5, 5);
  SizeMatrix(ws.correction, 5, 5);
  SizeMatrix(ws.realcorrected, 5, 5);
  ws.adjpoint = 0;
  ws.nref = 0;
  ws.nmodel = 0;
  ws.ntem = 0;
  ws.nfreq = 0;
  for (auto* a :
       {&ws.freq, &ws.zrot, &ws.zxxreal, &ws.zxximag, &ws.zxxvar, &ws.zxyreal, &ws.zxyimag,
        &ws.zxyvar, &ws.zyxreal, &ws.zyximag, &ws.zyxvar, &ws.zyyreal, &ws.zyyimag, &ws.zyyvar}) {
    a->fill(0);
  }
}

}  // namespace ss
