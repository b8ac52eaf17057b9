// What the command line's PNG pictures are drawn on: the window's two charts without their
// series (backgrounds, titles, axes, grid and frames), where their plot areas lie, and the marker
// image of each series. Qt draws them when the program is built (staticshift-plot-layers), so
// that a picture needs no Qt when the program runs. The rows are compiled in as they are, so a
// picture decodes nothing and its first one maps them from the program's file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/series.h"

namespace ss {

struct PlotLayers {
  // The 8-byte words a row of width pixels takes in rows.
  static constexpr std::size_t RowWords(int width) {
    return (3 * static_cast<std::size_t>(width > 0 ? width : 0) + 7) / 8;
  }

  int width = 0, height = 0;
  // The picture's rows, each width pixels of 3 bytes (R, G, B), padded to whole 8-byte words:
  // row y is the row_index[y]-th of rows. A row like the one above it is kept once.
  const std::uint64_t* rows = nullptr;
  std::size_t row_count = 0;
  const std::uint16_t* row_index = nullptr;
  // A chart's plot area in the picture, in pixels (Chart1, then Chart2).
  struct Area {
    double left, top, width, height;
  };
  std::array<Area, 2> areas{};
  // A series' marker: size x size pixels of premultiplied 0xAARRGGBB, row after row; size 0 for
  // a series drawn without markers.
  struct Marker {
    int size;
    const std::uint32_t* argb;
  };
  std::array<Marker, kSeriesCount> markers{};
};

// The layers of this build; nullptr when it was built without Qt.
const PlotLayers* BuiltPlotLayers();

}  // namespace ss
