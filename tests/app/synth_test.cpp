/*
 * Checks synthetic soundings against the forward model they are made from. A layered model and a
 * set of options become EDI text or tensor rows; the text goes back through FormState, the reader
 * of real files, and the curves it yields are compared with LayeredForward at the same periods.
 * The tests cover repeatability, static shift and its removal, two-dimensional distortion, noise
 * and its overflow. Model and workspace arrays count from 1, while the tensor rows count from 0.
 */
#include "app/synth_file.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/form_state.h"
#include "common/state_helpers.h"
#include "forward/layered_forward.h"
#include "forward/regional_tensor.h"

namespace ss {
namespace {

// Element 0 is unused. Four resistivities (100, 3, 40, 250 ohm.m) come first, then the thicknesses
// (250, 500, 1500 m). The count passed with it is 7, four resistivities and three thicknesses, so
// the closing 9999 of the bottom layer is not counted.
const DArray kModel = {0, 100, 3, 40, 250, 250, 500, 1500, 9999};  // four layers

TEST(Synth, DeterministicAndReadable) {
  SynthOptions o;
  o.shift_xy = 0.3;
  o.shift_yx = 2.5;
  o.noise = 1;
  o.seed = 7;
  const TextLines a = SynthesizeEdi(kModel, 7, o);
  EXPECT_EQ(a, SynthesizeEdi(kModel, 7, o));
  // Only the seed changes, so any difference in the text comes from the noise.
  o.seed = 8;
  EXPECT_NE(a, SynthesizeEdi(kModel, 7, o));

  FormState s;
  s.memo1.SetLines(a);
  s.GetMtTensor();
  ASSERT_EQ(s.status, "");
  EXPECT_EQ(s.ws.nfreq, 40);
  EXPECT_DOUBLE_EQ(s.ws.freq[1], 1000);
  EXPECT_NEAR(s.ws.freq[40], 0.001, 1e-9);
  EXPECT_GT(s.ws.freq[1], s.ws.freq[2]);
  // The noise level of 1 has to reach the file as variances, not only as scattered impedances.
  EXPECT_GT(s.ws.zxxvar[1], 0);
  const std::string text = [&a] {
    std::string t;
    for (const auto& l : a) t += l + "\n";
    return t;
  }();
  for (const char* section : {">HEAD", ">INFO", ">=DEFINEMEAS", ">=MTSECT", "NFREQ= 40", ">END"}) {
    EXPECT_NE(text.find(section), std::string::npos) << section;
  }
}

TEST(Synth, ShiftsTheModelResponse) {
  SynthOptions o;
  o.shift_xy = 0.25;
  o.shift_yx = 4;
  o.count = 12;
  FormState s;
  s.memo1.SetLines(SynthesizeEdi(kModel, 7, o));
  s.GetMtTensor();
  ASSERT_EQ(s.status, "");
  DArray periods(13), rhoa, phase;
  CArray z;
  // The periods are taken as read back from the text, so the rounding of the printed frequencies
  // does not count as an error of the response.
  for (int i = 1; i <= 12; ++i) periods[i] = static_cast<double>(s.ws.period[i]);
  LayeredForward(12, 7, rhoa, periods, kModel, phase, z);
  for (int i = 1; i <= 12; ++i) {
    EXPECT_NEAR(static_cast<double>(s.ws.rhoxy[i]) / rhoa[i], 0.25, 1e-5);
    // The tolerance is relative to the shift: 1e-5 of 4.
    EXPECT_NEAR(static_cast<double>(s.ws.rhoyx[i]) / rhoa[i], 4, 1e-5 * 4);
    EXPECT_NEAR(static_cast<double>(s.ws.phsxy[i]), phase[i], 1e-4);
    // A static shift scales rho_a and leaves the phase alone. Zyx has the opposite sign to Zxy,
    // which puts its phase 180 degrees lower.
    EXPECT_NEAR(static_cast<double>(s.ws.phsyx[i]), phase[i] - 180, 1e-4);
  }
}

// Corrected at any point with its own model, the synthetic sounding loses its static shift.
TEST(Synth, CorrectionRemovesTheShiftAtAnyPoint) {
  SynthOptions o;
  o.shift_xy = 0.3;
  o.shift_yx = 2.5;
  const TextLines edi = SynthesizeEdi(kModel, 7, o);
  TextLines model = {"100 250", "3 500", "40 1500", "250 9999"};
  for (int k = 1; k <= 13; ++k) {
    // A new state for each of the 13 reference points, so nothing of the previous correction
    // carries over.
    FormState s;
    ASSERT_EQ(testing::ReadAndAdjust(s, edi, model, 13, k), "") << k;
    DArray periods(41), rhoa, phase;
    CArray z;
    for (int i = 1; i <= 40; ++i) periods[i] = static_cast<double>(s.ws.period[i]);
    LayeredForward(40, 7, rhoa, periods, kModel, phase, z);
    for (int i = 1; i <= 40; ++i) {
      // The shifts were 0.3 and 2.5; a ratio within 1 % of 1 at all 40 frequencies means the
      // correction took them out, whichever point it was tied to.
      EXPECT_NEAR(static_cast<double>(s.ws.adjrhoxy[i]) / rhoa[i], 1, 0.01) << k << "," << i;
      EXPECT_NEAR(static_cast<double>(s.ws.adjrhoyx[i]) / rhoa[i], 1, 0.01) << k << "," << i;
    }
  }
}

// Z = C R^T {0, Z_TE; -Z_TM, 0} R, the TE mode from the model, the TM mode from the second; the
// noise of each component a share of its row of the tensor.
TEST(Synth, DistortedTwoDimensionalSite) {
  // Differs from kModel in the third layer alone, 1000 instead of 40 ohm.m, so that the two modes
  // are not equal.
  const DArray tm_model = {0, 100, 3, 1000, 250, 250, 500, 1500, 9999};
  SynthOptions o;
  o.count = 9;
  o.distortion = RealMatrix2{{{1.1, 0.4}, {-0.2, 0.7}}};
  o.strike = 35;
  o.tm_model = tm_model;
  o.tm_nmodel = 7;
  const std::vector<TensorRow> rows = SynthesizeSounding(kModel, 7, o);
  ASSERT_EQ(rows.size(), 9u);
  DArray periods(10), rhoa, phase;
  CArray te, tm;
  for (int i = 1; i <= 9; ++i) periods[i] = 1 / rows[static_cast<std::size_t>(i - 1)].freq;
  LayeredForward(9, 7, rhoa, periods, kModel, phase, te);
  LayeredForward(9, 7, rhoa, periods, tm_model, phase, tm);
  for (int i = 1; i <= 9; ++i) {
    const TensorRow& row = rows[static_cast<std::size_t>(i - 1)];
    const Tensor want = DistortTensor(*o.distortion, TwoDimensionalTensor(te[i], tm[i], 35));
    for (std::size_t c = 0; c < 4; ++c) {
      // The error is measured against the modulus of the component, since its real or imaginary
      // part alone may be close to zero.
      const double size = static_cast<double>(ComplexAbs(want[c]));
      EXPECT_NEAR(static_cast<double>(row.z[c].re), static_cast<double>(want[c].re), 1e-12 * size);
      EXPECT_NEAR(static_cast<double>(row.z[c].im), static_cast<double>(want[c].im), 1e-12 * size);
      EXPECT_EQ(row.var[c], 0);
    }
  }
  // The second model's layers and C go into the description.
  std::string notes;
  for (const auto& line : SynthDescription(kModel, 7, o)) notes += line + "\n";
  EXPECT_NE(notes.find("TM Layer 2: 3 ohm.m, 500 m"), std::string::npos) << notes;
  EXPECT_NE(notes.find("C = [1.1 0.4; -0.2 0.7]"), std::string::npos) << notes;

  o.noise = 2;
  const std::vector<TensorRow> noisy = SynthesizeSounding(kModel, 7, o);
  for (const TensorRow& row : noisy) {
    for (std::size_t r = 0; r < 2; ++r) {
      // Components 2r and 2r+1 form row r of the tensor and share one variance. With noise 2 its
      // root is 0.02 of the row's size; that size is taken from the noisy values, hence the 10 %
      // tolerance.
      const double size = std::hypot(static_cast<double>(ComplexAbs(row.z[2 * r])),
                                     static_cast<double>(ComplexAbs(row.z[2 * r + 1])));
      EXPECT_EQ(row.var[2 * r], row.var[2 * r + 1]);
      EXPECT_NEAR(std::sqrt(row.var[2 * r]) / size, 0.02, 0.002);
    }
  }
}

TEST(Synth, NoiseBeyondTheRangeOfNumbersIsRefused) {
  SynthOptions o;
  o.noise = 1e308;
  // Old content shows that a refusal empties the output and does not leave earlier lines to be
  // taken for a result.
  TextLines out = {"old"};
  const auto error = SynthesizeEdi(kModel, 7, o, out);
  ASSERT_TRUE(error.has_value());
  EXPECT_NE(error->find(" is not a finite number (is the noise level too large?)"),
            std::string::npos)
      << *error;
  EXPECT_TRUE(out.empty());
  o.noise = 5;
  EXPECT_EQ(SynthesizeEdi(kModel, 7, o, out), std::nullopt);
  EXPECT_EQ(out, SynthesizeEdi(kModel, 7, o));
}

}  // namespace
}  // namespace ss
