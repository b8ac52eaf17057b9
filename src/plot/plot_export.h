// The two charts of the plot panel drawn as one picture, in memory: the window's "Save plot..."
// and the command line's --plot (through the plotting module) both come from here.
#pragma once

#include <QImage>
#include <memory>
#include <optional>
#include <string>

#include "core/series.h"
#include "series/extents.h"
#include "series/picture_format.h"
#include "series/plot_style.h"

namespace ss {

// Chart1 (744 x 604) and, to its right and top-aligned, Chart2 (264 x 368), drawn exactly as the
// window draws them, on money green. The charts are made once and drawn again for each picture;
// needs a QApplication for its whole life.
class PlotPicture {
 public:
  PlotPicture();
  ~PlotPicture();
  PlotPicture(const PlotPicture&) = delete;
  PlotPicture& operator=(const PlotPicture&) = delete;

  // The picture of the series at extents into bytes of format; the message that stops it
  // otherwise.
  std::optional<std::string> Render(const PlotSeries& series, const ChartExtents& extents,
                                    PictureFormat format, std::string& bytes);
  // The same picture as an RGB32 image.
  QImage Image(const PlotSeries& series, const ChartExtents& extents);

 private:
  // The charts made (once) and showing the series at extents.
  void Show(const PlotSeries& series, const ChartExtents& extents);
  struct Charts;
  std::unique_ptr<Charts> charts_;
};

// One picture with charts of its own. Works without a display: when no Qt application exists it
// makes one on the offscreen platform for the time of the call.
std::optional<std::string> RenderPlot(const PlotSeries& series, const ChartExtents& extents,
                                      PictureFormat format, std::string& bytes);

// The size in pixels of that picture.
inline constexpr int kPlotImageWidth = kChart1Style.place.width + kChart2Style.place.width;
inline constexpr int kPlotImageHeight = kChart1Style.place.height;

}  // namespace ss
