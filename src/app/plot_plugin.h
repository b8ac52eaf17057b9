// The plotting plugin: the charts (and Qt) live in a module of their own, which the
// command-line companion loads only when a picture is asked for, so that every other command
// starts without Qt.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "app/phase_tensor_picture.h"
#include "app/survey.h"
#include "app/tem_fit.h"
#include "core/series.h"
#include "series/picture_format.h"

namespace ss {

// What the module hands out. The module and the program must come from the same build: the
// loader checks the version, the build's identifier and the sizes of the types that cross.
// Pictures are drawn into memory; the program writes them where they go.
struct PlotPlugin {
  int version;
  const char* build_id;
  std::size_t plot_series_size;
  std::size_t survey_site_size;
  std::size_t tem_fit_picture_size;
  std::size_t phase_tensor_picture_size;
  // The window's two charts with the series into bytes of the format, their extents widened to
  // the whole decades that hold every point (ExtentsHolding); the message that stops it otherwise.
  std::optional<std::string> (*render_plot)(const PlotSeries& series, PictureFormat format,
                                            std::string& bytes);
  // The survey's shift factors into bytes of the format; the message that stops it otherwise.
  std::optional<std::string> (*render_survey_plot)(const std::vector<SurveySite>& sites,
                                                   PictureFormat format, std::string& bytes);
  // A TEM inversion (the transients and their fit, and the model) into bytes of the format; the
  // message that stops it otherwise.
  std::optional<std::string> (*render_tem_plot)(const TemFitPicture& picture, PictureFormat format,
                                                std::string& bytes);
  // A sounding's phase tensors into bytes of the format; the message that stops it otherwise.
  std::optional<std::string> (*render_phase_tensor_plot)(const PhaseTensorPicture& picture,
                                                         PictureFormat format, std::string& bytes);
  // Ends the module's Qt application (made once, at the first picture); call before exit.
  void (*close)();
};

inline constexpr int kPlotPluginVersion = 4;
// The module's file, looked for in the folder of the running program, and its entry point,
// a function `const PlotPlugin* staticshift_plot_plugin()`.
inline constexpr const char* kPlotPluginFile = "staticshift-plot.so";
inline constexpr const char* kPlotPluginEntry = "staticshift_plot_plugin";

}  // namespace ss
