// The plotting module of staticshift-cli: one Qt application for the whole process, made at the
// first picture, and one set of charts drawn again for every site.
#include <QApplication>
#include <memory>

#include "plot/plot_export.h"
#include "plot/plot_plugin.h"
#include "plot/scoped_application.h"
#include "plot/survey_plot.h"

namespace {

std::unique_ptr<ss::ScopedApplication> application;
std::unique_ptr<ss::PlotImageWriter> writer;

std::string WritePlot(const ss::PlotSeries& series, const std::string& path) {
  if (!application) application = std::make_unique<ss::ScopedApplication>();
  if (!writer) writer = std::make_unique<ss::PlotImageWriter>();
  return writer->Write(series, path);
}

std::string WriteSurvey(const std::vector<ss::SurveySite>& sites, const std::string& path) {
  if (!application) application = std::make_unique<ss::ScopedApplication>();
  return ss::WriteSurveyPlot(sites, path);
}

void Close() {
  writer.reset();
  application.reset();
}

constexpr ss::PlotPlugin kPlugin{ss::kPlotPluginVersion,
                                 STATICSHIFT_BUILD_ID,
                                 sizeof(ss::PlotSeries),
                                 sizeof(ss::SurveySite),
                                 WritePlot,
                                 WriteSurvey,
                                 Close};

}  // namespace

extern "C" __attribute__((visibility("default"))) const ss::PlotPlugin* staticshift_plot_plugin() {
  return &kPlugin;
}
