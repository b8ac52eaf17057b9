// What the command line's PNG pictures are drawn on: the window's two charts without their
// series (backgrounds, titles, axes, grid and frames), where their plot areas lie, and the marker
// image of each series. Qt draws them when the program is built (staticshift-plot-layers), so
// that a picture needs no Qt when the program runs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/series.h"

namespace ss {

struct PlotLayers {
  int width = 0, height = 0;
  // The picture, run-length coded row after row: each entry is (entry >> 24) pixels, 1 to 255,
  // of the colour entry & 0xFFFFFF (0xRRGGBB).
  const std::uint32_t* runs = nullptr;
  std::size_t run_count = 0;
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
