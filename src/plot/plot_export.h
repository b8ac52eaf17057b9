// The two charts of the plot panel saved as one picture, for the command-line companion.
#pragma once

#include <QImage>
#include <QRectF>
#include <array>
#include <memory>
#include <string>

#include "core/series.h"
#include "plot/plot_style.h"

namespace ss {

// Draws Chart1 (744 x 604) and, to its right and top-aligned, Chart2 (264 x 368) with the series
// exactly as the window draws them, on money green, into a PNG (path ending in ".png") or an SVG
// (".svg") file. Returns "" on success, else a message. Works without a display: when no Qt
// application exists it makes one on the offscreen platform for the time of the call.
std::string WritePlotImage(const PlotSeries& series, const std::string& path);

// The same for many pictures: the charts are made once and drawn again for each. Needs a
// QApplication for its whole life.
class PlotImageWriter {
 public:
  PlotImageWriter();
  ~PlotImageWriter();
  PlotImageWriter(const PlotImageWriter&) = delete;
  PlotImageWriter& operator=(const PlotImageWriter&) = delete;
  std::string Write(const PlotSeries& series, const std::string& path);
  // The picture of the series as an RGB32 image, and where the two plot areas lie in it.
  QImage Render(const PlotSeries& series, std::array<QRectF, 2>* plot_areas = nullptr);

 private:
  // The charts made (once) and showing the series.
  void Show(const PlotSeries& series);
  struct Charts;
  std::unique_ptr<Charts> charts_;
};

// The size in pixels of that picture.
inline constexpr int kPlotImageWidth = kChart1Style.place.width + kChart2Style.place.width;
inline constexpr int kPlotImageHeight = kChart1Style.place.height;

}  // namespace ss
