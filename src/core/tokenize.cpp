// Text line tokenizer.
#include "core/tokenize.h"

namespace ss {

void Tokenize(std::string_view text, int& next, WordList& words, int store_limit) {
  next = 1;
  ForEachWord(text, [&](std::string_view word) {
    // Words past store_limit are counted but not stored; the list never shrinks, so entries from
    // next on may be stale.
    if (next <= store_limit) {
      if (words.size() <= static_cast<std::size_t>(next)) words.resize(next + 1);
      words[next].assign(word.data(), word.size());
    }
    ++next;
    return true;
  });
}

}  // namespace ss
