// Text line tokenizer.
#include "core/tokenize.h"

#include <array>

namespace ss {

namespace {

constexpr std::array<bool, 256> MakeSeparatorTable() {
  std::array<bool, 256> t{};
  t[static_cast<unsigned char>(' ')] = true;
  t[static_cast<unsigned char>(',')] = true;
  t[static_cast<unsigned char>('\t')] = true;
  return t;
}
constexpr std::array<bool, 256> kSeparator = MakeSeparatorTable();

inline bool IsSeparator(char c) {
  return kSeparator[static_cast<unsigned char>(c)];
}

}  // namespace

void Tokenize(std::string_view text, int& next, WordList& words) {
  next = 1;
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    while (i < n && IsSeparator(text[i])) ++i;
    if (i == n) break;
    const std::size_t start = i;
    while (i < n && !IsSeparator(text[i])) ++i;
    std::size_t len = i - start;
    if (len > kMaxWordLength) len = kMaxWordLength;
    if (words.size() <= static_cast<std::size_t>(next)) words.resize(next + 1);
    words[next].assign(text.data() + start, len);
    ++next;
  }
}

}  // namespace ss
