/*
 * Checks apparent resistivity and phase on hand-computed values, first through the scalar
 * functions, then through ComputeRow, which reads a workspace row and writes its derived columns
 * back.
 */
#include "forward/curves.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ss {
namespace {

TEST(Curves, ApparentResistivityAndPhase) {
  // |Z|^2 = 200, and 200 / (5 * 100) = 0.4.
  EXPECT_NEAR(static_cast<double>(ApparentResistivity(MakeComplex(10, 10), 100)), 0.4, 1e-17);
  // The quadrant counts: (-10, -10) gives -135, where atan(im / re) would give 45.
  struct Case {
    extended re, im;
    double phase;
  } cases[] = {{10, 10, 45}, {-10, -10, -135}, {-10, 0, 180}, {0, -10, -90}, {10, 1E-301L, 0}};
  for (const auto& c : cases) {
    EXPECT_NEAR(static_cast<double>(PhaseDegrees(MakeComplex(c.re, c.im))), c.phase, 1e-13)
        << c.re << "," << c.im;
  }
  // The near-zero rule is the phase's only: the resistivity uses the full modulus.
  EXPECT_EQ(PhaseDegrees(MakeComplex(10, 1E-301L)), 0.0L);
  const extended tiny = ApparentResistivity(MakeComplex(1E-301L, 0), 1);
  // 1E-602 / 5 = 2E-603 underflows a double, so the division precedes the cast.
  EXPECT_NEAR(static_cast<double>(tiny / 2E-603L), 1.0, 1e-15);
}

TEST(Curves, RowComputation) {
  Workspace ws;
  InitWorkspace(ws);
  ws.freq[1] = 100;
  ws.zxyreal[1] = 10;
  ws.zxyimag[1] = 10;
  ws.zyxreal[1] = -10;
  ws.zyximag[1] = -10;
  ComputeRow(ws, 1);
  EXPECT_EQ(ws.period[1], 1.0L / 100.0L);
  EXPECT_NEAR(static_cast<double>(ws.rhoxy[1]), 0.4, 1e-17);
  EXPECT_NEAR(static_cast<double>(ws.phsyx[1]), -135, 1e-13);
  EXPECT_EQ(ws.rhoxx[1], 0.0L);  // a zero component
  // Frequency 0 yields an infinite period.
  ws.freq[2] = 0;
  ComputeRow(ws, 2);
  EXPECT_TRUE(std::isinf(ws.period[2]));
}

}  // namespace
}  // namespace ss
