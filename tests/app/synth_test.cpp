#include "app/synth_file.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/form_state.h"
#include "common/state_helpers.h"
#include "forward/layered_forward.h"

namespace ss {
namespace {

const DArray kModel = {0, 100, 3, 40, 250, 250, 500, 1500, 9999};  // four layers

TEST(Synth, DeterministicAndReadable) {
  SynthOptions o;
  o.shift_xy = 0.3;
  o.shift_yx = 2.5;
  o.noise = 1;
  o.seed = 7;
  const TextLines a = SynthesizeEdi(kModel, 7, o);
  EXPECT_EQ(a, SynthesizeEdi(kModel, 7, o));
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
  for (int i = 1; i <= 12; ++i) periods[i] = static_cast<double>(s.ws.period[i]);
  LayeredForward(12, 7, rhoa, periods, kModel, phase, z);
  for (int i = 1; i <= 12; ++i) {
    EXPECT_NEAR(static_cast<double>(s.ws.rhoxy[i]) / rhoa[i], 0.25, 1e-5);
    EXPECT_NEAR(static_cast<double>(s.ws.rhoyx[i]) / rhoa[i], 4, 1e-5 * 4);
    EXPECT_NEAR(static_cast<double>(s.ws.phsxy[i]), phase[i], 1e-4);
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
    FormState s;
    ASSERT_EQ(testing::ReadAndAdjust(s, edi, model, 13, k), "") << k;
    DArray periods(41), rhoa, phase;
    CArray z;
    for (int i = 1; i <= 40; ++i) periods[i] = static_cast<double>(s.ws.period[i]);
    LayeredForward(40, 7, rhoa, periods, kModel, phase, z);
    for (int i = 1; i <= 40; ++i) {
      EXPECT_NEAR(static_cast<double>(s.ws.adjrhoxy[i]) / rhoa[i], 1, 0.01) << k << "," << i;
      EXPECT_NEAR(static_cast<double>(s.ws.adjrhoyx[i]) / rhoa[i], 1, 0.01) << k << "," << i;
    }
  }
}

TEST(Synth, NoiseBeyondTheRangeOfNumbersIsRefused) {
  SynthOptions o;
  o.noise = 1e308;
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
