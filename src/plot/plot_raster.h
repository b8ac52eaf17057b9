// The window's two charts with a state's series, drawn without Qt on the layers Qt drew when the
// program was built: the command line's PNG pictures, at a fraction of a millisecond each.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/series.h"
#include "io/png_writer.h"
#include "plot/plot_layers.h"

namespace ss {

class PlotRaster {
 public:
  explicit PlotRaster(const PlotLayers& layers);

  // Draws the series on the layers, each chart's in the order the window draws them: a series'
  // line, then its markers, clipped to its chart's plot area.
  void Draw(const PlotSeries& series);
  int width() const { return layers_.width; }
  int height() const { return layers_.height; }
  // Row y of the picture last drawn: width pixels, 3 bytes (R, G, B) each. Asked for in turn,
  // from the top, a row stays as it is until the row two below it is asked for, or the next Draw.
  const std::uint8_t* Row(int y);

  // Draws the series and writes the picture to path as a PNG file; "" or a message.
  std::string WritePng(const PlotSeries& series, const std::string& path);

 private:
  struct Clip {
    int left, top, right, bottom;  // the pixels drawn: left <= x < right, top <= y < bottom
  };
  // What the series do to a pixel, in the order drawn: a colour put, or an image pixel laid over.
  struct Stroke {
    int x;
    std::uint32_t argb;  // 0xAARRGGBB, premultiplied; alpha 255 puts the colour
  };
  void Put(int x, int y, std::uint32_t argb, const Clip& clip);
  void Line(double x0, double y0, double x1, double y1, Rgb c, const Clip& clip);
  void Marker(double x, double y, const PlotLayers::Marker& m, const Clip& clip);

  const PlotLayers& layers_;
  std::vector<const std::uint8_t*> layer_rows_;  // each row of the layers
  std::vector<std::uint8_t> black_;              // for a row the layers lack
  std::vector<std::vector<Stroke>> strokes_;     // per row, the strokes of the last picture
  std::vector<std::uint8_t> rows_[2];            // rows with strokes; two, so the one before stays
  PngEncoder encoder_;
};

}  // namespace ss
