// Saving a picture as PNG or SVG.
#include "plot/picture.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QSvgGenerator>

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

bool IsPngPath(const std::string& path) {
  return EndsWith(path, ".png");
}

bool IsSvgPath(const std::string& path) {
  return EndsWith(path, ".svg");
}

std::string SavePicture(const std::string& path, QSize size, const QColor& background,
                        const QString& title, const std::function<void(QPainter&)>& draw) {
  const QString file = QString::fromLocal8Bit(path.c_str());
  if (IsPngPath(path)) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(background);
    {
      QPainter painter(&image);
      draw(painter);
    }
    if (!image.save(file, "PNG")) return "Cannot write the picture \"" + path + "\"";
    return "";
  }
  if (!IsSvgPath(path)) return "Unknown picture type of \"" + path + "\": use .png or .svg";
  QBuffer buffer;
  QSvgGenerator generator;
  generator.setOutputDevice(&buffer);
  generator.setSize(size);
  generator.setViewBox(QRect(QPoint(0, 0), size));
  generator.setTitle(title);
  {
    QPainter painter(&generator);
    painter.fillRect(QRect(QPoint(0, 0), size), background);
    draw(painter);
  }
  QFile out(file);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
    return "Cannot write the picture \"" + path + "\": " + out.errorString().toStdString();
  if (out.write(buffer.data()) != buffer.data().size() || !out.flush())
    return "Cannot write the picture \"" + path + "\": " + out.errorString().toStdString();
  return "";
}

}  // namespace ss
