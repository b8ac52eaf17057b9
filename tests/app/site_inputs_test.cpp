// The rules that make a site's inputs, which the window and the command line share: the reference
// points of the slider, the default method, and a method asked for that is honoured or refused,
// never swapped.
#include "app/site_inputs.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/cli_run.h"
#include "common/edi_text.h"
#include "common/state_helpers.h"
#include "common/temp_dir.h"

namespace ss {
namespace {

TEST(SiteInputs, ReferencePointsAreTheSlidersRange) {
  const struct {
    int nfreq;
    std::optional<int> asked;
    int points;
  } cases[] = {
      {30, std::nullopt, 4}, {30, 7, 7},   {30, 40, 10}, {9, std::nullopt, 3},
      {2, std::nullopt, 0},  {40, 13, 13}, {40, 0, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReferencePoints(c.nfreq, c.asked), c.points)
        << c.nfreq << " " << c.asked.value_or(-1);
  }
}

// A sounding of n rows whose row `lacking` (1-based; 0 none) has no ZXX, read as the correction
// reads it.
Sounding WithRows(int n, int lacking, bool every_row = false) {
  Sounding s;
  s.nfreq = n;
  for (int i = 1; i <= n; ++i) {
    TensorRow row;
    row.freq = 1000.0 / i;
    row.known = {true, true, true, true};
    if (i == lacking || every_row) row.known[0] = false;
    s.rows.push_back(row);
  }
  return s;
}

TEST(SiteInputs, TheDefaultAndTheMethodAskedFor) {
  using M = CorrectionMethod;
  const struct {
    const char* name;
    Sounding sounding;
    ReferenceKind kind;
    int points;
    std::optional<M> asked;
    M method;
    bool refused;
    bool noted;
  } cases[] = {
      {"complete, model", WithRows(30, 0), ReferenceKind::kModel, 4, std::nullopt, M::kTensor,
       false, false},
      {"a point lacks ZXX", WithRows(30, 2), ReferenceKind::kModel, 4, std::nullopt, M::kScalar,
       false, true},
      {"a row beyond the points lacks ZXX", WithRows(30, 9), ReferenceKind::kModel, 4, std::nullopt,
       M::kTensor, false, false},
      {"no ZXX at all", WithRows(30, 0, true), ReferenceKind::kModel, 4, std::nullopt, M::kScalar,
       false, false},
      {"TEM apparent resistivity", WithRows(30, 0), ReferenceKind::kTemResistivity, 4, std::nullopt,
       M::kScalar, false, false},
      {"TEM transients", WithRows(30, 0), ReferenceKind::kTemInversion, 4, std::nullopt, M::kScalar,
       false, false},
      {"tensor asked, a point lacks ZXX", WithRows(30, 2), ReferenceKind::kModel, 4, M::kTensor,
       M::kTensor, true, false},
      {"tensor asked against TEM apparent resistivity", WithRows(30, 0),
       ReferenceKind::kTemResistivity, 4, M::kTensorAuto, M::kTensorAuto, true, false},
      {"tensor asked against TEM transients", WithRows(30, 0), ReferenceKind::kTemInversion, 4,
       M::kTensor, M::kTensor, false, false},
      {"scalar asked", WithRows(30, 2), ReferenceKind::kModel, 4, M::kScalar, M::kScalar, false,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const MethodChoice choice = ChooseMethod(c.asked, c.sounding, c.kind, c.points);
    EXPECT_EQ(choice.method, c.method);
    EXPECT_EQ(choice.refused.has_value(), c.refused);
    EXPECT_EQ(!choice.note.empty(), c.noted) << choice.note;
  }
}

// A fault found in use: a file whose reference row lacks ZXX was corrected by the scalar method,
// exit 0, although --method tensor --at 2 asked for the tensor tie. What is asked for is done
// (the tidy leaves out the row that lacks a component, and says so) or refused, saying why; only
// the default falls back to the scalar method.
TEST(SiteInputs, TheCommandLineHonoursOrRefusesTheMethodAskedFor) {
  const std::string dir = STATICSHIFT_REALEDI_DIR;
  const std::string cgg = dir + "/mt_metadata/tf_edi_cgg.edi", csamt = dir + "/pycsamt/csa100.edi";
  const std::string model = testing::SiteModelPath();
  const struct {
    const char* name;
    std::string edi;
    std::vector<std::string> options;
    int code;
    const char* says;
  } cases[] = {
      {"a row lacks ZXX, --method tensor --at 2",
       cgg,
       {"--method", "tensor", "--at", "2"},
       0,
       "1 row with missing values left out"},
      {"a row lacks ZXX, --at 2", cgg, {"--at", "2"}, 0, "1 row with missing values left out"},
      {"a row lacks ZXX, the default", cgg, {}, 0, "so the scalar method corrects the sounding"},
      {"Zxy only, --method tensor", csamt, {"--method", "tensor"}, 1, "no ZXX"},
      {"Zxy only, --at 1", csamt, {"--at", "1"}, 1, "no ZXX"},
      {"Zxy only, the default", csamt, {}, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(std::filesystem::exists(c.edi)) << c.edi;
    const testing::TempDir tmp;
    std::vector<std::string> args = {"correct", c.edi,      "--tidy",         "--model",
                                     model,     "--report", tmp.Path("r.csv")};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const testing::CliRun run = testing::Cli(args);
    EXPECT_EQ(run.code, c.code) << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    const bool tensor = tmp.ReadBytes("r.csv").find(",tensor,") != std::string::npos;
    const bool asked = !c.options.empty();
    if (c.code == 0) {
      EXPECT_EQ(tensor, asked) << run.out;
    }
  }
}

}  // namespace
}  // namespace ss
