// Logarithmic axes for the pictures drawn with QPainter.
#include "plot/picture_axes.h"

#include <algorithm>

namespace ss {

namespace {

const QColor kGrid(200, 200, 200);

}  // namespace

void Span(const std::vector<double>& values, int& lo, int& hi) {
  double min = HUGE_VAL, max = -HUGE_VAL;
  for (const double v : values) {
    if (!Positive(v)) continue;
    min = std::min(min, std::log10(v));
    max = std::max(max, std::log10(v));
  }
  // With no positive value min is still above max, and both fall back to 0, so the axis runs from
  // 1e0 to 1e1.
  if (min > max) min = max = 0;
  lo = static_cast<int>(std::floor(min));
  // Keeps hi above lo, as LogAxis::At divides by their difference. Values that are all 100 give lo
  // 2 and hi 3; 0.02 and 300 give -2 and 3.
  hi = std::max(static_cast<int>(std::ceil(max)), lo + 1);
}

void Label(QPainter& p, const QRectF& box, int flags, const QString& text) {
  p.setPen(Qt::black);
  p.drawText(box, flags, text);
}

void DecadeGrid(QPainter& p, const LogAxis& axis, const QRect& plot, bool vertical) {
  for (int d = axis.lo; d <= axis.hi; ++d) {
    const double at = axis.At(std::pow(10.0, d));
    // Set again for each decade, since Label leaves the pen black.
    p.setPen(kGrid);
    const QString text = QStringLiteral("1e%1").arg(d);
    if (vertical) {
      p.drawLine(QPointF(at, plot.top()), QPointF(at, plot.bottom()));
      Label(p, QRectF(at - 30, plot.bottom() + 4, 60, 14), Qt::AlignCenter, text);
    } else {
      p.drawLine(QPointF(plot.left(), at), QPointF(plot.right(), at));
      Label(p, QRectF(plot.left() - 52, at - 7, 48, 14), Qt::AlignRight | Qt::AlignVCenter, text);
    }
  }
}

void Rotated(QPainter& p, QPointF centre, const QString& text) {
  p.save();
  p.translate(centre);
  p.rotate(-90);
  // In the turned coordinates the box is centred on the origin, and its 300 pixels run up the
  // picture.
  Label(p, QRectF(-150, -8, 300, 16), Qt::AlignCenter, text);
  p.restore();
}

}  // namespace ss
