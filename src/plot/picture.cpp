// Pictures into memory: PNG and JPEG through Qt's image writer, SVG through its SVG generator.
#include "plot/picture.h"

#include <QBuffer>
#include <QImageWriter>
#include <QSvgGenerator>

namespace ss {

namespace {

// zlib's level 1 (Qt's PNG writer maps 0..100 onto zlib's levels 0..9): the charts' picture is
// encoded in about three quarters of the time of the default level, into a file a sixth larger.
constexpr int kPngCompression = 15;
constexpr int kJpegQuality = 90;  // thin lines stay sharp

std::string Bytes(const QByteArray& data) {
  return std::string(data.constData(), static_cast<std::size_t>(data.size()));
}

}  // namespace

std::optional<std::string> EncodeImage(const QImage& image, PictureFormat format,
                                       std::string& bytes) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format == PictureFormat::kJpeg ? "jpeg" : "png");
  if (format == PictureFormat::kJpeg) {
    writer.setQuality(kJpegQuality);
  } else {
    writer.setCompression(kPngCompression);
  }
  if (!writer.write(image)) {
    return "cannot encode the picture: " + writer.errorString().toStdString();
  }
  bytes = Bytes(buffer.data());
  return std::nullopt;
}

std::optional<std::string> DrawPicture(QSize size, const QColor& background, const QString& title,
                                       PictureFormat format,
                                       const std::function<void(QPainter&)>& draw,
                                       std::string& bytes) {
  if (format != PictureFormat::kSvg) {
    static QImage image;  // reused by a batch of pictures of one size (GUI thread only)
    if (image.size() != size) image = QImage(size, QImage::Format_RGB32);
    image.fill(background);
    {
      QPainter painter(&image);
      draw(painter);
    }
    return EncodeImage(image, format, bytes);
  }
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
  bytes = Bytes(buffer.data());
  return std::nullopt;
}

}  // namespace ss
