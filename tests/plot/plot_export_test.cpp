// The plot export, run without any Qt application of the caller's: it makes its own.
#include "plot/plot_export.h"
#include "series/plot_style.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>

#include <random>

#include "plot/picture.h"
#include "plot/scoped_application.h"

namespace ss {
namespace {

PlotSeries WithPoints() {
  PlotSeries series;
  for (int i = -3; i <= 3; ++i) {
    series[SeriesId::kRhoXY].Add(i, 0.3 * i, "", colors::kBlue);
    series[SeriesId::kAdjPhsYX].Add(i, 20.0 * i, "", colors::kRed);
  }
  return series;
}

QImage Decoded(const std::string& bytes) {
  QImage image;
  image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()));
  return image.convertToFormat(QImage::Format_RGB32);
}

// Pixels of a colour in the resistivity chart (the left 744 columns).
int CountInChart1(const QImage& image, const QColor& colour) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < 744; ++x) n += image.pixelColor(x, y) == colour;
  return n;
}

TEST(RenderPlot, APngOfThePanelsSize) {
  ASSERT_EQ(QCoreApplication::instance(), nullptr);
  std::string bytes;
  ASSERT_EQ(RenderPlot(WithPoints(), kWindowExtents, PictureFormat::kPng, bytes), std::nullopt);
  ASSERT_EQ(bytes.rfind("\x89PNG\r\n\x1a\n", 0), 0u);
  const QImage image = Decoded(bytes);
  EXPECT_EQ(image.size(), QSize(kPlotImageWidth, kPlotImageHeight));
  // Money green around the charts, the cream plot area of Chart1 in the middle of it, the white
  // one of Chart2 to its right, and blue xy markers somewhere.
  EXPECT_EQ(image.pixelColor(1, 1), QColor(192, 220, 192));
  EXPECT_EQ(image.pixelColor(kPlotImageWidth - 2, kPlotImageHeight - 2), QColor(192, 220, 192));
  EXPECT_EQ(image.pixelColor(300, 150), QColor(255, 251, 240));
  EXPECT_EQ(image.pixelColor(744 + 160, 100), QColor(255, 255, 255));
  EXPECT_GE(CountInChart1(image, QColor(0, 0, 255)), 7 * 4);
  // The application made for the call is gone again.
  EXPECT_EQ(QCoreApplication::instance(), nullptr);
}

// Qt's PNG writer at its fast level: what it writes reads back as every pixel drawn, for flat
// areas, lines, gradients and noise, and for two sizes one after the other.
TEST(DrawPicture, APngReadsBackPixelForPixel) {
  const ScopedApplication application;
  std::mt19937 random(3);
  for (const QSize size : {QSize(1008, 604), QSize(37, 5)}) {
    QImage drawn;
    std::string bytes;
    ASSERT_EQ(DrawPicture(
                  size, QColor(192, 220, 192), "t", PictureFormat::kPng,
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
                    drawn = static_cast<QImage&>(*painter.device());
                  },
                  bytes),
              std::nullopt);
    const QImage expected = drawn.copy().convertToFormat(QImage::Format_RGB32);
    const QImage got = Decoded(bytes);
    ASSERT_EQ(got.size(), size);
    EXPECT_EQ(got, expected) << size.width() << "x" << size.height();
  }
}

// One set of charts for a batch: each picture shows its own series at its own extents, not
// those drawn before it (the series have the same revisions).
TEST(PlotPicture, EachPictureShowsItsOwnSeriesAndExtents) {
  const ScopedApplication application;
  PlotPicture picture;
  PlotSeries far = WithPoints();
  far[SeriesId::kRhoXY].Add(6.5, 4.5, "", colors::kBlue);  // beyond the window's extents
  const PlotSeries empty;
  const QImage a = picture.Image(WithPoints(), kWindowExtents);
  const QImage widened = picture.Image(far, ExtentsHolding(far));
  const QImage b = picture.Image(empty, kWindowExtents);
  const QImage c = picture.Image(WithPoints(), kWindowExtents);
  PlotPicture fresh_picture;
  const QImage fresh = fresh_picture.Image(empty, kWindowExtents);
  EXPECT_GE(CountInChart1(a, QColor(0, 0, 255)), 7 * 4 + CountInChart1(b, QColor(0, 0, 255)));
  EXPECT_NE(widened, a);
  EXPECT_EQ(b, fresh);
  EXPECT_EQ(a, c);
}

// A point beyond the window's extents: its marker is left out there, and drawn in full once the
// extents hold it.
TEST(PlotPicture, WidenedExtentsShowThePointsBeyondTheWindows) {
  const ScopedApplication application;
  PlotPicture picture;
  PlotSeries series;
  series[SeriesId::kRhoXY].Add(5.5, 3.5, "", colors::kBlue);
  const QColor blue(0, 0, 255);  // the foot band's text is blue too
  const int without = CountInChart1(picture.Image(PlotSeries{}, kWindowExtents), blue);
  EXPECT_EQ(CountInChart1(picture.Image(series, kWindowExtents), blue), without);
  const ChartExtents widened = ExtentsHolding(series);
  EXPECT_EQ(widened, (ChartExtents{{-4, 6, 1}, {-3, 4, 1}}));
  // The marker of the xy curve, a 5-pixel disc drawn smooth: at least 4 of its pixels pure blue.
  EXPECT_GE(CountInChart1(picture.Image(series, widened), blue), without + 4);
}

TEST(RenderPlot, SvgWithTheTitlesAndJpeg) {
  std::string svg;
  ASSERT_EQ(RenderPlot(WithPoints(), kWindowExtents, PictureFormat::kSvg, svg), std::nullopt);
  EXPECT_NE(svg.find("<svg"), std::string::npos);
  EXPECT_NE(svg.find("<title>Static shift correction software</title>"), std::string::npos);
  EXPECT_NE(svg.find("Phase vs T"), std::string::npos);
  EXPECT_NE(svg.find("log(T, second)"), std::string::npos);
  std::string jpeg;
  ASSERT_EQ(RenderPlot(WithPoints(), kWindowExtents, PictureFormat::kJpeg, jpeg), std::nullopt);
  ASSERT_EQ(jpeg.rfind("\xFF\xD8\xFF", 0), 0u);
  EXPECT_EQ(Decoded(jpeg).size(), QSize(kPlotImageWidth, kPlotImageHeight));
}

}  // namespace
}  // namespace ss
