/*
 * Parses a sample EDI text, reads its tensor rows by block name, then composes the corrected file
 * from that document, made-up corrected rows and a correction record, and compares the result as
 * text. The input, the rows and the record are shared by the tests, so a number changed in one of
 * them shifts expectations in several places. Tests that need a different input edit a copy.
 * Output blocks are looked up by their full header line, count included.
 */
#include "io/edi/edi_complete.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace ss {
namespace {

// A two-frequency file with everything the corrected file has to handle: a head with >INFO,
// comment lines, a tipper block, a variance placeholder, stale resistivity and strike blocks, a
// block of the wrong length and a "!" comment among the values.
const TextLines kInput = {">HEAD",
                          "  DATAID=\"A\"",
                          "  EMPTY=1.0E+32",
                          "",
                          ">INFO",
                          "  Site A, first day.",
                          "",
                          ">=MTSECT",
                          "  NFREQ= 2",
                          "",
                          ">!****FREQUENCIES****!",
                          ">FREQ ORDER=DEC //2",
                          "  1.367187E-01 1.0e-2",
                          ">ZROT //2",
                          "  0 15",
                          ">ZXXR ROT=ZROT //2",
                          "  0.1 0.2",
                          ">ZXXI ROT=ZROT",
                          "  0.3 0.4",
                          ">ZXX.VAR ROT=ZROT //2",
                          "  1.0E+32 0.5",
                          ">ZXYR ROT=ZROT //2",
                          "! written by the remote-reference processing",
                          "  10 20",
                          ">ZXYI ROT=ZROT //2",
                          "  -10 -20",
                          ">ZXY.VAR ROT=ZROT //2",
                          "  4 9",
                          ">ZYXR //2",
                          "  -30 -40",
                          ">ZYXI //2",
                          "  30 40",
                          ">ZYYR //2",
                          "  0.01 1.0E+32",
                          ">ZYYI //2",
                          "  0.02 0.03",
                          ">!****TIPPER****!",
                          ">TXR.EXP ROT=ZROT",
                          "  0.1000 -0.2",
                          ">RHOXY ROT=ZROT //2",
                          "  5 6",
                          ">PHSXY.ERR //2",
                          "  1 1",
                          ">ZSTRIKE //2",
                          "  12 13",
                          ">COH MEAS1=1 MEAS2=2 //3",
                          "  0.9 0.8 0.7",
                          ">END",
                          "after the end"};

// Rows as the correction would give them, with round numbers so that the text is easy to read.
std::vector<CorrectedRow> Rows() {
  // One row for each of the two values in the input's >FREQ block; the tests read r as the
  // position of a value within its block.
  std::vector<CorrectedRow> rows(2);
  for (int r = 0; r < 2; ++r) {
    for (int c = 0; c < kComponents; ++c) {
      // The component index c runs ZXX, ZXY, ZYX, ZYY. ZXY (c = 1) gets the real part 1.5 * 2 + r,
      // so its block must read 3 and 4. The imaginary part does not depend on r, so both values of
      // an imaginary block are equal.
      rows[r].z[c] = MakeComplex(1.5L * (c + 1) + r, -0.25L * (c + 1));
      rows[r].known[c] = true;
      rows[r].var[c] = 2.0L * (c + 1);
      rows[r].rho[c] = 100.0L + c;
      rows[r].phase[c] = 45.0L + c;
      rows[r].rho_err[c] = 0.5L;
      rows[r].phase_err[c] = 0.125L;
    }
  }
  rows[0].var[0] = std::nanl("");  // the input's placeholder carried through
  // z[3] still holds a number here (real part 1.5 * 4 + 1 = 7), so the output shows whether the
  // flag wins over the value.
  rows[1].known[3] = false;        // ZYYR placeholder
  return rows;
}

CorrectionRecord Record() {
  CorrectionRecord r;
  r.program = "staticshift 9.9";
  r.date = "2026-12-17T02:30:00Z";
  r.edi_file = "a.edi";
  r.model_file = "a\nb.mod";  // a line break in a name must not start a line of its own
  r.point = 3;
  r.points = 7;
  // Has more digits than the record prints: it must come out rounded as 7.314286E+00.
  r.period = 7.3142857;
  // Row by row: the first inner pair is row 1 of C, and each entry is a real and an imaginary
  // part.
  r.c = {{{MakeComplex(1, 0.5), MakeComplex(0, 0)}, {MakeComplex(0, 0), MakeComplex(2, -1)}}};
  return r;
}

// The lines from the header named by prefix to the next ">" line.
TextLines BlockOf(const TextLines& lines, const std::string& header) {
  // The whole line must match, so a header with another count or option gives an empty block, just
  // as an absent one does.
  auto it = std::find(lines.begin(), lines.end(), header);
  if (it == lines.end()) return {};
  TextLines block = {*it};
  // Blank lines and "!" comments stay in the block, while a ">!" comment ends it. Emptiness is
  // tested before the first character is looked at.
  for (++it; it != lines.end() && (it->empty() || (*it)[0] != '>'); ++it) block.push_back(*it);
  return block;
}

TEST(EdiComplete, ReadsTheTensorRowsByName) {
  const EdiDocument doc = ParseEdiDocument(kInput);
  std::vector<TensorRow> rows;
  // No value means success; otherwise the result carries the message that the cases below compare.
  // The assertion stops the test before rows is indexed.
  ASSERT_EQ(ReadTensorRows(doc, rows), std::nullopt);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].freq, 0.1367187);
  // The second value of >ZXYR; the "!" line between header and values must not be counted as a
  // value.
  EXPECT_EQ(rows[1].z[1].re, 20);
  EXPECT_EQ(rows[1].z[1].im, -20);
  EXPECT_TRUE(std::isnan(rows[0].var[0]));  // placeholder
  EXPECT_EQ(rows[1].var[0], 0.5);
  EXPECT_TRUE(std::isnan(rows[0].var[2]));  // no >ZYX.VAR block
  EXPECT_TRUE(rows[0].known[3]);
  // Only the real part is a placeholder at this frequency (>ZYYI holds 0.03), yet the whole
  // component becomes unknown.
  EXPECT_FALSE(rows[1].known[3]);

  struct Case {
    const char* from;
    const char* to;
    const char* message;
  };
  const Case cases[] = {
      {">ZYYI //2", ">ZYYJ //2", "no >ZYYI block"},
      {"  0.01 1.0E+32", "  0.01", "block >ZYYR holds 1 values for 2 frequencies"},
      {"  -30 -40", "  -30 x40", "block >ZYXR, value 2 \"x40\" is not a number"},
      {">FREQ ORDER=DEC //2", ">FREQUENCIES", "no >FREQ block"},
  };
  for (const auto& c : cases) {
    TextLines lines = kInput;
    // Replaces whole lines only, so from has to repeat a line of kInput exactly, leading spaces
    // included.
    std::replace(lines.begin(), lines.end(), std::string(c.from), std::string(c.to));
    EXPECT_EQ(ReadTensorRows(ParseEdiDocument(lines), rows), c.message) << c.from;
  }
}

TEST(EdiComplete, KeepsWhatTheCorrectionDoesNotChangeAsWritten) {
  const CorrectedEdi out = ComposeCorrectedEdi(ParseEdiDocument(kInput), Rows(), Record());
  const TextLines& l = out.lines;
  // The head as written, the record at the end of >INFO, before its blank line.
  ASSERT_GE(l.size(), 20u);
  // The six lines from >HEAD to the site's own >INFO text; the record therefore starts at index 6.
  EXPECT_EQ(TextLines(l.begin(), l.begin() + 6), TextLines(kInput.begin(), kInput.begin() + 6));
  EXPECT_EQ(l[6], "  Static shift corrected by staticshift 9.9 on 2026-12-17T02:30:00Z");
  EXPECT_EQ(l[7], "  MT sounding: a.edi");
  EXPECT_EQ(l[8], "  TDEM model: a?b.mod");
  EXPECT_EQ(l[9], "  Tied to the model's response at TDEM point 3 of 7 (period 7.314286E+00 s)");
  // C is written as real and imaginary pairs with 17 significant digits, enough to give a double
  // back unchanged.
  EXPECT_EQ(l[12],
            "    C row 1: 1.0000000000000000E+00 5.0000000000000000E-01   "
            "0.0000000000000000E+00 0.0000000000000000E+00");
  EXPECT_EQ(l[13],
            "    C row 2: 0.0000000000000000E+00 0.0000000000000000E+00   "
            "2.0000000000000000E+00 -1.0000000000000000E+00");
  const auto comment =
      std::find(l.begin(), l.end(), ">!****STATIC SHIFT CORRECTED: TDEM point 3 of 7****!");
  // Must hold before the neighbouring lines are read through this iterator.
  ASSERT_NE(comment, l.end());
  EXPECT_EQ(*(comment + 1), ">!****FREQUENCIES****!");
  EXPECT_EQ(*(comment - 1), "");  // the data section's blank line stays before it

  // Frequencies, rotation angles and tipper keep their words; every header gets its count.
  EXPECT_EQ(BlockOf(l, ">FREQ ORDER=DEC //2"),
            (TextLines{">FREQ ORDER=DEC //2", "  1.367187E-01 1.0e-2"}));
  EXPECT_EQ(BlockOf(l, ">ZROT //2"), (TextLines{">ZROT //2", "  0 15"}));
  // The input header has no count; the composed one gains //2 while the values keep their
  // spelling.
  EXPECT_EQ(BlockOf(l, ">TXR.EXP ROT=ZROT //2"),
            (TextLines{">TXR.EXP ROT=ZROT //2", "  0.1000 -0.2"}));
  EXPECT_EQ(*(std::find(l.begin(), l.end(), ">TXR.EXP ROT=ZROT //2") - 1), ">!****TIPPER****!");
  EXPECT_EQ(l.back(), ">END");
  for (const auto& line : l) {
    // Skips ">!" comments and the headers that hold no values. A surviving >COH block would fail
    // here, since its count is 3.
    if (line.size() > 1 && line[0] == '>' && line[1] != '!' && line != ">END" && line != ">HEAD" &&
        line != ">INFO" && line != ">=MTSECT") {
      EXPECT_NE(line.find("//2"), std::string::npos) << line;
    }
  }
}

TEST(EdiComplete, WritesCorrectedValuesWithSevenDigitsAndLeavesStaleBlocksOut) {
  const CorrectedEdi out = ComposeCorrectedEdi(ParseEdiDocument(kInput), Rows(), Record());
  const TextLines& l = out.lines;
  EXPECT_EQ(BlockOf(l, ">ZXXR ROT=ZROT //2"),
            (TextLines{">ZXXR ROT=ZROT //2", "  1.500000E+00  2.500000E+00"}));
  EXPECT_EQ(BlockOf(l, ">ZXXI ROT=ZROT //2"),
            (TextLines{">ZXXI ROT=ZROT //2", "  -2.500000E-01  -2.500000E-01"}));
  // The unknown variance stays the file's placeholder.
  EXPECT_EQ(BlockOf(l, ">ZXX.VAR ROT=ZROT //2"),
            (TextLines{">ZXX.VAR ROT=ZROT //2", "       1.0E+32  2.000000E+00"}));
  // The "!" comment stays with its block, before the values.
  EXPECT_EQ(BlockOf(l, ">ZXYR ROT=ZROT //2"),
            (TextLines{">ZXYR ROT=ZROT //2", "! written by the remote-reference processing",
                       "  3.000000E+00  4.000000E+00"}));
  // ZYY at the first frequency is 1.5 * 4 + 0 = 6. The second is unknown, so the file's own EMPTY
  // text is written, padded to the same 14 columns as a number.
  EXPECT_EQ(BlockOf(l, ">ZYYR //2"), (TextLines{">ZYYR //2", "  6.000000E+00       1.0E+32"}));
  // The input's 5 and 6 are replaced by the rho of the corrected rows, 100 + 1 for the xy
  // component.
  EXPECT_EQ(BlockOf(l, ">RHOXY ROT=ZROT //2"),
            (TextLines{">RHOXY ROT=ZROT //2", "  1.010000E+02  1.010000E+02"}));
  EXPECT_EQ(BlockOf(l, ">PHSXY.ERR //2"),
            (TextLines{">PHSXY.ERR //2", "  1.250000E-01  1.250000E-01"}));
  EXPECT_TRUE(BlockOf(l, ">ZSTRIKE //2").empty());
  EXPECT_EQ(std::count_if(l.begin(), l.end(),
                          [](const std::string& s) {
                            // Looks for the name anywhere in a header line, so the check does not
                            // depend on the options or count written after it.
                            return s[0] == '>' && s.find("COH") != std::string::npos;
                          }),
            0);
  // Listed in file order with the reason: strike follows from the uncorrected Z, and three values
  // cannot be matched to two frequencies.
  EXPECT_EQ(out.left_out,
            (std::vector<std::string>{">ZSTRIKE (computed from Z)", ">COH (3 values)"}));
}

TEST(EdiComplete, ResistivitiesInOtherAnglesAreLeftOut) {
  TextLines input = kInput;
  const auto rho = std::find(input.begin(), input.end(), ">RHOXY ROT=ZROT //2");
  // The angles agree at the first frequency and differ at the second (0 against 15), which is
  // enough to leave the blocks out. The insertion invalidates rho, so it is not used afterwards.
  input.insert(rho, {">RHOROT //2", "  0 0"});  // ZROT holds 0 and 15
  const CorrectedEdi out = ComposeCorrectedEdi(ParseEdiDocument(input), Rows(), Record());
  EXPECT_TRUE(BlockOf(out.lines, ">RHOXY ROT=ZROT //2").empty());
  EXPECT_EQ(BlockOf(out.lines, ">RHOROT //2"), (TextLines{">RHOROT //2", "  0 0"}));
  // These come first because both blocks stand before >ZSTRIKE in the input.
  EXPECT_EQ(out.left_out[0], ">RHOXY (RHOROT differs from ZROT)");
  EXPECT_EQ(out.left_out[1], ">PHSXY.ERR (RHOROT differs from ZROT)");
}

TEST(EdiComplete, AddsAnInfoSectionWhenTheFileHasNone) {
  // Together with the next line this drops indices 4 to 6, the >INFO header, its text and the
  // blank line after it.
  TextLines input(kInput.begin(), kInput.begin() + 4);  // >HEAD ... blank line
  input.insert(input.end(), kInput.begin() + 7, kInput.end());
  const CorrectedEdi out = ComposeCorrectedEdi(ParseEdiDocument(input), Rows(), Record());
  ASSERT_GE(out.lines.size(), 6u);
  EXPECT_EQ(out.lines[2], "  EMPTY=1.0E+32");
  // The new section goes straight after the last head entry, ahead of the blank line that closed
  // the head.
  EXPECT_EQ(out.lines[3], ">INFO");
  EXPECT_EQ(out.lines[4], "  Static shift corrected by staticshift 9.9 on 2026-12-17T02:30:00Z");
  EXPECT_EQ(std::count(out.lines.begin(), out.lines.end(), ">INFO"), 1);
}

}  // namespace
}  // namespace ss
