/*
 * Checks the PNG encoder by letting zlib undo its work. DecodeWithZlib takes a file apart,
 * verifies its chunks and returns the pixels, which must equal those that went in. This is done
 * for single pictures of different shapes and for a series through one PngEncoder, which carries
 * rows over from picture to picture. The checksum functions are compared with zlib's directly.
 */
#include "io/png_writer.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <vector>

namespace ss {
namespace {

// Goes through unsigned char because a negative char would spread its sign bits over the bytes
// already shifted in. The bytes 00 00 03 F0 give 1008.
std::uint32_t BigEndian(const std::string& s, std::size_t at) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(s[at + i]);
  return v;
}

// The pixels of a PNG as zlib reads them, checking every chunk's CRC with zlib's; empty on any
// fault (reported).
std::vector<std::uint8_t> DecodeWithZlib(const std::string& png, int width, int height) {
  EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  std::string idat, ihdr;
  // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC, so it takes 12 bytes
  // plus its data.
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::uint32_t size = BigEndian(png, at);
    const std::string type = png.substr(at + 4, 4);
    const auto* bytes = reinterpret_cast<const Bytef*>(png.data() + at + 4);
    // The CRC covers type and data but not the length, hence size + 4 bytes counted from the type.
    EXPECT_EQ(BigEndian(png, at + 8 + size), crc32(0, bytes, size + 4)) << type;
    if (type == "IHDR") ihdr = png.substr(at + 8, size);
    // The IDAT chunks together hold one zlib stream, so they are joined before decoding.
    if (type == "IDAT") idat += png.substr(at + 8, size);
    at += 12 + size;
  }
  EXPECT_EQ(ihdr.size(), 13u);
  if (ihdr.size() != 13) return {};
  EXPECT_EQ(BigEndian(ihdr, 0), static_cast<std::uint32_t>(width));
  EXPECT_EQ(BigEndian(ihdr, 4), static_cast<std::uint32_t>(height));
  // Bit depth 8, colour type 2 (RGB), then the standard compression and filter methods and no
  // interlacing. The length is given because the literal contains NUL bytes.
  EXPECT_EQ(ihdr.substr(8), std::string("\x08\x02\x00\x00\x00", 5));
  // Each row starts with a filter byte: a width of 1008 gives 3 * 1008 + 1 = 3025 bytes.
  const std::size_t stride = 3 * static_cast<std::size_t>(width) + 1;
  // The spare byte lets a stream that is one byte too long decode, so that it shows up in
  // raw_size. uncompress reads raw_size as the room available and sets it to the length decoded.
  std::vector<std::uint8_t> raw(stride * static_cast<std::size_t>(height) + 1);
  uLongf raw_size = raw.size();
  const int status =
      uncompress(raw.data(), &raw_size, reinterpret_cast<const Bytef*>(idat.data()), idat.size());
  EXPECT_EQ(status, Z_OK);  // the stream's Adler-32 included
  EXPECT_EQ(raw_size, stride * static_cast<std::size_t>(height));
  if (status != Z_OK) return {};
  std::vector<std::uint8_t> pixels;
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = raw.data() + stride * static_cast<std::size_t>(y);
    EXPECT_EQ(row[0], 0) << "row " << y << " is filtered";
    pixels.insert(pixels.end(), row + 1, row + stride);
  }
  return pixels;
}

TEST(PngWriter, ZlibReadsBackEveryPicture) {
  std::mt19937 rng(5);
  struct Case {
    const char* what;
    int width, height;
  };
  // A deflate match reaches back at most 32768 bytes. A row of 10922 pixels is 32767 bytes with
  // its filter byte, so the row above can still be copied; at 10923 pixels it is 32770 and cannot.
  for (const Case c : {Case{"one pixel", 1, 1}, Case{"a column", 1, 40}, Case{"narrow", 2, 7},
                       Case{"chart", 1008, 604}, Case{"the row above just in reach", 10922, 3},
                       Case{"the row above just beyond reach", 10923, 3}}) {
    SCOPED_TRACE(c.what);
    const std::size_t n = 3 * static_cast<std::size_t>(c.width) * c.height;
    // A flat picture with lines, runs, repeated rows and noise: every path of the encoder.
    std::vector<std::uint8_t> rgb(n);
    for (std::size_t i = 0; i < n; i += 3) {
      rgb[i] = 192, rgb[i + 1] = 220, rgb[i + 2] = 192;
    }
    for (int k = 0; k < c.width * c.height / 50 + 3; ++k) {
      const std::size_t at = rng() % n;
      // Cuts the run at the end of the picture. Runs start at any byte, so they need not line up
      // with pixels.
      const std::size_t len = std::min<std::size_t>(rng() % 700, n - at);
      const auto value = static_cast<std::uint8_t>(rng());
      for (std::size_t i = at; i < at + len; ++i)
        rgb[i] = (k % 3 == 0) ? static_cast<std::uint8_t>(rng()) : value;
    }
    const std::string png = EncodePngRgb(rgb.data(), c.width, c.height);
    EXPECT_EQ(DecodeWithZlib(png, c.width, c.height), rgb);
  }
  // Pure noise: literals all the way.
  std::vector<std::uint8_t> noise(3 * 97 * 13);
  for (auto& b : noise) b = static_cast<std::uint8_t>(rng());
  EXPECT_EQ(DecodeWithZlib(EncodePngRgb(noise.data(), 97, 13), 97, 13), noise);
}

// A batch on one base picture: rows kept from the pictures before (a base row under a base row)
// give every file exactly its own picture, whatever changed in the rows around them.
TEST(PngWriter, RowsKeptFromPicturesBeforeGiveEachItsOwnPicture) {
  constexpr int kWidth = 50, kHeight = 30;
  const std::size_t row_bytes = 3 * kWidth;
  std::mt19937 rng(2);
  std::vector<std::uint8_t> base(row_bytes * kHeight);
  for (std::size_t i = 0; i < base.size(); ++i) base[i] = (i / row_bytes) % 7 == 0 ? 50 : 200;
  base[5 * row_bytes + 9] = 0;  // a pixel of text
  // One encoder serves the whole series, since kept rows are what is being tested.
  PngEncoder encoder;
  for (int picture = 0; picture < 12; ++picture) {
    SCOPED_TRACE(picture);
    std::vector<std::uint8_t> rgb = base;
    std::vector<bool> changed(kHeight, false);
    for (int k = 0; k < 6; ++k) {
      const std::size_t y = rng() % kHeight;
      rgb[y * row_bytes + rng() % row_bytes] = static_cast<std::uint8_t>(rng());
      // The flag has to be set for each row touched: the callback reports the others as base rows,
      // and the encoder may then reuse what it kept for them.
      changed[y] = true;
    }
    const int height = picture == 7 ? kHeight - 1 : kHeight;  // another size forgets the rows kept
    const std::string& png = encoder.Encode(kWidth, height, [&](int y) {
      return PngEncoder::Row{rgb.data() + row_bytes * static_cast<std::size_t>(y),
                             !changed[static_cast<std::size_t>(y)]};
    });
    // Picture 7 has 29 rows, so the expected pixels are cut to match.
    rgb.resize(row_bytes * static_cast<std::size_t>(height));
    EXPECT_EQ(DecodeWithZlib(png, kWidth, height), rgb);
  }
}

TEST(PngWriter, ChecksumsAgreeWithZlib) {
  std::mt19937 rng(9);
  std::vector<std::uint8_t> data(40000);
  for (auto& b : data) b = static_cast<std::uint8_t>(rng());
  std::fill(data.begin() + 20000, data.begin() + 30000, 0xFF);  // the largest sums
  // The sizes lie just below, on and just above 16 and 5552, with 11104 as twice 5552 and 0 for
  // empty input. Offset 3 starts the data away from an aligned address.
  for (std::size_t size : {0u, 1u, 15u, 16u, 17u, 5551u, 5552u, 5553u, 11104u, 40000u}) {
    for (std::size_t offset : {0u, 3u}) {
      // Skips 40000 bytes from offset 3, which would run past the end of the data.
      if (offset + size > data.size()) continue;
      const std::uint8_t* p = data.data() + offset;
      EXPECT_EQ(Adler32(1, p, size), adler32(1, p, static_cast<uInt>(size))) << size;
      EXPECT_EQ(Crc32(0, p, size), crc32(0, p, static_cast<uInt>(size))) << size;
    }
  }
  // Continued over pieces: the same as at once.
  EXPECT_EQ(Adler32(Adler32(1, data.data(), 7000), data.data() + 7000, 33000),
            adler32(1, data.data(), 40000));
}

}  // namespace
}  // namespace ss
