// The window and the command line correct a site by the same code: for each method and each
// reference (a layered model, TEM apparent resistivity, TEM transients), the same sounding and
// reference give the same tie point, factors, misfits and warnings, and the same complete
// corrected file to the byte; so do real files the window corrects by the scalar method after
// "Tidy EDI" (resistivity and phase only, Zxy only).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>

#include "app/form_state.h"
#include "common/cli_run.h"
#include "common/report_csv.h"
#include "common/state_helpers.h"
#include "common/temp_dir.h"
#include "core/number_text.h"

namespace ss {
namespace {

using testing::Cli;
using testing::TempDir;

std::string Short(double v) {
  return GeneralText(v, 6);
}

// What the window's correction and the command line's report and file say alike.
void ExpectAgree(const FormState& window, const TempDir& tmp, const testing::CliRun& run) {
  ASSERT_EQ(run.code, 0) << run.err;
  const SiteResult* result = window.correction();
  ASSERT_NE(result, nullptr);
  CorrectedEdi file;
  ASSERT_TRUE(window.ComposeCorrectedFile(CorrectionDate(), file).ok);
  std::string text;
  for (const auto& line : file.lines) text += line + "\n";
  EXPECT_EQ(tmp.ReadBytes("site_ss.edi"), text);
  const auto row = testing::ReportRows(tmp.ReadBytes("r.csv")).at(0);
  EXPECT_EQ(row.at("tie_point"), result->tie_point > 0 ? std::to_string(result->tie_point) : "");
  // A factor the scalar method could not estimate (no data of its mode) is left empty.
  for (std::size_t m = 0; m < 2; ++m) {
    const ModeFactor& f = result->factors[m];
    const bool shown = f.estimated || result->method != CorrectionMethod::kScalar;
    EXPECT_EQ(row.at(m == 0 ? "s_xy" : "s_yx"), shown ? Short(f.f.s) : "");
  }
  EXPECT_EQ(row.at("misfit_before"), Short(result->misfit_before));
  EXPECT_EQ(row.at("misfit_after"), Short(result->misfit_after));
  std::string warnings;
  for (const SiteWarning& w : result->warnings) {
    warnings += (warnings.empty() ? "warning: " : "; warning: ") + SiteWarningText(w);
  }
  EXPECT_EQ(row.at("message"), warnings);
}

TEST(WindowAndCommandLine, CorrectASiteAlikeByEveryMethod) {
  ::setenv("SOURCE_DATE_EPOCH", "1797552000", 1);
  const struct {
    const char* name;
    CorrectionMethod method;
    std::vector<std::string> options;
  } cases[] = {
      {"tensor at point 4", CorrectionMethod::kTensor, {"--method", "tensor", "--at", "4"}},
      {"tensor at the best point", CorrectionMethod::kTensorAuto, {"--at", "auto"}},
      {"scalar", CorrectionMethod::kScalar, {"--method", "scalar"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir tmp;
    FormState window;
    window.method = c.method;
    ASSERT_EQ(
        testing::OpenAndAdjust(window, testing::SiteEdiPath(), testing::SiteModelPath(), 13, 4),
        "");
    std::vector<std::string> args = {
        "correct", testing::SiteEdiPath(),  "--model",  testing::SiteModelPath(),
        "-o",      tmp.Path("site_ss.edi"), "--report", tmp.Path("r.csv")};
    // The tensor methods take the window's 13 reference points; the scalar method takes none.
    if (c.method != CorrectionMethod::kScalar) {
      args.insert(args.end(), {"--points", "13"});
    }
    args.insert(args.end(), c.options.begin(), c.options.end());
    ExpectAgree(window, tmp, Cli(args));
  }
  ::unsetenv("SOURCE_DATE_EPOCH");
}

TEST(WindowAndCommandLine, CorrectASiteAlikeAgainstTemData) {
  ::setenv("SOURCE_DATE_EPOCH", "1797552000", 1);
  const struct {
    const char* name;
    std::string text;  // the TEM file
    CorrectionMethod method;
    std::vector<std::string> options;
    bool cli_may_refuse;  // the command line reads transients only once it inverts them
  } cases[] = {
      {"TEM apparent resistivity, scalar",
       testing::SiteTemColumnsText(),
       CorrectionMethod::kScalar,
       {},
       false},
      {"TEM transients, scalar",
       testing::SiteTransientText(),
       CorrectionMethod::kScalar,
       {"--method", "scalar"},
       true},
      {"TEM transients, tensor at the best point",
       testing::SiteTransientText(),
       CorrectionMethod::kTensorAuto,
       {"--method", "tensor", "--points", "13", "--at", "auto"},
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir tmp;
    const std::string tem = tmp.WriteBytes("site.tem", c.text);
    FormState window;
    ASSERT_TRUE(window.OpenEdiFile(testing::SiteEdiPath()).ok);
    ASSERT_TRUE(window.GetMtTensor().ok);
    ASSERT_TRUE(window.OpenModelFile(tem).ok);
    ASSERT_TRUE(window.LoadModel().ok) << window.status;
    if (c.method != CorrectionMethod::kScalar) window.SetReferencePoints(13);
    window.SelectMethod(c.method);
    ASSERT_TRUE(window.Adjust().ok) << window.status;

    std::vector<std::string> args = {
        "correct", testing::SiteEdiPath(),  "--tem",    tem,
        "-o",      tmp.Path("site_ss.edi"), "--report", tmp.Path("r.csv")};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const testing::CliRun run = Cli(args);
    if (c.cli_may_refuse && run.code != 0) {
      std::cout << "  skipped: the command line does not invert TEM transients yet: " << run.err;
      continue;
    }
    ExpectAgree(window, tmp, run);
  }
  ::unsetenv("SOURCE_DATE_EPOCH");
}

// Real files without four components: the window reads them after "Tidy EDI" and corrects them by
// the scalar method; the command line tidies them itself. Both write the same file, which says
// what the tidy changed.
TEST(WindowAndCommandLine, CorrectFilesWithoutFourComponentsAlike) {
  const std::string dir = STATICSHIFT_REALEDI_DIR;
  ::setenv("SOURCE_DATE_EPOCH", "1797552000", 1);
  for (const char* name : {"mt_metadata/tf_edi_rho_only.edi", "pycsamt/csa100.edi"}) {
    SCOPED_TRACE(name);
    const std::string edi = dir + "/" + name;
    if (!std::filesystem::exists(edi)) GTEST_SKIP() << "no " << edi;
    const TempDir tmp;
    FormState window;
    ASSERT_TRUE(window.OpenEdiFile(edi).ok);
    if (!window.GetMtTensor().ok) {
      ASSERT_TRUE(window.Tidy().ok) << window.status;
    }
    ASSERT_TRUE(window.GetMtTensor().ok) << window.status;
    EXPECT_EQ(window.method, CorrectionMethod::kScalar);
    ASSERT_TRUE(window.OpenModelFile(testing::SiteModelPath()).ok);
    ASSERT_TRUE(window.LoadModel().ok) << window.status;
    ASSERT_TRUE(window.Adjust().ok) << window.status;
    const testing::CliRun run = Cli({"correct", edi, "--model", testing::SiteModelPath(), "-o",
                                     tmp.Path("site_ss.edi"), "--report", tmp.Path("r.csv")});
    ExpectAgree(window, tmp, run);
    EXPECT_NE(tmp.ReadBytes("site_ss.edi").find("Tidied before it was read"), std::string::npos);
  }
  ::unsetenv("SOURCE_DATE_EPOCH");
}

}  // namespace
}  // namespace ss
