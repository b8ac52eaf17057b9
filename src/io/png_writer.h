// A PNG encoder for pictures of flat areas and thin lines, fast rather than small: no library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace ss {

// The 8-bit RGB picture rgb (height rows of width pixels, 3 bytes each, top row first) as a PNG
// file. Rows are stored unfiltered; the compression looks for two repeats only, the row above
// and the pixel before, which is what charts are made of (and several times faster than a
// general deflate at a similar size).
std::string EncodePngRgb(const std::uint8_t* rgb, int width, int height);

// The encoder for a run of pictures drawn on one base picture (the charts' axes and titles, say):
// a row that is the base's, under a row that is the base's too, is encoded once and its code kept
// for the pictures after.
class PngEncoder {
 public:
  PngEncoder();
  ~PngEncoder();
  PngEncoder(const PngEncoder&) = delete;
  PngEncoder& operator=(const PngEncoder&) = delete;

  // A row of a picture: its 3 * width bytes, and whether it is the base picture's row.
  struct Row {
    const std::uint8_t* bytes;
    bool base;
  };
  // The encoder asks for rows 0, 1, 2... in turn, and reads row y - 1 while it encodes row y: a
  // row must stay as it is until the next one has been encoded.
  using Rows = std::function<Row(int y)>;

  // The picture as a PNG file, valid until the next call. Pictures of another size forget the
  // codes kept.
  const std::string& Encode(int width, int height, const Rows& rows);

 private:
  struct Cache;
  std::unique_ptr<Cache> cache_;
  std::string png_;
};

// The Adler-32 checksum of data, continuing from adler (1 for new data), as zlib defines it.
std::uint32_t Adler32(std::uint32_t adler, const std::uint8_t* data, std::size_t size);

// The CRC-32 of data, continuing from crc (0 for new data), as PNG and zlib define it.
std::uint32_t Crc32(std::uint32_t crc, const std::uint8_t* data, std::size_t size);

}  // namespace ss
