// The survey plot, drawn with QPainter.
#include "plot/survey_plot.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "plot/picture.h"
#include "plot/scoped_application.h"

namespace ss {

namespace {

// Paints a survey's static shift factors on a log axis and, when a site has coordinates, a map
// beside it. RenderSurveyPlot decides on the map and the picture's width, then hands DrawPicture a
// callback that runs Draw. Draw sets up the painter and calls DrawFactors and DrawMap on fixed
// areas side by side. Both panels take logarithms of the factors, so values pass through Positive
// before they are placed or coloured.
constexpr int kFactorsWidth = 760;
constexpr int kMapWidth = 420;
constexpr int kHeight = 460;
const QColor kXy(0, 0, 255);  // the colours of the charts: blue xy, red yx
const QColor kYx(255, 0, 0);

// Guards the logarithms below: zero, negative, infinite and NaN values fail here, and callers then
// skip that value.
bool Positive(double v) {
  return std::isfinite(v) && v > 0;
}

// A colour from blue (factor 0.1 and below) through white (1) to red (10 and above).
QColor FactorColour(double s) {
  // The colour runs evenly in log10(s), so s must be positive. At s = 0.1, t is -1 and the result
  // is (30, 60, 255); at 1, t is 0 and the second return gives white; at 10 it is (255, 40, 30).
  // The clamp keeps the channels within these ends for stronger shifts.
  const double t = std::clamp(std::log10(s), -1.0, 1.0);
  const auto mix = [](double a, double b, double w) { return static_cast<int>(a + (b - a) * w); };
  if (t < 0) return QColor(mix(255, 30, -t), mix(255, 60, -t), 255);
  return QColor(255, mix(255, 40, t), mix(255, 30, t));
}

void DrawFactors(QPainter& p, const std::vector<SurveySite>& sites, const QRect& area) {
  const QRect plot = area.adjusted(70, 40, -20, -90);
  // The axis: a log scale covering every factor and interval, at least 0.1 to 10.
  double lo = -1, hi = 1;
  // The limits widen to whole decades: factors 0.05 and 12 give lo = -2 and hi = 2, an axis from
  // 0.01 to 100. As they start at -1 and 1, hi - lo is at least 2 and the division in y cannot be
  // by zero.
  for (const auto& s : sites) {
    for (std::size_t m = 0; m < 2; ++m) {
      for (const double v : {s.s[m], s.low[m], s.high[m]}) {
        if (Positive(v))
          lo = std::min(lo, std::floor(std::log10(v))), hi = std::max(hi, std::ceil(std::log10(v)));
      }
    }
  }
  // Measured upwards from the bottom edge, since pixel rows grow downwards. With lo = -1 and hi =
  // 1, a factor of 1 lies at half the plot's height. v must be positive.
  const auto y = [&](double v) {
    return plot.bottom() - (std::log10(v) - lo) / (hi - lo) * plot.height();
  };
  // Sites share the width in equal slots and sit at the slot's centre: 10 sites on 670 pixels get
  // 67 each, the first 33.5 from the left edge. The max keeps an empty list from dividing by zero.
  const auto x = [&](std::size_t i, int offset) {
    return plot.left() +
           (static_cast<double>(i) + 0.5) * plot.width() /
               static_cast<double>(std::max<std::size_t>(sites.size(), 1)) +
           offset;
  };
  p.setPen(QColor(200, 200, 200));
  // lo and hi are whole numbers, so the casts lose nothing and both end decades get a line. The
  // pen turns black for the label and must go back to gray for the next line.
  for (int d = static_cast<int>(lo); d <= static_cast<int>(hi); ++d) {
    const double yy = y(std::pow(10.0, d));
    p.drawLine(QPointF(plot.left(), yy), QPointF(plot.right(), yy));
    p.setPen(Qt::black);
    p.drawText(QRectF(area.left(), yy - 8, 62, 16), Qt::AlignRight | Qt::AlignVCenter,
               QString::number(std::pow(10.0, d), 'g', 3));
    p.setPen(QColor(200, 200, 200));
  }
  p.setPen(QPen(Qt::black, 1, Qt::DashLine));
  p.drawLine(QPointF(plot.left(), y(1)), QPointF(plot.right(), y(1)));
  p.setPen(Qt::black);
  p.drawRect(plot);
  p.drawText(
      QRect(area.left(), area.top() + 6, area.width(), 24), Qt::AlignCenter,
      QStringLiteral("Static shift factor per site (blue: xy, red: yx; bars: 95% interval)"));
  // Rotation turns about the painter's origin, so the origin is moved to the label's centre first.
  // Without the restore, what follows would be drawn turned and shifted.
  p.save();
  p.translate(area.left() + 14, plot.center().y());
  p.rotate(-90);
  p.drawText(QRect(-100, -10, 200, 20), Qt::AlignCenter, QStringLiteral("s (measured / true rho)"));
  p.restore();
  for (std::size_t i = 0; i < sites.size(); ++i) {
    const SurveySite& s = sites[i];
    for (std::size_t m = 0; m < 2; ++m) {
      if (!Positive(s.s[m])) continue;
      const QColor colour = m == 0 ? kXy : kYx;
      // The two modes stand 3 pixels either side of the slot's centre, so their bars stay apart
      // when the factors agree.
      const double xx = x(i, m == 0 ? -3 : 3);
      p.setPen(QPen(colour, 1.5));
      // The bar needs both ends on the log axis. Without them, or when scalar is false, the dot is
      // still drawn alone.
      if (s.scalar && Positive(s.low[m]) && Positive(s.high[m])) {
        p.drawLine(QPointF(xx, y(s.low[m])), QPointF(xx, y(s.high[m])));
      }
      p.setBrush(colour);
      p.drawEllipse(QPointF(xx, y(s.s[m])), 3, 3);
    }
    // The site's name under the axis, turned when there are many.
    p.setPen(Qt::black);
    p.save();
    p.translate(x(i, 0), plot.bottom() + 6);
    p.rotate(60);
    p.drawText(QRect(0, -6, 80, 14), Qt::AlignLeft | Qt::AlignVCenter,
               QString::fromStdString(s.name).left(14));
    p.restore();
  }
}

void DrawMap(QPainter& p, const std::vector<SurveySite>& sites, const QRect& area) {
  const QRect plot = area.adjusted(60, 40, -20, -60);
  // The limits start inside out, so the first site with coordinates sets both ends. At least one
  // such site must exist, which the caller's map flag ensures. Sites without a usable factor still
  // widen the frame, though they get no dot.
  double lat0 = 90, lat1 = -90, lon0 = 180, lon1 = -180;
  for (const auto& s : sites) {
    if (!s.lat || !s.lon) continue;
    lat0 = std::min(lat0, *s.lat), lat1 = std::max(lat1, *s.lat);
    lon0 = std::min(lon0, *s.lon), lon1 = std::max(lon1, *s.lon);
  }
  // The smallest margin keeps the spans above zero when sites coincide: a single site at latitude
  // 60 gives 59.999 to 60.001 and lands in the middle.
  const double pad_lat = std::max((lat1 - lat0) * 0.08, 1e-3);
  const double pad_lon = std::max((lon1 - lon0) * 0.08, 1e-3);
  lat0 -= pad_lat, lat1 += pad_lat, lon0 -= pad_lon, lon1 += pad_lon;
  p.setPen(Qt::black);
  p.setBrush(Qt::NoBrush);
  p.drawRect(plot);
  p.drawText(QRect(area.left(), area.top() + 6, area.width(), 24), Qt::AlignCenter,
             QStringLiteral("Sites coloured by sqrt(s_xy s_yx), or the one factor estimated"));
  p.drawText(QRect(plot.left(), plot.bottom() + 4, plot.width(), 16), Qt::AlignCenter,
             QStringLiteral("longitude %1 to %2").arg(lon0, 0, 'f', 3).arg(lon1, 0, 'f', 3));
  p.save();
  p.translate(area.left() + 14, plot.center().y());
  p.rotate(-90);
  p.drawText(QRect(-120, -10, 240, 20), Qt::AlignCenter,
             QStringLiteral("latitude %1 to %2").arg(lat0, 0, 'f', 3).arg(lat1, 0, 'f', 3));
  p.restore();
  for (const auto& s : sites) {
    // A site with one factor (the other mode not measured) is coloured by that one.
    const bool xy = Positive(s.s[0]), yx = Positive(s.s[1]);
    if (!s.lat || !s.lon || !(xy || yx)) continue;
    // The geometric mean is the midpoint on the log colour scale: factors 0.5 and 2 give 1, which
    // is white, where an arithmetic mean would give 1.25.
    const double colour = xy && yx ? std::sqrt(s.s[0] * s.s[1]) : xy ? s.s[0] : s.s[1];
    const double px = plot.left() + (*s.lon - lon0) / (lon1 - lon0) * plot.width();
    const double py = plot.bottom() - (*s.lat - lat0) / (lat1 - lat0) * plot.height();
    p.setPen(Qt::black);
    p.setBrush(FactorColour(colour));
    p.drawEllipse(QPointF(px, py), 6, 6);
    p.drawText(QPointF(px + 8, py + 4), QString::fromStdString(s.name).left(14));
  }
  // The colour scale.
  const QRect bar(plot.left(), plot.bottom() + 26, plot.width(), 10);
  // One vertical line per pixel column, with t going from -1 to just under 1. On the 340-pixel
  // bar, k = 170 gives t = 0, the white under the label 1.
  for (int k = 0; k < bar.width(); ++k) {
    const double t = -1 + 2.0 * k / bar.width();
    p.setPen(FactorColour(std::pow(10.0, t)));
    p.drawLine(bar.left() + k, bar.top(), bar.left() + k, bar.bottom());
  }
  p.setPen(Qt::black);
  p.drawText(QRect(bar.left() - 20, bar.bottom(), 40, 14), Qt::AlignCenter, QStringLiteral("0.1"));
  p.drawText(QRect(bar.center().x() - 20, bar.bottom(), 40, 14), Qt::AlignCenter,
             QStringLiteral("1"));
  p.drawText(QRect(bar.right() - 20, bar.bottom(), 40, 14), Qt::AlignCenter, QStringLiteral("10"));
}

void Draw(QPainter& p, const std::vector<SurveySite>& sites, bool map, int width) {
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(QRect(0, 0, width, kHeight), Qt::white);
  QFont font = p.font();
  // A size in pixels keeps the text matched to the fixed pixel boxes whatever the device's
  // resolution.
  font.setPixelSize(11);
  p.setFont(font);
  DrawFactors(p, sites, QRect(0, 0, kFactorsWidth, kHeight));
  if (map) DrawMap(p, sites, QRect(kFactorsWidth, 0, kMapWidth, kHeight));
}

}  // namespace

std::optional<std::string> RenderSurveyPlot(const std::vector<SurveySite>& sites,
                                            PictureFormat format, std::string& bytes) {
  // Must come before any drawing, since Qt needs an application for fonts. It stays alive until
  // the bytes are written.
  ScopedApplication scoped;
  // One site with both coordinates is enough for the map, which widens the picture from 760 to
  // 1180 pixels.
  const bool map =
      std::any_of(sites.begin(), sites.end(), [](const SurveySite& s) { return s.lat && s.lon; });
  const int width = kFactorsWidth + (map ? kMapWidth : 0);
  return DrawPicture(
      QSize(width, kHeight), Qt::white, QStringLiteral("Static shift factors of a survey"), format,
      [&](QPainter& painter) { Draw(painter, sites, map, width); }, bytes);
}

}  // namespace ss
