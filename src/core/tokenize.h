// The text line tokenizer shared by every reader: words are the maximal runs of characters other
// than blank, comma and TAB.
#pragma once

#include <climits>
#include <string>
#include <string_view>
#include <vector>

namespace ss {

// A 1-based word list; slot 0 is never written.
using WordList = std::vector<std::string>;

constexpr std::size_t kMaxWordLength = 255;

inline bool IsWordSeparator(char c) {
  return c == ' ' || c == ',' || c == '\t';
}

// Calls word(view) for each word of text in order, each cut to its first 255 characters; stops
// early when word returns false.
template <typename F>
void ForEachWord(std::string_view text, F&& word) {
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    while (i < n && IsWordSeparator(text[i])) ++i;
    if (i == n) break;
    const std::size_t start = i;
    while (i < n && !IsWordSeparator(text[i])) ++i;
    const std::size_t length = i - start < kMaxWordLength ? i - start : kMaxWordLength;
    if (!word(text.substr(start, length))) return;
  }
}

// Splits text into words stored in slots 1, 2, ... of words (each cut to 255 characters) and sets
// next to the number of words plus 1. Slots not written keep their contents. The list grows when
// the words do not fit; only the first store_limit words are stored (all are counted), so a
// caller that needs a few words of a huge text does not keep the rest.
void Tokenize(std::string_view text, int& next, WordList& words, int store_limit = INT_MAX);

}  // namespace ss
