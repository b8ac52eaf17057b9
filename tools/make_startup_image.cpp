// Draws the picture of the start-up notice: a magnetotelluric sounding over a three-layer earth,
// with the two apparent-resistivity curves parted by a static shift and the curve they are tied
// to, beside a sketch of the layers under the station. 752 x 500 pixels, saved as JPEG.
//
// Build and run from the repository root (the picture is embedded into the window as a resource):
//   cmake --build build/release --target make_startup_image
//   QT_QPA_PLATFORM=offscreen build/release/src/ui/make_startup_image src/ui/resources/startup.jpg
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <complex>
#include <cstdio>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kMu0 = 4e-7 * kPi;

struct Layer {
  double rho;        // ohm.m
  double thickness;  // m; the last layer is the half-space below
};

// Surface impedance (V/m per A/m) of a layered earth at period t, by the usual recursion from the
// half-space upwards.
std::complex<double> Impedance(const std::vector<Layer>& layers, double t) {
  const double w = 2 * kPi / t;
  const std::complex<double> iwm(0, w * kMu0);
  std::complex<double> z = std::sqrt(iwm * layers.back().rho);
  for (int j = static_cast<int>(layers.size()) - 2; j >= 0; --j) {
    const std::complex<double> z0 = std::sqrt(iwm * layers[j].rho);
    const std::complex<double> k = std::sqrt(iwm / layers[j].rho);
    const std::complex<double> th = std::tanh(k * layers[j].thickness);
    z = z0 * (z + z0 * th) / (z0 + z * th);
  }
  return z;
}

double ApparentRho(std::complex<double> z, double t) {
  return std::norm(z) / (2 * kPi / t * kMu0);
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const char* out = argc > 1 ? argv[1] : "startup.jpg";
  const int width = 752, height = 500;
  QImage image(width, height, QImage::Format_RGB32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);

  // Sky above, layered ground below.
  QLinearGradient sky(0, 0, 0, 170);
  sky.setColorAt(0, QColor(70, 110, 160));
  sky.setColorAt(1, QColor(200, 220, 235));
  p.fillRect(0, 0, width, 170, sky);
  const std::vector<Layer> earth = {{40, 100}, {20, 45}, {3, 0}};  // the model of the Note tab
  const QColor ground[] = {QColor(196, 164, 112), QColor(150, 120, 84), QColor(92, 72, 60)};
  const int tops[] = {170, 260, 330, height};
  for (int j = 0; j < 3; ++j) p.fillRect(0, tops[j], width, tops[j + 1] - tops[j], ground[j]);
  QFont small;
  small.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
  small.setPixelSize(13);
  p.setFont(small);
  p.setPen(QColor(250, 245, 230));
  for (int j = 0; j < 3; ++j) {
    const QString text =
        j < 2 ? QStringLiteral("%1 ohm.m, %2 m").arg(earth[j].rho).arg(earth[j].thickness)
              : QStringLiteral("%1 ohm.m").arg(earth[j].rho);
    p.drawText(QRect(14, tops[j] + 6, 160, 20), Qt::AlignLeft, text);
  }

  // The station: a tripod with its electric dipoles, and the field lines going down.
  p.setPen(QPen(QColor(40, 40, 40), 2));
  p.drawLine(QPointF(60, 170), QPointF(80, 140));
  p.drawLine(QPointF(100, 170), QPointF(80, 140));
  p.setBrush(QColor(230, 60, 40));
  p.drawEllipse(QPointF(80, 136), 6, 6);
  p.setPen(QPen(QColor(255, 255, 255, 140), 1.5, Qt::DashLine));
  for (int k = 0; k < 4; ++k) {
    QPainterPath wave;
    wave.moveTo(120 + 30 * k, 172);
    for (int y = 172; y < 480; y += 4)
      wave.lineTo(120 + 30 * k + 6 * std::sin(y / (9.0 + 6 * k)), y);
    p.setBrush(Qt::NoBrush);
    p.drawPath(wave);
  }

  // The sounding curves on a log-log frame.
  const QRectF frame(250, 40, 470, 400);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 251, 240, 235));
  p.drawRect(frame);
  auto map = [&](double logt, double logrho) {
    return QPointF(frame.left() + (logt + 4) / 8 * frame.width(),
                   frame.bottom() - (logrho + 1) / 4 * frame.height());
  };
  p.setPen(QPen(QColor(192, 192, 192), 1));
  for (int d = -4; d <= 4; ++d) p.drawLine(map(d, -1), map(d, 3));
  for (int d = -1; d <= 3; ++d) p.drawLine(map(-4, d), map(4, d));
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(Qt::NoBrush);
  p.drawRect(frame);
  p.setPen(Qt::white);
  for (int d = -4; d <= 4; d += 2)
    p.drawText(QRectF(map(d, -1).x() - 20, frame.bottom() + 4, 40, 16), Qt::AlignCenter,
               QStringLiteral("%1").arg(d));
  for (int d = -1; d <= 3; ++d)
    p.drawText(QRectF(frame.left() - 28, map(0, d).y() - 8, 24, 16), Qt::AlignRight,
               QStringLiteral("%1").arg(d));
  p.drawText(QRectF(frame.left(), frame.bottom() + 20, frame.width(), 18), Qt::AlignCenter,
             QStringLiteral("log(T, second)"));

  const double shifts[] = {0.6, 1.8};  // xy and yx scaled by a near-surface body
  const QColor curve_colors[] = {QColor(0, 0, 255), QColor(255, 0, 0)};
  QPainterPath reference;
  for (int c = 0; c < 2; ++c) {
    p.setPen(Qt::NoPen);
    p.setBrush(curve_colors[c]);
    for (double logt = -3.6; logt <= 3.61; logt += 0.2) {
      const double t = std::pow(10.0, logt);
      const double rho = ApparentRho(Impedance(earth, t), t) * shifts[c] * shifts[c];
      p.drawEllipse(map(logt, std::log10(rho)), 3.5, 3.5);
    }
  }
  for (double logt = -3.6; logt <= 3.61; logt += 0.05) {
    const double t = std::pow(10.0, logt);
    const QPointF pt = map(logt, std::log10(ApparentRho(Impedance(earth, t), t)));
    if (reference.elementCount() == 0)
      reference.moveTo(pt);
    else
      reference.lineTo(pt);
  }
  p.setPen(QPen(Qt::black, 2.5));
  p.setBrush(Qt::NoBrush);
  p.drawPath(reference);

  // Title.
  QFont title;
  title.setFamilies({QStringLiteral("Liberation Serif"), QStringLiteral("Times New Roman")});
  title.setPixelSize(30);
  title.setBold(true);
  p.setFont(title);
  p.setPen(Qt::white);
  p.drawText(QRect(0, 2, width, 36), Qt::AlignCenter, QStringLiteral("Static shift correction"));
  small.setPixelSize(14);
  p.setFont(small);
  p.setPen(Qt::black);
  p.drawText(QRectF(frame.left() + 10, frame.top() + 8, frame.width() - 20, 36),
             Qt::AlignLeft | Qt::TextWordWrap,
             QStringLiteral("apparent resistivity, log(ohm.m):  blue xy, red yx shifted,"
                            "\nblack the layered-earth reference"));
  p.end();

  if (!image.save(QString::fromLocal8Bit(out), "JPEG", 90)) {
    std::fprintf(stderr, "make_startup_image: cannot write %s\n", out);
    return 1;
  }
  return 0;
}
