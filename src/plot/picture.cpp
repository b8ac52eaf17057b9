// Saving a picture as PNG or SVG.
#include "plot/picture.h"

#include "io/png_writer.h"
#include "io/safe_write.h"

#include <QBuffer>
#include <QImage>
#include <QSvgGenerator>

#include <array>
#include <cstdint>
#include <vector>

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

// The image (RGB32) as an 8-bit RGB PNG, through the program's own encoder.
std::string EncodePng(const QImage& image) {
  const auto row_bytes = 3 * static_cast<std::size_t>(image.width());
  std::vector<std::uint8_t> rows[2] = {std::vector<std::uint8_t>(row_bytes),
                                       std::vector<std::uint8_t>(row_bytes)};
  PngEncoder encoder;
  return encoder.Encode(image.width(), image.height(), [&](int y) {
    std::vector<std::uint8_t>& row = rows[y & 1];
    RgbRow(image, y, row.data());
    return PngEncoder::Row{row.data(), false};
  });
}

std::string Written(const std::string& path, std::string_view bytes) {
  if (auto error = WriteBytes(path, bytes)) {
    return "Cannot write the picture \"" + path + "\": " + *error;
  }
  return "";
}

}  // namespace

void RgbRow(const QImage& image, int y, std::uint8_t* out) {
  const auto* pixels = reinterpret_cast<const QRgb*>(image.constScanLine(y));
  for (std::size_t x = 0; x < static_cast<std::size_t>(image.width()); ++x) {
    out[3 * x] = static_cast<std::uint8_t>(qRed(pixels[x]));
    out[3 * x + 1] = static_cast<std::uint8_t>(qGreen(pixels[x]));
    out[3 * x + 2] = static_cast<std::uint8_t>(qBlue(pixels[x]));
  }
}

bool IsPngPath(const std::string& path) {
  return EndsWith(path, ".png");
}

bool IsSvgPath(const std::string& path) {
  return EndsWith(path, ".svg");
}

std::string SavePicture(const std::string& path, QSize size, const QColor& background,
                        const QString& title, const std::function<void(QPainter&)>& draw) {
  if (IsPngPath(path)) {
    static QImage image;  // reused by a batch of pictures of one size (GUI thread only)
    if (image.size() != size) image = QImage(size, QImage::Format_RGB32);
    image.fill(background);
    {
      QPainter painter(&image);
      draw(painter);
    }
    return Written(path, EncodePng(image));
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
  const QByteArray& svg = buffer.data();
  return Written(path, std::string_view(svg.constData(), static_cast<std::size_t>(svg.size())));
}

}  // namespace ss
