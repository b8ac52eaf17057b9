// What the pictures drawn with QPainter share: logarithmic axes over whole decades, their grid
// and labels.
#pragma once

#include <QPainter>
#include <QRect>
#include <QString>
#include <cmath>
#include <vector>

namespace ss {

inline bool Positive(double v) {
  return std::isfinite(v) && v > 0;
}

// A base-10 logarithmic axis over whole decades, from lo to hi (decade exponents), mapped onto
// the pixels from a to b.
struct LogAxis {
  int lo = 0, hi = 1;
  double a = 0, b = 1;
  double At(double v) const { return a + (std::log10(v) - lo) / (hi - lo) * (b - a); }
};

// The decades that hold every positive value, at least one.
void Span(const std::vector<double>& values, int& lo, int& hi);

// text in black in box.
void Label(QPainter& p, const QRectF& box, int flags, const QString& text);

// Decade lines of a logarithmic axis across plot, labelled "1e-3" below it (vertical lines) or
// left of it.
void DecadeGrid(QPainter& p, const LogAxis& axis, const QRect& plot, bool vertical);

// text turned a quarter counter-clockwise, centred on centre: a vertical axis's title.
void Rotated(QPainter& p, QPointF centre, const QString& text);

}  // namespace ss
