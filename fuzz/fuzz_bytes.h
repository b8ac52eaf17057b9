// The bytes of a fuzz input taken as the choices that build a case: small integers, numbers in a
// range and raw doubles, each read from the next bytes (0 once the input is used up, so that a
// short input is a case too).
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace ss::fuzz {

class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }

  // 0 .. n-1 (n above 0).
  unsigned Below(unsigned n) { return Byte() % n; }

  // A number from low to high in 65536 even steps, both ends included.
  double Range(double low, double high) {
    const unsigned v = Byte() | (static_cast<unsigned>(Byte()) << 8);
    return low + (high - low) * static_cast<double>(v) / 65535.0;
  }

  // Any double, NaN, infinities, subnormals and -0 among them.
  double Raw() {
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= static_cast<std::uint64_t>(Byte()) << (8 * i);
    double v = 0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
  }

  bool Empty() const { return at_ >= size_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

}  // namespace ss::fuzz
