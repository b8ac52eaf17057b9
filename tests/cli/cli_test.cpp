/*
 * Runs the curves, forward and correct commands through the Cli helper and checks what comes back
 * in the exit code, stdout and stderr. The expected codes follow one scheme: 0 for a run that
 * worked, 1 when an input file or value is refused, 2 when the command line itself is wrong. Tests
 * that need a model or a damaged sounding write it into their own TempDir, so no test depends on
 * files left by another. Numeric output is split at tabs and compared with a tolerance, while
 * messages and headings are compared as text.
 */
#include "cli/cli.h"

#include <gtest/gtest.h>

#include <sstream>

#include "common/cli_run.h"
#include "common/edi_text.h"
#include "common/state_helpers.h"
#include "common/temp_dir.h"

namespace ss {
namespace {

using testing::Cli;
using testing::CliRun;
using testing::Lines;
using testing::TempDir;

// Shared by the curves, forward and correct tests; the sizes they expect rest on its 30
// frequencies, the first of which is 1000 Hz.
const std::string kSample = testing::HalfSpaceEdiPath();

TEST(CliCurves, PrintsOneRowPerFrequency) {
  const CliRun r = Cli({"curves", kSample});
  ASSERT_EQ(r.code, 0) << r.err;
  const auto lines = Lines(r.out);
  // One header line plus 30 frequency rows. This is an ASSERT because the lines are indexed below.
  ASSERT_EQ(lines.size(), 31u);
  EXPECT_EQ(lines[0], "# i\tfreq\tperiod\trhoxx\trhoxy\trhoyx\trhoyy\tphsxx\tphsxy\tphsyx\tphsyy");
  // Row 1 at 1000 Hz: xy shifted by 0.6^2, yx by 1.8^2 of 100 ohm.m; phases 45 and -135.
  std::istringstream row(lines[1]);
  std::vector<double> v;
  // std::stod throws on an empty cell, so this way of reading a row works only when all its
  // columns hold a number.
  for (std::string w; std::getline(row, w, '\t');) v.push_back(std::stod(w));
  ASSERT_EQ(v.size(), 11u);
  EXPECT_EQ(v[0], 1);
  EXPECT_EQ(v[1], 1000);
  EXPECT_NEAR(v[4], 36, 1e-4);
  EXPECT_NEAR(v[5], 324, 1e-3);
  EXPECT_NEAR(v[8], 45, 1e-4);
  EXPECT_NEAR(v[9], -135, 1e-4);
}

// Seventeen significant digits are enough to read a double back unchanged, which is why 0.1 shows
// its rounding tail. Trailing zeros are dropped, so 100 stays "100".
TEST(CliCurves, SeventeenDigits) {
  EXPECT_EQ(Format17(0.1), "0.10000000000000001");
  EXPECT_EQ(Format17(100), "100");
  EXPECT_EQ(Format17(-2.5e-7), "-2.4999999999999999e-07");
}

TEST(CliCurves, FailuresAndUsage) {
  TextLines bad = testing::EdiLines(testing::HalfSpaceRows(5));
  // Removing the space after the equals sign is the only damage done. The match is on the exact
  // text from EdiLines, so a change of spacing there would leave the file intact and make the
  // strict run below succeed.
  for (auto& l : bad) {
    if (l == "   NFREQ= 5") l = "   NFREQ=5";
  }
  const TempDir tmp;
  const std::string bad_path = tmp.Write("bad.edi", bad);
  const CliRun failed = Cli({"curves", "--no-tidy", bad_path});
  EXPECT_EQ(failed.code, 1);
  EXPECT_EQ(failed.out, "");
  EXPECT_EQ(failed.err, bad_path +
                            ": end of file reached,  identifier NFREQ= not found. If exists please "
                            "put space after NFREQ=\n"
                            "hint: without --no-tidy, a standard EDI file is rewritten into the "
                            "layout this reader takes\n");
  // The same file is read after tidying when the command may tidy it.
  const CliRun tidied = Cli({"curves", bad_path});
  EXPECT_EQ(tidied.code, 0) << tidied.err;
  // The header and the five rows made above, so tidying lost no frequency.
  EXPECT_EQ(Lines(tidied.out).size(), 6u);

  const CliRun missing = Cli({"curves", "/nonexistent.edi"});
  EXPECT_EQ(missing.code, 1);
  EXPECT_NE(missing.err.find("/nonexistent.edi"), std::string::npos);
  EXPECT_NE(missing.err.find("No such file"), std::string::npos);

  // Usage errors give 2: no command, no file, one file too many, an unknown command. Asking for
  // help is a success and prints to stdout.
  EXPECT_EQ(Cli({}).code, 2);
  EXPECT_EQ(Cli({"curves"}).code, 2);
  EXPECT_EQ(Cli({"curves", "a.edi", "b.edi"}).code, 2);
  EXPECT_EQ(Cli({"frobnicate"}).code, 2);
  const CliRun help = Cli({"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("curves"), std::string::npos);
}

}  // namespace
}  // namespace ss

namespace ss {
namespace {

TEST(CliForward, PrintsTheResponseAtGivenPeriods) {
  const TempDir tmp;
  // Each line is a layer with its resistivity first. The expected values show it: at the shortest
  // period the response is the 100 of the top layer, at the longest it nears the 300 of the bottom
  // one.
  const std::string model = tmp.Write("three.mod", {"100 500", "10 500", "300 9999"});
  const CliRun r = Cli({"forward", model, "1e-4", "0.00251189", "1", "1e4"});
  ASSERT_EQ(r.code, 0) << r.err;
  const auto lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "# i\tperiod\trhoa\tphase\tre_z\tim_z");
  // Columns are rhoa, phase and re_z. They are tied together by |Z|^2 = 5 * rhoa / period: for the
  // first row 5 * 100 / 1e-4 = 5e6, |Z| = 2236.07, and times cos 45 that is 1581.14.
  const double expected[4][3] = {{100, 45, 1581.14},
                                 {102.718, 44.1718, 324.326},
                                 {33.8698, 29.3135, 11.3471},
                                 {289.521, 44.0025, 0.273679}};
  for (int i = 0; i < 4; ++i) {
    std::istringstream row(lines[i + 1]);
    std::vector<double> v;
    for (std::string w; std::getline(row, w, '\t');) v.push_back(std::stod(w));
    ASSERT_EQ(v.size(), 6u);
    EXPECT_EQ(v[0], i + 1);
    // Resistivity and impedance are compared as ratios because re_z runs from 1581 down to 0.27,
    // where one absolute tolerance would not suit both ends. Phase stays in degrees and takes an
    // absolute one.
    EXPECT_NEAR(v[2] / expected[i][0], 1, 1e-5);
    EXPECT_NEAR(v[3], expected[i][1], 2e-4);
    EXPECT_NEAR(v[4] / expected[i][2], 1, 1e-5);
  }
}

TEST(CliForward, PeriodsOfASounding) {
  const TempDir tmp;
  const std::string model = tmp.Write("one.mod", {"25 9999"});
  const CliRun r = Cli({"forward", model, "--periods-of", kSample});
  ASSERT_EQ(r.code, 0) << r.err;
  const auto lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 31u);
  // The first sample frequency, 1000 Hz, becomes the period 0.001, and the 30 rows keep the order
  // of the sounding.
  EXPECT_EQ(lines[1].substr(0, 8), "1\t0.001\t");
  EXPECT_EQ(lines[30].substr(0, 3), "30\t");
}

TEST(CliForward, Failures) {
  const TempDir tmp;
  const std::string bad = tmp.Write("bad.mod", {"40 100m", "3 9999"});
  const CliRun r = Cli({"forward", bad, "1"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, bad + ": Error reading TDEM model\n");
  const std::string good = tmp.Write("good.mod", {"40 100", "3 9999"});
  // A period of 0 is a number but is refused as a value, hence 1; "abc" is not a number at all,
  // hence 2. Periods must come from exactly one source, so giving none or both is also a usage
  // error.
  EXPECT_EQ(Cli({"forward", good, "0"}).code, 1);
  EXPECT_EQ(Cli({"forward", good, "abc"}).code, 2);
  EXPECT_EQ(Cli({"forward", good}).code, 2);
  EXPECT_EQ(Cli({"forward", good, "1", "--periods-of", kSample}).code, 2);
  EXPECT_EQ(Cli({"forward", "/nonexistent.mod", "1"}).code, 1);
}

}  // namespace
}  // namespace ss

namespace ss {
namespace {

// The bundled sample is a 100 ohm.m half-space with a static shift; corrected with a uniform
// 100 ohm.m model the shift is gone at every frequency.
TEST(CliCorrect, SampleEndToEnd) {
  const TempDir tmp;
  const std::string model = tmp.Write("halfspace.mod", {"100 9999"});
  const CliRun r = Cli({"correct", kSample, model, "--points", "10", "--at", "3"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const auto lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 120u);
  EXPECT_EQ(lines[0], ">!****FREQUENCIES****!");
  EXPECT_EQ(lines[1], ">FREQ     30");
  // Finds the heading of the corrected xy resistivity block. The bound in the loop and the ASSERT
  // after it keep the indexing below inside the output even if the heading is absent.
  std::size_t rho = 0;
  while (rho < lines.size() && lines[rho] != ">RHOXY ROT=ZROT   30") ++rho;
  ASSERT_LT(rho + 10, lines.size());
  for (std::size_t l = rho + 1; l <= rho + 10; ++l) {
    // The ten-line window may reach past the end of the block, so headings are skipped.
    if (lines[l][0] == '>') continue;
    // Values sit in fixed fields of 12 characters. The uncorrected xy curve is 36 ohm.m, so
    // reading 100 here shows that the shift was taken out.
    for (std::size_t f = 0; f + 12 <= lines[l].size(); f += 12) {
      EXPECT_EQ(lines[l].substr(f, 12), "  1.000E+002") << l;
    }
  }
}

TEST(CliCorrect, StopsAtTheFirstMessage) {
  const TempDir tmp;
  const std::string model = tmp.Write("halfspace.mod", {"100 9999"});
  const std::string bad_model = tmp.Write("bad.mod", {"100m 9999"});
  CliRun r = Cli({"correct", kSample, bad_model});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, bad_model + ": Error reading TDEM model\n");
  EXPECT_EQ(r.out, "");
  // Two frequencies are too few for this run: it ends with code 1, and the message carries the
  // path of the sounding, not that of the model.
  const std::string tiny = tmp.Write("tiny.edi", testing::EdiLines(testing::HalfSpaceRows(2)));
  r = Cli({"correct", tiny, model});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, tiny + ": No TDEM model is loaded\n");
  // Missing files, an option without its value and a value that is not a number are all usage
  // errors.
  EXPECT_EQ(Cli({"correct"}).code, 2);
  EXPECT_EQ(Cli({"correct", kSample, model, "--points"}).code, 2);
  EXPECT_EQ(Cli({"correct", kSample, model, "--at", "x"}).code, 2);
}

}  // namespace
}  // namespace ss
