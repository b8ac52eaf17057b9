// Static shift adjustment through the 4x4 real forms of the complex tensors.
#include "correction/adjust.h"

#include "core/matrix.h"

namespace ss {

namespace {

// Ties a sounding to a reference at one tensor, then carries that tie to other rows. TieAt leaves
// the correction in the matrices and ApplyTie reads it, so a successful TieAt must come first.
void FillTensor(CCArray& t, const Tensor& z) {
  t[1][1] = z[0];
  t[1][2] = z[1];
  t[2][1] = z[2];
  t[2][2] = z[3];
}

}  // namespace

bool TieAt(const Tensor& b, complex ref, AdjustmentMatrices& m) {
  int order = 0, err = 0;
  FillTensor(m.measured, b);
  FillTensor(m.target, {b[0], ref, MakeComplex(-ref.re, -ref.im), b[3]});
  ComplexToRealBlock(2, m.realmeasured, order, m.measured);
  ComplexToRealBlock(2, m.realtarget, order, m.target);
  // Inverting the 4x4 real form inverts the complex tensor, since block products mirror complex
  // products.
  InvertMatrix(4, m.inverse, err, m.realmeasured);
  if (err != 0) return false;
  MultiplyMatrix(4, 4, 4, m.inverse, m.realtarget, m.correction);
  return true;
}

Tensor ApplyTie(const Tensor& z, AdjustmentMatrices& m) {
  int order = 0;
  FillTensor(m.measured, z);
  ComplexToRealBlock(2, m.realmeasured, order, m.measured);
  MultiplyMatrix(4, 4, 4, m.realmeasured, m.correction, m.realcorrected);
  const DDArray& c = m.realcorrected;
  // The left two columns suffice: rows 1 and 2 hold real parts, rows 3 and 4 imaginary parts.
  return {MakeComplex(c[1][1], c[3][1]), MakeComplex(c[1][2], c[3][2]),
          MakeComplex(c[2][1], c[4][1]), MakeComplex(c[2][2], c[4][2])};
}

Matrix2 CorrectionMatrix(const DDArray& d) {
  Matrix2 c{};
  if (d.size() < 5) return c;
  for (int k = 0; k < 2; ++k) {
    for (int j = 0; j < 2; ++j) c[k][j] = MakeComplex(d[k + 1][j + 1], d[k + 3][j + 1]);
  }
  return c;
}

}  // namespace ss
