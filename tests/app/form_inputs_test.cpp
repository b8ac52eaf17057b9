// The window corrects and draws only what its fields show: a sounding read from the EDI text on
// screen, a reference read from the model file, reference type and station on screen. And its
// Output tab is the saved file's data: the propagated variances and the input's placeholders.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>

#include "app/form_state.h"
#include "common/edi_text.h"
#include "common/state_helpers.h"
#include "common/temp_dir.h"
#include "io/edi/edi_document.h"
#include "io/edi/edi_writer.h"

namespace ss {
namespace {

using testing::TempDir;

std::string Text(const TextLines& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return text;
}

bool ReferenceDrawn(const FormState& s) {
  return s.series[SeriesId::kReference].size() > 0 ||
         s.series[MarkId::kReferenceBeyondReach].size() > 0 || !s.series.notes().reference.empty();
}

// Four faults of one kind, found in use: "Adjust !" enabled for, or a reference drawn and used
// from, files the fields no longer show. After each change the window corrects nothing until the
// fields' files are read again, and then corrects those.
TEST(FormInputs, NeverCorrectsOrDrawsWhatTheFieldsDoNotShow) {
  const TempDir tmp;
  // A second site (B): a half-space sounding, with a second model beside it.
  const std::string b_edi =
      tmp.WriteBytes("b.edi", Text(testing::EdiLines(testing::HalfSpaceRows(30))));
  const std::string b_mod = tmp.WriteBytes("b.mod", "30 9999\n");
  const struct {
    const char* name;
    std::function<void(FormState&)> change;
    bool sounding_kept;   // the sounding read still belongs to the EDI field
    bool reference_kept;  // the reference read still belongs to the model field
  } cases[] = {
      {"open B, then Get TDEM model before Get MT  tensor",
       [&](FormState& s) {
         ASSERT_TRUE(s.OpenEdiFile(b_edi).ok);
         ASSERT_TRUE(s.LoadModel().ok) << s.status;
       },
       false, true},
      {"another model file", [&](FormState& s) { ASSERT_TRUE(s.OpenModelFile(b_mod).ok); }, true,
       false},
      {"another reference type",
       [](FormState& s) { s.SelectReferenceSource(ReferenceSource::kTemResistivity); }, true,
       false},
      {"another station", [](FormState& s) { s.SelectTemStation("140"); }, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FormState s;
    ASSERT_EQ(testing::OpenAndAdjust(s, testing::SiteEdiPath(), testing::SiteModelPath(), 13, 4),
              "");
    ASSERT_TRUE(s.button2_enabled);
    c.change(s);
    EXPECT_FALSE(s.button2_enabled);
    EXPECT_FALSE(s.Adjust().ok);
    EXPECT_EQ(s.correction(), nullptr);
    EXPECT_FALSE(s.CanSaveCorrected());
    EXPECT_TRUE(s.memo4.lines().empty());
    EXPECT_EQ(s.Inputs().has_value(), false);
    EXPECT_EQ(s.reference() != nullptr, c.reference_kept);
    // No reference is drawn at periods or from a file that the fields do not show.
    EXPECT_FALSE(ReferenceDrawn(s));
    EXPECT_EQ(s.series[SeriesId::kRhoXY].size() > 0, c.sounding_kept);
  }
}

// Once the fields' files are read again, the correction is theirs: B's sounding against B's model.
TEST(FormInputs, ReadingTheFieldsAgainCorrectsWhatTheyShow) {
  const TempDir tmp;
  const std::string b_edi =
      tmp.WriteBytes("b.edi", Text(testing::EdiLines(testing::HalfSpaceRows(30))));
  const std::string b_mod = tmp.WriteBytes("b.mod", "30 9999\n");
  FormState s;
  ASSERT_EQ(testing::OpenAndAdjust(s, testing::SiteEdiPath(), testing::SiteModelPath(), 13, 4), "");
  ASSERT_TRUE(s.OpenEdiFile(b_edi).ok);
  ASSERT_TRUE(s.GetMtTensor().ok);
  // The old model's curve, computed anew at B's periods.
  ASSERT_TRUE(s.button2_enabled);
  EXPECT_EQ(s.ws.refperiod[1], static_cast<double>(s.ws.period[1]));
  ASSERT_TRUE(s.OpenModelFile(b_mod).ok);
  EXPECT_FALSE(s.button2_enabled);
  ASSERT_TRUE(s.LoadModel().ok);
  ASSERT_TRUE(s.Adjust().ok) << s.status;
  const std::optional<SiteInputs> in = s.Inputs();
  ASSERT_TRUE(in);
  EXPECT_EQ(in->sounding->path, b_edi);
  EXPECT_EQ(in->reference->path, b_mod);
  EXPECT_EQ(s.correction()->reference_name, "TDEM model: b.mod");
  EXPECT_NE(s.ProposedCorrectedPath().find("b_ss.edi"), std::string::npos);
}

// A fault found in use: the window's messages named the command line's options ("use --model").
TEST(FormInputs, MessagesSpeakOfTheWindowsControls) {
  FormState s;
  ASSERT_TRUE(s.OpenEdiFile(testing::SiteEdiPath()).ok);
  ASSERT_TRUE(s.GetMtTensor().ok);
  ASSERT_TRUE(s.OpenModelFile(testing::SiteModelPath()).ok);
  s.SelectReferenceSource(ReferenceSource::kTemSmooth);
  EXPECT_FALSE(s.LoadModel().ok);
  EXPECT_NE(s.status.find("this is a layered model: choose \"layered model\""), std::string::npos)
      << s.status;
  EXPECT_EQ(s.status.find("--"), std::string::npos) << s.status;
  // Against TEM apparent resistivity the warning of its route names no option either.
  const TempDir tmp;
  ASSERT_TRUE(s.OpenModelFile(tmp.WriteBytes("site.tem", testing::SiteTemColumnsText())).ok);
  ASSERT_TRUE(s.LoadModel().ok) << s.status;
  ASSERT_TRUE(s.Adjust().ok) << s.status;
  for (const std::string& line : s.output_report) {
    EXPECT_EQ(line.find("--"), std::string::npos) << line;
  }
}

// A value of the Output tab's blocks and of the saved file, for comparison: the tab writes four
// significant digits, the file seven.
struct Blocks {
  EdiDocument doc;
  explicit Blocks(const TextLines& lines) : doc(ParseEdiDocument(lines)) {}
  const EdiBlock& Get(const char* name) const {
    const EdiBlock* b = doc.Find(name);
    EXPECT_NE(b, nullptr) << name;
    static const EdiBlock none{};
    return b != nullptr ? *b : none;
  }
};

void ExpectTabIsTheFile(const FormState& s, bool with_variances) {
  CorrectedEdi file;
  ASSERT_TRUE(s.ComposeCorrectedFile(CorrectionDate(), file).ok);
  const Blocks tab(s.memo4.lines()), saved(file.lines);
  const double empty = saved.doc.empty;
  int placeholders = 0, variances = 0;
  for (const char* name : {"ZXXR", "ZXXI", "ZXX.VAR", "ZXYR", "ZXYI", "ZXY.VAR", "ZYXR", "ZYXI",
                           "ZYX.VAR", "ZYYR", "ZYYI", "ZYY.VAR"}) {
    SCOPED_TRACE(name);
    const EdiBlock& t = tab.Get(name);
    const EdiBlock& f = saved.Get(name);
    ASSERT_EQ(t.values.size(), f.values.size());
    for (std::size_t i = 0; i < t.values.size(); ++i) {
      const double a = t.values[i].number, b = f.values[i].number;
      const bool held = !f.values[i].missing() && !IsEdiPlaceholder(b, empty);
      if (!held) {
        // The input's placeholder, as the input has it (not divided by a factor).
        EXPECT_TRUE(IsEdiPlaceholder(a, empty)) << i << ": " << t.values[i].text;
        ++placeholders;
        continue;
      }
      // The same number at the tab's four digits (the file's seven, rounded again, may land on
      // the other side of a half).
      const double unit = std::pow(10.0, std::floor(std::log10(std::fabs(b))) - 3);
      EXPECT_LE(std::fabs(a - b), 0.5001 * unit)
          << i << ": " << t.values[i].text << " against " << f.values[i].text;
      if (std::string(name).find("VAR") != std::string::npos) ++variances;
    }
  }
  EXPECT_EQ(variances > 0, with_variances);
  ::testing::Test::RecordProperty("placeholders", placeholders);
}

// A fault found in use: the Output tab showed the variances as read (47-75% off the saved file's
// propagated ones on the bundled site) and placeholders divided by sqrt(s) (2.575E+030 for
// 0.1000000E+33 on csa100.edi), while the Note tab says variances are propagated.
TEST(FormInputs, TheOutputTabHoldsWhatTheSavedFileHolds) {
  const std::string csamt = std::string(STATICSHIFT_REALEDI_DIR) + "/pycsamt/csa100.edi";
  const struct {
    const char* name;
    std::string edi;
    CorrectionMethod method;
    bool variances;  // the file holds variances (csa100.edi holds placeholders for them)
  } cases[] = {
      {"the bundled site, tensor tie", testing::SiteEdiPath(), CorrectionMethod::kTensor, true},
      {"the bundled site, scalar", testing::SiteEdiPath(), CorrectionMethod::kScalar, true},
      {"csa100.edi (Zxy only), scalar", csamt, CorrectionMethod::kScalar, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(std::filesystem::exists(c.edi)) << c.edi;
    FormState s;
    ASSERT_TRUE(s.OpenEdiFile(c.edi).ok);
    if (!s.GetMtTensor().ok) {
      ASSERT_TRUE(s.Tidy().ok) << s.status;
      ASSERT_TRUE(s.GetMtTensor().ok) << s.status;
    }
    ASSERT_TRUE(s.OpenModelFile(testing::SiteModelPath()).ok);
    ASSERT_TRUE(s.LoadModel().ok) << s.status;
    s.SelectMethod(c.method);
    ASSERT_TRUE(s.Adjust().ok) << s.status;
    ExpectTabIsTheFile(s, c.variances);
  }
}

}  // namespace
}  // namespace ss
