// The plotting module is looked for only beside the running program (never on a search path or
// through the environment), loaded once, and kept loaded until the process ends: Qt's
// libraries are not made to be unloaded.
#include "cli/plot_loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <string_view>

namespace ss {

// Loads the plotting module from the program's own folder on first use and passes the picture
// calls on to it. Each Render method asks Load for the module's function table, then calls through
// it or returns the stored reason. Load makes one attempt per object and keeps the outcome in
// tried_, plugin_ and error_. The destructor calls the table's close only when a module was
// accepted.
PlotLoader::~PlotLoader() {
  if (plugin_) plugin_->close();
}

std::string PlotLoader::ModulePath() {
  std::error_code error;
  // With the error_code overload an unreadable link is reported in error instead of thrown.
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  // Only an absolute path: a bare name would send dlopen down the library search path.
  if (error || !program.is_absolute()) return {};
  return (program.parent_path() / kPlotPluginFile).string();
}

const PlotPlugin* PlotLoader::Load() {
  if (tried_) return plugin_;
  // Set before the first step that can fail, so a failed attempt is not repeated: later calls get
  // nullptr, and error_ still holds the first reason.
  tried_ = true;
  const std::string path = ModulePath();
  if (path.empty()) {
    error_ = std::string(kNoPlotting) + " (the program's folder is not known: /proc/self/exe)";
    return nullptr;
  }
  if (!std::filesystem::exists(path)) {
    error_ = std::string(kNoPlotting) + " (no " + path + ")";
    return nullptr;
  }
  // RTLD_NOW resolves the module's functions here, so a missing one fails the load with a message
  // rather than a later drawing call. RTLD_LOCAL keeps its symbols out of the lookup for libraries
  // loaded afterwards.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    const char* why = dlerror();
    error_ = "cannot load the plotting module: " + std::string(why ? why : path);
    return nullptr;
  }
  using Entry = const PlotPlugin* (*)();
  const auto entry = reinterpret_cast<Entry>(dlsym(module, kPlotPluginEntry));
  if (!entry) {
    const char* why = dlerror();
    error_ = "the plotting module " + path + " has no entry point: " + (why ? why : "");
    return nullptr;
  }
  const PlotPlugin* plugin = entry();
  // The structs cross the boundary by reference, so both sides must agree on their layout. The
  // null tests come before the reads they guard: a string_view cannot be built from a null
  // build_id.
  if (!plugin || plugin->version != kPlotPluginVersion || plugin->build_id == nullptr ||
      std::string_view(plugin->build_id) != STATICSHIFT_BUILD_ID ||
      plugin->plot_series_size != sizeof(PlotSeries) ||
      plugin->survey_site_size != sizeof(SurveySite) ||
      plugin->tem_fit_picture_size != sizeof(TemFitPicture) ||
      plugin->phase_tensor_picture_size != sizeof(PhaseTensorPicture)) {
    error_ = "the plotting module " + path + " belongs to another build of staticshift-cli";
    return nullptr;
  }
  // Stored only after every check has passed, so no Render call or close goes through a rejected
  // table.
  plugin_ = plugin;
  return plugin_;
}

std::optional<std::string> PlotLoader::RenderPlot(const PlotSeries& series, PictureFormat format,
                                                  std::string& bytes) {
  const PlotPlugin* plugin = Load();
  return plugin ? plugin->render_plot(series, format, bytes) : error_;
}

std::optional<std::string> PlotLoader::RenderTemPlot(const TemFitPicture& picture,
                                                     PictureFormat format, std::string& bytes) {
  const PlotPlugin* plugin = Load();
  return plugin ? plugin->render_tem_plot(picture, format, bytes) : error_;
}

std::optional<std::string> PlotLoader::RenderPhaseTensorPlot(const PhaseTensorPicture& picture,
                                                             PictureFormat format,
                                                             std::string& bytes) {
  const PlotPlugin* plugin = Load();
  return plugin ? plugin->render_phase_tensor_plot(picture, format, bytes) : error_;
}

std::optional<std::string> PlotLoader::RenderSurveyPlot(const std::vector<SurveySite>& sites,
                                                        PictureFormat format, std::string& bytes) {
  const PlotPlugin* plugin = Load();
  return plugin ? plugin->render_survey_plot(sites, format, bytes) : error_;
}

}  // namespace ss
