// staticshift-cli correct with TEM data as the reference, scalar factors with their intervals,
// the automatic tie point, warnings and the survey report.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/cli_run.h"
#include "common/edi_text.h"
#include "common/report_csv.h"
#include "common/state_helpers.h"
#include "common/temp_dir.h"

namespace ss {
namespace {

using testing::Cli;
using testing::CliRun;
using testing::TempDir;

using testing::Split;

// TEM data made from the model's own curve: times 194·T ms for T from 1e-5 to 1e-2 s, as two
// columns.
std::string TemFromModel(const std::string& model) {
  std::vector<std::string> args = {"forward", model};
  for (int k = 0; k <= 30; ++k) args.push_back(std::to_string(std::pow(10.0, -5 + k * 0.1)));
  const CliRun f = Cli(args);
  std::string text = "# time_ms rho\n";
  for (const auto& line : testing::Lines(f.out)) {
    if (line.empty() || line[0] == '#') continue;
    const auto cells = Split(line, '\t');
    text += std::to_string(std::stod(cells[1]) * 194) + " " + cells[2] + "\n";
  }
  return text;
}

class CliShift : public ::testing::Test {
 protected:
  TempDir tmp_;
  std::string model_ = testing::SiteModelPath();
  std::string site_ = testing::SiteEdiPath();  // the bundled site: shifts 0.3 (xy) and 2.5 (yx)
};

TEST_F(CliShift, TemDataGiveScalarFactorsWithTheirIntervals) {
  const std::string tem = tmp_.WriteBytes("site.txt", TemFromModel(model_));
  const std::string report = tmp_.Path("report.csv");
  const std::string out = tmp_.Path("site_ss.edi");
  const CliRun r = Cli({"correct", site_, "--tem", tem, "-o", out, "--report", report});
  ASSERT_EQ(r.code, 0) << r.err;
  const auto rows = testing::ReportRows(tmp_.ReadBytes("report.csv"));
  ASSERT_EQ(rows.size(), 1u);
  const auto& row = rows[0];
  EXPECT_EQ(row.at("method"), "scalar");
  EXPECT_EQ(row.at("reference"), "TEM data: site.txt (two columns)");
  EXPECT_EQ(row.at("status"), "corrected");
  for (const auto& [mode, truth] : {std::pair{"s_xy", 0.3}, std::pair{"s_yx", 2.5}}) {
    const double s = std::stod(row.at(mode));
    EXPECT_NEAR(s, truth, 0.05 * truth) << mode;
    EXPECT_LE(std::stod(row.at(std::string(mode) + "_lo")), s);
    EXPECT_GE(std::stod(row.at(std::string(mode) + "_hi")), s);
  }
  // The sounding's periods within 1e-5 .. 1e-2 s.
  EXPECT_GE(std::stoi(row.at("overlap")), 3);
  EXPECT_LT(std::stod(row.at("misfit_after")), std::stod(row.at("misfit_before")));
  // The corrected file records the method, the reference and the factors.
  const std::string file = tmp_.ReadBytes("site_ss.edi");
  EXPECT_NE(file.find("Reference: TEM data: site.txt (two columns)"), std::string::npos);
  EXPECT_NE(file.find("Method: scalar shift factors per mode"), std::string::npos);
  EXPECT_NE(file.find("  s_xy = "), std::string::npos);
  EXPECT_NE(file.find(">!****STATIC SHIFT CORRECTED: scalar factors****!"), std::string::npos);

  // The same data as a TEMIX text.
  std::string temix = "sounding\n<DATA>\nh\nh\nh\nh\n";
  for (const auto& line : testing::Lines(tmp_.ReadBytes("site.txt"))) {
    if (line.empty() || line[0] == '#') continue;
    const auto cells = Split(line, ' ');
    temix += cells[0] + " x " + cells[1] + "\n";
  }
  temix += "<END\n";
  const std::string tem2 = tmp_.WriteBytes("site.tem", temix);
  const CliRun t = Cli({"correct", site_, "--tem", tem2, "--report", tmp_.Path("r2.csv")});
  ASSERT_EQ(t.code, 0) << t.err;
  const auto again = testing::ReportRows(tmp_.ReadBytes("r2.csv"));
  EXPECT_EQ(again[0].at("reference"), "TEM data: site.tem (TEMIX)");
  EXPECT_EQ(again[0].at("s_xy"), row.at("s_xy"));
}

TEST_F(CliShift, TheAutomaticTiePointFitsAsWellAsTheBestPoint) {
  // Every point's misfit, then the automatic choice.
  double best = 1e300;
  for (int k = 1; k <= 13; ++k) {
    const std::string report = tmp_.Path("r" + std::to_string(k) + ".csv");
    const CliRun r = Cli({"correct", site_, "--points", "13", "--at", std::to_string(k), "--report",
                          report, "--force"});
    ASSERT_EQ(r.code, 0) << r.err;
    best = std::min(
        best, std::stod(testing::ReportRows(testing::ReadFileBytes(report))[0].at("misfit_after")));
  }
  const std::string report = tmp_.Path("auto.csv");
  const CliRun r = Cli({"correct", site_, "--points", "13", "--at", "auto", "--report", report});
  ASSERT_EQ(r.code, 0) << r.err;
  const auto row = testing::ReportRows(testing::ReadFileBytes(report))[0];
  EXPECT_LE(std::stod(row.at("misfit_after")), 1.1 * best);
  EXPECT_NE(r.err.find("chosen automatically"), std::string::npos) << r.err;
  EXPECT_EQ(row.at("method"), "tensor");
  EXPECT_EQ(row.at("points"), "13");
  EXPECT_EQ(row.at("s_xy_lo"), "");  // no interval for the tensor method
}

TEST_F(CliShift, AnIllConditionedTiePointIsWarnedAbout) {
  // Row 1's tensor nearly singular: |det Z| / |Zxy Zyx| about 0.02.
  std::vector<testing::EdiRow> rows = testing::HalfSpaceRows(30);
  double* z = rows[0].z;
  z[0] = z[3] * 0.99, z[1] = z[4] * 0.99;   // Zxx = 0.99 Zxy
  z[9] = z[6] * 0.97, z[10] = z[7] * 0.97;  // Zyy = 0.97 Zyx
  const std::string edi = tmp_.Write("ill.edi", testing::EdiLines(rows));
  const std::string model = tmp_.Write("ill.mod", {"100 9999"});
  const std::string report = tmp_.Path("r.csv");
  const CliRun r = Cli({"correct", edi, "--at", "1", "--report", report});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find(": warning: the tensor at tie point 1 is ill-conditioned"),
            std::string::npos)
      << r.err;
  EXPECT_NE(testing::ReadFileBytes(report).find("warning: the tensor at tie point 1 is "
                                                "ill-conditioned"),
            std::string::npos);
  // The automatic choice skips it.
  const CliRun a = Cli({"correct", edi, "--at", "auto", "--report", report, "--force"});
  ASSERT_EQ(a.code, 0) << a.err;
  EXPECT_EQ(a.err.find("ill-conditioned"), std::string::npos) << a.err;
  EXPECT_NE(testing::ReportRows(testing::ReadFileBytes(report))[0].at("tie_point"), "1");
}

TEST_F(CliShift, WhatItRefuses) {
  const std::string tem = tmp_.WriteBytes("t.txt", TemFromModel(model_));
  const std::string narrow = tmp_.WriteBytes("narrow.txt", "0.0194 100\n0.02 100\n");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int code;
    std::string err;
  };
  const Case cases[] = {
      {"both references",
       {"correct", site_, "--tem", tem, "--model", model_},
       2,
       "give one reference: --model, --tem or --tem-data"},
      {"the tensor method on TEM data",
       {"correct", site_, "--tem", tem, "--method", "tensor"},
       1,
       "the tensor method ties the sounding to a model's impedances"},
      {"--at auto with the scalar method",
       {"correct", site_, "--method", "scalar", "--at", "auto"},
       2,
       "--at auto chooses a tie point of the tensor method"},
      {"an unknown method", {"correct", site_, "--method", "median"}, 2, "--method"},
      {"too little overlap", {"correct", site_, "--tem", narrow}, 1, "cannot estimate s_xy: only"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CliRun r = Cli(c.args);
    EXPECT_EQ(r.code, c.code) << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
  }
}

// What the scalar method must not state as measured or as sound: a factor of a mode the sounding
// does not have, a factor far outside any plausible shift, and a site the survey map cannot place.
TEST_F(CliShift, WhatIsNotMeasuredOrNotPlausibleIsSaid) {
  // A half-space of 100 ohm.m with Zxy only (Zyx, Zxx, Zyy all placeholders), shifted by 4 in xy.
  std::vector<testing::EdiRow> rows = testing::HalfSpaceRows(20, 400);
  for (auto& r : rows) {
    for (int k : {0, 1, 2, 6, 7, 8, 9, 10, 11}) r.z[k] = 1.0e32;
  }
  const std::string edi = tmp_.Write("xy_only.edi", testing::EdiLines(rows));
  const std::string model = tmp_.WriteBytes("half.mod", "100 9999\n");
  const CliRun one = Cli({"correct", edi, "--model", model, "-o", tmp_.Path("xy_ss.edi"),
                          "--report", tmp_.Path("one.csv")});
  ASSERT_EQ(one.code, 0) << one.err;
  const auto row = testing::ReportRows(tmp_.ReadBytes("one.csv")).at(0);
  EXPECT_EQ(row.at("method"), "scalar");
  EXPECT_NEAR(std::stod(row.at("s_xy")), 4, 0.01);
  for (const char* empty : {"s_yx", "s_yx_lo", "s_yx_hi"}) EXPECT_EQ(row.at(empty), "") << empty;
  const std::string file = tmp_.ReadBytes("xy_ss.edi");
  EXPECT_NE(file.find("s_yx = not estimated"), std::string::npos) << file.substr(0, 3000);
  // The overlap the report gives is the one the file states.
  EXPECT_NE(file.find("over the " + row.at("overlap") + " periods"), std::string::npos)
      << row.at("overlap");
  EXPECT_EQ(file.find("over the 0 periods"), std::string::npos);

  // TEM data in the wrong units by 1e300: the factors are told to be implausible.
  std::string tem = "# time_ms rho\n";
  for (const char* t : {"0.01", "0.03", "0.1", "0.3", "1", "3", "10"}) {
    tem += std::string(t) + " 1e302\n";
  }
  const CliRun huge =
      Cli({"correct", site_, "--tem", tmp_.WriteBytes("huge.txt", tem), "-o", tmp_.Path("h.edi")});
  ASSERT_EQ(huge.code, 0) << huge.err;
  EXPECT_NE(huge.err.find("outside 0.001 to 1000: check the units"), std::string::npos) << huge.err;

  // A bad TEM file for a survey of two sites is read, and refused, once.
  const std::string bad = tmp_.WriteBytes("bad.txt", "time rho\n1,23 45,6\n");
  const CliRun twice = Cli({"correct", site_, edi, "--tem", bad, "-d", tmp_.Path("out")});
  EXPECT_EQ(twice.code, 1);
  EXPECT_EQ(testing::Lines(twice.err).size(), 1u) << twice.err;
}

}  // namespace
}  // namespace ss
