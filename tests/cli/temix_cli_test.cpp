/*
 * Runs the temix and forward-check commands in process through Cli and compares exit code, stdout
 * and stderr with expected text. Input files are written to a temporary folder that lives as long
 * as its test. Code 0 goes with printed output, 1 with a file that cannot be read and 2 with a
 * wrong command line.
 */
#include <gtest/gtest.h>

#include "cli/cli.h"
#include "common/cli_run.h"
#include "common/temp_dir.h"
#include "forward/forward_check.h"

namespace ss {
namespace {

using testing::Cli;
using testing::CliRun;
using testing::TempDir;

TEST(CliTemix, PrintsPeriodAndResistivityPerRow) {
  const TempDir tmp;
  // Two pairs share the last data line, so rows must be split by their x pairs and not by line
  // ends; 3 x 2.5e1 then gives period 3/194 and rho 25.
  const std::string path =
      tmp.WriteBytes("three.tem",
                     "sounding\r\n<DATA>\r\nh\r\nh\r\nh\r\nh\r\n1.0 x 100\r\n2 x 50 3 x 2.5e1\r\n"
                     "<END\r\n");
  const CliRun r = Cli({"temix", path});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            "# i\tperiod\trho\n"
            "1\t" +
                Format17(1 / 194.0) +
                "\t100\n"
                "2\t" +
                Format17(2 / 194.0) +
                "\t50\n"
                "3\t" +
                Format17(3 / 194.0) + "\t25\n");
}

TEST(CliTemix, FailuresAndUsage) {
  // bad.tem spells its resistivity with two letters O, so the number is malformed while the layout
  // around it is right.
  const struct {
    const char* name;
    const char* text;
    const char* message;
  } cases[] = {
      {"empty.tem", "", "(no TEMIX file is loaded?)."},
      {"nodata.tem", "1 x 100\n<END\n", "end of file reached,  identifier <DATA> not found"},
      {"bad.tem", "<DATA>\nh\nh\nh\nh\n1 x 1OO\n<END\n", "Unable to read TEMIX data"},
  };
  const TempDir tmp;
  for (const auto& c : cases) {
    const std::string path = tmp.WriteBytes(c.name, c.text);
    const CliRun r = Cli({"temix", path});
    EXPECT_EQ(r.code, 1) << c.name;
    EXPECT_EQ(r.out, "") << c.name;
    EXPECT_EQ(r.err, path + ": " + c.message + "\n");
  }
  const CliRun missing = Cli({"temix", "/nonexistent.tem"});
  EXPECT_EQ(missing.code, 1);
  EXPECT_NE(missing.err.find("/nonexistent.tem"), std::string::npos);

  EXPECT_EQ(Cli({"temix"}).code, 2);
  EXPECT_EQ(Cli({"temix", "a.tem", "b.tem"}).code, 2);
  EXPECT_EQ(Cli({"temix", "--rows"}).code, 2);
  EXPECT_EQ(Cli({"temix", "--help"}).code, 0);
}

TEST(CliForwardCheck, PrintsTheLinesOfMtForward) {
  const CliRun r = Cli({"forward-check"});
  ASSERT_EQ(r.code, 0) << r.err;
  std::string expected;
  for (const auto& line : ForwardCheckLines()) expected += line + "\n";
  EXPECT_EQ(r.out, expected);
  // An empty ForwardCheckLines() would match empty output above; these nine fixed characters rule
  // that out.
  EXPECT_EQ(r.out.substr(0, 9), "100  ... ");

  const CliRun source = Cli({"forward-check", "--table-source"});
  EXPECT_EQ(source.code, 0);
  EXPECT_EQ(source.out, ForwardCheckTableSource());

  EXPECT_EQ(Cli({"forward-check", "extra"}).code, 2);
  const CliRun help = Cli({"--help"});
  EXPECT_NE(help.out.find("  temix FILE.tem"), std::string::npos);
  EXPECT_NE(help.out.find("  forward-check"), std::string::npos);
}

}  // namespace
}  // namespace ss
