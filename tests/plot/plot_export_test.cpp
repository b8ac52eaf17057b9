// The plot export, run without any Qt application of the caller's: it makes its own.
#include "plot/plot_export.h"
#include "plot/plot_style.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>

#include <random>

#include "common/temp_dir.h"
#include "plot/picture.h"
#include "plot/scoped_application.h"

namespace ss {
namespace {

using testing::TempDir;

PlotSeries WithPoints() {
  PlotSeries series;
  for (int i = -3; i <= 3; ++i) {
    series[SeriesId::kRhoXY].Add(i, 0.3 * i, "", colors::kBlue);
    series[SeriesId::kAdjPhsYX].Add(i, 20.0 * i, "", colors::kRed);
  }
  return series;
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

// The PNG encoder: what the C library's decoder reads back is every pixel as drawn, for flat
// areas, lines, gradients and noise, and for two sizes one after the other.
TEST(SavePicture, APngReadsBackPixelForPixel) {
  const TempDir tmp;
  std::mt19937 random(3);
  for (const QSize size : {QSize(1008, 604), QSize(37, 5)}) {
    QImage drawn;
    const std::string path = tmp.Path("picture.png");
    ASSERT_EQ(SavePicture(path, size, QColor(192, 220, 192), "t",
                          [&](QPainter& painter) {
                            painter.setPen(QColor(255, 0, 0));
                            painter.drawLine(0, 0, size.width(), size.height());
                            for (int y = 0; y < size.height(); y += 3) {
                              for (int x = y % 7; x < size.width(); x += 11) {
                                painter.setPen(QColor::fromRgb(random() & 0xffffff));
                                painter.drawPoint(x, y);
                              }
                            }
                            QLinearGradient gradient(0, 0, size.width(), 0);
                            gradient.setColorAt(0, Qt::black);
                            gradient.setColorAt(1, Qt::white);
                            painter.fillRect(0, 0, size.width() / 2, 3, gradient);
                            drawn = painter.device() ? static_cast<QImage&>(*painter.device())
                                                     : QImage();
                          }),
              "");
    drawn = drawn.copy();
    QImage read;
    ASSERT_TRUE(read.load(QString::fromStdString(path), "PNG"));
    ASSERT_EQ(read.size(), size);
    const QImage expected = drawn.convertToFormat(QImage::Format_RGB32);
    const QImage got = read.convertToFormat(QImage::Format_RGB32);
    int differing = 0;
    for (int y = 0; y < size.height(); ++y)
      for (int x = 0; x < size.width(); ++x) differing += expected.pixel(x, y) != got.pixel(x, y);
    EXPECT_EQ(differing, 0) << size.width() << "x" << size.height();
  }
}

// One writer for a batch: each picture shows its own state, not the one drawn before it (the
// states' series have the same revisions).
TEST(PlotImageWriter, EachPictureShowsItsOwnState) {
  const ScopedApplication application;
  PlotImageWriter writer;
  const TempDir tmp;
  const PlotSeries empty;
  ASSERT_EQ(writer.Write(WithPoints(), tmp.Path("a.png")), "");
  ASSERT_EQ(writer.Write(empty, tmp.Path("b.png")), "");
  ASSERT_EQ(writer.Write(WithPoints(), tmp.Path("c.png")), "");
  ASSERT_EQ(WritePlotImage(empty, tmp.Path("fresh.png")), "");
  QImage a, b, c, fresh;
  ASSERT_TRUE(fresh.load(QString::fromStdString(tmp.Path("fresh.png"))));
  ASSERT_TRUE(a.load(QString::fromStdString(tmp.Path("a.png"))));
  ASSERT_TRUE(b.load(QString::fromStdString(tmp.Path("b.png"))));
  ASSERT_TRUE(c.load(QString::fromStdString(tmp.Path("c.png"))));
  const auto blue = [](const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < 744; ++x) n += image.pixelColor(x, y) == QColor(0, 0, 255);
    return n;
  };
  EXPECT_GE(blue(a), 7 * 4 + blue(b));
  EXPECT_EQ(b, fresh);
  EXPECT_EQ(a, c);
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
  const PlotSeries state;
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
