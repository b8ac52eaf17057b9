// Plot export: the plot panel rendered off screen into PNG or SVG.
#include "plot/plot_export.h"

#include <QApplication>
#include <QChartView>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <string>

#include "plot/picture.h"
#include "plot/plot_panel.h"
#include "plot/scoped_application.h"

namespace ss {

std::string WritePlotImage(const FormState& state, const std::string& path) {
  if (!IsPngPath(path) && !IsSvgPath(path))
    return "Unknown picture type of \"" + path + "\": use .png or .svg";

  ScopedApplication scoped;
  if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
    return "Drawing the charts needs a QApplication, but another kind of Qt application runs";

  // The charts in a hidden window of their own: Chart1 at the left, Chart2 beside it.
  QWidget canvas;
  canvas.setAttribute(Qt::WA_DontShowOnScreen);
  canvas.setFixedSize(kPlotImageWidth, kPlotImageHeight);
  QPalette palette = canvas.palette();
  palette.setColor(QPalette::Window, ToQColor(colors::kMoneyGreen));
  canvas.setPalette(palette);
  canvas.setAutoFillBackground(true);
  PlotPanel panel(&canvas);
  panel.chart1()->move(0, 0);
  panel.chart2()->move(kChart1Style.place.width, 0);
  panel.Update(state.series);
  canvas.show();
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents();

  return SavePicture(path, QSize(kPlotImageWidth, kPlotImageHeight), ToQColor(colors::kMoneyGreen),
                     QStringLiteral("Static shift correction software"),
                     [&canvas](QPainter& painter) { canvas.render(&painter); });
}

}  // namespace ss
