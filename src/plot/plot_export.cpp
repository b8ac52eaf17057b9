// Plot export: the plot panel rendered off screen into PNG, SVG or JPEG bytes.
#include "plot/plot_export.h"

#include <QApplication>
#include <QChartView>
#include <QPainter>
#include <QWidget>

#include "plot/picture.h"
#include "plot/plot_panel.h"
#include "plot/scoped_application.h"

namespace ss {

// The charts in a hidden window of their own: Chart1 at the left, Chart2 beside it.
struct PlotPicture::Charts {
  // Declared before panel, whose constructor makes its chart views children of this widget.
  QWidget canvas;
  PlotPanel panel{&canvas};
  Charts() {
    canvas.setAttribute(Qt::WA_DontShowOnScreen);
    canvas.setFixedSize(kPlotImageWidth, kPlotImageHeight);
    QPalette palette = canvas.palette();
    palette.setColor(QPalette::Window, ToQColor(colors::kMoneyGreen));
    canvas.setPalette(palette);
    canvas.setAutoFillBackground(true);
    // The panel puts its views where the Plots tab has them; here they move so that the pair fills
    // the canvas from its top left corner.
    panel.chart1()->move(0, 0);
    panel.chart2()->move(kChart1Style.place.width, 0);
  }
};

// The constructor and destructor are defined here because Charts is complete only in this file,
// and unique_ptr needs the complete type to delete it.
PlotPicture::PlotPicture() = default;
PlotPicture::~PlotPicture() = default;

void PlotPicture::Show(const PlotSeries& series, const ChartExtents& extents) {
  // Made at the first picture rather than in the constructor, since widgets need a running
  // QApplication.
  if (!charts_) charts_ = std::make_unique<Charts>();
  charts_->panel.SetExtents(extents);
  // Must come before Update: a series from another PlotSeries may carry the same revision number
  // as the one shown and would be skipped, leaving the old curve in the picture.
  charts_->panel.Forget();
  charts_->panel.Update(series);
  charts_->canvas.show();
  // Lets pending layout work finish before the canvas is rendered, so that the bands, frame and
  // notes follow the final plot area. Other events waiting in this thread are handled here too.
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents();
}

QImage PlotPicture::Image(const PlotSeries& series, const ChartExtents& extents) {
  Show(series, extents);
  QImage image(kPlotImageWidth, kPlotImageHeight, QImage::Format_RGB32);
  // A new QImage holds uninitialised pixels.
  image.fill(ToQColor(colors::kMoneyGreen));
  {
    // The inner scope ends the painter before the image is returned.
    QPainter painter(&image);
    charts_->canvas.render(&painter);
  }
  return image;
}

std::optional<std::string> PlotPicture::Render(const PlotSeries& series,
                                               const ChartExtents& extents, PictureFormat format,
                                               std::string& bytes) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
    return "Drawing the charts needs a QApplication, but another kind of Qt application runs";
  Show(series, extents);
  QWidget& canvas = charts_->canvas;
  return DrawPicture(
      QSize(kPlotImageWidth, kPlotImageHeight), ToQColor(colors::kMoneyGreen),
      QStringLiteral("Static shift correction software"), format,
      [&canvas](QPainter& painter) { canvas.render(&painter); }, bytes);
}

std::optional<std::string> RenderPlot(const PlotSeries& series, const ChartExtents& extents,
                                      PictureFormat format, std::string& bytes) {
  // Declared before picture and so destroyed after it: the widgets are gone before an application
  // made for this call ends.
  ScopedApplication scoped;
  PlotPicture picture;
  return picture.Render(series, extents, format, bytes);
}

}  // namespace ss
