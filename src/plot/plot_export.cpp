// Plot export: the plot panel rendered off screen into PNG or SVG.
#include "plot/plot_export.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <string>

#include "plot/picture.h"
#include "plot/plot_panel.h"
#include "plot/scoped_application.h"

namespace ss {

// The charts in a hidden window of their own: Chart1 at the left, Chart2 beside it.
struct PlotImageWriter::Charts {
  QWidget canvas;
  PlotPanel panel{&canvas};
  Charts() {
    canvas.setAttribute(Qt::WA_DontShowOnScreen);
    canvas.setFixedSize(kPlotImageWidth, kPlotImageHeight);
    QPalette palette = canvas.palette();
    palette.setColor(QPalette::Window, ToQColor(colors::kMoneyGreen));
    canvas.setPalette(palette);
    canvas.setAutoFillBackground(true);
    panel.chart1()->move(0, 0);
    panel.chart2()->move(kChart1Style.place.width, 0);
  }
};

PlotImageWriter::PlotImageWriter() = default;
PlotImageWriter::~PlotImageWriter() = default;

void PlotImageWriter::Show(const PlotSeries& series) {
  if (!charts_) charts_ = std::make_unique<Charts>();
  charts_->panel.Forget();
  charts_->panel.Update(series);
  charts_->canvas.show();
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents();
}

QImage PlotImageWriter::Render(const PlotSeries& series, std::array<QRectF, 2>* plot_areas) {
  Show(series);
  QImage image(kPlotImageWidth, kPlotImageHeight, QImage::Format_RGB32);
  image.fill(ToQColor(colors::kMoneyGreen));
  {
    QPainter painter(&image);
    charts_->canvas.render(&painter);
  }
  if (plot_areas != nullptr) {
    for (int c = 0; c < 2; ++c) {
      const QChartView* view = c == 0 ? charts_->panel.chart1() : charts_->panel.chart2();
      (*plot_areas)[static_cast<std::size_t>(c)] =
          view->chart()->plotArea().translated(view->geometry().topLeft());
    }
  }
  return image;
}

std::string PlotImageWriter::Write(const PlotSeries& series, const std::string& path) {
  if (!IsPngPath(path) && !IsSvgPath(path))
    return "Unknown picture type of \"" + path + "\": use .png or .svg";
  if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
    return "Drawing the charts needs a QApplication, but another kind of Qt application runs";
  Show(series);
  QWidget& canvas = charts_->canvas;
  return SavePicture(path, QSize(kPlotImageWidth, kPlotImageHeight), ToQColor(colors::kMoneyGreen),
                     QStringLiteral("Static shift correction software"),
                     [&canvas](QPainter& painter) { canvas.render(&painter); });
}

std::string WritePlotImage(const PlotSeries& series, const std::string& path) {
  if (!IsPngPath(path) && !IsSvgPath(path))
    return "Unknown picture type of \"" + path + "\": use .png or .svg";
  ScopedApplication scoped;
  PlotImageWriter writer;
  return writer.Write(series, path);
}

}  // namespace ss
