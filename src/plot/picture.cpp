// Saving a picture as PNG or SVG.
#include "plot/picture.h"

#include <zlib.h>
#include <QBuffer>
#include <QFile>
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

void PutBigEndian(std::vector<unsigned char>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<unsigned char>(v >> shift));
}

// Appends a PNG chunk: length, type, data and the CRC of type and data.
void PutChunk(std::vector<unsigned char>& out, const char (&type)[5], const unsigned char* data,
              std::size_t size) {
  PutBigEndian(out, static_cast<std::uint32_t>(size));
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data, data + size);
  const uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(size + 4));
  PutBigEndian(out, static_cast<std::uint32_t>(crc));
}

// The image as an 8-bit RGB PNG. Charts are large flat areas and thin lines: every row is
// stored as its difference from the row above ("Up" filter) and compressed by run lengths,
// which is several times faster than the general encoder and about as small.
bool EncodePng(const QImage& image, std::vector<unsigned char>& png) {
  // image is RGB32: each pixel a 32-bit 0xffRRGGBB.
  const int width = image.width(), height = image.height();
  const std::size_t row_bytes = static_cast<std::size_t>(width) * 3;
  // Kept from one picture to the next: a batch of plots does not fault in fresh pages for each.
  static std::vector<unsigned char> rows, packed;  // pictures are drawn on the GUI thread only
  static std::vector<unsigned char> line, above;
  rows.resize((row_bytes + 1) * static_cast<std::size_t>(height));
  line.assign(row_bytes, 0);
  above.assign(row_bytes, 0);
  for (int y = 0; y < height; ++y) {
    const auto* pixels = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (std::size_t x = 0; x < static_cast<std::size_t>(width); ++x) {
      line[3 * x] = static_cast<unsigned char>(qRed(pixels[x]));
      line[3 * x + 1] = static_cast<unsigned char>(qGreen(pixels[x]));
      line[3 * x + 2] = static_cast<unsigned char>(qBlue(pixels[x]));
    }
    unsigned char* out = rows.data() + (row_bytes + 1) * static_cast<std::size_t>(y);
    out[0] = 2;  // Up
    for (std::size_t i = 0; i < row_bytes; ++i) {
      out[i + 1] = static_cast<unsigned char>(line[i] - above[i]);
    }
    line.swap(above);
  }
  z_stream stream{};
  if (deflateInit2(&stream, 1, Z_DEFLATED, 15, 8, Z_RLE) != Z_OK) return false;
  packed.resize(deflateBound(&stream, static_cast<uLong>(rows.size())));
  stream.next_in = rows.data();
  stream.avail_in = static_cast<uInt>(rows.size());
  stream.next_out = packed.data();
  stream.avail_out = static_cast<uInt>(packed.size());
  const int status = deflate(&stream, Z_FINISH);
  const std::size_t packed_size = stream.total_out;
  deflateEnd(&stream);
  if (status != Z_STREAM_END) return false;

  static constexpr unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  png.assign(std::begin(kSignature), std::end(kSignature));
  std::vector<unsigned char> header;
  PutBigEndian(header, static_cast<std::uint32_t>(width));
  PutBigEndian(header, static_cast<std::uint32_t>(height));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, adaptive, no interlace
  PutChunk(png, "IHDR", header.data(), header.size());
  PutChunk(png, "IDAT", packed.data(), packed_size);
  PutChunk(png, "IEND", nullptr, 0);
  return true;
}

bool WriteFile(const QString& file, const std::vector<unsigned char>& bytes, QString& error) {
  QFile out(file);
  const auto size = static_cast<qint64>(bytes.size());
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      out.write(reinterpret_cast<const char*>(bytes.data()), size) != size || !out.flush()) {
    error = out.errorString();
    return false;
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
    static QImage image;  // reused by a batch of pictures of one size (GUI thread only)
    if (image.size() != size) image = QImage(size, QImage::Format_RGB32);
    image.fill(background);
    {
      QPainter painter(&image);
      draw(painter);
    }
    std::vector<unsigned char> png;
    QString error;
    if (!EncodePng(image, png)) return "Cannot encode the picture \"" + path + "\"";
    if (!WriteFile(file, png, error))
      return "Cannot write the picture \"" + path + "\": " + error.toStdString();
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
