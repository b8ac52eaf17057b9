// staticshift-cli phase-tensor, and synth's distorted sites it reads.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>

#include "common/cli_run.h"
#include "common/edi_text.h"
#include "common/state_helpers.h"
#include "common/temp_dir.h"

namespace ss {
namespace {

namespace fs = std::filesystem;

using testing::Cli;
using testing::CliRun;
using testing::Lines;
using testing::WriteFileLines;

const char* const kHeader =
    "frequency,period,phi11,phi12,phi21,phi22,phi_min,phi_max,alpha,beta,azimuth,ellipticity,"
    "phi11_err,phi12_err,phi21_err,phi22_err,phi_min_err,phi_max_err,alpha_err,beta_err,"
    "azimuth_err,ellipticity_err,dimension";

// The CSV's rows as maps from the header's names to the fields.
std::vector<std::map<std::string, std::string>> Table(const std::string& out) {
  const auto lines = Lines(out);
  std::vector<std::string> names;
  std::vector<std::map<std::string, std::string>> rows;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::vector<std::string> fields;
    std::istringstream in(lines[i]);
    for (std::string f; std::getline(in, f, ',');) fields.push_back(f);
    if (!lines[i].empty() && lines[i].back() == ',') fields.emplace_back();
    if (i == 0) {
      names = fields;
      continue;
    }
    EXPECT_EQ(fields.size(), names.size()) << lines[i];
    std::map<std::string, std::string> row;
    for (std::size_t k = 0; k < names.size() && k < fields.size(); ++k) row[names[k]] = fields[k];
    rows.push_back(row);
  }
  return rows;
}

double Number(const std::string& field) {
  return field.empty() ? std::nan("") : std::stod(field);
}

class CliPhaseTensor : public ::testing::Test {
 protected:
  // A 2D-like site: the TE and TM models share a 100 ohm.m cover of 2 km.
  std::string Synth(const std::string& name, const std::vector<std::string>& extra) {
    WriteFileLines(dir_ / "te.mod", {"100 2000", "10 9999"});
    WriteFileLines(dir_ / "tm.mod", {"100 2000", "1000 9999"});
    std::vector<std::string> args = {"synth",      (dir_ / "te.mod").string(),
                                     "--tm-model", (dir_ / "tm.mod").string(),
                                     "--freqs",    "1000:0.01:21",
                                     "-o",         (dir_ / name).string()};
    args.insert(args.end(), extra.begin(), extra.end());
    const CliRun r = Cli(args);
    EXPECT_EQ(r.code, 0) << r.err;
    return (dir_ / name).string();
  }
  const testing::TempDir tmp_;
  const fs::path dir_ = tmp_.dir();
};

// The cover is 1D at short periods; below, the modes part along the strike. The distortion
// leaves the phase tensor as it was.
TEST_F(CliPhaseTensor, SeesThroughTheDistortionToTheStrike) {
  const std::string plain = Synth("plain.edi", {"--distortion", "1,0,0,1", "--strike", "30"});
  const std::string distorted =
      Synth("distorted.edi", {"--distortion", "1.2,0.5,-0.3,0.6", "--strike", "30"});
  const CliRun a = Cli({"phase-tensor", plain}), b = Cli({"phase-tensor", distorted});
  ASSERT_EQ(a.code, 0) << a.err;
  ASSERT_EQ(b.code, 0) << b.err;
  EXPECT_EQ(Lines(a.out)[0], kHeader);
  const auto rows = Table(a.out), same = Table(b.out);
  ASSERT_EQ(rows.size(), 21u);
  ASSERT_EQ(same.size(), 21u);
  int one_d = 0, two_d = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto& r = rows[i];
    SCOPED_TRACE(r.at("frequency"));
    EXPECT_NEAR(Number(r.at("period")) * Number(r.at("frequency")), 1, 1e-15);
    // The same to the file's seven digits.
    for (const char* name : {"phi11", "phi12", "phi21", "phi22"}) {
      EXPECT_NEAR(Number(same[i].at(name)), Number(r.at(name)), 1e-5) << name;
    }
    for (const char* name : {"phi_min", "phi_max", "beta"}) {
      EXPECT_NEAR(Number(same[i].at(name)), Number(r.at(name)), 1e-4) << name;
    }
    EXPECT_NEAR(Number(r.at("beta")), 0, 1e-4);
    // A noiseless file's variances are 0, and so are the errors.
    EXPECT_EQ(Number(r.at("phi_min_err")), 0);
    if (r.at("dimension") == "1D") {
      ++one_d;
      EXPECT_GT(Number(r.at("frequency")), 1);
    } else {
      ASSERT_EQ(r.at("dimension"), "2D");
      ++two_d;
      // The TE mode feels the conductor, the TM mode the resistor: the TE phase is the
      // larger, and the major axis lies across the strike (30 + 90, folded to -60).
      EXPECT_NEAR(Number(r.at("azimuth")), -60, 0.01);
    }
  }
  EXPECT_GE(one_d, 4);
  EXPECT_GE(two_d, 8);
}

TEST_F(CliPhaseTensor, ErrorsFromTheVariances) {
  const std::string site = Synth("noisy.edi", {"--distortion", "0.8,0.2,0.1,1.1", "--noise", "1"});
  const CliRun r = Cli({"phase-tensor", site});
  ASSERT_EQ(r.code, 0) << r.err;
  for (const auto& row : Table(r.out)) {
    // 1% of each row of the tensor moves the phases by about half a degree.
    const double e = Number(row.at("phi_max_err"));
    EXPECT_GT(e, 0.1);
    EXPECT_LT(e, 2);
    EXPECT_FALSE(row.at("dimension").empty());
  }
}

TEST_F(CliPhaseTensor, FailuresAndUsage) {
  const std::string site = Synth("s.edi", {"--distortion", "1,0,0,1"});
  // A placeholder for Zxx leaves its row's fields empty, and its dimension.
  auto rows = testing::HalfSpaceRows(4);
  rows[2].z[0] = rows[2].z[1] = 1e32;
  WriteFileLines(dir_ / "gap.edi", testing::EdiLines(rows));
  const CliRun gap = Cli({"phase-tensor", (dir_ / "gap.edi").string()});
  ASSERT_EQ(gap.code, 0) << gap.err;
  const auto table = Table(gap.out);
  ASSERT_EQ(table.size(), 4u);
  EXPECT_NE(table[1].at("phi_min"), "");
  EXPECT_EQ(table[1].at("dimension"), "1D");
  for (const char* name : {"phi11", "phi_min", "ellipticity", "beta_err", "dimension"}) {
    EXPECT_EQ(table[2].at(name), "") << name;
  }
  // Without the plotting module the CSV is printed and the picture refused.
  const CliRun plot = Cli({"phase-tensor", site, "--plot", (dir_ / "p.png").string()});
  EXPECT_EQ(plot.code, 1);
  EXPECT_EQ(Lines(plot.out).size(), 22u);
  EXPECT_EQ(plot.err, site + ": plotting is not available in this build\n");
  EXPECT_FALSE(fs::exists(dir_ / "p.png"));

  EXPECT_EQ(Cli({"phase-tensor"}).code, 2);
  EXPECT_EQ(Cli({"phase-tensor", site, site}).code, 2);
  EXPECT_EQ(Cli({"phase-tensor", site, "--plot", "p.gif"}).code, 2);
  const CliRun missing = Cli({"phase-tensor", (dir_ / "none.edi").string()});
  EXPECT_EQ(missing.code, 1);
  EXPECT_EQ(missing.out, "");
}

TEST_F(CliPhaseTensor, SynthDistortionOptions) {
  const std::string mod = (dir_ / "m.mod").string();
  WriteFileLines(mod, {"100 9999"});
  const std::string out = (dir_ / "x.edi").string();
  const std::vector<std::vector<std::string>> bad = {
      {"synth", mod, "--distortion", "1,0,0", "-o", out},
      {"synth", mod, "--distortion", "1,0,0,1,2", "-o", out},
      {"synth", mod, "--distortion", "1,0,x,1", "-o", out},
      {"synth", mod, "--distortion", "1,0,0,1", "--shift-xy", "2", "-o", out},
      {"synth", mod, "--shift-xy", "2", "--shift-yx", "1", "--strike", "30", "-o", out},
      {"synth", mod, "--shift-xy", "2", "--shift-yx", "1", "--tm-model", mod, "-o", out},
  };
  for (const auto& args : bad) {
    EXPECT_EQ(Cli(args).code, 2) << args[3] << " " << args[4];
  }
  EXPECT_FALSE(fs::exists(out));
  const CliRun no_model = Cli({"synth", mod, "--distortion", "1,0,0,1", "--tm-model",
                               (dir_ / "no.mod").string(), "-o", out});
  EXPECT_EQ(no_model.code, 1);
  EXPECT_FALSE(fs::exists(out));
}

}  // namespace
}  // namespace ss
