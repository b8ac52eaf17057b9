// The plotting module of staticshift-cli: one Qt application for the whole process, made at the
// first picture, and one set of charts drawn again for every site.
#include <QApplication>
#include <memory>

#include "app/plot_plugin.h"
#include "plot/phase_tensor_plot.h"
#include "plot/plot_export.h"
#include "plot/scoped_application.h"
#include "plot/survey_plot.h"
#include "plot/tem_plot.h"
#include "series/extents.h"

namespace {

// Puts the chart, survey, TEM and phase tensor renderers behind one table of function pointers,
// reached through a single exported C function. Each render function first makes sure the
// process-wide Qt application exists, then passes its input on and returns the renderer's result.
// Because that application outlives the call, a ScopedApplication built further down finds an
// instance and creates nothing. Close drops both shared objects, and a render after it would build
// them again.
std::unique_ptr<ss::ScopedApplication> application;
std::unique_ptr<ss::PlotPicture> picture;

// The picture is built once and reused, while the extents are computed anew from the series of
// each call, so no axis range carries over from the site before.
std::optional<std::string> RenderCharts(const ss::PlotSeries& series, ss::PictureFormat format,
                                        std::string& bytes) {
  if (!application) application = std::make_unique<ss::ScopedApplication>();
  if (!picture) picture = std::make_unique<ss::PlotPicture>();
  return picture->Render(series, ss::ExtentsHolding(series), format, bytes);
}

std::optional<std::string> RenderSurvey(const std::vector<ss::SurveySite>& sites,
                                        ss::PictureFormat format, std::string& bytes) {
  if (!application) application = std::make_unique<ss::ScopedApplication>();
  return ss::RenderSurveyPlot(sites, format, bytes);
}

std::optional<std::string> RenderTem(const ss::TemFitPicture& fit, ss::PictureFormat format,
                                     std::string& bytes) {
  if (!application) application = std::make_unique<ss::ScopedApplication>();
  return ss::RenderTemPlot(fit, format, bytes);
}

std::optional<std::string> RenderPhaseTensor(const ss::PhaseTensorPicture& tensors,
                                             ss::PictureFormat format, std::string& bytes) {
  if (!application) application = std::make_unique<ss::ScopedApplication>();
  return ss::RenderPhaseTensorPlot(tensors, format, bytes);
}

// The picture goes first, because Qt's widgets and fonts must not outlive the QApplication. Keep
// this order if more shared objects are added.
void Close() {
  picture.reset();
  application.reset();
}

// The entries are positional and must follow the field order of PlotPlugin. The version, build id
// and struct sizes let a caller compare layouts before it passes C++ references across the module
// boundary.
constexpr ss::PlotPlugin kPlugin{ss::kPlotPluginVersion,
                                 STATICSHIFT_BUILD_ID,
                                 sizeof(ss::PlotSeries),
                                 sizeof(ss::SurveySite),
                                 sizeof(ss::TemFitPicture),
                                 sizeof(ss::PhaseTensorPicture),
                                 RenderCharts,
                                 RenderSurvey,
                                 RenderTem,
                                 RenderPhaseTensor,
                                 Close};

}  // namespace

// C linkage keeps the symbol name unmangled for a lookup by name, and default visibility exports
// it even in a build that hides symbols. The table is static, so the caller must not free it.
extern "C" __attribute__((visibility("default"))) const ss::PlotPlugin* staticshift_plot_plugin() {
  return &kPlugin;
}
