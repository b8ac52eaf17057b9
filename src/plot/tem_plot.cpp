// The picture of a TEM inversion, drawn with QPainter.
#include "plot/tem_plot.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <numeric>

#include "plot/picture.h"
#include "plot/picture_axes.h"
#include "plot/scoped_application.h"

namespace ss {

namespace {

// Paints a TEM sounding's fit and its layered model side by side at a fixed size. Draw writes the
// title, then DrawFit fills the left panel and DrawModel the right. TemPlotImage runs it on an
// image in memory, RenderTemPlot through DrawPicture into encoded bytes. Draw paints no
// background, so both routes supply white themselves. The panels scale their log axes from the
// data and clip the curves to the plot frame.
constexpr int kFitWidth = 620;
constexpr int kModelWidth = 380;
constexpr int kHeight = 520;
const QColor kData(0, 0, 255);  // measured: blue, as the measured curves of the charts
const QColor kFit(255, 0, 0);   // the model's response: red
const QColor kGrid(200, 200, 200);
const QColor kLeftOut(128, 128, 128);
const QColor kAlternative(150, 150, 150);

// -dBz/dt against time on log axes: the measured gates as dots with their error bars (a
// negative value as an open circle at its magnitude), the model's response as a line.
void DrawFit(QPainter& p, const TemFitPicture& f, const QRect& area) {
  const QRect plot = area.adjusted(78, 44, -16, -56);
  // The ranges take in the gates left out and the model's response as well as the fitted gates.
  // Measured values enter by magnitude because a log axis has no place for a negative one.
  std::vector<double> magnitudes, times = f.time;
  for (const double v : f.observed) magnitudes.push_back(std::fabs(v));
  for (const double v : f.left_out_value) magnitudes.push_back(std::fabs(v));
  magnitudes.insert(magnitudes.end(), f.predicted.begin(), f.predicted.end());
  times.insert(times.end(), f.left_out_time.begin(), f.left_out_time.end());
  LogAxis x, y;
  Span(times, x.lo, x.hi);
  Span(magnitudes, y.lo, y.hi);
  x.a = plot.left(), x.b = plot.right();
  // The vertical axis gets its ends bottom first, so that larger values lie higher. The ends and
  // ranges must be set before the grids are drawn from them.
  y.a = plot.bottom(), y.b = plot.top();
  DecadeGrid(p, x, plot, true);
  DecadeGrid(p, y, plot, false);
  p.setPen(Qt::black);
  p.setBrush(Qt::NoBrush);
  p.drawRect(plot);
  Label(p, QRectF(plot.left(), plot.bottom() + 22, plot.width(), 16), Qt::AlignCenter,
        QStringLiteral("time after the turn-off, s"));
  Rotated(p, QPointF(area.left() + 14, plot.center().y()), QStringLiteral("-dBz/dt, V/(A m^2)"));
  Label(p, QRectF(plot.left(), area.top() + 22, plot.width(), 16), Qt::AlignCenter,
        f.left_out_time.empty()
            ? QStringLiteral("blue: measured, with its error; red: the model's response")
            : QStringLiteral("blue: measured, with its error; gray squares: gates left out; "
                             "red: the model's response"));
  // The clip cuts off error bars that reach past the frame. The restore at the end lifts it again,
  // so that the model panel can be drawn.
  p.save();
  p.setClipRect(plot);
  // The gates left out of the fit: gray open squares at their magnitude.
  p.setPen(QPen(kLeftOut, 1.5));
  p.setBrush(Qt::NoBrush);
  for (std::size_t i = 0; i < f.left_out_time.size() && i < f.left_out_value.size(); ++i) {
    const double v = std::fabs(f.left_out_value[i]);
    if (!Positive(f.left_out_time[i]) || !Positive(v)) continue;
    p.drawRect(QRectF(x.At(f.left_out_time[i]) - 3.5, y.At(v) - 3.5, 7, 7));
  }
  for (std::size_t i = 0; i < f.time.size() && i < f.observed.size(); ++i) {
    const double v = std::fabs(f.observed[i]);
    if (!Positive(f.time[i]) || !Positive(v)) continue;
    const double px = x.At(f.time[i]);
    if (i < f.error.size() && Positive(f.error[i])) {
      // The error is a fraction of the value: 0.05 on a magnitude of 2e-9 gives a bar from 1.9e-9
      // to 2.1e-9.
      const double e = f.error[i] * v;
      p.setPen(QPen(kData, 1));
      // With an error of 1 or more the lower end would be zero or negative, which has no
      // logarithm, so the bar runs to the bottom of the plot.
      p.drawLine(QPointF(px, y.At(v + e)), QPointF(px, v > e ? y.At(v - e) : plot.bottom()));
    }
    p.setPen(QPen(kData, 1.5));
    p.setBrush(f.observed[i] > 0 ? QBrush(kData) : QBrush(Qt::NoBrush));
    p.drawEllipse(QPointF(px, y.At(v)), 3.5, 3.5);
  }
  QPainterPath fit;
  // The path starts at the first drawable point, which need not be gate 0. A later gate that is
  // skipped leaves no gap: the line joins its neighbours.
  bool started = false;
  for (std::size_t i = 0; i < f.time.size() && i < f.predicted.size(); ++i) {
    if (!Positive(f.time[i]) || !Positive(f.predicted[i])) continue;
    const QPointF point(x.At(f.time[i]), y.At(f.predicted[i]));
    if (started) {
      fit.lineTo(point);
    } else {
      fit.moveTo(point);
      started = true;
    }
  }
  p.setPen(QPen(kFit, 1.5));
  p.setBrush(Qt::NoBrush);
  p.drawPath(fit);
  p.restore();
}

// The model: resistivity on a log axis against depth on a linear one, down past the depth of
// investigation, which a dashed line marks.
void DrawModel(QPainter& p, const TemFitPicture& f, const QRect& area) {
  const QRect plot = area.adjusted(64, 50, -20, -56);
  LogAxis x;
  // The alternatives count towards the resistivity range too, so that their curves share the
  // model's axis.
  std::vector<double> all_rho = f.rho;
  for (const TemEarth& e : f.alternatives)
    all_rho.insert(all_rho.end(), e.rho.begin(), e.rho.end());
  Span(all_rho, x.lo, x.hi);
  x.a = plot.left(), x.b = plot.right();
  // Down to twice the depth of investigation (a few-layer model: below its last interface).
  const double bottom_of_layers = std::accumulate(f.thickness.begin(), f.thickness.end(), 0.0);
  // A depth of investigation of 150 m gives 300 m. Without one, layers of 20 and 30 m give 60 m.
  // The floor of 10 m keeps the divisions and the logarithm below defined for very shallow or
  // empty models.
  const double depth =
      Positive(f.doi) ? std::max(2 * f.doi, 10.0) : std::max(bottom_of_layers * 1.2, 10.0);
  const auto y = [&](double z) { return plot.top() + z / depth * plot.height(); };
  DecadeGrid(p, x, plot, true);
  // Depth lines at a round step.
  const double step = std::pow(10.0, std::floor(std::log10(depth / 4)));
  // The step is 1, 2 or 5 times a power of ten. For 300 m, step is 10 and the ratio 30, so lines
  // come every 50 m; for 100 m the ratio is 10 and they come every 20 m. The ratio lies between 4
  // and 40, which keeps the count of intervals between 4 and 10.
  const double nice = depth / step > 20 ? 5 * step : depth / step > 8 ? 2 * step : step;
  for (double z = 0; z <= depth; z += nice) {
    p.setPen(kGrid);
    p.drawLine(QPointF(plot.left(), y(z)), QPointF(plot.right(), y(z)));
    Label(p, QRectF(plot.left() - 58, y(z) - 7, 54, 14), Qt::AlignRight | Qt::AlignVCenter,
          QString::number(z, 'g', 4));
  }
  p.setPen(Qt::black);
  p.setBrush(Qt::NoBrush);
  p.drawRect(plot);
  Label(p, QRectF(plot.left(), plot.bottom() + 22, plot.width(), 16), Qt::AlignCenter,
        QStringLiteral("resistivity, ohm.m"));
  Rotated(p, QPointF(area.left() + 12, plot.center().y()), QStringLiteral("depth, m"));
  Label(p, QRectF(area.left(), area.top() + 20, area.width(), 14), Qt::AlignCenter,
        QStringLiteral("the model; dashed: depth of investigation"));
  if (!f.alternatives.empty()) {
    Label(p, QRectF(area.left(), area.top() + 32, area.width(), 14), Qt::AlignCenter,
          QStringLiteral("gray: earths of a few layers that fit as well"));
  }
  p.save();
  p.setClipRect(plot);
  // Builds a staircase: across to the layer's resistivity at its top, then down to its bottom.
  // Resistivities 100 and 10 with one thickness of 20 and a depth of 60 give (100, 0), (100, 20),
  // (10, 20), (10, 60). A layer without a thickness reaches the plot's bottom, and a resistivity
  // that is not positive ends the path there.
  const auto path = [&](const std::vector<double>& rho, const std::vector<double>& thickness) {
    QPainterPath model;
    double top = 0;
    for (std::size_t m = 0; m < rho.size(); ++m) {
      if (!Positive(rho[m])) break;
      const double bottom = m < thickness.size() ? top + thickness[m] : depth;
      const double px = x.At(rho[m]);
      if (m == 0) {
        model.moveTo(px, y(top));
      } else {
        model.lineTo(px, y(top));
      }
      model.lineTo(px, y(std::min(bottom, depth)));
      top = bottom;
      if (top >= depth) break;
    }
    return model;
  };
  // The alternatives go first so that the model's thicker black line lies over them.
  p.setPen(QPen(kAlternative, 1.5));
  for (const TemEarth& e : f.alternatives) p.drawPath(path(e.rho, e.thickness));
  p.setPen(QPen(Qt::black, 2));
  p.drawPath(path(f.rho, f.thickness));
  if (Positive(f.doi)) {
    p.setPen(QPen(kFit, 1, Qt::DashLine));
    p.drawLine(QPointF(plot.left(), y(f.doi)), QPointF(plot.right(), y(f.doi)));
  }
  p.restore();
}

void Draw(QPainter& p, const TemFitPicture& f) {
  p.setRenderHint(QPainter::Antialiasing);
  QFont font = p.font();
  font.setPixelSize(11);
  p.setFont(font);
  Label(p, QRectF(0, 4, kFitWidth + kModelWidth, 18), Qt::AlignCenter,
        QString::fromStdString(f.title));
  DrawFit(p, f, QRect(0, 0, kFitWidth, kHeight));
  DrawModel(p, f, QRect(kFitWidth, 0, kModelWidth, kHeight));
}

}  // namespace

QImage TemPlotImage(const TemFitPicture& picture) {
  QImage image(kFitWidth + kModelWidth, kHeight, QImage::Format_RGB32);
  // A new QImage has undefined pixels, so it must be filled before painting.
  image.fill(Qt::white);
  QPainter painter(&image);
  Draw(painter, picture);
  return image;
}

std::optional<std::string> RenderTemPlot(const TemFitPicture& picture, PictureFormat format,
                                         std::string& bytes) {
  ScopedApplication scoped;
  return DrawPicture(
      QSize(kFitWidth + kModelWidth, kHeight), Qt::white,
      QStringLiteral("A TEM sounding and its inversion"), format,
      [&](QPainter& painter) { Draw(painter, picture); }, bytes);
}

}  // namespace ss
