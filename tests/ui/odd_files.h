// Contents of files that are no EDI text, for the window's tests and benchmark.
#pragma once

#include <cstddef>
#include <random>
#include <string>

namespace ss::uitest {

// n bytes of noise, the same on every run.
inline std::string RandomBytes(std::size_t n) {
  std::mt19937 random(7);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(random() & 0xff);
  return s;
}

}  // namespace ss::uitest
