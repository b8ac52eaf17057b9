#include <gtest/gtest.h>

#include <filesystem>

#include "app/form_state.h"
#include "common/edi_text.h"
#include "common/state_helpers.h"

namespace ss {
namespace {

// A standard EDI file as the field writes it: ascending frequencies, lower-case count, no ZROT.
const char* const kFieldEdi =
    ">HEAD\n  DATAID=\"S1\"\n>=MTSECT\n  nfreq=3\n"
    ">FREQ ORDER=INC // 3\n  1.0 10.0 100.0\n"
    ">ZXXR // 3\n  0.1 0.2 0.3\n>ZXXI // 3\n  0.1 0.2 0.3\n>ZXX.VAR // 3\n  0.01 0.01 0.01\n"
    ">ZXYR // 3\n  10 30 100\n>ZXYI // 3\n  10 30 100\n>ZXY.VAR // 3\n  0.01 0.01 0.01\n"
    ">ZYXR // 3\n  -10 -30 -100\n>ZYXI // 3\n  -10 -30 -100\n>ZYX.VAR // 3\n  0.01 0.01 0.01\n"
    ">ZYYR // 3\n  0.1 0.2 0.3\n>ZYYI // 3\n  0.1 0.2 0.3\n>ZYY.VAR // 3\n  0.01 0.01 0.01\n"
    ">TXR.EXP // 3\n  0.1 0.2 0.3\n>END";

using testing::StateSnapshot;

TEST(FormTidy, RewritesTheViewAndSaysWhatChanged) {
  FormState s;
  s.memo1.SetLines(testing::EdiLines(testing::HalfSpaceRows(30)));
  s.GetMtTensor();  // an earlier sounding on the charts
  s.memo1.SetLines(SplitLines(kFieldEdi));
  s.GetMtTensor();
  EXPECT_NE(s.status, "");  // the reader cannot take the file as it is
  s.status = "earlier message";
  const StateSnapshot before(s);

  s.Tidy();
  EXPECT_EQ(s.status, " Tidied: 3 frequencies, no rotation block (0 used), rows reordered");
  EXPECT_EQ(StateSnapshot(s).ChangedSince(before), "");
  EXPECT_EQ(s.memo1.lines().back(), ">END");

  s.GetMtTensor();
  EXPECT_EQ(s.status, "");
  EXPECT_EQ(s.ws.nfreq, 3);
  EXPECT_EQ(s.ws.freq[1], 100.0);
  EXPECT_EQ(s.ws.zxyreal[1], 100.0);
  EXPECT_EQ(s.ws.zrot[1], 0.0);
  EXPECT_EQ(s.ws.freq[3], 1.0);
  EXPECT_EQ(s.ws.zyxreal[3], -10.0);
}

TEST(FormTidy, FailureLeavesTheViewAsItWas) {
  struct Case {
    TextLines lines;
    const char* status;
  };
  const Case cases[] = {
      {{}, "(no EDI file is loaded ?)"},
      {SplitLines(">HEAD\n>=SPECTRASECT\n  NFREQ=1\n>SPECTRA FREQ=1 //1\n  1\n>END"),
       " Cannot tidy: the file holds only spectra (>SPECTRA blocks), no impedances; export it as "
       "impedances (>ZXXR ... >ZYYI blocks) first"},
  };
  for (const auto& c : cases) {
    FormState s;
    s.memo1.SetLines(c.lines);
    s.status = "earlier message";
    const auto revision = s.memo1.revision();
    const StateSnapshot before(s);
    EXPECT_FALSE(s.Tidy().ok);
    EXPECT_EQ(s.status, c.status);
    EXPECT_EQ(s.memo1.revision(), revision);
    EXPECT_EQ(s.memo1.lines(), c.lines);
    EXPECT_EQ(StateSnapshot(s).ChangedSince(before), "");
  }
}

TEST(FormTidy, RealFilesReadAfterTidying) {
  namespace fs = std::filesystem;
  const fs::path dir(STATICSHIFT_REALEDI_DIR);
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) GTEST_SKIP() << "no real EDI files at " << dir;
  int tidied = 0, refused = 0;
  for (const auto& e : fs::recursive_directory_iterator(dir, ec)) {
    if (!e.is_regular_file() || e.path().extension() != ".edi") continue;
    SCOPED_TRACE(e.path().string());
    FormState s;
    ASSERT_TRUE(s.OpenEdiFile(e.path().string()).ok);
    const auto revision = s.memo1.revision();
    const ActionResult result = s.Tidy();
    EXPECT_EQ(s.status, result.message);
    if (!result.ok) {
      EXPECT_EQ(result.message.rfind(" Cannot tidy: ", 0), 0u) << result.message;
      EXPECT_EQ(s.memo1.revision(), revision);  // a refusal leaves the text
      ++refused;
      continue;
    }
    EXPECT_EQ(result.message.rfind(" Tidied: ", 0), 0u) << result.message;
    EXPECT_TRUE(s.GetMtTensor().ok) << s.status;
    EXPECT_GT(s.ws.nfreq, 0);
    ++tidied;
  }
  EXPECT_GE(tidied, 40);
  EXPECT_GE(refused, 1);
}

}  // namespace
}  // namespace ss
