/*
 * Checks TidyEdi on small made-up EDI texts, many of them edited from one standard file of three
 * frequencies. StandardText builds that file, Replace edits it, Tidy or TidyError runs TidyEdi on
 * the split lines, and ReaderRows reads the tidied lines back for comparison with the numbers from
 * StandardRows. Other tests compare the report or the output lines word for word, or tidy the
 * output a second time and require the same lines again. The helpers and the literal strings in
 * the tests depend on the same headers, value words and blanks, so a change to one of them has to
 * be made in the others too.
 */
#include "io/edi/edi_tidy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>

#include "common/edi_text.h"
#include "io/edi/edi_document.h"
#include "io/edi/edi_reader.h"

namespace ss {
namespace {

// The fourteen blocks in the reader's order.
const char* const kHeaders[14] = {">FREQ //3",
                                  ">ZROT //3",
                                  ">ZXXR ROT=ZROT //3",
                                  ">ZXXI ROT=ZROT //3",
                                  ">ZXX.VAR ROT=ZROT //3",
                                  ">ZXYR ROT=ZROT //3",
                                  ">ZXYI ROT=ZROT //3",
                                  ">ZXY.VAR ROT=ZROT //3",
                                  ">ZYXR ROT=ZROT //3",
                                  ">ZYXI ROT=ZROT //3",
                                  ">ZYX.VAR ROT=ZROT //3",
                                  ">ZYYR ROT=ZROT //3",
                                  ">ZYYI ROT=ZROT //3",
                                  ">ZYY.VAR ROT=ZROT //3"};

// Value of block k at row i (0-based) of the standard file: frequencies 100, 10, 1 Hz, rotation
// angles 5, 6, 7, and "k.(i+1)" for the impedance blocks, so that every value is distinct.
std::string Word(int k, int i) {
  // Row 1 of block 2 is "2.2" and row 2 of block 13 is "13.3", so a value that lands in the wrong
  // block or row shows which one it came from.
  if (k == 0) return i == 0 ? "100.0" : i == 1 ? "10.0" : "1.0";
  if (k == 1) return std::to_string(5 + i) + ".0";
  return std::to_string(k) + "." + std::to_string(i + 1);
}

// A standard EDI file of three frequencies as a field writer would write it, blocks in the given
// order, with a tipper block after the impedances.
std::string StandardText(const std::vector<int>& order = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12,
                                                          13}) {
  // The words and blanks here are search strings for the tests. Replace leaves the text as it is
  // when it finds nothing, so a change to this layout can turn an edited case into a run on the
  // unedited file.
  std::string t =
      ">HEAD\n"
      "  DATAID=\"SITE1\"\n"
      "  EMPTY=1.0E32\n"
      "\n"
      ">INFO\n"
      "  Test site.\n"
      "\n"
      ">=DEFINEMEAS\n"
      "  MAXCHAN=5\n"
      ">HMEAS ID=1.001 CHTYPE=HX X=0 Y=0 AZM=0\n"
      "\n"
      ">=MTSECT\n"
      "  SECTID=\"SITE1\"\n"
      "  NFREQ=3\n"
      "\n";
  for (int k : order) {
    // The blank ending the header's line break and the one before each word give two blanks at the
    // start of a value line: block 5 is written as "  5.1 5.2 5.3". The edits search for exactly
    // that.
    t += std::string(kHeaders[k]) + "\n ";
    for (int i = 0; i < 3; ++i) t += " " + Word(k, i);
    t += "\n";
  }
  t += ">!****TIPPER PARAMETERS****!\n"
       ">TXR.EXP //3\n"
       "  0.1 0.2 0.3\n"
       ">END\n";
  return t;
}

// Replaces every occurrence of from in text.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  // An empty search string is found at every position, so the loop below would never end. The
  // table entries that use r("", "") rely on this early return to get the text back unchanged.
  if (from.empty()) return text;
  // The search goes on behind the inserted text. This lets a replacement contain its own search
  // string, as when ">FREQ //3" becomes a comment line followed by ">FREQ //3".
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// Rows as "Get MT  tensor" reads them (ReaderRows fails the test when it refuses the text).
using Row = testing::ReaderRow;
using testing::ReaderRows;

// The rows of the standard file in the given order, as numbers.
std::vector<Row> StandardRows(const std::vector<int>& rows = {0, 1, 2}) {
  std::vector<Row> out;
  for (int i : rows) {
    Row r;
    // The expected numbers come from the same words that StandardText writes, so the two cannot
    // drift apart. The index k is the block's place in kHeaders, for example 7 for ZXY.VAR, and
    // tests use it to change single columns.
    for (int k = 0; k < 14; ++k) r[k] = std::stod(Word(k, i));
    out.push_back(r);
  }
  return out;
}

// Tidies a text that is expected to succeed. A refusal is recorded as a failure but does not stop
// the test, because a function returning a value cannot use ASSERT_EQ; the caller then goes on
// with whatever TidyEdi left in t. The message is dereferenced only when the comparison fails,
// which is when there is one.
TidiedEdi Tidy(const std::string& text) {
  TidiedEdi t;
  const auto error = TidyEdi(SplitLines(text), t);
  EXPECT_EQ(error, std::nullopt) << *error;
  return t;
}

// Returns the refusal, or "(tidied)" when there is none, so a case that should be refused but is
// not fails with a readable difference instead of reading an empty optional.
std::string TidyError(const std::string& text) {
  TidiedEdi t;
  return TidyEdi(SplitLines(text), t).value_or("(tidied)");
}

// The standard file's rotation angles, as the report gives them.
const std::string kRotation = ", rotation angles from 5 to 7";

// Pins the whole output, line by line. The count line gains a blank after "NFREQ=", the group
// comments are added, and the values are set in columns 12 wide. The tipper block keeps its own
// spacing because no row moved or was dropped.
TEST(EdiTidy, WritesTheReadersLayoutAndCarriesTheRest) {
  const TidiedEdi t = Tidy(StandardText());
  const TextLines expected = {
      ">HEAD",
      "  DATAID=\"SITE1\"",
      "  EMPTY=1.0E32",
      "",
      ">INFO",
      "  Test site.",
      "",
      ">=DEFINEMEAS",
      "  MAXCHAN=5",
      ">HMEAS ID=1.001 CHTYPE=HX X=0 Y=0 AZM=0",
      "",
      ">=MTSECT",
      "  SECTID=\"SITE1\"",
      "  NFREQ= 3",
      "",
      ">!****FREQUENCIES****!",
      ">FREQ //3",
      "       100.0        10.0         1.0",
      ">!****IMPEDANCE ROTATION ANGLES****!",
      ">ZROT //3",
      "         5.0         6.0         7.0",
      ">!****IMPEDANCES****!",
      ">ZXXR ROT=ZROT //3",
      "         2.1         2.2         2.3",
      ">ZXXI ROT=ZROT //3",
      "         3.1         3.2         3.3",
      ">ZXX.VAR ROT=ZROT //3",
      "         4.1         4.2         4.3",
      ">ZXYR ROT=ZROT //3",
      "         5.1         5.2         5.3",
      ">ZXYI ROT=ZROT //3",
      "         6.1         6.2         6.3",
      ">ZXY.VAR ROT=ZROT //3",
      "         7.1         7.2         7.3",
      ">ZYXR ROT=ZROT //3",
      "         8.1         8.2         8.3",
      ">ZYXI ROT=ZROT //3",
      "         9.1         9.2         9.3",
      ">ZYX.VAR ROT=ZROT //3",
      "        10.1        10.2        10.3",
      ">ZYYR ROT=ZROT //3",
      "        11.1        11.2        11.3",
      ">ZYYI ROT=ZROT //3",
      "        12.1        12.2        12.3",
      ">ZYY.VAR ROT=ZROT //3",
      "        13.1        13.2        13.3",
      ">!****TIPPER PARAMETERS****!",
      ">TXR.EXP //3",
      "  0.1 0.2 0.3",
      ">END",
  };
  EXPECT_EQ(t.lines, expected);
  EXPECT_EQ(t.report, "Tidied: 3 frequencies" + kRotation);
  EXPECT_EQ(ReaderRows(t.lines), StandardRows());
}

// Stretches the standard file to ten frequencies to see how a block is broken into lines: the
// first holds seven values and the second the remaining three. The frequencies decrease, so no
// reordering interferes with the lines compared.
TEST(EdiTidy, ValuesKeepTheirDigitsSevenToALine) {
  std::string text = Replace(StandardText(), "  100.0 10.0 1.0", "  0.1000000E+03 10 1.0000000001");
  text = Replace(text, "NFREQ=3", "NFREQ=10");
  text = Replace(text, "//3", "//10");
  // Each line of three values is repeated three times and its first value added once more, which
  // makes 3 * 3 + 1 = 10. The blank at the start of row keeps the repeated pieces apart.
  for (int k = 1; k < 14; ++k) {
    const std::string row = " " + Word(k, 0) + " " + Word(k, 1) + " " + Word(k, 2);
    text = Replace(text, row + "\n", row + row + row + " " + Word(k, 0) + "\n");
  }
  text = Replace(text, "  0.1000000E+03 10 1.0000000001",
                 "  0.1000000E+03 10 1.0000000001 0.9 0.8 0.7 0.6 0.5 0.4 0.3");
  const TidiedEdi t = Tidy(text);
  const auto at = std::find(t.lines.begin(), t.lines.end(), ">FREQ //10") - t.lines.begin();
  // If the header is not found, at equals the number of lines, so this check also stops the test
  // before the lines behind it are indexed.
  ASSERT_LT(at + 2, static_cast<long>(t.lines.size()));
  // The words are compared as text, so "10" must not turn into "10.0". The longest word here has
  // 13 characters and the columns are 15 wide, which leaves two blanks before it; shorter words
  // are padded on the left to the same width.
  EXPECT_EQ(t.lines[at + 1],
            "  0.1000000E+03             10   1.0000000001            0.9            0.8"
            "            0.7            0.6");
  EXPECT_EQ(t.lines[at + 2], "            0.5            0.4            0.3");
  EXPECT_EQ(ReaderRows(t.lines).size(), 10u);
}

// Quirks of files written in the field that change nothing in the numbers read.
TEST(EdiTidy, FieldQuirksGiveTheSameRows) {
  // One way of writing the standard file that must not change its numbers. The function edit works
  // on the text; edit_lines is optional and works on the lines after splitting, for a change that
  // has to be present in the lines themselves.
  struct Quirk {
    const char* name;
    std::function<std::string(const std::string&)> edit;
    std::function<void(TextLines&)> edit_lines = nullptr;
  };
  // Makes an edit out of one replacement. The strings are captured by value because the returned
  // function is called long after the arguments of r are gone.
  auto r = [](std::string from, std::string to) {
    return [from, to](const std::string& t) { return Replace(t, from, to); };
  };
  const Quirk quirks[] = {
      {"as written", r("", "")},
      {"NFREQ= 3", r("NFREQ=3", "NFREQ= 3")},
      {"NFREQ  =  3", r("NFREQ=3", "NFREQ  =  3")},
      {"nfreq=3 in lower case", r("NFREQ=3", "nfreq=3")},
      {"NFREQ among other options", r("  NFREQ=3", "  MAXBLKS=9 NFREQ=3, NCHAN=5")},
      {"NFREQ only on the >FREQ header",
       [](const std::string& t) {
         // The count is taken out of the section and put on the block header, so the header is the
         // one place left that says NFREQ=.
         return Replace(Replace(t, "  NFREQ=3\n", ""), ">FREQ //3", ">FREQ NFREQ=3 //3");
       }},
      {"no NFREQ at all", r("  NFREQ=3\n", "")},
      {"NFREQ on the section's own line",
       r(">=MTSECT\n  SECTID=\"SITE1\"\n  NFREQ=3", ">=MTSECT NFREQ=3\n  SECTID=\"SITE1\"")},
      {"// 3 with a blank", r("//3", "// 3")},
      {"//   3 padded", r("//3", "//   3")},
      {"no // counts", r(" //3", "")},
      {"lower-case keywords",
       [](const std::string& t) {
         std::string s = Replace(t, ">HEAD", ">head");
         s = Replace(s, ">=MTSECT", ">=mtsect");
         s = Replace(s, ">FREQ", ">freq");
         s = Replace(s, ">ZXYR ROT=ZROT", ">zxyr rot=zrot");
         return Replace(s, ">ZYY.VAR", ">Zyy.Var");
       }},
      {"options on header lines",
       [](const std::string& t) {
         std::string s = Replace(t, ">FREQ //3", ">FREQ NFREQ=3 ORDER=DEC //3");
         s = Replace(s, ">ZROT //3", ">ZROT NFREQ=3 //3");
         return Replace(s, ">ZXYR ROT=ZROT //3", ">ZXYR NFREQ=3 ROT=NONE //3");
       }},
      {"blanks before >", r("\n>", "\n   >")},
      {"TAB before >", r("\n>ZXXI", "\n\t>ZXXI")},
      {"commas and TABs between values", r("  100.0 10.0 1.0", "100.0,10.0\t1.0")},
      {"values on lines of their own without blanks", r("  2.1 2.2 2.3", "2.1\n2.2\n2.3")},
      {"blank lines inside blocks", r("  5.1 5.2 5.3", "\n  5.1\n\n  5.2 5.3\n")},
      {"comment lines introducing groups",
       [](const std::string& t) {
         std::string s = Replace(t, ">FREQ //3", ">!****FREQUENCIES****!\n>FREQ //3");
         return Replace(s, ">ZXXR", " >!****IMPEDANCES****!\n>ZXXR");
       }},
      {"no final newline and no >END", r("  0.1 0.2 0.3\n>END\n", "  0.1 0.2 0.3")},
      {"lines after >END", r(">END\n", ">END\n>ZXXR //3\n  9 9 9\n")},
      {"CRLF left in the lines", r("", ""),
       [](TextLines& l) {
         for (auto& s : l) s += '\r';
       }},
      {"Latin-1 and UTF-8 in >INFO", r("  Test site.", "  M\xFCnster 52\xB0N, Z\xC3\xBCrich")},
      {"EMPTY and NaN in a tipper block only", r("  0.1 0.2 0.3", "  0.1 1.0E32 NaN")},
      {"unknown blocks between impedance blocks",
       r(">ZXY.VAR",
         ">COH MEAS1=1 MEAS2=2 ROT=NORTH //3\n  0.9 0.8 0.7\n>Weights\n 1 1 1\n>ZXY.VAR")},
      {"blocks by keyword in any order",
       [](const std::string&) {
         // Ignores the text it is given and builds a new one with the blocks shuffled: real parts
         // first, then imaginary parts, and the frequencies only after those. Finding the blocks
         // by position would give wrong rows here.
         return StandardText({2, 5, 8, 11, 3, 6, 9, 12, 0, 1, 4, 7, 10, 13});
       }},
      {"frequencies and values as Fortran writes them",
       [](const std::string& t) {
         // Only the spelling changes: 0.1000000E+03 is still 100 and 0.230E+001 is still 2.3, so
         // the rows compare equal to the standard ones.
         return Replace(Replace(t, "  100.0 10.0 1.0", "  0.1000000E+03  0.1000000E+02   1.000000"),
                        "  2.1 2.2 2.3", "  0.2100000E+01  2.200000  0.230E+001");
       }},
  };
  // Each quirk must give the standard rows, a count of 3 and a text that ends with ">END", also
  // when the input has no such line or has more lines behind it. The last check matters for the
  // case that adds a carriage return to every line: none may reach the output.
  for (const auto& q : quirks) {
    SCOPED_TRACE(q.name);
    TextLines lines = SplitLines(q.edit(StandardText()));
    if (q.edit_lines) q.edit_lines(lines);
    TidiedEdi t;
    const auto error = TidyEdi(lines, t);
    ASSERT_EQ(error, std::nullopt) << *error;
    EXPECT_EQ(ReaderRows(t.lines), StandardRows());
    EXPECT_EQ(t.rows, 3);
    EXPECT_EQ(t.lines.back(), ">END");
    for (const auto& l : t.lines) EXPECT_TRUE(l.empty() || l.back() != '\r') << l;
  }
}

TEST(EdiTidy, HeadIsCarriedByteForByteExceptItsCountLine) {
  const std::string info = "  M\xFCnster 52\xB0N, Z\xC3\xBCrich";
  std::string text = Replace(StandardText(), "  Test site.", info);
  text = Replace(text, "  NFREQ=3", "  MAXBLKS=9 NFREQ=3, NCHAN=5");
  const TidiedEdi t = Tidy(text);
  const TextLines original = SplitLines(text);
  const auto count_at = std::find(original.begin(), original.end(), "  MAXBLKS=9 NFREQ=3, NCHAN=5");
  ASSERT_NE(count_at, original.end());
  // Everything before the count line is carried unchanged, so the same index points to the count
  // line's place in the tidied text. There one line becomes two: the other options stay together
  // without NFREQ and its comma, and the new count follows on a line of its own.
  const auto n = count_at - original.begin();
  EXPECT_TRUE(std::equal(original.begin(), count_at, t.lines.begin()));
  EXPECT_EQ(t.lines[n], "  MAXBLKS=9 NCHAN=5");
  EXPECT_EQ(t.lines[n + 1], "  NFREQ= 3");
  EXPECT_EQ(t.lines[n + 2], "");
  EXPECT_EQ(t.lines[n + 3], ">!****FREQUENCIES****!");

  // Found by fuzzing: a line holding NFREQ= twice loses both, and the count lines after it are
  // still rewritten (the second tidy found them and changed the text again).
  const std::string doubled =
      Replace(StandardText(), "  NFREQ=3", "  NFREQ=3 X=1 NFREQ=3\n  NFREQ=3");
  const TidiedEdi d = Tidy(doubled);
  EXPECT_NE(std::find(d.lines.begin(), d.lines.end(), "  X=1"), d.lines.end());
  // The first line loses both its counts, keeps X=1 and gives one new count line, and the second
  // line is rewritten in place, which makes two. The new form has a blank after "=", so the next
  // check finds only counts left in the old form.
  EXPECT_EQ(std::count(d.lines.begin(), d.lines.end(), "  NFREQ= 3"), 2);
  for (const auto& line : d.lines) EXPECT_EQ(line.find("NFREQ=3"), std::string::npos) << line;
  TidiedEdi again;
  ASSERT_EQ(TidyEdi(d.lines, again), std::nullopt);
  EXPECT_EQ(again.lines, d.lines);

  // Found by fuzzing: what follows NFREQ= on its line and begins with ">" would read as a marker
  // (">END") on a line of its own: it is left out, and the report says so.
  const TidiedEdi marker = Tidy(Replace(StandardText(), "  NFREQ=3", "  NFREQ=>ENDID=\"s08\""));
  for (const auto& line : marker.lines) EXPECT_EQ(line.find(">ENDID"), std::string::npos);
  EXPECT_NE(marker.report.find("left out of the head for reading as a marker after its NFREQ=: "
                               "\">ENDID=\"s08\"\""),
            std::string::npos)
      << marker.report;
  EXPECT_EQ(ReaderRows(marker.lines), StandardRows());
  // The variable again still holds the result of the earlier call, so this comparison also needs
  // TidyEdi to replace what is in its output argument rather than add to it.
  ASSERT_EQ(TidyEdi(marker.lines, again), std::nullopt);
  EXPECT_EQ(again.lines, marker.lines);
  // The same behind a vertical tab, which the reader skips as a blank.
  const TidiedEdi tabbed = Tidy(Replace(StandardText(), "  NFREQ=3", "\v NFREQ=3 >ENDX=1"));
  for (const auto& line : tabbed.lines) EXPECT_EQ(line.find(">ENDX"), std::string::npos);
  ASSERT_EQ(TidyEdi(tabbed.lines, again), std::nullopt);
  EXPECT_EQ(again.lines, tabbed.lines);

  // Found by fuzzing: the pieces left around NFREQ= can make another when joined ("NFREQ" and
  // "=x" give "NFREQ =x"), which the second tidy rewrote: it goes too.
  for (const char* line :
       {"  NFREQ NFREQ==x", "  NFREQ NFREQ==\"a b\" Y=2", "  NFREQ NFREQ NFREQ===x"}) {
    SCOPED_TRACE(line);
    const TidiedEdi joined = Tidy(Replace(StandardText(), "  NFREQ=3", line));
    EXPECT_EQ(std::count(joined.lines.begin(), joined.lines.end(), "  NFREQ= 3"), 1);
    for (const auto& l : joined.lines) {
      // Looks at the options as the document parser sees them and not at the raw text, because
      // "NFREQ =x" would slip past a search for "NFREQ=".
      for (const auto& o : ParseEdiOptions(l)) EXPECT_TRUE(o.key != "NFREQ" || o.value == "3") << l;
    }
    ASSERT_EQ(TidyEdi(joined.lines, again), std::nullopt);
    EXPECT_EQ(again.lines, joined.lines);
  }
}

// Found by fuzzing: a line after a comment that ends a block's values is nobody's option, but
// once tidy has moved that block it follows >HEAD, and its EMPTY= would count. Tidy refuses rather
// than change what the file's missing values are.
TEST(EdiTidy, RefusesToMakeFreeTextTheEmptyValue) {
  std::string text = Replace(StandardText(), ">HEAD\n  DATAID=\"SITE1\"\n  EMPTY=1.0E32\n\n", "");
  const std::size_t freq = text.find(">FREQ");
  ASSERT_NE(freq, std::string::npos);
  // The first search finds the end of the >FREQ header and the second the end of its value line,
  // so this is the start of the line after the values.
  const std::size_t after_values = text.find('\n', text.find('\n', freq) + 1) + 1;
  // The later position is filled first. Inserting before >FREQ would shift the text and make
  // after_values point to the wrong place.
  text.insert(after_values, ">!comment\n  EMPTY=0.5\n");
  text.insert(freq, ">XYZ //1\n  5\n>HEAD\n  DATAID=\"SITE1\"\n");
  // Confirms the starting point: as written, the file declares no EMPTY value. Without this, the
  // refusal below could have another cause than the one tested.
  ASSERT_TRUE(ParseEdiDocument(SplitLines(text)).empty_word.empty());
  TidiedEdi t;
  EXPECT_EQ(TidyEdi(SplitLines(text), t),
            "Cannot tidy: laid out anew, the file would read EMPTY=0.5 where it reads none");
  // Where the line stays nobody's option, tidy goes ahead.
  TidiedEdi plain;
  // Without the >HEAD section just before the frequencies, the same EMPTY=0.5 line does not become
  // an option when the block is moved, so there is nothing to refuse.
  EXPECT_EQ(
      TidyEdi(SplitLines(Replace(text, ">XYZ //1\n  5\n>HEAD\n  DATAID=\"SITE1\"\n", "")), plain),
      std::nullopt);
}

TEST(EdiTidy, CountLineAddedWhenTheHeadHasNone) {
  const TidiedEdi t = Tidy(Replace(StandardText(), "  NFREQ=3\n", ""));
  EXPECT_TRUE(t.count_line_added);
  EXPECT_EQ(t.report, "Tidied: 3 frequencies, NFREQ= line added" + kRotation);
  // An added count line starts in the first column, unlike a rewritten one, which has two blanks
  // before it here. If it were missing, count would be the end of the lines and the comparison
  // below would fail.
  const auto count = std::find(t.lines.begin(), t.lines.end(), "NFREQ= 3");
  const auto freq = std::find(t.lines.begin(), t.lines.end(), ">FREQ //3");
  EXPECT_LT(count, freq);

  // A file that starts with its first block.
  const std::string bare = StandardText().substr(StandardText().find(">FREQ"));
  const TidiedEdi b = Tidy(bare);
  EXPECT_EQ(b.lines[0], ">=MTSECT");
  EXPECT_EQ(b.lines[1], "NFREQ= 3");
  EXPECT_EQ(ReaderRows(b.lines), StandardRows());

  // Found by fuzzing: the added line comes before a data section's NFREQ= further on, which the
  // second tidy took for the count while the reader takes the first line.
  const TidiedEdi later = Tidy(
      ">FREQ //2\n 10 1\n>RHOXY //2\n 10 10\n>PHSXY //2\n 45 45\n>=MTSECT\n  NFREQ=30\n>END\n");
  TidiedEdi again;
  ASSERT_EQ(TidyEdi(later.lines, again), std::nullopt);
  EXPECT_EQ(again.lines, later.lines);
}

TEST(EdiTidy, RowsWithAMissingValueAreLeftOut) {
  // Each case makes row 2 (10 Hz) incomplete.
  struct Case {
    const char* name;
    const char* from;
    const char* to;
    const char* empty;         // the head's EMPTY line
    const char* dropped = "";  // what the report says of the row left out
    // Indices of the standard rows that must survive. The default leaves out the 10 Hz row; the
    // case with both Inf and -inf loses two rows and keeps only the first.
    std::vector<int> kept = {0, 2};
  };
  // The EMPTY value is matched as a number and not as text: -999.0 in the data is missing when the
  // head says -999, and 1.000000E+32 when it says 1E+32. A row is reported by its frequency and
  // the component concerned, or by its number when the frequency itself is missing.
  const Case cases[] = {
      {"EMPTY as declared", "  5.1 5.2 5.3", "  5.1 1.0E32 5.3", "  EMPTY=1.0E32", "10.0 Hz: ZXY"},
      {"EMPTY with a 3-digit exponent", "  6.1 6.2 6.3", "  6.1 1.000000e+032 6.3",
       "  EMPTY=  1.000000e+032", "10.0 Hz: ZXY"},
      {"EMPTY written 0.1E+33", "  2.1 2.2 2.3", "  2.1 0.1000000E+33 2.3",
       "  EMPTY= 0.1000000E+33", "10.0 Hz: ZXX"},
      {"EMPTY absent, 1.0E+32 in the data", "  12.1 12.2 12.3", "  12.1 1.0E+32 12.3", "",
       "10.0 Hz: ZYY"},
      {"EMPTY written differently in head and data", "  9.1 9.2 9.3", "  9.1 1.000000E+32 9.3",
       "  EMPTY=1E+32", "10.0 Hz: ZYX"},
      {"EMPTY of another value", "  11.1 11.2 11.3", "  11.1 -999.0 11.3", "  EMPTY=-999",
       "10.0 Hz: ZYY"},
      {"NaN", "  8.1 8.2 8.3", "  8.1 NaN 8.3", "  EMPTY=1.0E32", "10.0 Hz: ZYX"},
      {"INF", "  3.1 3.2 3.3", "  3.1 INF 3.3", "  EMPTY=1.0E32", "10.0 Hz: ZXX"},
      {"Inf and -inf", "  2.1 2.2 2.3", "  2.1 Inf -inf", "  EMPTY=1.0E32", "", {0}},
      {"missing frequency", "  100.0 10.0 1.0", "  100.0 1.0E32 1.0", "  EMPTY=1.0E32",
       "row 2: FREQ"},
      {"missing rotation angle", "  5.0 6.0 7.0", "  5.0 nan 7.0", "  EMPTY=1.0E32",
       "10.0 Hz: ZROT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = Replace(StandardText(), c.from, c.to);
    // A case whose empty text has no characters takes the whole line out, newline included, so
    // that no blank line is left in its place.
    text = Replace(text, "  EMPTY=1.0E32\n", c.empty[0] ? std::string(c.empty) + "\n" : "");
    TidiedEdi t;
    const auto error = TidyEdi(SplitLines(text), t);
    ASSERT_EQ(error, std::nullopt) << *error;
    EXPECT_EQ(ReaderRows(t.lines), StandardRows(c.kept));
    const int kept = static_cast<int>(c.kept.size());
    EXPECT_EQ(t.dropped.size(), static_cast<std::size_t>(3 - kept));
    // The expected report is worded for a single row left out, so the case that loses two rows is
    // checked by its rows, its dropped count and its count line only.
    if (kept == 2) {
      EXPECT_EQ(t.report, "Tidied: 2 frequencies, 1 row with missing values left out (" +
                              std::string(c.dropped) + ")" + kRotation);
    }
    const std::string count = "  NFREQ= " + std::to_string(kept);
    EXPECT_NE(std::find(t.lines.begin(), t.lines.end(), count), t.lines.end());
  }
}

// Unlike a missing impedance, a missing variance does not cost the row. Three variances are
// missing here, but only NaN and -INF are rewritten, so the report counts 2; the third already
// stands as the EMPTY value. All three read back as 1e32, in columns 7 and 13.
TEST(EdiTidy, MissingVariancesKeepTheirRow) {
  // An EMPTY variance is a number the reader takes: it stays as written. NaN and INF are not,
  // and are written as the head's EMPTY.
  std::string text = Replace(StandardText(), "  7.1 7.2 7.3", "  7.1 NaN 1.000000e+032");
  text = Replace(text, "  13.1 13.2 13.3", "  -INF 13.2 13.3");
  text = Replace(text, "  EMPTY=1.0E32", "  EMPTY=1.000000e+032");
  const TidiedEdi t = Tidy(text);
  EXPECT_EQ(t.variances_replaced, 2);
  EXPECT_EQ(t.report,
            "Tidied: 3 frequencies, 2 NaN/INF variances written as 1.000000e+032" + kRotation);
  const auto at = std::find(t.lines.begin(), t.lines.end(), ">ZXY.VAR ROT=ZROT //3");
  EXPECT_EQ(at[1], "            7.1  1.000000e+032  1.000000e+032");
  std::vector<Row> expected = StandardRows();
  expected[1][7] = expected[2][7] = expected[0][13] = 1e32;
  EXPECT_EQ(ReaderRows(t.lines), expected);

  // Without EMPTY in the head, the default is written.
  const TidiedEdi d =
      Tidy(Replace(Replace(text, "  EMPTY=1.000000e+032\n", ""), "1.000000e+032", "1.0E32"));
  EXPECT_EQ(d.report, "Tidied: 3 frequencies, 2 NaN/INF variances written as 1.0E32" + kRotation);
}

TEST(EdiTidy, AbsentRotationAndVarianceBlocksAreZero) {
  // Cuts out block k with its header and value line. The string has to match the layout of
  // StandardText exactly, two blanks included, or nothing is removed.
  auto without = [](std::string text, int k) {
    const std::string block =
        std::string(kHeaders[k]) + "\n  " + Word(k, 0) + " " + Word(k, 1) + " " + Word(k, 2) + "\n";
    return Replace(text, block, "");
  };
  struct Case {
    std::vector<int> removed;
    const char* report;
  };
  // The wording depends on what is gone. With all four variance blocks absent none is named, with
  // one the text is singular, and with several they are listed. Without a rotation block the
  // closing range of angles goes as well, since there are none to report.
  const Case cases[] = {
      {{1}, "Tidied: 3 frequencies, no rotation block (0 used)"},
      {{4, 7, 10, 13},
       "Tidied: 3 frequencies, no variance blocks (0 used), rotation angles from 5 to 7"},
      {{7}, "Tidied: 3 frequencies, no ZXY.VAR block (0 used), rotation angles from 5 to 7"},
      {{1, 4, 7, 13},
       "Tidied: 3 frequencies, no rotation block (0 used), no ZXX.VAR, ZXY.VAR, ZYY.VAR blocks "
       "(0 used)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.report);
    std::string text = StandardText();
    std::vector<Row> expected = StandardRows();
    for (int k : c.removed) {
      text = without(text, k);
      for (auto& row : expected) row[k] = 0;
    }
    const TidiedEdi t = Tidy(text);
    EXPECT_EQ(t.report, c.report);
    EXPECT_EQ(ReaderRows(t.lines), expected);
  }
}

TEST(EdiTidy, RowsAreOrderedByDecreasingFrequency) {
  // Ascending, and mixed with a repeated frequency: every block follows its frequency.
  struct Case {
    const char* freqs;
    std::vector<int> order;  // rows of the standard file, in the order they must come out
  };
  // Rows of equal frequency keep the order they had in the file: for 10, 1, 10 the first and third
  // rows come out first, in that order, followed by the second, which gives {0, 2, 1}.
  const Case cases[] = {
      {"  1.0 10.0 100.0", {2, 1, 0}},
      {"  10.0 100.0 1.0", {1, 0, 2}},
      {"  10.0 1.0 10.0", {0, 2, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.freqs);
    const TidiedEdi t = Tidy(Replace(StandardText(), "  100.0 10.0 1.0", c.freqs));
    EXPECT_TRUE(t.reordered);
    EXPECT_EQ(t.report, "Tidied: 3 frequencies, rows reordered" + kRotation);
    // StandardRows gives the original frequency with each row, and these cases change the
    // frequencies. Column 0 is therefore left out of the comparison and only checked for not
    // increasing; the last row is compared with 0, so that no row beyond it is read.
    std::vector<Row> expected = StandardRows(c.order);
    std::vector<Row> got = ReaderRows(t.lines);
    ASSERT_EQ(got.size(), 3u);
    for (int i = 0; i < 3; ++i) {
      for (int k = 1; k < 14; ++k) EXPECT_EQ(got[i][k], expected[i][k]) << i << "," << k;
      EXPECT_GE(got[i][0], i < 2 ? got[i + 1][0] : 0);
    }
  }
}

TEST(EdiTidy, CountMismatchNamesTheBlock) {
  struct Case {
    const char* name;
    std::function<std::string(std::string)> edit;
    const char* message;
  };
  // The cases follow the order in which a count is trusted: NFREQ= in the section, then the number
  // after // on >FREQ, then the number of frequencies found. The message names the source used, so
  // the same kind of fault reads "NFREQ= says 3", ">FREQ // says 3" or ">FREQ holds 3".
  const Case cases[] = {
      {"NFREQ says more than every block holds",
       [](std::string t) { return Replace(t, "NFREQ=3", "NFREQ=4"); },
       "Cannot tidy: block >FREQ holds 3 values, but NFREQ= says 4"},
      {"one impedance block short",
       [](std::string t) { return Replace(t, "  6.1 6.2 6.3", "  6.1 6.2"); },
       "Cannot tidy: block >ZXYI holds 2 values, but NFREQ= says 3"},
      {"a variance block long",
       [](std::string t) { return Replace(t, "  13.1 13.2 13.3", "  13.1 13.2 13.3 13.4"); },
       "Cannot tidy: block >ZYY.VAR holds 4 values, but NFREQ= says 3"},
      {"no NFREQ, the >FREQ count decides",
       [](std::string t) {
         return Replace(Replace(t, "  NFREQ=3\n", ""), "  5.0 6.0 7.0", "  5.0 6.0");
       },
       "Cannot tidy: block >ZROT holds 2 values, but >FREQ // says 3"},
      {"no count at all, the frequencies decide",
       [](std::string t) {
         return Replace(Replace(Replace(t, "  NFREQ=3\n", ""), " //3", ""), "  2.1 2.2 2.3",
                        "  2.1 2.2 2.3 2.4");
       },
       "Cannot tidy: block >ZXXR holds 4 values, but >FREQ holds 3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TidyError(c.edit(StandardText())), c.message);
  }
}

TEST(EdiTidy, FilesItDoesNotGuessAt) {
  // Builds a file of 151 frequencies, one more than the limit of 150. The frequencies run from
  // 1000 down to 850 and every other block repeats its own index, so the counts agree and the
  // number of rows is the only thing to refuse.
  std::string many = Replace(Replace(StandardText(), "NFREQ=3", "NFREQ=151"), "//3", "//151");
  for (int k = 0; k < 14; ++k) {
    std::string values;
    for (int i = 0; i < 151; ++i) values += " " + std::to_string(k == 0 ? 1000 - i : k);
    many = Replace(many, "  " + Word(k, 0) + " " + Word(k, 1) + " " + Word(k, 2) + "\n",
                   values + "\n");
  }
  struct Case {
    const char* name;
    std::string text;
    std::string message;
  };
  // Each text has one fault, and the exact message is checked. A comma separates values, so "9,2x"
  // gives two words and is refused for the count, 4 against 3, before "2x" is looked at as a
  // number. The >INFO case replaces the indentation too, so its line really begins with NFREQ= and
  // would be read as a count of 2.
  const Case cases[] = {
      {"no data blocks", ">HEAD\n  DATAID=X\n>END\n",
       "Cannot tidy: no data blocks found; is this an EDI file?"},
      {"tipper only", ">HEAD\n>FREQ //1\n 1\n>TXR.EXP //1\n 0.1\n>END\n",
       "Cannot tidy: no impedance blocks (>ZXXR ... >ZYYI), spectra, or resistivity and phase "
       "blocks in this file"},
      {"empty text", "", "(no EDI file is loaded ?)"},
      {"impedance blocks missing",
       Replace(Replace(StandardText(), ">ZYYI ROT=ZROT //3\n  12.1 12.2 12.3\n", ""),
               ">ZXXR ROT=ZROT //3\n  2.1 2.2 2.3\n", ""),
       "Cannot tidy: no >ZXXR, >ZYYI blocks"},
      {"no frequency block", Replace(StandardText(), ">FREQ //3\n  100.0 10.0 1.0\n", ""),
       "Cannot tidy: no >FREQ block"},
      {"a comma inside a number", Replace(StandardText(), "  9.1 9.2 9.3", "  9.1 9,2x 9.3"),
       "Cannot tidy: block >ZYXI holds 4 values, but NFREQ= says 3"},
      {"a word that is not a number", Replace(StandardText(), "  9.1 9.2 9.3", "  9.1 9.2D0 9.3"),
       "Cannot tidy: block >ZYXI, value 2 \"9.2D0\" is not a number"},
      {"a block twice", Replace(StandardText(), ">END", ">ZXYR //3\n 1 2 3\n>END"),
       "Cannot tidy: the file has more than one >ZXYR block"},
      {"NFREQ not a count", Replace(StandardText(), "NFREQ=3", "NFREQ=3.0"),
       "Cannot tidy: NFREQ=3.0 is not a number of frequencies"},
      {"NFREQ of 0", Replace(StandardText(), "NFREQ=3", "NFREQ=0"),
       "Cannot tidy: NFREQ= says 0, no frequencies"},
      {"no off-diagonal component",
       [] {
         std::string t = StandardText();
         // Blocks 5, 6, 8 and 9 are the real and imaginary parts of ZXY and ZYX. With every value
         // set to EMPTY both components are missing altogether, which has a message of its own,
         // different from the one for rows that each miss some value.
         for (int k : {5, 6, 8, 9}) {
           t = Replace(t, "  " + Word(k, 0) + " " + Word(k, 1) + " " + Word(k, 2),
                       "  1.0E32 1.0E32 1.0E32");
         }
         return t;
       }(),
       "Cannot tidy: no frequency has an off-diagonal impedance; ZXY and ZYX hold only missing "
       "values"},
      {"only the real part of a component",
       Replace(StandardText(), ">ZXXI ROT=ZROT //3\n  3.1 3.2 3.3\n", ""),
       "Cannot tidy: no >ZXXI block"},
      {"each row misses another value",
       Replace(Replace(StandardText(), "  2.1 2.2 2.3", "  NaN 2.2 2.3"), "  5.1 5.2 5.3",
               "  5.1 NaN NaN"),
       "Cannot tidy: every frequency has a missing value"},
      {"more rows than the reader takes", many,
       "Cannot tidy: 151 frequencies, more than the 150 this program reads"},
      {"an >INFO line the reader would take for the count",
       Replace(StandardText(), "  Test site.", "NFREQ= 2 frequencies were edited out"),
       "Cannot tidy: the tidied text reads back 2 frequencies, not 3: another line of the head "
       "begins with NFREQ="},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TidyError(c.text), c.message);
  }
}

TEST(EdiTidy, OtherBlocksAndTheirCommentsAreCarriedUnchanged) {
  // Comment lines right above a block belong to it; the impedance group's own comment is not
  // written twice.
  std::string text = Replace(StandardText(), ">FREQ //3", ">!****FREQUENCIES****!\n>FREQ //3");
  text = Replace(text, ">ZXXR", ">!****IMPEDANCES****!\n>ZXXR");
  // Puts a block with its own comment, a comment standing alone and a block with TABs and trailing
  // blanks in the middle of the impedances. They must come out after the impedances, in the same
  // order and with the same characters.
  text = Replace(text, ">ZXY.VAR",
                 ">!****ROTATION OF THE TIPPER****!\n>TROT //3\n  0,0,0\n\n"
                 ">!note parted from its block by a blank line!\n\n"
                 ">COH  MEAS1=1  MEAS2=2  ROT=NORTH  //3\n\t0.9\t0.8\t0.7   \n>ZXY.VAR");
  const TidiedEdi t = Tidy(text);
  // The file already has the two group comments that tidy writes itself. Carrying them along as
  // well would give a count of 2.
  EXPECT_EQ(std::count(t.lines.begin(), t.lines.end(), ">!****FREQUENCIES****!"), 1);
  EXPECT_EQ(std::count(t.lines.begin(), t.lines.end(), ">!****IMPEDANCES****!"), 1);
  const auto zyy_var = std::find(t.lines.begin(), t.lines.end(), ">ZYY.VAR ROT=ZROT //3");
  ASSERT_NE(zyy_var, t.lines.end());
  // Skips the >ZYY.VAR header and its single line of three values, so rest begins with the first
  // line behind the impedance blocks.
  const TextLines rest(zyy_var + 2, t.lines.end());
  const TextLines expected = {">!****ROTATION OF THE TIPPER****!",
                              ">TROT //3",
                              "  0,0,0",
                              "",
                              ">!note parted from its block by a blank line!",
                              "",
                              ">COH  MEAS1=1  MEAS2=2  ROT=NORTH  //3",
                              "\t0.9\t0.8\t0.7   ",
                              ">!****TIPPER PARAMETERS****!",
                              ">TXR.EXP //3",
                              "  0.1 0.2 0.3",
                              ">END"};
  EXPECT_EQ(rest, expected);
  EXPECT_EQ(ReaderRows(t.lines), StandardRows());
}

// Regression: reordered or dropped impedance rows left the tipper and every other block beside
// the frequencies they had in the file.
TEST(EdiTidy, EveryPerFrequencyBlockFollowsTheRows) {
  // The file's rows are 1, 10 and 100 Hz. The middle one goes for its NaN and the other two change
  // places, so tipper values 0.1 0.2 0.3 must become 0.3 0.1, and 0.4 0.5 0.6, although split over
  // two lines, must become 0.6 0.4.
  std::string text = Replace(StandardText(), "  100.0 10.0 1.0", "  1.0 10.0 100.0");
  text = Replace(text, "  2.1 2.2 2.3", "  2.1 NaN 2.3");  // 10 Hz has no ZXXR
  text = Replace(text, ">TXR.EXP //3\n  0.1 0.2 0.3\n",
                 ">TXR.EXP //3\n  0.1 0.2 0.3\n"
                 ">TXI.EXP NFREQ=3 //3\n! imaginary part\n  0.4\n  0.5 0.6\n"
                 ">TXVAR.EXP //2\n  0.01 0.02\n"
                 ">SPECTRA FREQ=1.0 AVGT=1 //2\n  7 8\n");
  const TidiedEdi t = Tidy(text);
  // >TXVAR.EXP has two values for three rows, so they cannot be assigned to frequencies; the block
  // is left out and reported. >SPECTRA also has two values but names its own frequency in the
  // header, and it is carried as it stands.
  EXPECT_EQ(t.report,
            "Tidied: 2 frequencies, 1 row with missing values left out (10.0 Hz: ZXX), rows "
            "reordered, rotation angles from 5 to 7, left out for a count other than 3: "
            ">TXVAR.EXP (2 values)");
  EXPECT_EQ(t.left_out, (std::vector<std::string>{">TXVAR.EXP (2 values)"}));
  const auto tipper = std::find(t.lines.begin(), t.lines.end(), ">!****TIPPER PARAMETERS****!");
  ASSERT_NE(tipper, t.lines.end());
  // 100 Hz was the third row, 1 Hz the first.
  const TextLines expected = {">!****TIPPER PARAMETERS****!",
                              ">TXR.EXP //2",
                              "         0.3         0.1",
                              ">TXI.EXP NFREQ=2 //2",
                              "! imaginary part",
                              "         0.6         0.4",
                              ">SPECTRA FREQ=1.0 AVGT=1 //2",
                              "  7 8",
                              ">END"};
  // The counts in the headers follow the rows that remain: both //3 and NFREQ=3 become 2. The
  // comment line inside >TXI.EXP is kept, directly under the header.
  EXPECT_EQ(TextLines(tipper, t.lines.end()), expected);
  std::vector<Row> rows = StandardRows({2, 0});
  rows[0][0] = 100;  // the frequencies were written the other way round
  rows[1][0] = 1;
  EXPECT_EQ(ReaderRows(t.lines), rows);
}

// Lines beginning with "!" among a block's values are comments: the block keeps its count.
TEST(EdiTidy, BangCommentLinesAreNotValues) {
  // The second comment has a blank before its "!" and contains a number. Taken as values, its
  // words would bring the block above three and tidy would refuse the file.
  const std::string text =
      Replace(StandardText(), "  5.1 5.2 5.3", "! from the remote site\n  5.1 5.2\n ! 9\n  5.3");
  const TidiedEdi t = Tidy(text);
  EXPECT_EQ(ReaderRows(t.lines), StandardRows());
}

// Found by fuzzing: a block marker inside >INFO ends the head there, so the count line tidy adds
// fell into the free text, where the second tidy did not see it and added another.
TEST(EdiTidy, ACountLineAddedInsideInfoGetsItsOwnSection) {
  const std::string text =
      Replace(StandardText(), "  Test site.\n", "  Test site.\n >EEY\n  1 2\n");
  const TidiedEdi once = Tidy(text);
  // The standard NFREQ=3 is still in the file, but it stands after the >EEY marker that ended the
  // head, so a count line is added all the same. The second pass has to find that line and must
  // not add another.
  EXPECT_TRUE(once.count_line_added);
  TidiedEdi twice;
  ASSERT_EQ(TidyEdi(once.lines, twice), std::nullopt);
  EXPECT_EQ(twice.lines, once.lines);
  EXPECT_FALSE(twice.count_line_added);
}

// Found by fuzzing: a value word ">END2.87E-03" inside a line of another block came to begin a
// line once the rows were reordered, and the second tidy read it as a block of its own.
TEST(EdiTidy, ABlockWithAValueThatWouldReadAsAMarkerIsLeftOut) {
  // Reversing three rows leaves the middle word in the middle, so ">END2.0" would not even begin a
  // line here. The block is still left out: what counts is how the value begins, not where it
  // would land.
  const std::string text = Replace(Replace(StandardText(), "  100.0 10.0 1.0", "  1.0 10.0 100.0"),
                                   "  0.1 0.2 0.3\n", "  0.1 >END2.0 0.3\n");
  const TidiedEdi once = Tidy(text);
  EXPECT_NE(once.report.find(", left out for a value that begins with > or !: >TXR.EXP"),
            std::string::npos)
      << once.report;
  TidiedEdi twice;
  ASSERT_EQ(TidyEdi(once.lines, twice), std::nullopt);
  EXPECT_EQ(twice.lines, once.lines);
}

TEST(EdiTidy, TidiedTextTidiesToItself) {
  // Starts from a file that needs reordering, so the first pass really changes something. The
  // second finds the rows in order, and its report must no longer mention reordering.
  const TidiedEdi once = Tidy(Replace(StandardText(), "  100.0 10.0 1.0", "  1.0 10.0 100.0"));
  TidiedEdi twice;
  ASSERT_EQ(TidyEdi(once.lines, twice), std::nullopt);
  EXPECT_EQ(twice.lines, once.lines);
  EXPECT_EQ(twice.report, "Tidied: 3 frequencies" + kRotation);
}

}  // namespace
}  // namespace ss
