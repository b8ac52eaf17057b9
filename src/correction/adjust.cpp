// Static shift adjustment through the 4x4 real forms of the complex tensors.
#include "correction/adjust.h"

#include "core/matrix.h"
#include "forward/curves.h"

namespace ss {

namespace {

void FillTensor(CCArray& t, complex xx, complex xy, complex yx, complex yy) {
  t[1][1] = xx;
  t[1][2] = xy;
  t[2][1] = yx;
  t[2][2] = yy;
}

}  // namespace

bool TensorInvertibleAt(const Workspace& ws, int k) {
  CCArray measured(3, CArray(3));
  FillTensor(measured, ws.zxx[k], ws.zxy[k], ws.zyx[k], ws.zyy[k]);
  DDArray real, inverse;
  int m = 0, err = 0;
  ComplexToRealBlock(2, real, m, measured);
  InvertMatrix(4, inverse, err, real);
  return err == 0;
}

void AdjustSounding(Workspace& ws, int k) {
  SizeMatrix(ws.measured, 3, 3);
  SizeMatrix(ws.target, 3, 3);
  int m = 0, err = 0;
  FillTensor(ws.measured, ws.zxx[k], ws.zxy[k], ws.zyx[k], ws.zyy[k]);
  FillTensor(ws.target, ws.zxx[k], ws.refz[k], MakeComplex(-ws.refz[k].re, -ws.refz[k].im),
             ws.zyy[k]);
  ComplexToRealBlock(2, ws.realmeasured, m, ws.measured);
  ComplexToRealBlock(2, ws.realtarget, m, ws.target);
  InvertMatrix(4, ws.inverse, err, ws.realmeasured);
  MultiplyMatrix(4, 4, 4, ws.inverse, ws.realtarget, ws.correction);

  for (int i = 1; i <= ws.nfreq; ++i) {
    FillTensor(ws.measured, ws.zxx[i], ws.zxy[i], ws.zyx[i], ws.zyy[i]);
    ComplexToRealBlock(2, ws.realmeasured, m, ws.measured);
    MultiplyMatrix(4, 4, 4, ws.realmeasured, ws.correction, ws.realcorrected);
    const DDArray& c = ws.realcorrected;
    ws.adjzxx[i] = MakeComplex(c[1][1], c[3][1]);
    ws.adjzxy[i] = MakeComplex(c[1][2], c[3][2]);
    ws.adjzyx[i] = MakeComplex(c[2][1], c[4][1]);
    ws.adjzyy[i] = MakeComplex(c[2][2], c[4][2]);
  }

  for (int i = 1; i <= ws.nfreq; ++i) ComputeAdjustedRow(ws, i);
}

}  // namespace ss
