// Series drawn as Qt's raster engine draws them without antialiasing: one-pixel lines between
// the points, and the marker images centred on them.
#include "plot/plot_raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "io/png_writer.h"
#include "io/safe_write.h"
#include "plot/plot_style.h"

namespace ss {

PlotRaster::PlotRaster(const PlotLayers& layers) : layers_(layers) {
  const auto width = static_cast<std::size_t>(std::max(layers.width, 0));
  const auto height = static_cast<std::size_t>(std::max(layers.height, 0));
  strokes_.resize(height);
  for (auto& row : rows_) row.resize(3 * width);
  black_.assign(3 * width, 0);
  // The layers' rows are used where they lie, in the program's file (unsigned char may read them).
  const std::size_t words = PlotLayers::RowWords(layers.width);
  layer_rows_.assign(height, black_.data());
  for (std::size_t y = 0; y < height && layers.rows != nullptr && layers.row_index != nullptr;
       ++y) {
    const std::size_t k = layers.row_index[y];
    if (k < layers.row_count) {
      layer_rows_[y] = reinterpret_cast<const std::uint8_t*>(layers.rows + k * words);
    }
  }
}

void PlotRaster::Put(int x, int y, std::uint32_t argb, const Clip& clip) {
  if (x < clip.left || x >= clip.right || y < clip.top || y >= clip.bottom) return;
  strokes_[static_cast<std::size_t>(y)].push_back({x, argb});
}

void PlotRaster::Line(double x0, double y0, double x1, double y1, Rgb c, const Clip& clip) {
  // Clipped to the area first (Liang-Barsky), so that far-off points cost nothing.
  const double dx = x1 - x0, dy = y1 - y0;
  double t0 = 0, t1 = 1;
  const double edges[4][2] = {{-dx, x0 - (clip.left - 1)},
                              {dx, clip.right - x0},
                              {-dy, y0 - (clip.top - 1)},
                              {dy, clip.bottom - y0}};
  for (const auto& [p, q] : edges) {
    if (p == 0) {
      if (q < 0) return;
      continue;
    }
    const double t = q / p;
    if (p < 0) {
      t0 = std::max(t0, t);
    } else {
      t1 = std::min(t1, t);
    }
    if (t0 > t1) return;
  }
  const double xa = x0 + t0 * dx, ya = y0 + t0 * dy, xb = x0 + t1 * dx, yb = y0 + t1 * dy;
  const std::uint32_t argb = 0xFF000000U | static_cast<std::uint32_t>(c.r) << 16 |
                             static_cast<std::uint32_t>(c.g) << 8 | c.b;
  // Along the longer direction, one pixel at each pixel centre between the ends, at the line's
  // height there.
  if (std::fabs(dx) >= std::fabs(dy)) {
    if (dx == 0) {
      Put(static_cast<int>(std::floor(xa)), static_cast<int>(std::floor(ya)), argb, clip);
      return;
    }
    const double slope = dy / dx;
    const int from = static_cast<int>(std::ceil(std::min(xa, xb) - 0.5));
    const int to = static_cast<int>(std::floor(std::max(xa, xb) - 0.5));
    for (int x = from; x <= to; ++x) {
      Put(x, static_cast<int>(std::floor(y0 + (x + 0.5 - x0) * slope)), argb, clip);
    }
  } else {
    const double slope = dx / dy;
    const int from = static_cast<int>(std::ceil(std::min(ya, yb) - 0.5));
    const int to = static_cast<int>(std::floor(std::max(ya, yb) - 0.5));
    for (int y = from; y <= to; ++y) {
      Put(static_cast<int>(std::floor(x0 + (y + 0.5 - y0) * slope)), y, argb, clip);
    }
  }
}

void PlotRaster::Marker(double x, double y, const PlotLayers::Marker& m, const Clip& clip) {
  const int left = static_cast<int>(std::lround(x - m.size / 2.0));
  const int top = static_cast<int>(std::lround(y - m.size / 2.0));
  for (int j = 0; j < m.size; ++j) {
    for (int i = 0; i < m.size; ++i) {
      const std::uint32_t argb = m.argb[static_cast<std::size_t>(j) * m.size + i];
      if ((argb >> 24) != 0) Put(left + i, top + j, argb, clip);
    }
  }
}

void PlotRaster::Draw(const PlotSeries& series) {
  for (auto& row : strokes_) row.clear();
  for (int i = 0; i < kSeriesCount; ++i) {
    const SeriesStyle& style = kSeriesStyles[static_cast<std::size_t>(i)];
    const ChartStyle& chart = style.chart == 1 ? kChart1Style : kChart2Style;
    const PlotLayers::Area& a = layers_.areas[static_cast<std::size_t>(style.chart - 1)];
    // The pixels whose centres lie inside the plot area: its frame, on its edges, stays.
    const Clip clip{std::max(0, static_cast<int>(std::floor(a.left - 0.5)) + 1),
                    std::max(0, static_cast<int>(std::floor(a.top - 0.5)) + 1),
                    std::min(width(), static_cast<int>(std::ceil(a.left + a.width - 0.5))),
                    std::min(height(), static_cast<int>(std::ceil(a.top + a.height - 0.5)))};
    const double kx = a.width / (chart.xmax - chart.xmin);
    const double ky = a.height / (chart.ymax - chart.ymin);
    // Points far off the picture (a series holds finite points only, but their pixels may
    // overflow) are brought within a million pixels of it: the lines towards them leave the plot
    // area at very nearly the same place, and their arithmetic stays finite.
    auto near = [](double v) { return std::clamp(v, -1e6, 1e6); };
    std::vector<std::pair<double, double>> at;
    for (const ChartPoint& p : series.at(i).points()) {
      at.emplace_back(near(a.left + (p.x - chart.xmin) * kx),
                      near(a.top + (chart.ymax - p.y) * ky));
    }
    if (style.lines) {
      for (std::size_t k = 1; k < at.size(); ++k) {
        Line(at[k - 1].first, at[k - 1].second, at[k].first, at[k].second, style.color, clip);
      }
    }
    const PlotLayers::Marker& m = layers_.markers[static_cast<std::size_t>(i)];
    if (m.size > 0) {
      for (const auto& [x, y] : at) {
        if (x > clip.left - m.size && x < clip.right + m.size && y > clip.top - m.size &&
            y < clip.bottom + m.size) {
          Marker(x, y, m, clip);
        }
      }
    }
  }
}

const std::uint8_t* PlotRaster::Row(int y) {
  const auto at = static_cast<std::size_t>(y);
  const std::size_t row_bytes = rows_[0].size();
  const std::uint8_t* layers = layer_rows_[at];
  if (strokes_[at].empty()) return layers;
  std::vector<std::uint8_t>& row = rows_[at & 1];
  std::memcpy(row.data(), layers, row_bytes);
  for (const Stroke& s : strokes_[at]) {
    std::uint8_t* q = row.data() + 3 * static_cast<std::size_t>(s.x);
    const std::uint32_t alpha = s.argb >> 24;
    for (int k = 0; k < 3; ++k) {
      const std::uint32_t src = (s.argb >> (16 - 8 * k)) & 0xFFU;  // premultiplied
      q[k] = static_cast<std::uint8_t>(src + (q[k] * (255 - alpha) + 127) / 255);
    }
  }
  return row.data();
}

std::string PlotRaster::WritePng(const PlotSeries& series, const std::string& path) {
  Draw(series);
  // The rows without strokes are the layers': their code is kept from the pictures before.
  const std::string& png = encoder_.Encode(width(), height(), [this](int y) {
    return PngEncoder::Row{Row(y), strokes_[static_cast<std::size_t>(y)].empty()};
  });
  if (auto error = WriteBytes(path, png)) {
    return "Cannot write the picture \"" + path + "\": " + *error;
  }
  return "";
}

}  // namespace ss
