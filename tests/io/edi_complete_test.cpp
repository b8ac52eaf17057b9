/*
 * Checks how corrected blocks are put into an existing EDI text. ComposeCorrectedEdi keeps the
 * head of the input, adds a line naming the TDEM point, inserts the corrected lines as one piece
 * and then goes on with the input blocks that the correction does not replace. The tests compare
 * the resulting lines with the order and spelling of the input.
 */
#include "io/edi_complete.h"

#include <gtest/gtest.h>

namespace ss {
namespace {

const TextLines kCorrected = {">!****FREQUENCIES****!",
                              ">FREQ     2",
                              "  1.000E+002  1.000E+001",
                              ">!****IMPEDANCES****!",
                              ">ZXYR ROT=ZROT   2",
                              "  1.000E+000  2.000E+000",
                              ">!**** APPARENT RESISTIVITIES AND PHASES****!",
                              ">RHOXY ROT=ZROT   2",
                              "  1.000E+000  2.000E+000"};

// Data lines share the fate of the keyword line above them, as with the two lines under TXI.EXP.
// Impedance, resistivity, phase and rotation blocks go, even in lower case (phxy.err, rhorot) or
// without a corrected counterpart (RHOYX).
TEST(EdiComplete, KeepsHeadAndOtherBlocksDropsStaleOnes) {
  const TextLines input = {">HEAD",
                           "  DATAID=\"A\"",
                           ">=MTSECT",
                           "  NFREQ= 2",
                           "",
                           ">!****FREQUENCIES****!",
                           ">FREQ //2",
                           "  100 10",
                           ">!****IMPEDANCES****!",
                           ">ZXYR ROT=ZROT //2",
                           "  1.01 2.02",
                           ">!****TIPPER PARAMETERS****!",
                           ">TXR.EXP ROT=ZROT //2",
                           "  0.1 0.2",
                           ">TXI.EXP //2",
                           "  0.3",
                           "  0.4",
                           ">RHOYX ROT=ZROT //2",
                           "  5 6",
                           ">!****PHASES****!",
                           ">PHSXY //2",
                           "  45 46",
                           ">phxy.err //2",
                           "  1 1",
                           ">rhorot //2",
                           "  0 0",
                           "  >ZSKEW //2",
                           "  0.01 0.02",
                           ">END",
                           "after the end"};
  const TextLines out = ComposeCorrectedEdi(input, kCorrected, 3, 7);
  // The head stops before the comment line above >FREQ, which is dropped with that block; the
  // blank line before it stays.
  TextLines expected = {">HEAD",    "  DATAID=\"A\"",
                        ">=MTSECT", "  NFREQ= 2",
                        "",         ">!****STATIC SHIFT CORRECTED: TDEM point 3 of 7****!"};
  expected.insert(expected.end(), kCorrected.begin(), kCorrected.end());
  // ZSKEW is recognised as a block despite its leading blanks and keeps them. The text ends at
  // >END, so the line after it is gone.
  const TextLines tail = {">!****TIPPER PARAMETERS****!",
                          ">TXR.EXP ROT=ZROT //2",
                          "  0.1 0.2",
                          ">TXI.EXP //2",
                          "  0.3",
                          "  0.4",
                          "  >ZSKEW //2",
                          "  0.01 0.02",
                          ">END"};
  expected.insert(expected.end(), tail.begin(), tail.end());
  EXPECT_EQ(out, expected);
}

TEST(EdiComplete, HeadEndsAtTheFreqLineAfterTheCount) {
  // A ">FREQ" word before the count line is part of the head; no comment line above >FREQ.
  const TextLines input = {">INFO", "  >FREQ mentioned in the notes", "NFREQ= 2", ">FREQ", "1 2",
                           ">END"};
  const TextLines out = ComposeCorrectedEdi(input, kCorrected, 1, 1);
  // Guards the indexing of out[3] below.
  ASSERT_GE(out.size(), 4u);
  EXPECT_EQ(out[2], "NFREQ= 2");
  EXPECT_EQ(out[3], ">!****STATIC SHIFT CORRECTED: TDEM point 1 of 1****!");
  EXPECT_EQ(out.back(), ">END");
  // Three head lines, the mark, the nine corrected lines and >END make 14; the old ">FREQ" and its
  // "1 2" are not among them.
  EXPECT_EQ(out.size(), 3 + 1 + kCorrected.size() + 1);
}

}  // namespace
}  // namespace ss
