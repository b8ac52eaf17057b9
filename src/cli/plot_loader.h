// Loads the plotting module when the first picture is asked for.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/plot_plugin.h"
#include "app/survey.h"
#include "core/series.h"
#include "series/picture_format.h"

namespace ss {

class PlotLoader {
 public:
  PlotLoader() = default;
  // Ends the module's Qt application, if one was made.
  ~PlotLoader();
  PlotLoader(const PlotLoader&) = delete;
  PlotLoader& operator=(const PlotLoader&) = delete;

  // Each loads the module at its first call and draws the picture into bytes; the message that
  // stops it otherwise (the module's reason when it cannot be loaded).
  std::optional<std::string> RenderPlot(const PlotSeries& series, PictureFormat format,
                                        std::string& bytes);
  std::optional<std::string> RenderSurveyPlot(const std::vector<SurveySite>& sites,
                                              PictureFormat format, std::string& bytes);
  std::optional<std::string> RenderTemPlot(const TemFitPicture& picture, PictureFormat format,
                                           std::string& bytes);
  std::optional<std::string> RenderPhaseTensorPlot(const PhaseTensorPicture& picture,
                                                   PictureFormat format, std::string& bytes);

  // The module's file: kPlotPluginFile in the folder of the running program.
  static std::string ModulePath();

 private:
  // The module, or nullptr with the reason in error_.
  const PlotPlugin* Load();

  bool tried_ = false;
  const PlotPlugin* plugin_ = nullptr;
  std::string error_;
};

}  // namespace ss
