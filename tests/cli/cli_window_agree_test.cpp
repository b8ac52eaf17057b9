// The window and the command line correct a site by the same code: for each method, the same
// sounding and model give the same tie point, factors, misfits and warnings, and the same
// complete corrected file to the byte.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "app/form_state.h"
#include "common/cli_run.h"
#include "common/state_helpers.h"
#include "common/temp_dir.h"

namespace ss {
namespace {

using testing::Cli;
using testing::TempDir;

// The report's first row by column name.
std::map<std::string, std::string> ReportRow(const std::string& text) {
  const TextLines lines = testing::Lines(text);
  std::map<std::string, std::string> row;
  if (lines.size() < 2) return row;
  std::size_t a = 0, b = 0;
  while (a != std::string::npos) {
    const std::size_t an = lines[0].find(',', a), bn = lines[1].find(',', b);
    row[lines[0].substr(a, an == std::string::npos ? an : an - a)] =
        lines[1].substr(b, bn == std::string::npos ? bn : bn - b);
    a = an == std::string::npos ? an : an + 1;
    b = bn == std::string::npos ? bn : bn + 1;
  }
  return row;
}

std::string Short(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.6g", v);
  return buffer;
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
    const SiteResult* result = window.correction();
    ASSERT_NE(result, nullptr);
    CorrectedEdi file;
    ASSERT_TRUE(window.ComposeCorrectedFile(CorrectionDate(), file).ok);

    std::vector<std::string> args = {
        "correct", testing::SiteEdiPath(),  "--model",  testing::SiteModelPath(),
        "-o",      tmp.Path("site_ss.edi"), "--report", tmp.Path("r.csv")};
    // The tensor methods take the window's 13 reference points; the scalar method takes none.
    if (c.method != CorrectionMethod::kScalar) {
      args.insert(args.end(), {"--points", "13"});
    }
    args.insert(args.end(), c.options.begin(), c.options.end());
    const testing::CliRun run = Cli(args);
    ASSERT_EQ(run.code, 0) << run.err;
    std::string text;
    for (const auto& line : file.lines) text += line + "\n";
    EXPECT_EQ(tmp.ReadBytes("site_ss.edi"), text);

    const auto row = ReportRow(tmp.ReadBytes("r.csv"));
    EXPECT_EQ(row.at("tie_point"), result->tie_point > 0 ? std::to_string(result->tie_point) : "");
    EXPECT_EQ(row.at("s_xy"), Short(result->factors[0].f.s));
    EXPECT_EQ(row.at("s_yx"), Short(result->factors[1].f.s));
    EXPECT_EQ(row.at("misfit_before"), Short(result->misfit_before));
    EXPECT_EQ(row.at("misfit_after"), Short(result->misfit_after));
    std::string warnings;
    for (const SiteWarning& w : result->warnings) {
      warnings += (warnings.empty() ? "warning: " : "; warning: ") + SiteWarningText(w);
    }
    EXPECT_EQ(row.at("message"), warnings);
  }
  ::unsetenv("SOURCE_DATE_EPOCH");
}

}  // namespace
}  // namespace ss
