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
  // A new text: the curves read from the earlier one go with it.
  EXPECT_EQ(StateSnapshot(s).ChangedSince(before), "series");
  EXPECT_EQ(s.series[SeriesId::kRhoXY].size(), 0u);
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
       " Cannot convert the spectra: no channels are defined"},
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

// A CSAMT sounding: only Zxy measured.
const char* const kOnlyZxy =
    ">HEAD\n  EMPTY=1.0E32\n>=MTSECT\n  NFREQ=2\n>FREQ //2\n  8 4\n"
    ">ZXYR //2\n 10 20\n>ZXYI //2\n 11 21\n>ZXY.VAR //2\n 1 2\n>END";

// The reader that refuses placeholders (the command line's --method tensor) says which
// components are missing; "Get MT  tensor" reads the sounding and offers the scalar method.
TEST(FormTidy, ASoundingWithoutEveryComponentIsReadForTheScalarMethod) {
  FormState s;
  s.memo1.SetLines(SplitLines(kOnlyZxy));
  ASSERT_TRUE(s.Tidy().ok) << s.status;
  EXPECT_EQ(s.status,
            " Tidied: 2 frequencies, ZXX, ZYX, ZYY are missing from the file (written "
            "as 1.0E32), no rotation block (0 used)");
  const StateSnapshot before(s);
  EXPECT_FALSE(s.GetMtTensor(FormState::Placeholders::kRefuse).ok);
  EXPECT_EQ(s.status,
            " The sounding has no ZXX, ZYX, ZYY: the file holds only placeholders (1.0E32) for "
            "them, and the correction needs all four components");
  EXPECT_EQ(StateSnapshot(s).ChangedSince(before), "");

  // What the window does: the sounding is read, the missing components drawn nowhere, and the
  // scalar method is the one offered.
  ASSERT_TRUE(s.GetMtTensor().ok) << s.status;
  EXPECT_EQ(s.status, " The sounding lacks a component: the scalar method corrects it");
  EXPECT_EQ(s.method(), CorrectionMethod::kScalar);
  EXPECT_EQ(s.ws.nfreq, 2);
  EXPECT_TRUE(s.ComponentKnown(1, 1));
  EXPECT_FALSE(s.ComponentKnown(1, 0));
  EXPECT_FALSE(s.ComponentKnown(2, 3));
  using enum SeriesId;
  EXPECT_EQ(s.series[kRhoXY].size(), 2u);
  EXPECT_EQ(s.series[kPhsXY].size(), 2u);
  for (SeriesId id : {kRhoXX, kRhoYX, kRhoYY, kPhsXX, kPhsYX, kPhsYY}) {
    EXPECT_EQ(s.series[id].size(), 0u);
  }
}

TEST(FormTidy, APlaceholderInOneRowIsNamed) {
  struct Case {
    const char* name;
    int column;  // in the rows of EdiLines: -2 frequency, 0.. the impedance values
    std::string message;
  };
  const Case cases[] = {
      {"an impedance", 4,
       "Frequency 2 holds a placeholder (1.0E32) for a missing ZXY value; \"Tidy EDI\" leaves "
       "such rows out"},
      {"a frequency", -2,
       "Frequency 2 is a placeholder (1.0E32) for a missing value; \"Tidy EDI\" leaves such rows "
       "out"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<testing::EdiRow> rows = testing::HalfSpaceRows(3);
    (c.column == -2 ? rows[1].freq : rows[1].z[c.column]) = 1.0e32;
    FormState s;
    s.memo1.SetLines(testing::EdiLines(rows));
    const StateSnapshot before(s);
    EXPECT_FALSE(s.GetMtTensor().ok);
    EXPECT_EQ(s.status, StatusText(c.message));
    EXPECT_EQ(StateSnapshot(s).ChangedSince(before), "");
  }
}

TEST(FormTidy, RealFilesReadAfterTidying) {
  namespace fs = std::filesystem;
  const fs::path dir(STATICSHIFT_REALEDI_DIR);
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) GTEST_SKIP() << "no real EDI files at " << dir;
  int tidied = 0, refused = 0, partial = 0;
  for (const auto& e : fs::recursive_directory_iterator(dir, ec)) {
    if (!e.is_regular_file() || e.path().extension() != ".edi") continue;
    SCOPED_TRACE(e.path().string());
    FormState s;
    ASSERT_TRUE(s.OpenEdiFile(e.path().string()).ok);
    const auto revision = s.memo1.revision();
    const ActionResult result = s.Tidy();
    EXPECT_EQ(s.status, StatusText(result.message));
    if (!result.ok) {
      EXPECT_EQ(result.message.rfind("Cannot tidy: ", 0), 0u) << result.message;
      EXPECT_EQ(s.memo1.revision(), revision);  // a refusal leaves the text
      ++refused;
      continue;
    }
    EXPECT_EQ(result.message.rfind("Tidied: ", 0), 0u) << result.message;
    // A sounding without all four components is refused by the reader that needs them all,
    // which says so; the window reads it for the scalar method.
    if (const ActionResult read = s.GetMtTensor(FormState::Placeholders::kRefuse); !read.ok) {
      EXPECT_EQ(read.message.rfind("The sounding has no Z", 0), 0u) << read.message;
      ++partial;
      EXPECT_TRUE(s.GetMtTensor().ok) << s.status;
      EXPECT_EQ(s.method(), CorrectionMethod::kScalar);
    }
    EXPECT_GT(s.ws.nfreq, 0);
    ++tidied;
  }
  EXPECT_GE(tidied, 50);
  EXPECT_EQ(refused, 1);  // T2.000, whose blocks are shorter than its NFREQ
  EXPECT_EQ(partial, 4);  // two CSAMT files and two of resistivity and phase
}

}  // namespace
}  // namespace ss
