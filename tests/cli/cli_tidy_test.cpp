/*
 * Checks how EDI files are tidied on the command line: by the tidy command itself, by curves and
 * correct when they load a sounding, and by the loader called directly. One small field file,
 * which the strict reader refuses, goes through the different modes so that their output and
 * messages can be compared. Results belong on stdout and reports on stderr, and the tests check
 * the two apart. Other cases cover placeholders, soundings with a single component, and files that
 * cannot be tidied.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "cli/cli.h"
#include "cli/commands.h"
#include "common/cli_run.h"
#include "common/edi_text.h"
#include "common/temp_dir.h"

namespace ss {
namespace {

using testing::Cli;
using testing::CliRun;
using testing::Lines;
using testing::TempDir;

// A field file: CRLF line ends, no final newline, count in lower case, ascending frequencies.
const std::string kFieldEdi =
    ">HEAD\r\n  DATAID=\"S1\"\r\n>=MTSECT\r\n  nfreq=2\r\n"
    ">FREQ //2\r\n  1.0 10.0\r\n>ZROT //2\r\n  0 0\r\n"
    ">ZXXR //2\r\n  0.1 0.2\r\n>ZXXI //2\r\n  0.1 0.2\r\n>ZXX.VAR //2\r\n  0.01 0.01\r\n"
    ">ZXYR //2\r\n  10 30\r\n>ZXYI //2\r\n  10 30\r\n>ZXY.VAR //2\r\n  0.01 0.01\r\n"
    ">ZYXR //2\r\n  -10 -30\r\n>ZYXI //2\r\n  -10 -30\r\n>ZYX.VAR //2\r\n  0.01 0.01\r\n"
    ">ZYYR //2\r\n  0.1 0.2\r\n>ZYYI //2\r\n  0.1 0.2\r\n>ZYY.VAR //2\r\n  0.01 0.01\r\n>END";

// Follows the reader's message when tidying was ruled out, and ends with its own newline.
const std::string kHint =
    "hint: without --no-tidy, a standard EDI file is rewritten into the layout this reader "
    "takes\n";
// Kept without path or newline because it is used in two places: after "path: " when the strict
// reader fails, and inside the brackets of the "tidied first" report.
const std::string kNoCount =
    "end of file reached,  identifier NFREQ= not found. If exists please put space after NFREQ=";

TEST(CliTidy, PrintsTheTidiedTextAndReportsOnStderr) {
  const TempDir tmp;
  const std::string path = tmp.WriteBytes("field.edi", kFieldEdi);
  const CliRun r = Cli({"tidy", path});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "Tidied: 2 frequencies, rows reordered\n");
  // These 33 characters end just inside the count line, so they cover both the CRLF endings turned
  // into plain newlines and nfreq rewritten in capitals.
  EXPECT_EQ(r.out.substr(0, 33), ">HEAD\n  DATAID=\"S1\"\n>=MTSECT\n  NF");
  EXPECT_NE(r.out.find("\n  NFREQ= 2\n>!****FREQUENCIES****!\n>FREQ //2\n"), std::string::npos);
  EXPECT_EQ(r.out.find('\r'), std::string::npos);
  // The input stops right after >END, so the final newline has been added by the tidying.
  EXPECT_EQ(r.out.substr(r.out.size() - 5), ">END\n");

  // What it prints is what the reader takes.
  const std::string tidied = tmp.WriteBytes("tidied.edi", r.out);
  const CliRun curves = Cli({"curves", tidied});
  EXPECT_EQ(curves.code, 0) << curves.err;
}

TEST(CliTidy, CurvesTidiesWhatTheReaderRefusesUnlessToldNotTo) {
  const TempDir tmp;
  const std::string path = tmp.WriteBytes("field.edi", kFieldEdi);
  const CliRun strict = Cli({"curves", "--no-tidy", path});
  EXPECT_EQ(strict.code, 1);
  EXPECT_EQ(strict.out, "");
  EXPECT_EQ(strict.err, path + ": " + kNoCount + "\n" + kHint);

  const CliRun before = Cli({"curves", "--tidy", path});
  // The option may stand before or after the file name, with the same output and report.
  const CliRun after = Cli({"curves", path, "--tidy"});
  ASSERT_EQ(before.code, 0) << before.err;
  EXPECT_EQ(before.err, "Tidied: 2 frequencies, rows reordered\n");
  EXPECT_EQ(after.code, 0);
  EXPECT_EQ(after.out, before.out);
  EXPECT_EQ(after.err, before.err);
  // The file lists 1 Hz before 10 Hz. After reordering, row 1 is 10 Hz, and its period 0.1 is
  // printed with 17 digits.
  EXPECT_NE(before.out.find("\n1\t10\t0.10000000000000001\t"), std::string::npos) << before.out;

  // Without either option the file is tidied because the reader refuses it, and stderr says why.
  const CliRun plain = Cli({"curves", path});
  ASSERT_EQ(plain.code, 0) << plain.err;
  EXPECT_EQ(plain.out, before.out);
  // The report names the file and quotes the reader's refusal, unlike the bare report when --tidy
  // was asked for.
  EXPECT_EQ(plain.err,
            path + ": tidied first (" + kNoCount + "): Tidied: 2 frequencies, rows reordered\n");
}

// Regression: a 1.0E+32 placeholder that the positional reader takes as a number gave
// rhoxx = 4e59 on the command line. The reader marks it unknown, so the row stays with the values
// it has (it was once tidied away, Zxy and Zyx with it).
TEST(CliTidy, PlaceholdersAreUnknownValuesAndTheirRowsStay) {
  std::vector<testing::EdiRow> rows = testing::HalfSpaceRows(3);
  rows[0].z[0] = 1.0e32;  // ZXXR
  rows[0].z[9] = 1.0e32;  // ZYYR
  const TempDir tmp;
  const std::string path = tmp.Write("placeholder.edi", testing::EdiLines(rows));
  const CliRun strict = Cli({"curves", "--no-tidy", path});
  ASSERT_EQ(strict.code, 0) << strict.err;
  // Taken as a number, the placeholder would give 0.2 / 1000 * (1e32)^2 = 2e60 for rhoxx in the
  // 1000 Hz row.
  EXPECT_EQ(strict.out.find("e+60"), std::string::npos);
  // Two tabs in a row after the period mean an empty rhoxx cell: an unknown value leaves its
  // column blank instead of shifting the others.
  EXPECT_NE(strict.out.find("\n1\t1000\t0.001\t\t"), std::string::npos) << strict.out;

  const CliRun plain = Cli({"curves", path});
  ASSERT_EQ(plain.code, 0) << plain.err;
  // The reader accepts this file as it is, so plain curves does not tidy it, reports nothing and
  // prints the same as the strict run.
  EXPECT_EQ(plain.err, "");
  EXPECT_EQ(Lines(plain.out).size(), 4u);  // the header and all three rows
  EXPECT_EQ(plain.out, strict.out);
}

TEST(CliTidy, CurvesShowWhatASingleComponentSoundingHas) {
  const TempDir tmp;
  const std::string path = tmp.WriteBytes(
      "csamt.edi",
      ">HEAD\n  EMPTY=1.0E32\n>=MTSECT\n  NFREQ=3\n>FREQ //3\n  8 4 2\n>ZXYR //3\n 10 20 30\n"
      ">ZXYI //3\n 10 20 30\n>END\n");
  const CliRun r = Cli({"curves", path});
  ASSERT_EQ(r.code, 0) << r.err;
  // |Z|^2 = 200 at 8 Hz: rho = 0.2 / 8 * 200 = 5, phase 45; the other columns empty.
  EXPECT_EQ(Lines(r.out)[1], "1\t8\t0.125\t\t5\t\t\t\t45\t\t");
  // Absent components are reported on stderr, but the run still counts as a success.
  EXPECT_NE(r.err.find("ZXX, ZYX, ZYY are missing from the file"), std::string::npos) << r.err;

  // correct takes it with the scalar method; the tensor method refuses it, saying why.
  const std::string model = tmp.Write("m.mod", {"100 9999"});
  // No method is named here, so this run uses the default. With only xy in the file, yx is left
  // alone and the report says so.
  const CliRun c = Cli({"correct", path, "--model", model, "-o", tmp.Path("o.edi")});
  EXPECT_EQ(c.code, 0) << c.err;
  EXPECT_NE(c.err.find("no yx data: that mode is left as it is"), std::string::npos) << c.err;
  const CliRun t = Cli({"correct", path, "--model", model, "--method", "tensor"});
  EXPECT_EQ(t.code, 1);
  EXPECT_NE(t.err.find(": The sounding has no ZXX, ZYX, ZYY: the file holds only placeholders"),
            std::string::npos)
      << t.err;
}

TEST(CliTidy, FailuresAndUsage) {
  const TempDir tmp;
  const std::string spectra = tmp.WriteBytes(
      "spectra.edi", ">HEAD\n>=SPECTRASECT\n  NFREQ=1\n>SPECTRA FREQ=1 //1\n  1\n>END\n");
  const std::string message = ": Cannot convert the spectra: no channels are defined\n";
  // Both ways of asking for tidying must fail with the same code and text, and with nothing on
  // stdout.
  for (const auto& args :
       std::vector<std::vector<std::string>>{{"tidy", spectra}, {"curves", "--tidy", spectra}}) {
    const CliRun r = Cli(args);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, spectra + message);  // no hint after a tidy that failed
  }
  const std::string empty_path = tmp.WriteBytes("empty.edi", "");
  const CliRun missing = Cli({"tidy", "/nonexistent/x.edi"});
  EXPECT_EQ(missing.code, 1);
  // rfind with position 0 tests for a prefix. A file that cannot be opened is reported under the
  // program's name, whereas the empty file below is reported under its path.
  EXPECT_EQ(missing.err.rfind("staticshift-cli: ", 0), 0u);
  EXPECT_NE(missing.err.find("/nonexistent/x.edi"), std::string::npos);
  const CliRun empty = Cli({"tidy", empty_path});
  EXPECT_EQ(empty.code, 1);
  EXPECT_EQ(empty.err, empty_path + ": (no EDI file is loaded ?)\n");

  EXPECT_EQ(Cli({"tidy"}).code, 2);
  EXPECT_EQ(Cli({"tidy", "a.edi", "b.edi"}).code, 2);
  EXPECT_EQ(Cli({"tidy", "--tidy"}).code, 2);
  EXPECT_EQ(Cli({"curves", "--tidy"}).code, 2);
  // A misspelt option gives 2. The same file with --tidy gives 1 above, so the code tells a bad
  // option from a bad file.
  EXPECT_EQ(Cli({"curves", "--tiddy", spectra}).code, 2);
  EXPECT_EQ(Cli({"tidy", "--help"}).code, 0);
  EXPECT_NE(Cli({"--help"}).out.find("tidy FILE.edi"), std::string::npos);
}

TEST(CliTidy, SharedLoaderReportsLikeTheCommands) {
  const TempDir tmp;
  const std::string path = tmp.WriteBytes("field.edi", kFieldEdi);
  std::ostringstream out, err;
  // The loader reports through the streams handed over here, so its messages can be read without
  // running a command.
  CliEnv env{out, err, {}, false};
  Sounding strict;
  EXPECT_FALSE(ReadSoundingForCli(path, TidyMode::kNever, env, Placeholders::kRefuse, strict));
  // The kNever mode gives the same text as curves with --no-tidy, hint included.
  EXPECT_EQ(err.str(), path + ": " + kNoCount + "\n" + kHint);

  // The stream gathers text over calls; emptying it lets the next check see the second report
  // alone.
  err.str("");
  Sounding tidied;
  ASSERT_TRUE(ReadSoundingForCli(path, TidyMode::kAlways, env, Placeholders::kRefuse, tidied));
  EXPECT_EQ(err.str(), "Tidied: 2 frequencies, rows reordered\n");
  EXPECT_EQ(tidied.nfreq, 2);
  // Checked after both calls: neither the refused nor the tidied load writes to stdout, which is
  // left to the commands' results.
  EXPECT_EQ(out.str(), "");
}

}  // namespace
}  // namespace ss
