// The plotting plugin: the charts (and Qt) live in a module of their own, which the
// command-line companion loads only when a picture is asked for, so that every other command
// starts without Qt.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "app/survey.h"
#include "core/series.h"

namespace ss {

// What the module hands out. The module and the program must come from the same build: the
// loader checks the version, the build's identifier and the sizes of the types that cross.
struct PlotPlugin {
  int version;
  const char* build_id;
  std::size_t series_size;
  std::size_t survey_site_size;
  // The window's two charts with the series into a PNG or SVG file; "" or a message.
  std::string (*write_plot)(const PlotSeries& series, const std::string& path);
  // The survey's shift factors into a PNG or SVG file; "" or a message.
  std::string (*write_survey_plot)(const std::vector<SurveySite>& sites, const std::string& path);
  // Ends the module's Qt application (made once, at the first picture); call before exit.
  void (*close)();
};

inline constexpr int kPlotPluginVersion = 1;
// The module's file, looked for in the folder of the running program, and its entry point,
// a function `const PlotPlugin* staticshift_plot_plugin()`.
inline constexpr const char* kPlotPluginFile = "staticshift-plot.so";
inline constexpr const char* kPlotPluginEntry = "staticshift_plot_plugin";

}  // namespace ss
