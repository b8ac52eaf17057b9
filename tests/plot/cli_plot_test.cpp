// staticshift-cli correct --plot: PNG and SVG files of the window's charts, one per site in a
// batch, drawn in process as the plotting module draws them, and by the program itself.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <filesystem>
#include <set>
#include <sstream>

#include "cli/cli.h"
#include "common/edi_text.h"
#include "common/german_locale.h"
#include "common/state_helpers.h"
#include "common/temp_dir.h"
#include "plot/phase_tensor_plot.h"
#include "plot/plot_export.h"
#include "plot/survey_plot.h"

namespace ss {
namespace {

namespace fs = std::filesystem;

// Runs staticshift-cli as a process with args, and with the environment variables env
// ("NAME=value") set beside the test's own; gives its exit code.
int RunProgram(std::vector<std::string> args, const std::vector<std::string>& env = {}) {
  args.insert(args.begin(), STATICSHIFT_CLI_BINARY);
  const pid_t pid = ::fork();
  if (pid == 0) {
    for (const std::string& e : env) ::putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// As the plotting module draws: the extents widened to hold every point.
int RunCorrect(const std::vector<std::string>& args, std::string& err) {
  std::ostringstream out, errors;
  CliEnv env{out, errors,
             [](const PlotSeries& series, PictureFormat format, std::string& bytes) {
               return RenderPlot(series, ExtentsHolding(series), format, bytes);
             },
             false,
             [](const std::vector<SurveySite>& sites, PictureFormat format, std::string& bytes) {
               return RenderSurveyPlot(sites, format, bytes);
             }};
  const int code = RunCli(args, env);
  err = errors.str();
  return code;
}

TEST(CliPlot, WritesThePlotOfTheBundledSite) {
  const testing::TempDir tmp;
  const fs::path dir = tmp.dir() / "cli_plot";  // made by the command
  const fs::path site = testing::SiteEdiPath(), model = testing::SiteModelPath();
  std::string err;
  ASSERT_EQ(RunCorrect({"correct", site.string(), "--points", "13", "--at", "4", "-d", dir.string(),
                        "--plot", (dir / "site.png").string()},
                       err),
            0)
      << err;
  QImage image;
  ASSERT_TRUE(image.load(QString::fromStdString((dir / "site.png").string())));
  EXPECT_EQ(image.size(), QSize(kPlotImageWidth, kPlotImageHeight));
  EXPECT_GT(fs::file_size(dir / "site.png"), 10000u);
  // The black reference curve and red corrected line are drawn.
  int black = 0, red = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < 744; ++x) {
      black += image.pixelColor(x, y) == QColor(0, 0, 0);
      red += image.pixelColor(x, y) == QColor(255, 0, 0);
    }
  }
  EXPECT_GT(black, 50);
  EXPECT_GT(red, 50);

  // Several sites: one plot per site beside its corrected file, in the format asked for.
  fs::copy_file(site, dir / "a.edi");
  fs::copy_file(model, dir / "a.mod");
  fs::copy_file(site, dir / "b.edi");
  fs::copy_file(model, dir / "b.mod");
  ASSERT_EQ(RunCorrect({"correct", (dir / "a.edi").string(), (dir / "b.edi").string(), "-d",
                        (dir / "out").string(), "--plot", "x.svg"},
                       err),
            0)
      << err;
  EXPECT_TRUE(fs::exists(dir / "out" / "a.edi"));
  EXPECT_GT(fs::file_size(dir / "out" / "a.svg"), 1000u);
  EXPECT_GT(fs::file_size(dir / "out" / "b.svg"), 1000u);
  EXPECT_FALSE(fs::exists("x.svg"));
}

// The axes' labels of an SVG picture, as Qt writes its texts.
std::set<std::string> Labels(const std::string& svg) {
  std::set<std::string> labels;
  for (std::size_t end = svg.find("</text>"); end != std::string::npos;
       end = svg.find("</text>", end + 1)) {
    const std::size_t start = svg.rfind('>', end) + 1;
    labels.insert(svg.substr(start, end - start));
  }
  return labels;
}

// A site whose periods run from 1e-5 to 1e5 s and whose resistivities reach 3e5 ohm.m: the
// program's picture widens the window's extents (log T -4..4, log rho -3..3) to whole decades
// that hold them (-5..5 and -3..6); the phase chart keeps -180..180.
TEST(CliPlot, TheProgramsPictureHoldsEveryPoint) {
  const testing::TempDir tmp;
  const std::string model = tmp.WriteBytes("far.mod", "300000 100\n100 2000\n3 9999\n");
  const std::string site = tmp.Path("far.edi");
  std::string err;
  ASSERT_EQ(RunCorrect({"synth", model, "--shift-xy", "0.3", "--shift-yx", "2.5", "--freqs",
                        "100000:0.00001:41", "-o", site},
                       err),
            0)
      << err;
  const auto run = [](const std::vector<std::string>& args) { return RunProgram(args); };
  ASSERT_EQ(run({"correct", site, "--model", model, "-o", tmp.Path("far_ss.edi"), "--plot",
                 tmp.Path("far.svg")}),
            0);
  const std::set<std::string> labels = Labels(tmp.ReadBytes("far.svg"));
  for (const char* label : {"-5", "5", "6", "-180", "180"}) {
    EXPECT_TRUE(labels.count(label)) << label;
  }
  EXPECT_FALSE(labels.count("7"));
  EXPECT_FALSE(labels.count("-6"));
  // The bundled site lies within the window's extents: its picture keeps them.
  ASSERT_EQ(run({"correct", testing::SiteEdiPath(), "--points", "13", "--at", "4", "-o",
                 tmp.Path("site_ss.edi"), "--plot", tmp.Path("site.svg")}),
            0);
  const std::set<std::string> kept = Labels(tmp.ReadBytes("site.svg"));
  EXPECT_TRUE(kept.count("-4") && kept.count("4") && kept.count("3"));
  EXPECT_FALSE(kept.count("5") || kept.count("-5"));
}

// The plotting module's Qt application takes the user's locale for the process: under a locale
// with a decimal comma the report and the corrected files are still the same, byte for byte,
// with pictures and without (they once read "0,29904" after the first picture).
TEST(CliPlot, PicturesLeaveTheNumbersAsTheyAre) {
  const testing::TempDir tmp;
  const std::string locales = testing::GermanLocalePath();
  ASSERT_FALSE(locales.empty());
  const std::vector<std::string> german = {"LOCPATH=" + locales,
                                           std::string("LC_ALL=") + testing::kGermanLocale,
                                           "SOURCE_DATE_EPOCH=1800000000"};
  std::vector<std::string> sites;
  for (const char* name : {"a", "b"}) {
    fs::copy_file(testing::SiteEdiPath(), tmp.Path(std::string(name) + ".edi"));
    fs::copy_file(testing::SiteModelPath(), tmp.Path(std::string(name) + ".mod"));
    sites.push_back(tmp.Path(std::string(name) + ".edi"));
  }
  const auto correct = [&](const std::string& out, bool plot) {
    std::vector<std::string> args = {"correct",     sites[0],   sites[1],
                                     "--method",    "scalar",   "-d",
                                     tmp.Path(out), "--report", tmp.Path(out + ".csv")};
    if (plot) args.insert(args.end(), {"--plot", "x.png"});
    return RunProgram(args, german);
  };
  ASSERT_EQ(correct("plain", false), 0);
  ASSERT_EQ(correct("plot", true), 0);
  ASSERT_TRUE(fs::exists(tmp.Path("plot/b.png")));
  const std::string report = tmp.ReadBytes("plain.csv");
  EXPECT_NE(report.find(",0.29"), std::string::npos) << report;  // s_xy of the bundled site
  EXPECT_EQ(tmp.ReadBytes("plot.csv"), report);
  for (const char* name : {"a.edi", "b.edi"}) {
    EXPECT_EQ(tmp.ReadBytes(std::string("plot/") + name),
              tmp.ReadBytes(std::string("plain/") + name))
        << name;
  }
}

// The survey's factors, and a map once the sites' heads give LAT and LONG.
TEST(CliPlot, WritesTheSurveyPlot) {
  const testing::TempDir tmp;
  const std::string site = testing::ReadFileBytes(testing::SiteEdiPath());
  std::vector<std::string> args = {"correct",       "--model",       testing::SiteModelPath(), "-d",
                                   tmp.Path("out"), "--survey-plot", tmp.Path("survey.png")};
  for (int i = 0; i < 3; ++i) {
    std::string text = site;
    text.replace(
        text.find(">HEAD"), 5,
        ">HEAD\n  LAT=-22:2" + std::to_string(i) + ":00\n  LONG=139.1" + std::to_string(i));
    args.push_back(tmp.WriteBytes("s" + std::to_string(i) + ".edi", text));
  }
  std::string err;
  ASSERT_EQ(RunCorrect(args, err), 0) << err;
  QImage image;
  ASSERT_TRUE(image.load(QString::fromStdString(tmp.Path("survey.png"))));
  EXPECT_EQ(image.size(), QSize(1180, 460));  // factors and map

  // Without coordinates: the factors alone, as SVG.
  std::string bare = site;
  bare.erase(bare.find("   LAT="), bare.find("   ELEV") - bare.find("   LAT="));
  args = {"correct",
          tmp.WriteBytes("bare.edi", bare),
          "--model",
          testing::SiteModelPath(),
          "--method",
          "scalar",
          "-d",
          tmp.Path("out2"),
          "--survey-plot",
          tmp.Path("survey.svg")};
  ASSERT_EQ(RunCorrect(args, err), 0) << err;
  const std::string svg = testing::ReadFileBytes(tmp.Path("survey.svg"));
  EXPECT_NE(svg.find("<title>Static shift factors of a survey</title>"), std::string::npos);
  EXPECT_NE(svg.find("viewBox=\"0 0 760 460\""), std::string::npos);
  EXPECT_EQ(
      RunCorrect({"correct", testing::SiteEdiPath(), "--survey-plot", tmp.Path("x.gif")}, err), 2);
}

// phase-tensor --plot: the ellipses filled by their skew, as PNG and SVG.
TEST(CliPlot, WritesThePhaseTensorPicture) {
  const testing::TempDir tmp;
  // Rows of a 3D earth whose skew changes sign: Zxx turns from +0.6i to -0.6i.
  std::vector<testing::EdiRow> rows;
  for (int i = 0; i < 9; ++i) {
    testing::EdiRow r;
    r.freq = 1000 * std::pow(10.0, -0.5 * i);
    const double zxx = 0.6 - 0.15 * i;
    const double z[12] = {0.1, zxx, 1e-4, 1, 1, 1e-4, -1, -0.8, 1e-4, 0.05, 0.1, 1e-4};
    std::copy(z, z + 12, r.z);
    rows.push_back(r);
  }
  const std::string edi = tmp.Path("skew.edi");
  testing::WriteFileLines(edi, testing::EdiLines(rows));
  std::ostringstream out, errors;
  CliEnv env{out, errors, {}, false};
  env.phase_tensor_plot = [](const PhaseTensorPicture& picture, PictureFormat format,
                             std::string& bytes) {
    return RenderPhaseTensorPlot(picture, format, bytes);
  };
  ASSERT_EQ(RunCli({"phase-tensor", edi, "--plot", tmp.Path("pt.png")}, env), 0) << errors.str();
  QImage image;
  ASSERT_TRUE(image.load(QString::fromStdString(tmp.Path("pt.png"))));
  EXPECT_EQ(image.size(), QSize(1000, 720));
  // Fills of both signs in the band of the ellipses.
  int red = 0, blue = 0;
  for (int y = 48; y < 188; ++y) {
    for (int x = 78; x < 890; ++x) {
      const QColor c = image.pixelColor(x, y);
      red += c.red() > 200 && c.green() < 120 && c.blue() < 120;
      blue += c.blue() > 200 && c.red() < 120 && c.green() < 160;
    }
  }
  EXPECT_GT(red, 200);
  EXPECT_GT(blue, 200);
  ASSERT_EQ(RunCli({"phase-tensor", edi, "--plot", tmp.Path("pt.svg")}, env), 0) << errors.str();
  const std::string svg = testing::ReadFileBytes(tmp.Path("pt.svg"));
  EXPECT_NE(svg.find("<title>The phase tensor of a sounding</title>"), std::string::npos);
  // An existing picture is kept without --force.
  EXPECT_EQ(RunCli({"phase-tensor", edi, "--plot", tmp.Path("pt.svg")}, env), 1);
}

}  // namespace
}  // namespace ss
