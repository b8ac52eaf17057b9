/*
 * Feeds whole EDI texts to ReadEdiImpedances, which returns nullopt on success or an error
 * message, and checks the table it leaves in an EdiScratch. The starting text comes from EdiLines
 * and HalfSpaceRows; many tests then edit single lines, found by their exact text, to reach one
 * rule of the reader. The reader goes forward through the text: the count after NFREQ=, the >FREQ
 * block, the rotation angles, then the tensor blocks by position.
 */
#include "io/edi/edi_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "common/edi_text.h"

namespace ss {
namespace {

using testing::EdiLines;
using testing::HalfSpaceRows;

// Index of the first line equal to text.
std::size_t Find(const TextLines& lines, const std::string& text) {
  // Without a match this is lines.size(), which is no valid index, so text has to repeat the
  // generated line exactly, inner blanks included.
  return std::find(lines.begin(), lines.end(), text) - lines.begin();
}

std::optional<std::string> Read(const TextLines& lines) {
  EdiScratch scratch;
  return ReadEdiImpedances(lines, scratch);
}

TEST(EdiReader, ReadsEveryColumnOfAWellFormedFile) {
  const auto rows = HalfSpaceRows(10);
  EdiScratch s;
  ASSERT_EQ(ReadEdiImpedances(EdiLines(rows), s), std::nullopt);
  EXPECT_EQ(s.nfreq, 10);
  // The table counts frequencies from 1, so its row i belongs to rows[i - 1]. The twelve tensor
  // columns follow one another from kColZxxReal.
  for (int i = 1; i <= 10; ++i) {
    EXPECT_EQ(static_cast<double>(s.rows[i][kColFreq]), rows[i - 1].freq);
    EXPECT_EQ(static_cast<double>(s.rows[i][kColRot]), rows[i - 1].rot);
    for (int k = 0; k < 12; ++k) {
      EXPECT_EQ(static_cast<double>(s.rows[i][kColZxxReal + k]), rows[i - 1].z[k]) << i << "," << k;
    }
  }
}

struct FailureCase {
  const char* name;
  std::function<void(TextLines&)> edit;
  const char* message;
};

TEST(EdiReader, EveryFailureHasItsMessage) {
  // Has to outlive cases, which keeps the pointer from c_str() and not a copy.
  const std::string eof_nfreq =
      " end of file reached,  identifier NFREQ= not found. If exists please put space after NFREQ=";
  // NFREQ= has to be a word of its own: NFREQ=10 is passed over and the search runs into the end,
  // while NFREQ= //10 is found and then fails on its number.
  const FailureCase cases[] = {
      {"empty text", [](TextLines& l) { l.clear(); }, "(no EDI file is loaded ?)"},
      {"NFREQ=30 as one word", [](TextLines& l) { l[Find(l, "   NFREQ= 10")] = "   NFREQ=10"; },
       eof_nfreq.c_str()},
      {"no count line and no >END",
       [](TextLines& l) {
         l[Find(l, "   NFREQ= 10")] = "";
         l.pop_back();
       },
       eof_nfreq.c_str()},
      {">END before the count line", [](TextLines& l) { l.insert(l.begin() + 1, ">END"); },
       eof_nfreq.c_str()},
      {"lower-case nfreq=", [](TextLines& l) { l[Find(l, "   NFREQ= 10")] = "nfreq= 10"; },
       eof_nfreq.c_str()},
      {"count missing", [](TextLines& l) { l[Find(l, "   NFREQ= 10")] = "   NFREQ=  "; },
       "Error reading the number of the frequenciey: "},
      {"count not an integer", [](TextLines& l) { l[Find(l, "   NFREQ= 10")] = "NFREQ= 10.0"; },
       "Error reading the number of the frequenciey: "},
      {"count with a // marker", [](TextLines& l) { l[Find(l, "   NFREQ= 10")] = "NFREQ= //10"; },
       "Error reading the number of the frequenciey: "},
      {"count above 150", [](TextLines& l) { l[Find(l, "   NFREQ= 10")] = "NFREQ= 151"; },
       "Maximum number of the freuency is 150, you have :151"},
      {"no >FREQ after the count", [](TextLines& l) { l.resize(Find(l, ">FREQ     //10")); },
       " end of file reached,  identifier >FREQ not found"},
      {">FREQ only before the count",
       [](TextLines& l) {
         // The search for >FREQ goes on from the count line, so the one inserted at the top is
         // already behind it, and >FREQQ is a different word.
         const auto at = Find(l, ">FREQ     //10");
         l[at] = ">FREQQ";
         l.insert(l.begin(), ">FREQ");
       },
       " end of file reached,  identifier >FREQ not found"},
      {"bad frequency", [](TextLines& l) { l[Find(l, ">FREQ     //10") + 1] += " x"; },
       "Error reading frequency data"},
      {"short frequency block",
       [](TextLines& l) { l.erase(l.begin() + Find(l, ">FREQ     //10") + 2); },
       "Error reading frequency data"},
      {"no comment line before >ZROT",
       [](TextLines& l) { l.erase(l.begin() + Find(l, ">!****IMPEDANCE ROTATION ANGLES****!")); },
       "Error reading rotation angles"},
      {"short zxyimag block",
       [](TextLines& l) { l.erase(l.begin() + Find(l, ">ZXYI ROT=ZROT //10") + 2); },
       "Error reading tensor :zxyimag"},
      {"bad zxxreal value",
       [](TextLines& l) { l[Find(l, ">ZXXR ROT=ZROT //10") + 1] = " 1 2 3 x"; },
       "Error reading tensor :zxxreal"},
      {"NaN in zyyvar", [](TextLines& l) { l[Find(l, ">ZYY.VAR ROT=ZROT //10") + 1] += " NaN"; },
       "Error reading tensor :zyyvar"},
      {"text ends inside the last block", [](TextLines& l) { l.pop_back(); },
       "Error reading tensor :zyyvar"},
      {"text ends inside the rotation block",
       [](TextLines& l) { l.resize(Find(l, ">!****IMPEDANCES****!")); },
       "Error reading rotation angles"},
  };
  for (const auto& c : cases) {
    TextLines lines = EdiLines(HalfSpaceRows(10));
    c.edit(lines);
    EXPECT_EQ(Read(lines), std::optional<std::string>(c.message)) << c.name;
  }
}

TEST(EdiReader, CountLineForms) {
  // A blank, comma or tab may part the count from NFREQ=, a plus sign is accepted, and words after
  // the number are ignored.
  for (const char* line :
       {"   NFREQ=  30 ", "NFREQ=,30", "NFREQ=\t30", "NFREQ= 30 extra words", "NFREQ= +30"}) {
    const auto rows = HalfSpaceRows(30);
    TextLines lines = EdiLines(rows);
    lines[Find(lines, "   NFREQ= 30")] = line;
    EdiScratch s;
    EXPECT_EQ(ReadEdiImpedances(lines, s), std::nullopt) << line;
    EXPECT_EQ(s.nfreq, 30) << line;
  }
}

TEST(EdiReader, AcceptsHundredFiftyRows) {
  // 150 is the largest count accepted; 151 is refused above. With rows counted from 1, the last
  // one sits at index 150.
  EdiScratch s;
  EXPECT_EQ(ReadEdiImpedances(EdiLines(HalfSpaceRows(150)), s), std::nullopt);
  EXPECT_EQ(s.nfreq, 150);
  EXPECT_EQ(static_cast<double>(s.rows[150][kColFreq]), HalfSpaceRows(150)[149].freq);
}

TEST(EdiReader, ValuesMayBeSpreadAnyWay) {
  const auto rows = HalfSpaceRows(10);
  // The second argument of EdiLines is the number of values per line: ten values make one line,
  // then lines of 6 and 4, then ten lines.
  EdiScratch one_line, six_per_line, one_per_line;
  ASSERT_EQ(ReadEdiImpedances(EdiLines(rows, 10), one_line), std::nullopt);
  ASSERT_EQ(ReadEdiImpedances(EdiLines(rows, 6), six_per_line), std::nullopt);
  ASSERT_EQ(ReadEdiImpedances(EdiLines(rows, 1), one_per_line), std::nullopt);
  EXPECT_EQ(one_line.rows, six_per_line.rows);
  EXPECT_EQ(one_line.rows, one_per_line.rows);
}

TEST(EdiReader, BlankLinesAndCountMarkersAreIgnored) {
  const auto rows = HalfSpaceRows(8);
  TextLines lines = EdiLines(rows, 3);
  // Blank and separator-only lines inside and before blocks, and a block with more values.
  lines.insert(lines.begin() + Find(lines, ">FREQ     //8") + 1, "   ");
  lines.insert(lines.begin() + Find(lines, ">ZXXR ROT=ZROT //8") + 2, "");
  lines.insert(lines.begin() + Find(lines, ">!****IMPEDANCES****!"), " , \t");
  // Ends the ZYYR block with two values too many; the first 8 are taken and 99 and 98 dropped.
  lines[Find(lines, ">ZYYI ROT=ZROT //8") - 1] += " 99 98";
  // The reader goes by NFREQ= and ignores the 30 written here.
  lines[Find(lines, ">FREQ     //8")] = ">FREQ     //30 ORDER=DEC";
  EdiScratch s;
  ASSERT_EQ(ReadEdiImpedances(lines, s), std::nullopt);
  EXPECT_EQ(static_cast<double>(s.rows[8][kColFreq]), rows[7].freq);
  EXPECT_EQ(static_cast<double>(s.rows[8][kColZyyReal]), rows[7].z[9]);
}

TEST(EdiReader, BlockOrderIsPositional) {
  // Header words after the first are not looked at: the block after the frequencies is the
  // rotation block whatever its header line says.
  TextLines lines = EdiLines(HalfSpaceRows(4));
  lines[Find(lines, ">ZROT     //4")] = ">ZXXR this is not looked at";
  EdiScratch s;
  EXPECT_EQ(ReadEdiImpedances(lines, s), std::nullopt);
}

TEST(EdiReader, CountOfZeroOrLessReadsNoValues) {
  for (const char* count : {"0", "-3"}) {
    TextLines lines = EdiLines({}, 6, count);
    EdiScratch s;
    EXPECT_EQ(ReadEdiImpedances(lines, s), std::nullopt) << count;
    // The count is kept as written, so -3 stays negative and is not an error.
    EXPECT_EQ(s.nfreq, std::stoi(count));
  }
}

TEST(EdiReader, LinesRunTogetherWithoutSeparators) {
  // Lines are joined with nothing between them: "1" and "2" make the word "12".
  TextLines lines = EdiLines(HalfSpaceRows(2), 1);
  const auto at = Find(lines, ">FREQ     //2");
  lines[at + 1] = "1";
  lines[at + 2] = "2";
  // The frequency block then holds one value where two are needed. Lines that begin or end with a
  // separator do not merge this way.
  EXPECT_EQ(Read(lines), std::optional<std::string>("Error reading frequency data"));
}

}  // namespace
}  // namespace ss
