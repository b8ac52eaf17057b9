// Loads the plotting module when the first picture is asked for.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/form_state.h"
#include "app/survey.h"
#include "plot/plot_plugin.h"
#include "plot/plot_raster.h"

namespace ss {

class PlotLoader {
 public:
  PlotLoader() = default;
  // Ends the module's Qt application, if one was made.
  ~PlotLoader();
  PlotLoader(const PlotLoader&) = delete;
  PlotLoader& operator=(const PlotLoader&) = delete;

  // Each loads the module at its first call; "" or a message. A PNG plot needs no module: it is
  // drawn without Qt on the layers of this build (BuiltPlotLayers()).
  std::string WritePlot(const PlotSeries& series, const std::string& path);
  std::string WriteSurveyPlot(const std::vector<SurveySite>& sites, const std::string& path);

  // The module's file: kPlotPluginFile in the folder of the running program.
  static std::string ModulePath();

 private:
  // The module, or nullptr with the reason in error_.
  const PlotPlugin* Load();

  bool tried_ = false;
  const PlotPlugin* plugin_ = nullptr;
  std::string error_;
  std::unique_ptr<PlotRaster> raster_;  // made at the first PNG plot
};

}  // namespace ss
