/*
 * Feeds short TEMIX texts held in memory to ReadTemixData and checks the rows or the failure
 * message it returns. The reader looks for the "<DATA>" line, skips four lines by count, then
 * takes the words up to the "<END" line as one stream of triples, wherever the lines break. The
 * first word of a triple is a time, stored as a period after division by 194, and the third is a
 * resistivity. Result arrays start at index 1 and hold 0 at index 0. The result changes only when
 * the whole read succeeds.
 */
#include "io/temix_reader.h"

#include <gtest/gtest.h>

namespace ss {
namespace {

// A TEMIX text: a title, the "<DATA>" line, four header lines, the block lines and "<END".
TextLines Temix(const TextLines& block) {
  // There must be exactly four header lines after the marker: with one fewer, the first block line
  // would be skipped as header.
  TextLines lines = {"TEMIX sounding 12", "<DATA>", "h1", "h2", "h3", "h4"};
  lines.insert(lines.end(), block.begin(), block.end());
  lines.push_back("<END");
  return lines;
}

// Divides in long double and rounds once, at the cast. The tests compare periods for equality, so
// the expected value must be rounded the same way as the reader's.
double Period(long double time) {
  return static_cast<double>(time / 194.0L);
}

TEST(TemixReader, ThreeRows) {
  TemixData d;
  ASSERT_EQ(ReadTemixData(Temix({"1.0 x 100", "2.0 x 50", "3.0 x 25"}), d), std::nullopt);
  EXPECT_EQ(d.rows, 3);
  EXPECT_EQ(d.period, (DArray{0, Period(1), Period(2), Period(3)}));
  EXPECT_EQ(d.resistivity, (DArray{0, 100, 50, 25}));
}

TEST(TemixReader, PeriodIsDividedInExtendedPrecision) {
  // 0.7 / 194 rounds differently when worked out in double.
  TemixData d;
  ASSERT_EQ(ReadTemixData(Temix({"0.7 0 1"}), d), std::nullopt);
  EXPECT_EQ(d.period[1], static_cast<double>(0.7L / 194.0L));
  // Confirms that 0.7 is a telling sample. It relies on long double being wider than double; where
  // both have the same format, the two quotients would be equal.
  EXPECT_NE(d.period[1], 0.7 / 194.0);
}

TEST(TemixReader, RowsWhateverTheLayout) {
  const DArray periods = {0, Period(1), Period(2), Period(3)};
  const DArray rhos = {0, 100, 50, 25};
  // Each layout must give the same three rows. In the cases with "<END>", "<ENDING" and "<end",
  // that word is the fifth of the stream, the middle word of row 2, so it is passed over without
  // conversion. As a first or third word it would make the read fail.
  const TextLines blocks[] = {
      {"1 0 100", "2 0 50", "3 0 25"},
      {"1 abc 100", "2 -- 50", "3 1e999x 25"},  // the middle word is never converted
      {"1 0 100 2 0 50 3 0 25"},
      {"1", "0 100 2", "0", "50 3 0 25"},
      {"", "1,0,100", "\t2\t0\t50  ", ",,", "3 , 0 , 25"},  // lines without words add nothing
      {"1 0 100 2 0 50 3 0 25 4"},                          // a last incomplete row is ignored
      {"1 0 100 2 0 50 3 0 25 4 x"},
      // Lines whose word 1 merely begins with "<END" take part in the rows.
      {"1 0 100 2", "<END> 50 3 0 25"},
      {"1 0 100 2", "<ENDING 50", "3 0 25"},
      {"1 0 100 2", "<end 50", "3 0 25"},
  };
  for (const auto& block : blocks) {
    TemixData d;
    ASSERT_EQ(ReadTemixData(Temix(block), d), std::nullopt) << block[0];
    EXPECT_EQ(d.rows, 3) << block[0];
    EXPECT_EQ(d.period, periods) << block[0];
    EXPECT_EQ(d.resistivity, rhos) << block[0];
  }
}

TEST(TemixReader, BlockEndsAtTheFirstEndLine) {
  TemixData d;
  // Only word 1 decides, so "<END of data" closes the block and the row after it is not read.
  ASSERT_EQ(
      ReadTemixData({"<DATA>", "h", "h", "h", "h", "1 0 100", "<END of data", "2 0 50", "<END"}, d),
      std::nullopt);
  EXPECT_EQ(d.rows, 1);
  ASSERT_EQ(ReadTemixData(Temix({}), d), std::nullopt);  // an empty block reads no row
  EXPECT_EQ(d.rows, 0);
  // The same result object is used for both reads, so the row from the first must be gone and only
  // entry 0 left.
  EXPECT_EQ(d.period, DArray{0});
}

TEST(TemixReader, HeaderLinesAreSkippedUnseen) {
  TemixData d;
  // The four skipped lines include an end marker, a second data marker and a line that looks like
  // a row. None of them acts, so the first resistivity is 100 and not 70.
  ASSERT_EQ(ReadTemixData({"<DATA>", "<END", "<DATA>", "7 0 70", "", "1 0 100", "<END"}, d),
            std::nullopt);
  EXPECT_EQ(d.rows, 1);
  EXPECT_EQ(d.resistivity[1], 100);
}

TEST(TemixReader, MarkerSearch) {
  // Leading lines are looked at only for their word 1.
  TemixData d;
  // A marker counts only as word 1, so "x <DATA>" is passed over and "<DATA> 5" is accepted. The 5
  // does not join the row values.
  ASSERT_EQ(ReadTemixData(
                {"", "x <END", "x <DATA>", "<DATA> 5", "h", "h", "h", "h", "1 0 10", "<END"}, d),
            std::nullopt);
  EXPECT_EQ(d.rows, 1);
}

// Regression: a UTF-8 byte-order mark hid a "<DATA>" first line.
TEST(TemixReader, SkipsAByteOrderMark) {
  TemixData d;
  ASSERT_EQ(ReadTemixData({"\xEF\xBB\xBF<DATA>", "h", "h", "h", "h", "1 0 10", "<END"}, d),
            std::nullopt);
  EXPECT_EQ(d.rows, 1);
}

TEST(TemixReader, MoreThanAHundredWordsAreAllRead) {
  std::string line;
  TextLines block;
  for (int i = 1; i <= 40; ++i) line += std::to_string(i) + " x " + std::to_string(10 * i) + " ";
  block.push_back(line);  // 120 words on one line
  for (int i = 41; i <= 60; ++i)
    block.push_back(std::to_string(i) + " x " + std::to_string(10 * i));
  TemixData d;
  ASSERT_EQ(ReadTemixData(Temix(block), d), std::nullopt);
  ASSERT_EQ(d.rows, 60);
  ASSERT_EQ(d.period.size(), 61u);
  // Checking each index would reveal a lost or shifted word. Word 100 is the first of row 34,
  // since 33 rows use 99 words.
  for (int i = 1; i <= 60; ++i) {
    EXPECT_EQ(d.period[i], Period(i));
    EXPECT_EQ(d.resistivity[i], 10 * i);
  }
}

TEST(TemixReader, FailuresLeaveTheResultUnchanged) {
  const std::string no_data = " end of file reached,  identifier <DATA> not found";
  const std::string unreadable = " Unable to read TEMIX data";
  struct Case {
    TextLines lines;
    std::string message;
  } cases[] = {
      {{}, "(no TEMIX file is loaded?)."},
      {{""}, no_data},
      {{"1 0 100", "<END"}, no_data},
      {{"<END", "<DATA>", "h", "h", "h", "h", "<END"}, no_data},
      {{"<data>", "h", "h", "h", "h", "<END"}, no_data},  // case-sensitive
      {{"<DATA>x", "h", "h", "h", "h", "<END"}, no_data},
      {{"<DATA>"}, unreadable},  // the text ends within the header
      {{"<DATA>", "h", "h"}, unreadable},
      {{"<DATA>", "h", "h", "h", "h"}, unreadable},  // or before the block's end line
      {{"<DATA>", "h", "h", "h", "h", "1 0 100"}, unreadable},
      {{"<DATA>", "h", "h", "h", "h", "1 0 100", "<END>"}, unreadable},
      {Temix({"1 0 100", "2 0 5O"}), unreadable},
      {Temix({"1 0 100", "2s 0 50"}), unreadable},
      {Temix({"1 0 1e999"}), unreadable},
  };
  for (const auto& c : cases) {
    // The old values are marks only. Some cases hold a good row before the bad one, so storing
    // rows while parsing would overwrite them.
    TemixData d;
    d.rows = 7;
    d.period = {0, 1};
    d.resistivity = {0, 2};
    EXPECT_EQ(ReadTemixData(c.lines, d), std::optional<std::string>(c.message))
        << (c.lines.empty() ? "" : c.lines.back());
    EXPECT_EQ(d.rows, 7);
    EXPECT_EQ(d.period, (DArray{0, 1}));
    EXPECT_EQ(d.resistivity, (DArray{0, 2}));
  }
}

// The reader converts numbers without judging whether they make sense as a time or a resistivity;
// a time of -1 gives a period of -1/194.
TEST(TemixReader, ZeroAndNegativeValuesAreRead) {
  TemixData d;
  ASSERT_EQ(ReadTemixData(Temix({"0 x 10", "-1 x 0", "2 x -5"}), d), std::nullopt);
  EXPECT_EQ(d.period, (DArray{0, 0, Period(-1), Period(2)}));
  EXPECT_EQ(d.resistivity, (DArray{0, 10, 0, -5}));
}

}  // namespace
}  // namespace ss
