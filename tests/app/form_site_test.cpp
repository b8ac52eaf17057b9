// The window's state from a site's files to its correction: nothing corrected outlives the
// sounding it belongs to, TEM data as the reference (apparent resistivity, and transients
// inverted into a model), soundings without four components, the Tidy hint, and the count of
// points beyond the charts' extents.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/form_state.h"
#include "common/edi_text.h"
#include "common/state_helpers.h"
#include "common/temp_dir.h"

namespace ss {
namespace {

using testing::TempDir;

constexpr SeriesId kCorrected[] = {SeriesId::kAdjRhoXX, SeriesId::kAdjRhoXY, SeriesId::kAdjRhoYX,
                                   SeriesId::kAdjRhoYY, SeriesId::kAdjPhsXX, SeriesId::kAdjPhsXY,
                                   SeriesId::kAdjPhsYX, SeriesId::kAdjPhsYY};

bool NothingCorrected(const FormState& s) {
  for (SeriesId id : kCorrected) {
    if (s.series[id].size() != 0) return false;
  }
  return s.memo4.lines().empty() && s.output_label.empty() && s.output_report.empty() &&
         !s.CanSaveCorrected() && s.correction() == nullptr;
}

// A fault found in use: after "Adjust !" on one site, the corrected phase lines stayed on the
// next site's chart (and in its saved plot). Every corrected series, the Output tab's text, label
// and report and the correction to save belong to the sounding they were computed from.
TEST(FormSite, NothingCorrectedOutlivesItsSounding) {
  const TempDir tmp;
  std::string text;
  for (const auto& line : testing::EdiLines(testing::HalfSpaceRows(30))) text += line + "\n";
  const std::string other = tmp.WriteBytes("other.edi", text);
  const struct {
    const char* name;
    std::function<void(FormState&)> act;
  } cases[] = {
      {"another EDI file opened", [&](FormState& s) { ASSERT_TRUE(s.OpenEdiFile(other).ok); }},
      {"Tidy EDI", [](FormState& s) { ASSERT_TRUE(s.Tidy().ok); }},
      {"Get MT  tensor on a new file",
       [&](FormState& s) {
         s.memo1.SetLines(testing::EdiLines(testing::HalfSpaceRows(30)));
         ASSERT_TRUE(s.GetMtTensor().ok);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FormState s;
    ASSERT_EQ(testing::OpenAndAdjust(s, testing::SiteEdiPath(), testing::SiteModelPath(), 13, 4),
              "");
    ASSERT_FALSE(NothingCorrected(s));
    ASSERT_FALSE(s.output_report.empty());
    c.act(s);
    EXPECT_TRUE(NothingCorrected(s));
  }
}

// TEM apparent resistivity is the reference as it is: drawn in the reference series, corrected
// against by the scalar method only, with the factors and their intervals on the Output tab.
TEST(FormSite, TemApparentResistivityIsAScalarReference) {
  const TempDir tmp;
  FormState s;
  ASSERT_TRUE(s.OpenEdiFile(testing::SiteEdiPath()).ok);
  ASSERT_TRUE(s.GetMtTensor().ok);
  ASSERT_TRUE(s.OpenModelFile(tmp.WriteBytes("site.tem", testing::SiteTemColumnsText())).ok);
  EXPECT_EQ(s.reference_source, ReferenceSource::kTemResistivity);
  ASSERT_TRUE(s.LoadModel().ok) << s.status;
  EXPECT_EQ(s.reference_kind(), ReferenceKind::kTemResistivity);
  EXPECT_EQ(s.series[SeriesId::kReference].size(), 31u);
  EXPECT_EQ(s.method(), CorrectionMethod::kScalar);
  EXPECT_FALSE(s.MethodAvailable(CorrectionMethod::kTensor));
  EXPECT_TRUE(s.button2_enabled);
  ASSERT_TRUE(s.Adjust().ok) << s.status;
  const SiteResult* r = s.correction();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->reference_kind, ReferenceKind::kTemResistivity);
  EXPECT_NEAR(r->factors[0].f.s, 0.3, 0.03);  // site.edi: xy shifted by 0.3, yx by 2.5
  EXPECT_NEAR(r->factors[1].f.s, 2.5, 0.25);
  std::string report;
  for (const auto& line : s.output_report) report += line + "\n";
  EXPECT_NE(report.find("s_xy = "), std::string::npos) << report;
  EXPECT_NE(report.find("95% interval"), std::string::npos) << report;
  EXPECT_NE(report.find("misfit"), std::string::npos) << report;
  // The tensor methods are refused, saying what to choose.
  s.SelectMethod(CorrectionMethod::kTensor);
  EXPECT_FALSE(s.Adjust().ok);
  EXPECT_NE(s.status.find("choose \"Scalar\" in the method selector"), std::string::npos)
      << s.status;
}

// TEM transients are inverted into a smooth model (chi^2/N in the status), whose MT curve is the
// reference curve; the tensor tie and the scalar factors both correct against it.
TEST(FormSite, TemTransientsAreInvertedIntoTheReference) {
  const TempDir tmp;
  FormState s;
  ASSERT_TRUE(s.OpenEdiFile(testing::SiteEdiPath()).ok);
  ASSERT_TRUE(s.GetMtTensor().ok);
  ASSERT_TRUE(s.OpenModelFile(tmp.WriteBytes("site.tem", testing::SiteTransientText())).ok);
  EXPECT_EQ(s.reference_source, ReferenceSource::kTemSmooth);
  ASSERT_TRUE(s.LoadModel().ok) << s.status;
  EXPECT_NE(s.status.find("chi^2/N = "), std::string::npos) << s.status;
  EXPECT_EQ(s.reference_kind(), ReferenceKind::kTemInversion);
  ASSERT_NE(s.inversion(), nullptr);
  // The scalar method by default: the reference at every period, black where the TEM data
  // constrain it and apart (gray) where they do not, with the depth of investigation marked.
  EXPECT_EQ(s.method(), CorrectionMethod::kScalar);
  const std::size_t held = s.series[SeriesId::kReference].size();
  EXPECT_GE(held, 3u);
  EXPECT_EQ(held + s.series[MarkId::kReferenceBeyondReach].size(), 40u);
  EXPECT_TRUE(s.series.notes().has_doi);
  EXPECT_NE(s.series.notes().reference.find("chi^2/N"), std::string::npos);
  // The tensor tie: the slider's four points.
  s.SelectMethod(CorrectionMethod::kTensor);
  EXPECT_EQ(s.series[SeriesId::kReference].size() + s.series[MarkId::kReferenceBeyondReach].size(),
            4u);
  EXPECT_TRUE(s.button2_enabled);
  for (CorrectionMethod m : {CorrectionMethod::kTensorAuto, CorrectionMethod::kScalar}) {
    s.SelectMethod(m);
    ASSERT_TRUE(s.Adjust().ok) << s.status;
    EXPECT_EQ(s.correction()->reference_kind, ReferenceKind::kTemInversion);
    EXPECT_LT(s.correction()->misfit_after, s.correction()->misfit_before);
  }
}

// Files without four components are read, and only the scalar method is offered for them.
TEST(FormSite, ASoundingWithoutFourComponentsGetsTheScalarMethod) {
  std::vector<testing::EdiRow> rows = testing::HalfSpaceRows(30);
  for (testing::EdiRow& row : rows) {
    for (const int column : {0, 1, 9, 10}) row.z[column] = 1.0E32;  // Zxx and Zyy: placeholders
  }
  FormState s;
  s.memo1.SetLines(testing::EdiLines(rows));
  ASSERT_TRUE(s.GetMtTensor().ok) << s.status;
  EXPECT_EQ(s.method(), CorrectionMethod::kScalar);
  EXPECT_FALSE(s.MethodAvailable(CorrectionMethod::kTensorAuto));
  EXPECT_NE(s.status.find("scalar method"), std::string::npos) << s.status;
  s.memo3.SetLines(SplitLines("100 9999\n"));
  ASSERT_TRUE(s.LoadModel().ok) << s.status;
  ASSERT_TRUE(s.Adjust().ok) << s.status;
  EXPECT_EQ(s.correction()->method, CorrectionMethod::kScalar);
}

// The points the charts leave out are counted in the status line; the action's message stays.
TEST(FormSite, TheStatusCountsPointsBeyondTheExtents) {
  FormState s;
  EXPECT_EQ(s.StatusLine(), "");
  s.series[SeriesId::kRhoXY].Add(0, 3.5, "", {});
  s.series[SeriesId::kRhoXY].Add(0, 3.0, "", {});  // on the frame: drawn
  s.series[SeriesId::kPhsXY].Add(4.5, 10, "", {});
  s.series[SeriesId::kPhsXY].Add(0, 170, "", {});  // within the phase chart
  EXPECT_EQ(s.StatusLine(),
            " 2 points lie outside the charts (log T -4 to 4, log rho -3 to 3) and are not drawn; "
            "\"fit the data\" widens the charts to hold them");
  s.status = " Saved x.png";
  EXPECT_EQ(s.StatusLine(),
            " Saved x.png; 2 points lie outside the charts (log T -4 to 4, log "
            "rho -3 to 3) and are not drawn; \"fit the data\" widens the charts to hold them");
  // Fitting the data widens the charts to hold every point: nothing is left out.
  s.SetFitData(true);
  EXPECT_EQ(s.StatusLine(), " Saved x.png");
  EXPECT_EQ(s.Extents().rho.max, 4);
  EXPECT_EQ(s.Extents().period.max, 5);
}

}  // namespace
}  // namespace ss
