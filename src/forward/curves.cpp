// Measured apparent resistivity and phase curves.
#include "forward/curves.h"

namespace ss {

// Turns impedances into apparent resistivity and phase, one workspace row per call, for the
// measured tensor from its separate real and imaginary columns and for the adjusted one from
// components already complex.
extended ApparentResistivity(complex z, double f) {
  const extended m = ComplexAbs(z);
  // |z| = 10 at f = 2 gives 100 / 5 / 2 = 10 ohm.m.
  return m * m / 5.0L / static_cast<extended>(f);
}

extended PhaseDegrees(complex z) {
  // z = -1 - i gives -135 degrees, not 45.
  return ComplexArg(z) * 180.0L / kPi;
}

void ComputeRow(Workspace& ws, int i) {
  ws.period[i] = 1.0L / static_cast<extended>(ws.freq[i]);
  // The four components must be stored before the calls below, which read them back from the
  // workspace.
  ws.zxx[i] = MakeComplex(ws.zxxreal[i], ws.zxximag[i]);
  ws.zxy[i] = MakeComplex(ws.zxyreal[i], ws.zxyimag[i]);
  ws.zyx[i] = MakeComplex(ws.zyxreal[i], ws.zyximag[i]);
  ws.zyy[i] = MakeComplex(ws.zyyreal[i], ws.zyyimag[i]);
  ws.rhoxx[i] = ApparentResistivity(ws.zxx[i], ws.freq[i]);
  ws.rhoxy[i] = ApparentResistivity(ws.zxy[i], ws.freq[i]);
  ws.rhoyx[i] = ApparentResistivity(ws.zyx[i], ws.freq[i]);
  ws.rhoyy[i] = ApparentResistivity(ws.zyy[i], ws.freq[i]);
  ws.phsxx[i] = PhaseDegrees(ws.zxx[i]);
  ws.phsxy[i] = PhaseDegrees(ws.zxy[i]);
  ws.phsyx[i] = PhaseDegrees(ws.zyx[i]);
  ws.phsyy[i] = PhaseDegrees(ws.zyy[i]);
}

// Reads just the frequency and the adjz components of row i, so those must be filled first;
// ComputeRow need not have run.
void ComputeAdjustedRow(Workspace& ws, int i) {
  const double f = ws.freq[i];
  ws.adjrhoxx[i] = ApparentResistivity(ws.adjzxx[i], f);
  ws.adjrhoxy[i] = ApparentResistivity(ws.adjzxy[i], f);
  ws.adjrhoyx[i] = ApparentResistivity(ws.adjzyx[i], f);
  ws.adjrhoyy[i] = ApparentResistivity(ws.adjzyy[i], f);
  ws.adjphsxx[i] = PhaseDegrees(ws.adjzxx[i]);
  ws.adjphsxy[i] = PhaseDegrees(ws.adjzxy[i]);
  ws.adjphsyx[i] = PhaseDegrees(ws.adjzyx[i]);
  ws.adjphsyy[i] = PhaseDegrees(ws.adjzyy[i]);
}

}  // namespace ss
