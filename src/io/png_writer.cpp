// PNG without a library: a zlib stream of one deflate block with the fixed Huffman codes, whose
// only matches are the row above and the pixel before.
#include "io/png_writer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ss {

namespace {

constexpr std::uint32_t kAdlerModulus = 65521;
// The most bytes whose sums fit before they must be reduced (zlib's NMAX), in 16-byte steps.
constexpr std::size_t kAdlerBlock = std::size_t{5552} / 16 * 16;

std::uint32_t Reverse(std::uint32_t code, int bits) {
  std::uint32_t r = 0;
  for (int i = 0; i < bits; ++i) r |= ((code >> i) & 1U) << (bits - 1 - i);
  return r;
}

// A deflate symbol with its extra bits, ready for the bit stream (first bit lowest).
struct Code {
  std::uint32_t bits = 0;
  int size = 0;
};

// The fixed literal/length code of symbol s (0..287), bit-reversed as the stream wants it.
Code FixedLiteral(int s) {
  if (s < 144) return {Reverse(0x30 + static_cast<std::uint32_t>(s), 8), 8};
  if (s < 256) return {Reverse(0x190 + static_cast<std::uint32_t>(s - 144), 9), 9};
  if (s < 280) return {Reverse(static_cast<std::uint32_t>(s - 256), 7), 7};
  return {Reverse(0xC0 + static_cast<std::uint32_t>(s - 280), 8), 8};
}

struct Tables {
  std::array<Code, 256> literal{};
  std::array<Code, 259> length{};                       // lengths 3..258: symbol and extra bits
  std::array<std::array<std::uint32_t, 256>, 8> crc{};  // crc[k]: a byte followed by k zeros

  Tables() {
    for (int s = 0; s < 256; ++s) literal[static_cast<std::size_t>(s)] = FixedLiteral(s);
    static constexpr int kBase[29] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                      15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                      67, 83, 99, 115, 131, 163, 195, 227, 258};
    static constexpr int kExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                       2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    for (int s = 0; s < 29; ++s) {
      const int last = s == 28 ? 258 : kBase[s + 1] - 1;
      for (int len = kBase[s]; len <= last && len <= 258; ++len) {
        const Code c = FixedLiteral(257 + s);
        length[static_cast<std::size_t>(len)] = {
            c.bits | (static_cast<std::uint32_t>(len - kBase[s]) << c.size), c.size + kExtra[s]};
      }
    }
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1U) != 0 ? 0xEDB88320U ^ (c >> 1) : c >> 1;
      crc[0][n] = c;
    }
    for (std::size_t k = 1; k < 8; ++k) {
      for (std::size_t n = 0; n < 256; ++n) {
        crc[k][n] = crc[0][crc[k - 1][n] & 0xFFU] ^ (crc[k - 1][n] >> 8);
      }
    }
  }
};

const Tables& TheTables() {
  static const Tables tables;
  return tables;
}

// The fixed distance code of distance d (1..32768) with its extra bits.
Code Distance(std::uint32_t d) {
  std::uint32_t base = 1;
  for (std::uint32_t s = 0; s < 30; ++s) {
    const int extra = s < 2 ? 0 : static_cast<int>(s / 2 - 1);
    const std::uint32_t span = 1U << extra;
    if (d < base + span) return {Reverse(s, 5) | ((d - base) << 5), 5 + extra};
    base += span;
  }
  return {};
}

// Bits first-lowest, in 32-bit words.
class Bits {
 public:
  [[gnu::always_inline]] void Put(std::uint32_t bits, int size) {
    acc_ |= static_cast<std::uint64_t>(bits) << count_;
    count_ += size;
    if (count_ >= 32) {
      words_.push_back(static_cast<std::uint32_t>(acc_));
      acc_ >>= 32;
      count_ -= 32;
    }
  }
  void Append(const Bits& more) {
    for (const std::uint32_t w : more.words_) Put(w, 32);
    if (more.count_ > 0) Put(static_cast<std::uint32_t>(more.acc_), more.count_);
  }
  void Clear() {
    words_.clear();
    acc_ = 0;
    count_ = 0;
  }
  // The bits as bytes, the last one filled up with zeros.
  void AppendTo(std::string& out) const {
    for (const std::uint32_t w : words_) {
      const char bytes[4] = {static_cast<char>(w), static_cast<char>(w >> 8),
                             static_cast<char>(w >> 16), static_cast<char>(w >> 24)};
      out.append(bytes, 4);
    }
    for (int done = 0; done < count_; done += 8) out.push_back(static_cast<char>(acc_ >> done));
  }

 private:
  std::vector<std::uint32_t> words_;
  std::uint64_t acc_ = 0;
  int count_ = 0;
};

// How many of the first n bytes of a and b agree.
[[gnu::always_inline]] inline std::size_t Common(const std::uint8_t* a, const std::uint8_t* b,
                                                 std::size_t n) {
  std::size_t i = 0;
#if defined(__SSE2__)
  while (i + 16 <= n) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
    const auto same = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y)));
    if (same != 0xFFFFU) return i + static_cast<std::size_t>(std::countr_one(same));
    i += 16;
  }
#endif
  while (i + 8 <= n) {
    std::uint64_t x, y;
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    if (x != y) return i + static_cast<std::size_t>(std::countr_zero(x ^ y)) / 8;  // little end
    i += 8;
  }
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

void PutBigEndian(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(v >> shift));
}

// A chunk is begun with its length left open, its data appended, and ended: the length set and
// the CRC of type and data appended.
std::size_t BeginChunk(std::string& out, const char* type) {
  const std::size_t start = out.size();
  PutBigEndian(out, 0);
  out.append(type, 4);
  return start;
}

void EndChunk(std::string& out, std::size_t start) {
  const std::size_t size = out.size() - start - 8;
  for (int i = 0; i < 4; ++i) out[start + i] = static_cast<char>(size >> (24 - 8 * i));
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(out.data() + start + 4);
  PutBigEndian(out, Crc32(0, bytes, size + 4));
}

// The Adler-32 of two pieces one after the other, from theirs and the second one's length.
std::uint32_t CombineAdler32(std::uint32_t first, std::uint32_t second, std::size_t second_size) {
  const std::uint64_t rem = second_size % kAdlerModulus;
  const std::uint64_t a1 = first & 0xFFFFU, b1 = first >> 16;
  const std::uint64_t a2 = second & 0xFFFFU, b2 = second >> 16;
  const std::uint64_t a = (a1 + a2 + kAdlerModulus - 1) % kAdlerModulus;
  const std::uint64_t b = (rem * a1 + b1 + b2 + kAdlerModulus - rem) % kAdlerModulus;
  return static_cast<std::uint32_t>(b << 16 | a);
}

// One row's code: its filter byte 0 and its bytes, the row above (nullptr: none in reach) and the
// pixel before being the only matches looked for.
void EncodeRow(const std::uint8_t* row, const std::uint8_t* above, std::size_t row_bytes,
               const Code& above_distance, Bits& bits) {
  const Tables& t = TheTables();
  static const Code pixel_distance = Distance(3);
  auto match = [&](std::size_t length, const Code& distance) {
    const Code& l = t.length[length];
    bits.Put(l.bits | (distance.bits << l.size), l.size + distance.size);
  };
  // The filter byte starts a copy of the row above, or is a literal.
  const std::size_t copied =
      above != nullptr ? 1 + Common(row, above, std::min<std::size_t>(257, row_bytes)) : 0;
  std::size_t i = 0;  // the next byte of the row to encode
  if (copied >= 3) {
    match(copied, above_distance);
    i = copied - 1;
  } else {
    bits.Put(t.literal[0].bits, t.literal[0].size);
  }
  while (i < row_bytes) {
    const std::size_t room = std::min<std::size_t>(258, row_bytes - i);
    // A match is at least three bytes: those are compared first, where most tries end.
    auto starts = [&](const std::uint8_t* from) {
      return room >= 3 && row[i] == from[0] && row[i + 1] == from[1] && row[i + 2] == from[2];
    };
    const std::size_t n =
        above != nullptr && starts(above + i) ? Common(row + i, above + i, room) : 0;
    if (n < room && i >= 3 && starts(row + i - 3)) {
      const std::size_t m = Common(row + i, row + i - 3, room);  // may overlap: repeats a pixel
      if (m > n) {
        match(m, pixel_distance);
        i += m;
        continue;
      }
    }
    if (n >= 3) {
      match(n, above_distance);
      i += n;
      continue;
    }
    const Code& c = t.literal[row[i]];
    bits.Put(c.bits, c.size);
    ++i;
  }
}

}  // namespace

struct PngEncoder::Cache {
  struct Entry {
    bool known = false;
    Bits code;
    std::uint32_t adler = 1;  // of the filter byte and the row
  };
  int width = -1, height = -1;
  std::vector<Entry> rows;
  Bits stream;  // kept for its room
};

PngEncoder::PngEncoder() : cache_(std::make_unique<Cache>()) {}
PngEncoder::~PngEncoder() = default;

const std::string& PngEncoder::Encode(int width, int height, const Rows& rows) {
  const auto w = static_cast<std::size_t>(std::max(width, 0));
  const auto h = static_cast<std::size_t>(std::max(height, 0));
  Cache& cache = *cache_;
  if (cache.width != width || cache.height != height) {
    cache.width = width;
    cache.height = height;
    cache.rows.assign(h, {});
  }
  png_.assign("\x89PNG\r\n\x1a\n", 8);
  std::size_t chunk = BeginChunk(png_, "IHDR");
  PutBigEndian(png_, static_cast<std::uint32_t>(w));
  PutBigEndian(png_, static_cast<std::uint32_t>(h));
  png_.append("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, filters, no interlace
  EndChunk(png_, chunk);

  chunk = BeginChunk(png_, "IDAT");
  png_.push_back(0x78);  // deflate, 32 KB window
  png_.push_back(0x01);  // no dictionary, fastest; (0x78 * 256 + 0x01) % 31 == 0
  Bits& bits = cache.stream;
  bits.Clear();
  bits.Put(0b011, 3);  // the last block, fixed codes
  const std::size_t row_bytes = 3 * w;
  const bool above_in_reach = row_bytes + 1 <= 32768;
  const Code above_distance = Distance(static_cast<std::uint32_t>(row_bytes + 1));
  static constexpr std::uint8_t kNoFilter = 0;
  std::uint32_t adler = 1;
  Row last{nullptr, false};
  for (std::size_t y = 0; y < h; ++y) {
    const Row row = rows(static_cast<int>(y));
    // A row of the base under a row of the base (or at the top) has the code it had before.
    const bool keep = row.base && (y == 0 || last.base);
    Cache::Entry& entry = cache.rows[y];
    if (keep && entry.known) {
      bits.Append(entry.code);
      adler = CombineAdler32(adler, entry.adler, row_bytes + 1);
    } else {
      const std::uint8_t* above = above_in_reach ? last.bytes : nullptr;
      const std::uint32_t row_adler = Adler32(Adler32(1, &kNoFilter, 1), row.bytes, row_bytes);
      adler = CombineAdler32(adler, row_adler, row_bytes + 1);
      if (keep) {
        entry.code.Clear();
        EncodeRow(row.bytes, above, row_bytes, above_distance, entry.code);
        entry.adler = row_adler;
        entry.known = true;
        bits.Append(entry.code);
      } else {
        EncodeRow(row.bytes, above, row_bytes, above_distance, bits);
      }
    }
    last = row;
  }
  bits.Put(0, 7);  // the end of the block: symbol 256, seven zero bits
  bits.AppendTo(png_);
  PutBigEndian(png_, adler);
  EndChunk(png_, chunk);
  EndChunk(png_, BeginChunk(png_, "IEND"));
  return png_;
}

std::uint32_t Adler32(std::uint32_t adler, const std::uint8_t* data, std::size_t size) {
  std::uint64_t a = adler & 0xFFFFU, b = adler >> 16;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i weights_low = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
  const __m128i weights_high = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
  while (size >= 16) {
    const std::size_t block = std::min(size / 16 * 16, kAdlerBlock);
    // Over a block of 16-byte steps: a grows by the bytes' sum, and b by 16 times a before each
    // step plus each byte weighted by how many of the step's sums still include it (16 down to 1).
    __m128i sums = zero;         // bytes so far, in two 64-bit lanes
    __m128i sums_before = zero;  // the sums before each step, added up
    __m128i weighted = zero;     // the weighted bytes, in four 32-bit lanes
    b += a * block;
    for (std::size_t i = 0; i < block; i += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
      sums_before = _mm_add_epi64(sums_before, sums);
      sums = _mm_add_epi64(sums, _mm_sad_epu8(v, zero));
      weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpacklo_epi8(v, zero), weights_low));
      weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpackhi_epi8(v, zero), weights_high));
    }
    std::uint64_t s[2], p[2];
    std::uint32_t w[4];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(s), sums);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), sums_before);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(w), weighted);
    a += s[0] + s[1];
    b += 16 * (p[0] + p[1]) + std::uint64_t{w[0]} + w[1] + w[2] + w[3];
    a %= kAdlerModulus;
    b %= kAdlerModulus;
    data += block;
    size -= block;
  }
#endif
  while (size > 0) {
    const std::size_t block = std::min(size, kAdlerBlock);
    for (std::size_t i = 0; i < block; ++i) {
      a += data[i];
      b += a;
    }
    a %= kAdlerModulus;
    b %= kAdlerModulus;
    data += block;
    size -= block;
  }
  return static_cast<std::uint32_t>(b << 16 | a);
}

std::uint32_t Crc32(std::uint32_t crc, const std::uint8_t* data, std::size_t size) {
  const Tables& t = TheTables();
  crc = ~crc;
  // Eight bytes at a time ("slicing by 8").
  for (; size >= 8; data += 8, size -= 8) {
    std::uint32_t low, high;
    std::memcpy(&low, data, 4);  // little-endian: the first byte lowest
    std::memcpy(&high, data + 4, 4);
    low ^= crc;
    crc = t.crc[7][low & 0xFFU] ^ t.crc[6][(low >> 8) & 0xFFU] ^ t.crc[5][(low >> 16) & 0xFFU] ^
          t.crc[4][low >> 24] ^ t.crc[3][high & 0xFFU] ^ t.crc[2][(high >> 8) & 0xFFU] ^
          t.crc[1][(high >> 16) & 0xFFU] ^ t.crc[0][high >> 24];
  }
  for (; size > 0; ++data, --size) crc = t.crc[0][(crc ^ *data) & 0xFFU] ^ (crc >> 8);
  return ~crc;
}

std::string EncodePngRgb(const std::uint8_t* rgb, int width, int height) {
  const std::size_t row_bytes = 3 * static_cast<std::size_t>(std::max(width, 0));
  PngEncoder encoder;
  return encoder.Encode(width, height, [rgb, row_bytes](int y) {
    return PngEncoder::Row{rgb + row_bytes * static_cast<std::size_t>(y), false};
  });
}

}  // namespace ss
