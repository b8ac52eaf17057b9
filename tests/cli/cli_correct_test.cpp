// staticshift-cli correct on whole files and batches, and synth.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>

#include "app/form_state.h"
#include "cli/cli.h"
#include "common/cli_run.h"
#include "common/state_helpers.h"
#include "common/temp_dir.h"

namespace ss {
namespace {

namespace fs = std::filesystem;

using Result = testing::CliRun;
using testing::Cli;
using testing::ReadFileLines;
using testing::WriteFileLines;

// Gives each test a folder of its own. Site() writes name.mod and name.edi side by side, and
// "correct" without a model option takes the .mod of the same base name, so tests that pass only
// the .edi depend on this pair.
class CliCorrectFiles : public ::testing::Test {
 protected:
  // A synthetic site with its model beside it.
  std::string Site(const std::string& name,
                   const TextLines& model = {"100 250", "3 500", "40 1500", "250 9999"}) {
    const fs::path mod = dir_ / (name + ".mod");
    WriteFileLines(mod, model);
    const fs::path edi = dir_ / (name + ".edi");
    // The sounding is made from the very model it is later corrected with: rho_a times 0.3 in xy
    // and 2.5 in yx, at 30 frequencies from 1000 down to 0.01 Hz.
    const Result r = Cli({"synth", mod.string(), "--shift-xy", "0.3", "--shift-yx", "2.5",
                          "--freqs", "1000:0.01:30", "-o", edi.string()});
    // EXPECT, since ASSERT returns without a value and cannot be used in a function that returns a
    // string.
    EXPECT_EQ(r.code, 0) << r.err;
    return edi.string();
  }
  // Must stay above dir_, which is initialised from it; members are built in the order they are
  // declared.
  const testing::TempDir tmp_;
  const fs::path dir_ = tmp_.dir();
};

TEST_F(CliCorrectFiles, CompleteFileRoundTrip) {
  const std::string site = Site("a");
  // Extra blocks after the impedances: a tipper block is kept as written, resistivities are
  // recomputed, a strike angle is left out.
  TextLines lines = ReadFileLines(site);
  // The extra blocks have to come before >END, which is put back as the last line of the list
  // below.
  lines.pop_back();  // >END
  // One digit for each of the 30 frequencies. The loop skips the two leading blanks and turns 1
  // into " 0.1" and 2 into " 0.2", so the row has 30 values with a different last one.
  const std::string thirty = "  " + std::string(29, '1') + "2";
  std::string spaced;
  for (char c : thirty.substr(2)) spaced += std::string(" 0.") + c;
  // >RHOXY is given without a count on purpose: the output is searched for ">RHOXY //30", a header
  // the input does not have.
  for (const std::string& l :
       {std::string(">!****TIPPER****!"), std::string(">TXR.EXP //30"), spaced,
        std::string(">RHOXY"), spaced, std::string(">ZSTRIKE //30"), spaced, std::string(">END")}) {
    lines.push_back(l);
  }
  WriteFileLines(site, lines);
  const fs::path out = dir_ / "out" / "a.edi";
  fs::create_directories(out.parent_path());
  const Result r = Cli({"correct", site, "--points", "10", "--at", "4", "-o", out.string()});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "");
  const TextLines written = ReadFileLines(out);
  // Gives the index of a line, or the number of lines if it is absent; "less than size" below
  // therefore means present and "equal to size" means left out.
  auto find = [&written](const std::string& l) {
    return std::find(written.begin(), written.end(), l) - written.begin();
  };
  EXPECT_EQ(written.front(), ">HEAD");
  const auto marker = find(">!****STATIC SHIFT CORRECTED: TDEM point 4 of 10****!");
  // ASSERT, because the lines around the marker are indexed next. The first line is >HEAD, so
  // marker - 1 is not negative.
  ASSERT_LT(marker, static_cast<long>(written.size()));
  EXPECT_EQ(written[marker - 1], "");  // the head ends where the first block's comment begins
  EXPECT_EQ(written[marker + 1], ">!****FREQUENCIES****!");
  EXPECT_EQ(written[marker + 2], ">FREQ //30");
  const auto tipper = find(">TXR.EXP //30");
  ASSERT_LT(tipper, static_cast<long>(written.size()));
  EXPECT_EQ(written[tipper + 1], spaced);
  EXPECT_LT(find(">RHOXY //30"), static_cast<long>(written.size()));
  EXPECT_EQ(find(">ZSTRIKE //30"), static_cast<long>(written.size()));
  // This is the whole error output: the strike block is reported as left out, the recomputed
  // resistivities and the kept tipper are not.
  EXPECT_EQ(r.err, site + ": left out of " + out.string() + ": >ZSTRIKE (computed from Z)\n");
  EXPECT_EQ(written.back(), ">END");

  // Reading the written file gives the corrected tensors to the printed precision.
  FormState corrected;
  // The reference result comes from the same correction run in memory, with the same 10 points and
  // point 4 as on the command line.
  ASSERT_EQ(testing::OpenAndAdjust(corrected, site, (dir_ / "a.mod").string(), 10, 4), "");
  FormState reread;
  ASSERT_TRUE(reread.OpenEdiFile(out.string()).ok);
  reread.GetMtTensor();
  ASSERT_EQ(reread.status, "");
  ASSERT_EQ(reread.ws.nfreq, 30);
  for (int i = 1; i <= 30; ++i) {
    for (auto [got, want] : {std::pair{reread.ws.zxy[i], corrected.ws.adjzxy[i]},
                             std::pair{reread.ws.zyx[i], corrected.ws.adjzyx[i]},
                             std::pair{reread.ws.zxx[i], corrected.ws.adjzxx[i]}}) {
      EXPECT_NEAR(static_cast<double>(got.re), static_cast<double>(want.re),
                  6e-7 * std::fabs(static_cast<double>(want.re)));
      EXPECT_NEAR(static_cast<double>(got.im), static_cast<double>(want.im),
                  6e-7 * std::fabs(static_cast<double>(want.im)));
    }
    // rho_a goes with the square of the impedance, so its relative error is about twice as large:
    // 2 x 6e-7 = 1.2e-6, within the 2e-6 allowed.
    EXPECT_NEAR(static_cast<double>(reread.ws.rhoxy[i]),
                static_cast<double>(corrected.ws.adjrhoxy[i]),
                2e-6 * static_cast<double>(corrected.ws.adjrhoxy[i]));
  }
}

// An existing output is replaced only with --force, and the input not even then. After each
// refusal the file is read again, since the exit code alone would not show that it was left as it
// was.
TEST_F(CliCorrectFiles, NothingIsLost) {
  const std::string site = Site("b");
  const fs::path out = dir_ / "b-corrected.edi";
  WriteFileLines(out, {"keep me"});
  Result r = Cli({"correct", site, "-o", out.string()});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("exists (use --force to replace it)"), std::string::npos);
  EXPECT_EQ(ReadFileLines(out), TextLines{"keep me"});
  r = Cli({"correct", site, "-o", out.string(), "--force"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(ReadFileLines(out).back(), ">END");
  // The input itself is never replaced, not even with --force.
  const TextLines before = ReadFileLines(site);
  r = Cli({"correct", site, "-o", site, "--force"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("refusing to overwrite the input file"), std::string::npos);
  EXPECT_EQ(ReadFileLines(site), before);
  // With -d the output takes the name of the site, so the site's own folder leads back to the
  // input file by another route.
  r = Cli({"correct", site, "-d", dir_.string(), "--force"});  // same folder, same name
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(ReadFileLines(site), before);
  // No temporary files are left behind.
  for (const auto& e : fs::directory_iterator(dir_)) {
    // Leftovers are recognised by a leading dot in the name; temporary files named otherwise would
    // pass this check unseen.
    EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
  }
}

// A site that fails does not stop the batch: the bad file stands third of four, and s3 after it
// must still be written. One failure is enough for exit code 1.
TEST_F(CliCorrectFiles, BatchWithOneBadSite) {
  const std::string a = Site("s1");
  const std::string b = Site("s2", {"10 9999"});  // its own model: a uniform 10 ohm.m earth
  const std::string c = Site("s3");
  const fs::path bad = dir_ / "s4.edi";
  // Announces 30 frequencies but holds no data, so the reader runs into the end of the file.
  WriteFileLines(bad, {"NFREQ=30", ">END"});
  const fs::path out = dir_ / "corrected";
  const Result r = Cli({"correct", a, b, bad.string(), c, "-d", out.string()});
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(fs::exists(out / "s1.edi"));
  EXPECT_TRUE(fs::exists(out / "s2.edi"));
  EXPECT_TRUE(fs::exists(out / "s3.edi"));
  EXPECT_FALSE(fs::exists(out / "s4.edi"));
  const TextLines lines = testing::Lines(r.err);
  ASSERT_GE(lines.size(), 2u);
  // rfind with position 0 tests that the line starts with the path and the reason.
  EXPECT_EQ(lines[0].rfind(bad.string() + ": end of file reached", 0), 0u) << lines[0];
  EXPECT_EQ(lines.back(), "3 corrected, 1 failed");
  EXPECT_EQ(r.err.find('\r'), std::string::npos);  // no progress bar off a terminal

  // Each site was corrected with the model beside it: s2's corrected rho_a is 10 ohm.m.
  FormState s2;
  ASSERT_TRUE(s2.OpenEdiFile((out / "s2.edi").string()).ok);
  s2.GetMtTensor();
  ASSERT_EQ(s2.status, "");
  // The synthetic s2 has 10 x 0.3 = 3 ohm.m in xy; the uniform model has 10 at every period, so
  // even the last row must come back to 10.
  EXPECT_NEAR(static_cast<double>(s2.ws.rhoxy[30]), 10, 0.02);
  FormState s1;
  ASSERT_TRUE(s1.OpenEdiFile((out / "s1.edi").string()).ok);
  s1.GetMtTensor();
  // The model of s1 has 100 ohm.m on top, which governs the highest frequency. A value above 50
  // tells it apart from the 10 ohm.m model of s2.
  EXPECT_GT(static_cast<double>(s1.ws.rhoxy[1]), 50);
}

// The bundled site's complete corrected file, read back by curves, gives the corrected curves of
// "Adjust !" to six digits.
TEST_F(CliCorrectFiles, SampleFileReadsBackAsTheCorrectedCurves) {
  const fs::path out = dir_ / "site.edi";
  Result r =
      Cli({"correct", testing::SiteEdiPath(), "--points", "13", "--at", "4", "-o", out.string()});
  ASSERT_EQ(r.code, 0) << r.err;
  r = Cli({"curves", out.string()});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");  // the corrected file is in the reader's layout

  FormState window;
  // The same correction as on the command line, 13 points tied at point 4, supplies the expected
  // curves.
  ASSERT_EQ(testing::OpenAndAdjust(window, testing::SiteEdiPath(), testing::SiteModelPath(), 13, 4),
            "");
  const Workspace& ws = window.ws;
  const std::vector<std::string> rows = testing::Lines(r.out);
  // One heading line comes before the data, so row i of the table lines up with index i of the
  // workspace.
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(ws.nfreq) + 1);
  for (int i = 1; i <= ws.nfreq; ++i) {
    std::istringstream row(rows[static_cast<std::size_t>(i)]);
    // Three columns come before the curves: v[3] to v[6] are the four resistivities and v[7] to
    // v[10] the four phases, in the order of want.
    double v[11];
    for (double& x : v) row >> x;
    const long double want[8] = {ws.adjrhoxx[i], ws.adjrhoxy[i], ws.adjrhoyx[i], ws.adjrhoyy[i],
                                 ws.adjphsxx[i], ws.adjphsxy[i], ws.adjphsyx[i], ws.adjphsyy[i]};
    for (int k = 0; k < 8; ++k) {
      const double w = static_cast<double>(want[k]);
      // The tolerance scales with the value, so an expected zero has to be matched exactly.
      EXPECT_NEAR(v[3 + k], w, 1e-6 * std::fabs(w)) << "row " << i << " column " << 3 + k;
    }
  }
}

// Regression: two sites of the same name in different folders were both corrected into one
// file, the second replacing the first, and the run said "2 corrected".
TEST_F(CliCorrectFiles, TwoSitesWritingOneFileAreRefusedBeforeAnythingIsWritten) {
  const std::string s = Site("site");
  for (const char* sub : {"a", "b"}) {
    fs::create_directories(dir_ / sub);
    fs::copy_file(s, dir_ / sub / "site.edi");
    // Each copy gets its model too, so the refusal can only come from the shared output name.
    fs::copy_file(dir_ / "site.mod", dir_ / sub / "site.mod");
  }
  const std::string a = (dir_ / "a" / "site.edi").string();
  const std::string b = (dir_ / "b" / "site.edi").string();
  const fs::path out = dir_ / "out";
  // --force lets a run replace files from before, but not let one site of the run overwrite
  // another.
  Result r = Cli({"correct", a, b, "-d", out.string(), "--force"});
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.err, "staticshift-cli: " + a + " and " + b + " would both write " +
                       (out / "site.edi").string() + "; correct them into different folders\n");
  EXPECT_FALSE(fs::exists(out));  // a usage error makes no folder
  // Plots are names too: a.edi and a.EDI would share a.png.
  fs::copy_file(dir_ / "a" / "site.edi", dir_ / "a" / "site.EDI");
  fs::copy_file(dir_ / "a" / "site.mod", dir_ / "a" / "site.MOD");
  // The corrected files would differ (site.edi, site.EDI), but with -d a plot takes the site's
  // name with the extension replaced, not the name x.png, so both plots would be site.png.
  r = Cli(
      {"correct", a, (dir_ / "a" / "site.EDI").string(), "-d", out.string(), "--plot", "x.png"});
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("would both write " + (out / "site.png").string()), std::string::npos)
      << r.err;
  // The same path twice would also share an output, but it gets a message of its own.
  r = Cli({"correct", a, a, "-d", out.string()});
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.err, "staticshift-cli: " + a + " is given twice\n");
  EXPECT_FALSE(fs::exists(out));  // a usage error makes no folder
}

// Keeps the two exit codes apart: 1 when a well-formed command fails on its files, 2 when the
// command line itself is wrong.
TEST_F(CliCorrectFiles, ModelOptionsAndUsage) {
  const std::string a = Site("m1");
  const fs::path model = dir_ / "other.mod";
  WriteFileLines(model, {"100 9999"});
  // A positional .mod is the model of every site.
  Result r = Cli({"correct", a, model.string()});
  ASSERT_EQ(r.code, 0) << r.err;
  // m1.mod still lies beside the site here. A model asked for by name and not found is an error;
  // the neighbour does not step in for it.
  r = Cli({"correct", a, "--model", (dir_ / "missing.mod").string()});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("missing.mod"), std::string::npos);
  // Without the file beside the site and without a model option, the error names the file that was
  // looked for.
  fs::remove(dir_ / "m1.mod");
  r = Cli({"correct", a});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("m1.mod"), std::string::npos);

  EXPECT_EQ(Cli({"correct", a, a}).code, 2);                 // several sites need -d
  EXPECT_EQ(Cli({"correct", a, a, "-o", "x.edi"}).code, 2);  // -o takes one site
  // One output file and an output folder exclude each other.
  EXPECT_EQ(Cli({"correct", a, "-o", "x.edi", "-d", "d"}).code, 2);
  EXPECT_EQ(Cli({"correct", a, "--plot", "x.gif"}).code, 2);
  EXPECT_EQ(Cli({"correct"}).code, 2);
}

TEST_F(CliCorrectFiles, PlotNeedsThePlottingPart) {
  const std::string a = Site("p1");
  // A .png name passes the check of the command line, so the exit code is 1, unlike the 2 for
  // x.gif above.
  const Result r = Cli({"correct", a, "--plot", (dir_ / "p1.png").string()});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("plotting is not available"), std::string::npos);
}

TEST_F(CliCorrectFiles, ProgressOnATerminal) {
  const std::string a = Site("t1"), b = Site("t2");
  // The last argument makes the run behave as on a terminal, which turns the progress bar on.
  const Result r = Cli({"correct", a, b, "-d", (dir_ / "o").string()}, true);
  EXPECT_EQ(r.code, 0);
  // Carriage return, then the ANSI code that erases to the end of the line: the bar is redrawn in
  // place, and the summary still ends with a newline.
  EXPECT_NE(r.err.find("\r\033[K["), std::string::npos);
  EXPECT_NE(r.err.find("1/2"), std::string::npos);
  EXPECT_NE(r.err.find("2 corrected, 0 failed\n"), std::string::npos);
}

TEST_F(CliCorrectFiles, SynthOptions) {
  const fs::path mod = dir_ / "m.mod";
  WriteFileLines(mod, {"100 9999"});
  const fs::path edi = dir_ / "x.edi";
  Result r = Cli({"synth", mod.string(), "--shift-xy", "2", "--shift-yx", "0.5", "--freqs",
                  "100:1:5", "--noise", "3", "--seed", "11", "-o", edi.string()});
  ASSERT_EQ(r.code, 0) << r.err;
  const TextLines first = ReadFileLines(edi);
  // Different options, but the existing file stops the run before they matter.
  r = Cli({"synth", mod.string(), "--shift-xy", "2", "--shift-yx", "0.5", "-o", edi.string()});
  EXPECT_EQ(r.code, 1);  // exists
  // Same options and seed as the first run; --force only permits the replacement and must not
  // change the content.
  r = Cli({"synth", mod.string(), "--shift-xy", "2", "--shift-yx", "0.5", "--freqs", "100:1:5",
           "--noise", "3", "--seed", "11", "-o", edi.string(), "--force"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(ReadFileLines(edi), first);  // deterministic
  FormState s;
  ASSERT_TRUE(s.OpenEdiFile(edi.string()).ok);
  s.GetMtTensor();
  EXPECT_EQ(s.ws.nfreq, 5);
  // 100:1:5 means five frequencies from 100 down to 1 Hz, so the fifth is 1.
  EXPECT_NEAR(s.ws.freq[5], 1, 1e-9);

  // Each command has one mistake: a shift of zero, no --shift-yx, a range that rises from 1 to
  // 100, a count of 151, and no output file.
  for (const std::vector<std::string>& bad :
       {std::vector<std::string>{"synth", mod.string(), "--shift-xy", "0", "--shift-yx", "1", "-o",
                                 "y.edi"},
        {"synth", mod.string(), "--shift-xy", "1", "-o", "y.edi"},
        {"synth", mod.string(), "--shift-xy", "1", "--shift-yx", "1", "--freqs", "1:100:5", "-o",
         "y.edi"},
        {"synth", mod.string(), "--shift-xy", "1", "--shift-yx", "1", "--freqs", "100:1:151", "-o",
         "y.edi"},
        {"synth", mod.string(), "--shift-xy", "1", "--shift-yx", "1"}}) {
    EXPECT_EQ(Cli(bad).code, 2);
  }
}

}  // namespace
}  // namespace ss
