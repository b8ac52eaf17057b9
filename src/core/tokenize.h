// The text line tokenizer shared by every reader: words are the maximal runs of characters other
// than blank, comma and TAB.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ss {

// A 1-based word list; slot 0 is never written.
using WordList = std::vector<std::string>;

constexpr std::size_t kMaxWordLength = 255;

// Splits text into words stored in slots 1, 2, ... of words (each cut to 255 characters) and sets
// next to the number of words plus 1. Slots not written keep their contents. The list grows when
// the words do not fit, so every word is stored.
void Tokenize(std::string_view text, int& next, WordList& words);

}  // namespace ss
