// Plot export: the plot panel rendered off screen into PNG or SVG.
#include "plot/plot_export.h"

#include <QApplication>
#include <QBuffer>
#include <QChartView>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>
#include <QWidget>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "plot/plot_panel.h"
#include "plot/scoped_application.h"

namespace ss {

namespace {

bool EndsWith(const std::string& s, const std::string& tail) {
  if (s.size() < tail.size()) return false;
  for (std::size_t i = 0; i < tail.size(); ++i) {
    const char a = s[s.size() - tail.size() + i];
    const char lower = (a >= 'A' && a <= 'Z') ? static_cast<char>(a - 'A' + 'a') : a;
    if (lower != tail[i]) return false;
  }
  return true;
}

}  // namespace

std::string WritePlotImage(const FormState& state, const std::string& path) {
  const bool png = EndsWith(path, ".png");
  const bool svg = EndsWith(path, ".svg");
  if (!png && !svg) return "Unknown picture type of \"" + path + "\": use .png or .svg";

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

  const QString file = QString::fromLocal8Bit(path.c_str());
  if (png) {
    QImage image(kPlotImageWidth, kPlotImageHeight, QImage::Format_RGB32);
    image.fill(ToQColor(colors::kMoneyGreen));
    {
      QPainter painter(&image);
      canvas.render(&painter);
    }
    if (!image.save(file, "PNG")) return "Cannot write the picture \"" + path + "\"";
    return "";
  }

  // SVG: drawn into memory first so that a file that cannot be written is reported plainly.
  QBuffer buffer;
  QSvgGenerator generator;
  generator.setOutputDevice(&buffer);
  generator.setSize(QSize(kPlotImageWidth, kPlotImageHeight));
  generator.setViewBox(QRect(0, 0, kPlotImageWidth, kPlotImageHeight));
  generator.setTitle(QStringLiteral("Static shift correction software"));
  {
    QPainter painter(&generator);
    painter.fillRect(QRect(0, 0, kPlotImageWidth, kPlotImageHeight), ToQColor(colors::kMoneyGreen));
    canvas.render(&painter);
  }
  QFile out(file);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
    return "Cannot write the picture \"" + path + "\": " + out.errorString().toStdString();
  if (out.write(buffer.data()) != buffer.data().size() || !out.flush())
    return "Cannot write the picture \"" + path + "\": " + out.errorString().toStdString();
  return "";
}

}  // namespace ss
