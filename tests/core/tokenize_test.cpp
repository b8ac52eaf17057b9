/*
 * Checks how Tokenize splits text into a word list that counts from slot 1. The second argument
 * comes back as one more than the number of words found, and an optional fourth argument limits
 * how many are stored. Several tests fill the list beforehand, so that a write to a slot that
 * should be left alone shows up.
 */
#include "core/tokenize.h"

#include <gtest/gtest.h>

namespace ss {
namespace {

TEST(Tokenize, SeparatorsOnlyStoreNothing) {
  for (const char* text : {"", "   ", " ,\t, ,", "\t\t"}) {
    WordList words = {"zero", "keep1", "keep2"};
    // A start value no result can have: Tokenize must set it, and no words gives 1.
    int next = -5;
    Tokenize(text, next, words);
    EXPECT_EQ(next, 1) << '"' << text << '"';
    EXPECT_EQ(words[1], "keep1");
    EXPECT_EQ(words[2], "keep2");
  }
}

TEST(Tokenize, BlanksCommasAndTabsSeparate) {
  WordList words;
  int next = 0;
  Tokenize("  1.5,-2e3\t45  ", next, words);
  ASSERT_EQ(next, 4);
  EXPECT_EQ(words[1], "1.5");
  EXPECT_EQ(words[2], "-2e3");
  EXPECT_EQ(words[3], "45");
  EXPECT_EQ(words[0], "");  // slot 0 is never written

  WordList same;
  // next still holds 4 from the first call; a count carried on would end at 7.
  Tokenize("1.5 -2e3 45", next, same);
  EXPECT_EQ(next, 4);
  EXPECT_EQ(same[3], "45");
}

TEST(Tokenize, LeavesLaterSlotsUntouched) {
  WordList words = {"", "a", "b", "c", "d"};
  int next = 0;
  Tokenize("x y", next, words);
  EXPECT_EQ(next, 3);
  EXPECT_EQ(words[1], "x");
  EXPECT_EQ(words[2], "y");
  EXPECT_EQ(words[3], "c");
  EXPECT_EQ(words[4], "d");
}

TEST(Tokenize, CutsLongWordsAndKeepsControlCharacters) {
  WordList words;
  int next = 0;
  // The 45 characters beyond 255 are dropped and do not become a word of their own, or next would
  // be 4.
  Tokenize(std::string(300, 'x') + " end\r", next, words);
  ASSERT_EQ(next, 3);
  EXPECT_EQ(words[1], std::string(255, 'x'));
  EXPECT_EQ(words[2], "end\r");  // a carriage return belongs to the word
}

TEST(Tokenize, GrowsBeyondTheList) {
  WordList words(4);
  std::string text;
  for (int i = 1; i <= 500; ++i) text += std::to_string(i) + " ";
  int next = 0;
  Tokenize(text, next, words);
  ASSERT_EQ(next, 501);
  EXPECT_EQ(words[500], "500");
}

}  // namespace
}  // namespace ss

namespace ss {
namespace {

TEST(Tokenize, CountsEveryWordButStoresOnlyWhatIsAskedFor) {
  WordList words = {"", "old1", "old2", "old3"};
  int next = 0;
  Tokenize("a b c d e", next, words, 2);
  EXPECT_EQ(next, 6);
  EXPECT_EQ(words[1], "a");
  EXPECT_EQ(words[2], "b");
  EXPECT_EQ(words[3], "old3");
  EXPECT_EQ(words.size(), 4u);
  // With a limit of 0 the three words are still counted, while slot 1 keeps the "a" of the call
  // before.
  Tokenize("x y z", next, words, 0);
  EXPECT_EQ(next, 4);
  EXPECT_EQ(words[1], "a");
}

}  // namespace
}  // namespace ss
