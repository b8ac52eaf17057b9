/*
 * Checks the 1-D and 2-D impedance tensors and their distortion by a real 2x2 matrix, first
 * against tensors written out by hand, then through quantities that rotation leaves unchanged.
 * Tensors are stored row by row as Zxx, Zxy, Zyx, Zyy.
 */
#include "forward/regional_tensor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ss {
namespace {

// The tolerance is absolute, so components that should be zero can be compared too; a failure
// prints the index of the component.
void ExpectTensor(const Tensor& got, const Tensor& want) {
  for (std::size_t c = 0; c < 4; ++c) {
    EXPECT_NEAR(static_cast<double>(got[c].re), static_cast<double>(want[c].re), 1e-12) << c;
    EXPECT_NEAR(static_cast<double>(got[c].im), static_cast<double>(want[c].im), 1e-12) << c;
  }
}

TEST(RegionalTensor, StrikeAlongTheAxes) {
  const complex te = MakeComplex(1, 2), tm = MakeComplex(3, -1);
  const complex zero{};
  ExpectTensor(OneDimensionalTensor(te), {zero, te, MakeComplex(-1, -2), zero});
  ExpectTensor(TwoDimensionalTensor(te, tm, 0), {zero, te, MakeComplex(-3, 1), zero});
  // At 90 degrees x lies across the strike: the modes swap places.
  ExpectTensor(TwoDimensionalTensor(te, tm, 90), {zero, tm, MakeComplex(-1, -2), zero});
  // A half turn reverses both axes, and the two sign changes cancel in every component.
  ExpectTensor(TwoDimensionalTensor(te, tm, 180), TwoDimensionalTensor(te, tm, 0));
}

// At any strike: Zxx = -Zyy, Zxy - Zyx = te + tm, det Z = te tm.
TEST(RegionalTensor, RotatedInvariants) {
  const complex te = MakeComplex(1, 2), tm = MakeComplex(3, -1);
  for (const double strike : {10.0, 33.0, -50.0, 77.0}) {
    const Tensor z = TwoDimensionalTensor(te, tm, strike);
    EXPECT_NEAR(static_cast<double>(z[0].re + z[3].re), 0, 1e-12);
    // te + tm = (1 + 3) + (2 - 1)i = 4 + i, checked part by part.
    EXPECT_NEAR(static_cast<double>(z[1].re - z[2].re), 4, 1e-12);
    EXPECT_NEAR(static_cast<double>(z[1].im - z[2].im), 1, 1e-12);
    // At strike 0 this is 0 - te (-tm) = te tm = 5 + 5i, and rotation keeps it.
    const complex det = ComplexSub(ComplexMul(z[0], z[3]), ComplexMul(z[1], z[2]));
    const complex want = ComplexMul(te, tm);
    EXPECT_NEAR(static_cast<double>(det.re), static_cast<double>(want.re), 1e-12);
    EXPECT_NEAR(static_cast<double>(det.im), static_cast<double>(want.im), 1e-12);
  }
  // C Z row by row.
  const Tensor z = {MakeComplex(1, 0), MakeComplex(0, 1), MakeComplex(2, 0), MakeComplex(0, 3)};
  // The matrix multiplies from the left: the first component is 1*1 + 2*2 = 5, the last 3*i + 4*3i
  // = 15i.
  ExpectTensor(DistortTensor({{{1, 2}, {3, 4}}}, z),
               {MakeComplex(5, 0), MakeComplex(0, 7), MakeComplex(11, 0), MakeComplex(0, 15)});
}

}  // namespace
}  // namespace ss
