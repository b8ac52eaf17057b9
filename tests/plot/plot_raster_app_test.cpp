// The command line's PNG pictures without Qt, on small layers made here: where lines and markers
// land, what the plot area's clip keeps out, and points far off or not numbers.
#include "plot/plot_raster.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <vector>

#include "common/temp_dir.h"
#include "plot/plot_style.h"

namespace ss {
namespace {

constexpr int kWidth = 40, kHeight = 20;
constexpr std::array<std::uint8_t, 3> kLayer = {10, 20, 30};

// One row of the layers' colour for every row; Chart1's plot area spans x 5 to 29 and y 2 to 14
// (one pixel per third of a decade across, two down), Chart2's x 31 to 39. Only the measured xy
// resistivity has a marker: a plus of five blue pixels.
struct SmallLayers {
  std::vector<std::uint64_t> words;
  std::vector<std::uint16_t> index = std::vector<std::uint16_t>(kHeight, 0);
  std::array<std::uint32_t, 9> plus = {0, 0xFF0000FFU, 0, 0xFF0000FFU, 0xFF0000FFU, 0xFF0000FFU,
                                       0, 0xFF0000FFU, 0};
  PlotLayers layers;

  SmallLayers() {
    std::vector<std::uint8_t> row(8 * PlotLayers::RowWords(kWidth));
    for (int x = 0; x < kWidth; ++x)
      for (int k = 0; k < 3; ++k) row[3 * static_cast<std::size_t>(x) + k] = kLayer[k];
    words.resize(PlotLayers::RowWords(kWidth));
    std::memcpy(words.data(), row.data(), row.size());
    layers.width = kWidth;
    layers.height = kHeight;
    layers.rows = words.data();
    layers.row_count = 1;
    layers.row_index = index.data();
    layers.areas = {{{5, 2, 24, 12}, {31, 2, 8, 12}}};
    for (auto& m : layers.markers) m = {0, nullptr};
    layers.markers[static_cast<std::size_t>(SeriesId::kRhoXY)] = {3, plus.data()};
  }
};

std::array<std::uint8_t, 3> Pixel(PlotRaster& raster, int x, int y) {
  const std::uint8_t* p = raster.Row(y) + 3 * x;
  return {p[0], p[1], p[2]};
}

// The pixels that are not the layers' colour, as (x, y).
std::vector<std::pair<int, int>> Drawn(PlotRaster& raster) {
  std::vector<std::pair<int, int>> drawn;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (Pixel(raster, x, y) != kLayer) drawn.emplace_back(x, y);
  return drawn;
}

TEST(PlotRaster, LinesAndMarkersLandWhereTheChartPutsThem) {
  const SmallLayers small;
  PlotRaster raster(small.layers);
  PlotSeries series;
  raster.Draw(series);
  EXPECT_TRUE(Drawn(raster).empty());

  // A corrected curve across the whole chart at log rho 0 (y 8): clipped to the plot area.
  series[SeriesId::kAdjRhoXY].Add(-5, 0, "", colors::kBlue);
  series[SeriesId::kAdjRhoXY].Add(5, 0, "", colors::kBlue);
  raster.Draw(series);
  std::vector<std::pair<int, int>> line;
  for (int x = 5; x < 29; ++x) line.emplace_back(x, 8);
  EXPECT_EQ(Drawn(raster), line);
  EXPECT_EQ(Pixel(raster, 5, 8), (std::array<std::uint8_t, 3>{0, 0, 255}));

  // A measured point at (0, 0): the marker centred on pixel (17, 8).
  series[SeriesId::kAdjRhoXY].Clear();
  series[SeriesId::kRhoXY].Add(0, 0, "", colors::kBlue);
  raster.Draw(series);
  EXPECT_EQ(Drawn(raster),
            (std::vector<std::pair<int, int>>{{17, 7}, {16, 8}, {17, 8}, {18, 8}, {17, 9}}));

  // On the plot area's top left corner, pixel (5, 2): only the centre and the two arms inside.
  series[SeriesId::kRhoXY].Clear();
  series[SeriesId::kRhoXY].Add(-4, 3, "", colors::kBlue);
  raster.Draw(series);
  EXPECT_EQ(Drawn(raster), (std::vector<std::pair<int, int>>{{5, 2}, {6, 2}, {5, 3}}));
}

TEST(PlotRaster, PointsFarOffStayOutOfTheRest) {
  const SmallLayers small;
  PlotRaster raster(small.layers);
  PlotSeries series;
  // (A series holds finite points only: it refuses the others.)
  for (const auto& [x, y] : std::vector<std::pair<double, double>>{
           {-1e300, 1e300}, {0, 1e300}, {0.5, -1e300}, {1, 0}, {1e300, -1e300}, {1.5e300, 2}}) {
    ASSERT_TRUE(series[SeriesId::kAdjRhoXX].Add(x, y, "", colors::kGreen));
    ASSERT_TRUE(series[SeriesId::kRhoXY].Add(x, y, "", colors::kBlue));
    ASSERT_TRUE(series[SeriesId::kAdjPhsYX].Add(x, y / 2, "", colors::kRed));
  }
  raster.Draw(series);
  const auto drawn = Drawn(raster);
  EXPECT_FALSE(drawn.empty());
  for (const auto& [x, y] : drawn) {
    const bool chart1 = x >= 5 && x < 29, chart2 = x >= 31 && x < 39;
    EXPECT_TRUE((chart1 || chart2) && y >= 2 && y < 14) << x << "," << y;
  }
  // The next picture starts from the layers again.
  raster.Draw(PlotSeries{});
  EXPECT_TRUE(Drawn(raster).empty());
}

TEST(PlotRaster, WritesAPngFileOrSaysWhyNot) {
  const SmallLayers small;
  PlotRaster raster(small.layers);
  const testing::TempDir tmp;
  const std::string path = tmp.Path("plot.png");
  ASSERT_EQ(raster.WritePng(PlotSeries{}, path), "");
  std::ifstream file(path, std::ios::binary);
  std::string head(8, '\0');
  file.read(head.data(), 8);
  EXPECT_EQ(head, std::string("\x89PNG\r\n\x1a\n", 8));
  const std::string missing = tmp.Path("no-such-folder/plot.png");
  EXPECT_EQ(raster.WritePng(PlotSeries{}, missing),
            "Cannot write the picture \"" + missing + "\": No such file or directory");
}

}  // namespace
}  // namespace ss
