// The command line's PNG pictures, drawn without Qt on the layers of this build, against the same
// charts drawn by Qt Charts.
#include "plot/plot_raster.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/state_helpers.h"
#include "common/temp_dir.h"
#include "plot/plot_export.h"
#include "plot/plot_style.h"
#include "plot/scoped_application.h"

namespace ss {
namespace {

QImage FromRaster(PlotRaster& raster) {
  QImage image(raster.width(), raster.height(), QImage::Format_RGB32);
  for (int y = 0; y < raster.height(); ++y) {
    const std::uint8_t* p = raster.Row(y);
    for (int x = 0; x < raster.width(); ++x)
      image.setPixel(x, y, qRgb(p[3 * x], p[3 * x + 1], p[3 * x + 2]));
  }
  return image;
}

// Pixels that differ, and those of them with no pixel of the same colour within one pixel in the
// other picture (a curve drawn elsewhere, not a step of a line placed differently).
struct Difference {
  int differing = 0, misplaced = 0;
};

Difference Compare(const QImage& a, const QImage& b) {
  Difference d;
  auto near = [](const QImage& image, int x, int y, QRgb colour) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int u = x + dx, v = y + dy;
        if (u >= 0 && v >= 0 && u < image.width() && v < image.height() &&
            image.pixel(u, v) == colour)
          return true;
      }
    return false;
  };
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      if (a.pixel(x, y) == b.pixel(x, y)) continue;
      ++d.differing;
      d.misplaced += !near(b, x, y, a.pixel(x, y)) || !near(a, x, y, b.pixel(x, y));
    }
  return d;
}

TEST(PlotRaster, DrawsTheChartsAsQtDoes) {
  const PlotLayers* layers = BuiltPlotLayers();
  ASSERT_NE(layers, nullptr);
  ASSERT_EQ(layers->width, kPlotImageWidth);
  ASSERT_EQ(layers->height, kPlotImageHeight);
  const ScopedApplication application;
  PlotImageWriter writer;
  PlotRaster raster(*layers);
  FormState state;
  ASSERT_EQ(testing::OpenAndAdjust(state, testing::SiteEdiPath(), testing::SiteModelPath(), 13, 4),
            "");
  // Points beyond the charts' extents too: clipped as Qt clips them.
  state.series[SeriesId::kAdjRhoXY].Add(3.5, 7, "", colors::kBlue);
  state.series[SeriesId::kAdjRhoXY].Add(3.9, -1e300, "", colors::kBlue);
  state.series[SeriesId::kPhsXY].Add(-4, 180, "", colors::kBlue);
  const PlotSeries none;
  for (const PlotSeries* series : {&none, static_cast<const PlotSeries*>(&state.series)}) {
    const QImage qt = writer.Render(*series);
    raster.Draw(*series);
    const QImage ours = FromRaster(raster);
    if (const char* dump = std::getenv("STATICSHIFT_DUMP_PLOTS")) {
      qt.save(QString::fromLocal8Bit(dump) + "/qt.png");
      ours.save(QString::fromLocal8Bit(dump) + "/raster.png");
    }
    const Difference d = Compare(qt, ours);
    // Of the 608,832 pixels, a few hundred differ: where a line steps or a marker lands when the
    // point lies on a pixel's edge. Nearly all of them match a pixel beside them.
    EXPECT_LE(d.differing, 1000) << d.misplaced;
    EXPECT_LE(d.misplaced, 200) << d.differing;
  }
}

// A batch of pictures: the rows kept from one picture to the next give every file exactly the
// picture drawn, whichever came before it.
TEST(PlotRaster, EveryFileHoldsItsOwnPicture) {
  const PlotLayers* layers = BuiltPlotLayers();
  ASSERT_NE(layers, nullptr);
  PlotRaster raster(*layers);
  FormState state;
  ASSERT_EQ(testing::OpenAndAdjust(state, testing::SiteEdiPath(), testing::SiteModelPath(), 13, 4),
            "");
  const PlotSeries none;
  const testing::TempDir tmp;
  const std::vector<const PlotSeries*> order = {&none, &state.series, &none, &state.series,
                                                &state.series};
  for (std::size_t i = 0; i < order.size(); ++i) {
    ASSERT_EQ(raster.WritePng(*order[i], tmp.Path(std::to_string(i) + ".png")), "");
  }
  for (std::size_t i = 0; i < order.size(); ++i) {
    SCOPED_TRACE(i);
    QImage file;
    ASSERT_TRUE(file.load(QString::fromStdString(tmp.Path(std::to_string(i) + ".png"))));
    raster.Draw(*order[i]);
    EXPECT_EQ(file.convertToFormat(QImage::Format_RGB32), FromRaster(raster));
  }
  EXPECT_NE(raster.WritePng(none, tmp.Path("no-such-folder/x.png")), "");
}

}  // namespace
}  // namespace ss
