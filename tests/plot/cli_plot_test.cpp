// staticshift-cli correct --plot, drawn in process as the plotting module draws: PNG and SVG
// files of the window's charts, one per site in a batch.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <sstream>

#include "cli/cli.h"
#include "common/state_helpers.h"
#include "common/temp_dir.h"
#include "plot/plot_export.h"
#include "plot/survey_plot.h"

namespace ss {
namespace {

namespace fs = std::filesystem;

int RunCorrect(const std::vector<std::string>& args, std::string& err) {
  std::ostringstream out, errors;
  CliEnv env{out, errors,
             [](const PlotSeries& series, PictureFormat format, std::string& bytes) {
               return RenderPlot(series, format, bytes);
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
      RunCorrect({"correct", testing::SiteEdiPath(), "--survey-plot", tmp.Path("x.jpg")}, err), 2);
}

}  // namespace
}  // namespace ss
