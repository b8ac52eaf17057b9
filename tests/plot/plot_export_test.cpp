// The plot export, run without any Qt application of the caller's: it makes its own.
#include "plot/plot_export.h"
#include "app/plot_style.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>

#include "common/temp_dir.h"

namespace ss {
namespace {

using testing::TempDir;

FormState WithPoints() {
  FormState state;
  for (int i = -3; i <= 3; ++i) {
    state.series[SeriesId::kRhoXY].Add(i, 0.3 * i, "", colors::kBlue);
    state.series[SeriesId::kAdjPhsYX].Add(i, 20.0 * i, "", colors::kRed);
  }
  return state;
}

TEST(WritePlotImage, WritesAPngOfThePanelsSize) {
  ASSERT_EQ(QCoreApplication::instance(), nullptr);
  const TempDir tmp;
  const std::string path = tmp.Path("plots.png");
  ASSERT_EQ(WritePlotImage(WithPoints(), path), "");
  QImage image;
  ASSERT_TRUE(image.load(QString::fromStdString(path)));
  EXPECT_EQ(image.size(), QSize(kPlotImageWidth, kPlotImageHeight));
  // Money green around the charts, the cream plot area of Chart1 in the middle of it, the white
  // one of Chart2 to its right, and blue xy markers somewhere.
  EXPECT_EQ(image.pixelColor(1, 1), QColor(192, 220, 192));
  EXPECT_EQ(image.pixelColor(kPlotImageWidth - 2, kPlotImageHeight - 2), QColor(192, 220, 192));
  EXPECT_EQ(image.pixelColor(300, 150), QColor(255, 251, 240));
  EXPECT_EQ(image.pixelColor(744 + 160, 100), QColor(255, 255, 255));
  int blue = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < 744; ++x) blue += image.pixelColor(x, y) == QColor(0, 0, 255);
  EXPECT_GE(blue, 7 * 4);
  // The application made for the call is gone again.
  EXPECT_EQ(QCoreApplication::instance(), nullptr);
}

TEST(WritePlotImage, WritesAnSvgWithTheTitles) {
  const TempDir tmp;
  const std::string path = tmp.Path("plots.svg");
  ASSERT_EQ(WritePlotImage(WithPoints(), path), "");
  const std::string svg = tmp.ReadBytes("plots.svg");
  EXPECT_NE(svg.find("<svg"), std::string::npos);
  EXPECT_NE(svg.find("Phase vs T"), std::string::npos);
  EXPECT_NE(svg.find("log(T, second)"), std::string::npos);
}

TEST(WritePlotImage, ReportsWhatCannotBeWritten) {
  const FormState state;
  const TempDir tmp;
  for (const std::string& path :
       {tmp.Path("no-such-dir/plots.png"), tmp.Path("no-such-dir/plots.svg")}) {
    const std::string error = WritePlotImage(state, path);
    EXPECT_NE(error.find(path), std::string::npos) << error;
  }
  EXPECT_NE(WritePlotImage(state, tmp.Path("plots.bmp")), "");
  EXPECT_EQ(WritePlotImage(state, tmp.Path("PLOTS.PNG")), "");
}

}  // namespace
}  // namespace ss
