// The picture of a sounding's phase tensors, drawn with QPainter.
#include "plot/phase_tensor_plot.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "core/number_text.h"
#include "plot/picture.h"
#include "plot/picture_axes.h"
#include "plot/scoped_application.h"

namespace ss {

namespace {

// Draws three panels over one shared period axis: the ellipses with their colour bar, the
// principal phases, and the skew. Draw fixes the layout and splits the tensors into parallel
// vectors, in which an unknown tensor becomes NaN so that DrawPoints passes over it. In each panel
// the grid goes first, then the data, then the frame. RenderPhaseTensorPlot hands Draw to
// DrawPicture as a callback, so the same drawing code serves raster images and SVG.
constexpr int kWidth = 1000;
constexpr int kHeight = 720;
constexpr int kLeft = 78, kRight = 110;  // margins of the panels, the colour bar on the right
constexpr double kSkewScale = 6;         // degrees: the skew at which the colour is full
const QColor kGrid(200, 200, 200);
const QColor kMin(0, 0, 255);       // phi_min: blue
const QColor kMax(255, 0, 0);       // phi_max: red
const QColor kSkew(0, 0, 0);        // beta: black
const QColor kBand(225, 225, 225);  // |beta| < kMaxSkew2D

// White at 0, blue toward -kSkewScale, red toward +kSkewScale.
QColor SkewColour(double beta) {
  // Beyond the scale the colour stays full. A beta of 3 gives t = 0.5, halfway from white to red:
  // (242, 147, 147).
  const double t = std::clamp(beta / kSkewScale, -1.0, 1.0);
  const QColor end = t < 0 ? QColor(40, 90, 230) : QColor(230, 40, 40);
  const double w = std::fabs(t);
  return QColor(static_cast<int>(255 + (end.red() - 255) * w),
                static_cast<int>(255 + (end.green() - 255) * w),
                static_cast<int>(255 + (end.blue() - 255) * w));
}

QColor DimensionColour(Dimensionality d) {
  switch (d) {
    case Dimensionality::k1D:
      return QColor(150, 150, 150);
    case Dimensionality::k2D:
      return QColor(40, 160, 70);
    case Dimensionality::k3D:
      return QColor(230, 140, 20);
    case Dimensionality::kUnknown:
      break;
  }
  // An unknown dimension gets the picture's background colour, so its place in the strip looks
  // empty.
  return Qt::white;
}

// A linear axis of degrees from lo to hi mapped onto the pixels from bottom to top of plot, with
// a labelled line every step.
struct DegreeAxis {
  // hi must differ from lo, since At divides by their difference.
  double lo = 0, hi = 90;
  QRect plot;
  // Pixel rows grow downward, hence the subtraction. On an axis of 0 to 90 in a panel with bottom
  // 459 and height 230, 45 degrees lands at 344.
  double At(double v) const { return plot.bottom() - (v - lo) / (hi - lo) * plot.height(); }
  void Draw(QPainter& p, double step, const QString& title) const {
    // The small tolerance keeps the line at hi when the repeated additions round slightly above
    // it.
    for (double v = lo; v <= hi + 1e-9; v += step) {
      p.setPen(kGrid);
      p.drawLine(QPointF(plot.left(), At(v)), QPointF(plot.right(), At(v)));
      Label(p, QRectF(plot.left() - 52, At(v) - 7, 48, 14), Qt::AlignRight | Qt::AlignVCenter,
            QString::fromStdString(GeneralText(v, 4)));
    }
    Rotated(p, QPointF(plot.left() - 62, plot.center().y()), title);
  }
};

// Values with their standard errors as dots with bars, clipped to the axis.
void DrawPoints(QPainter& p, const LogAxis& x, const DegreeAxis& y,
                const std::vector<double>& period, const std::vector<double>& value,
                const std::vector<double>& error, const QColor& colour) {
  // value and error are indexed along with period, so they need an entry for every period. The
  // caller sets the clip that cuts long bars at the panel.
  for (std::size_t i = 0; i < period.size(); ++i) {
    if (!Positive(period[i]) || !std::isfinite(value[i])) continue;
    const double px = x.At(period[i]);
    // A value without a finite error is still drawn, as a dot without a bar.
    if (std::isfinite(error[i])) {
      p.setPen(QPen(colour, 1));
      p.drawLine(QPointF(px, y.At(value[i] - error[i])), QPointF(px, y.At(value[i] + error[i])));
    }
    p.setPen(QPen(colour, 1));
    p.setBrush(colour);
    p.drawEllipse(QPointF(px, y.At(value[i])), 2.5, 2.5);
  }
}

// The ellipses on a line across plot, the dimension of each period as a strip below them.
void DrawEllipses(QPainter& p, const PhaseTensorPicture& f, const LogAxis& x, const QRect& plot) {
  // The major axis a little wider than the median spacing of the periods (neighbours may
  // overlap where they crowd), within the panel.
  std::vector<double> gaps;
  for (std::size_t i = 1; i < f.period.size(); ++i) {
    if (Positive(f.period[i]) && Positive(f.period[i - 1])) {
      gaps.push_back(std::fabs(x.At(f.period[i]) - x.At(f.period[i - 1])));
    }
  }
  // Used when no two neighbouring periods can be placed, as with a single period.
  double size = 40;
  if (!gaps.empty()) {
    // Only the middle element has to be in its sorted place; for an even count it is the upper of
    // the two middle gaps.
    std::nth_element(gaps.begin(), gaps.begin() + static_cast<long>(gaps.size() / 2), gaps.end());
    // A median gap of 20 pixels gives a major axis of 32.
    size = std::clamp(1.6 * gaps[gaps.size() / 2], 14.0, 56.0);
  }
  // The lowest 18 pixels are kept for the dimension strip, so the ellipses are centred in what
  // remains above it.
  const double centre = plot.top() + (plot.height() - 18) / 2.0;
  p.save();
  p.setClipRect(plot);
  for (std::size_t i = 0; i < f.tensors.size() && i < f.period.size(); ++i) {
    const PhaseTensor& t = f.tensors[i];
    if (!t.known || !Positive(f.period[i])) continue;
    // The principal values are stored as angles, while the ellipse's axes are their tangents: 60
    // and 45 degrees give a ratio of 1 / 1.732 = 0.58.
    const double big = std::tan(t.value.phi_max * 3.14159265358979323846 / 180);
    const double small = std::tan(t.value.phi_min * 3.14159265358979323846 / 180);
    // Only the shape is shown, as the major axis has the same length for each period. The lower
    // limit keeps a very flat ellipse visible, the sign of phi_min is dropped, and a phi_max of 0
    // gives a circle.
    const double ratio = big != 0 ? std::clamp(std::fabs(small / big), 0.03, 1.0) : 1.0;
    const double px = x.At(f.period[i]);
    p.save();
    // Moving the origin before rotating makes the ellipse turn about its own centre.
    p.translate(px, centre);
    p.rotate(t.value.azimuth);  // clockwise on the page: from x (up) toward y (right)
    p.setPen(QPen(Qt::black, 0.8));
    p.setBrush(SkewColour(t.value.beta));
    // The major axis is vertical before the rotation, so azimuth 0 points up the page, along x.
    p.drawEllipse(QPointF(0, 0), size / 2 * ratio, size / 2);
    p.restore();
    // Dividing by 1.6 undoes the widening above: the strip's pieces are about one median gap wide,
    // less a pixel that keeps them apart. A size of 32 gives 19.
    const double w = std::max(2.0, size / 1.6 - 1);
    p.fillRect(QRectF(px - w / 2, plot.bottom() - 12, w, 8), DimensionColour(t.dimension));
  }
  p.restore();
  p.setPen(Qt::black);
  p.setBrush(Qt::NoBrush);
  p.drawRect(plot);
  Label(p, QRectF(plot.left(), plot.top() - 18, plot.width(), 16), Qt::AlignCenter,
        QStringLiteral("ellipses: Phi_max, Phi_min, the major axis at the azimuth (x up, y "
                       "right); fill: skew beta; strip: 1D grey, 2D green, 3D orange"));
}

// The colour bar of the skew beside the ellipses.
void DrawColourBar(QPainter& p, const QRect& plot) {
  const QRect bar(plot.right() + 30, plot.top() + 10, 16, plot.height() - 20);
  for (int y = bar.top(); y <= bar.bottom(); ++y) {
    // Runs from +kSkewScale at the top to -kSkewScale at the bottom, one pixel row at a time.
    const double beta = kSkewScale - 2 * kSkewScale * (y - bar.top()) / bar.height();
    p.setPen(SkewColour(beta));
    p.drawLine(bar.left(), y, bar.right(), y);
  }
  p.setPen(Qt::black);
  p.setBrush(Qt::NoBrush);
  p.drawRect(bar);
  for (const double beta : {-kSkewScale, -kMaxSkew2D, 0.0, kMaxSkew2D, kSkewScale}) {
    // The inverse of the mapping above: in a bar 120 pixels high, beta 0 is marked 60 below the
    // top.
    const double y = bar.top() + (kSkewScale - beta) / (2 * kSkewScale) * bar.height();
    p.drawLine(QPointF(bar.right(), y), QPointF(bar.right() + 4, y));
    Label(p, QRectF(bar.right() + 6, y - 7, 40, 14), Qt::AlignLeft | Qt::AlignVCenter,
          QString::fromStdString(GeneralText(beta, 3)));
  }
  Label(p, QRectF(bar.left() - 10, bar.top() - 24, 60, 14), Qt::AlignLeft,
        QStringLiteral("beta, deg"));
}

void Draw(QPainter& p, const PhaseTensorPicture& f) {
  p.setRenderHint(QPainter::Antialiasing);
  QFont font = p.font();
  font.setPixelSize(11);
  p.setFont(font);
  Label(p, QRectF(0, 4, kWidth, 18), Qt::AlignCenter, QString::fromStdString(f.title));

  LogAxis x;
  // Sets the axis limits from the periods, and has to come before anything is placed with x.
  Span(f.period, x.lo, x.hi);
  x.a = kLeft;
  x.b = kWidth - kRight;
  const int width = kWidth - kLeft - kRight;
  // The panels share their left edge and width, so a period stands at the same x in all three.
  const QRect ellipses(kLeft, 48, width, 140);
  const QRect phases(kLeft, 230, width, 230);
  const QRect skews(kLeft, 500, width, 170);

  DecadeGrid(p, x, ellipses, true);
  DrawEllipses(p, f, x, ellipses);
  DrawColourBar(p, ellipses);

  std::vector<double> pmin, pmax, emin, emax, beta, ebeta;
  double lo = 0, hi = 90, most = 0;
  for (const PhaseTensor& t : f.tensors) {
    const bool k = t.known;
    const double nan = std::nan("");
    pmin.push_back(k ? t.value.phi_min : nan);
    pmax.push_back(k ? t.value.phi_max : nan);
    emin.push_back(k ? t.error.phi_min : nan);
    emax.push_back(k ? t.error.phi_max : nan);
    beta.push_back(k ? t.value.beta : nan);
    ebeta.push_back(k ? t.error.beta : nan);
    if (k) {
      // The axis starts as 0 to 90 and widens in steps of 15 where a phase falls outside: -20
      // moves the lower end to -30, 100 the upper end to 105.
      lo = std::min(lo, std::floor(t.value.phi_min / 15) * 15);
      hi = std::max(hi, std::ceil(t.value.phi_max / 15) * 15);
      most = std::max(most, std::fabs(t.value.beta));
    }
  }
  DegreeAxis phase{std::max(lo, -180.0), std::min(hi, 180.0), phases};
  DecadeGrid(p, x, phases, true);
  // The wider step keeps the labels from crowding once the axis spans more than 180 degrees.
  phase.Draw(p, phase.hi - phase.lo > 180 ? 45 : 15, QStringLiteral("principal phases, deg"));
  p.save();
  p.setClipRect(phases);
  DrawPoints(p, x, phase, f.period, pmin, emin, kMin);
  DrawPoints(p, x, phase, f.period, pmax, emax, kMax);
  p.restore();
  p.setPen(Qt::black);
  p.setBrush(Qt::NoBrush);
  p.drawRect(phases);
  Label(p, QRectF(phases.left(), phases.top() - 18, phases.width(), 16), Qt::AlignCenter,
        QStringLiteral("red: phi_max, blue: phi_min (arctangents of the principal values), "
                       "with their standard errors"));

  // Symmetric about 0, rounded up to a multiple of 5 and held between 10 and 90: a largest |beta|
  // of 12 gives 15.
  const double limit = std::min(90.0, std::max(10.0, std::ceil(most / 5) * 5));
  DegreeAxis skew{-limit, limit, skews};
  // The band is filled before the grid and the points, which it would otherwise cover. Its top is
  // at +kMaxSkew2D, the smaller pixel row.
  p.fillRect(QRectF(skews.left(), skew.At(kMaxSkew2D), skews.width(),
                    skew.At(-kMaxSkew2D) - skew.At(kMaxSkew2D)),
             kBand);
  DecadeGrid(p, x, skews, true);
  skew.Draw(p, limit > 30 ? 15 : 5, QStringLiteral("skew beta, deg"));
  p.save();
  p.setClipRect(skews);
  DrawPoints(p, x, skew, f.period, beta, ebeta, kSkew);
  p.restore();
  p.setPen(Qt::black);
  p.setBrush(Qt::NoBrush);
  p.drawRect(skews);
  Label(p, QRectF(skews.left(), skews.top() - 18, skews.width(), 16), Qt::AlignCenter,
        QStringLiteral("skew beta with its standard error; grey: |beta| < 3 (1D or 2D)"));
  Label(p, QRectF(skews.left(), skews.bottom() + 22, skews.width(), 16), Qt::AlignCenter,
        QStringLiteral("period, s"));
}

}  // namespace

std::optional<std::string> RenderPhaseTensorPlot(const PhaseTensorPicture& picture,
                                                 PictureFormat format, std::string& bytes) {
  // Declared first so that it outlives all the drawing done in the call below.
  ScopedApplication scoped;
  return DrawPicture(
      QSize(kWidth, kHeight), Qt::white, QStringLiteral("The phase tensor of a sounding"), format,
      [&](QPainter& painter) { Draw(painter, picture); }, bytes);
}

}  // namespace ss
