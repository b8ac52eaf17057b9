/*
 * Hands short literal texts to the EDI parser and compares the result piece by piece. Tables test
 * options, single values and block names alone; the ParseEdiDocument tests show them working
 * together, where header options, the placeholder in EMPTY= and the block names decide what a line
 * means. Line numbers in the results count from zero and ranges are half-open, so a section ending
 * at 4 has 3 as its last line.
 */
#include "io/edi/edi_document.h"

#include <gtest/gtest.h>

namespace ss {
namespace {

// Keys come back in upper case while values stay as written, quotes included. A value ends at a
// blank, tab, comma or carriage return. A word followed by an equals sign is a key, so COUNTRY=
// before STATE= gets an empty value; the time 08:04:41 belongs to no key and is dropped.
TEST(EdiOptions, EveryWayOfWritingAnOption) {
  struct Case {
    const char* text;
    std::vector<std::pair<std::string, std::string>> options;
  };
  const Case cases[] = {
      {"NFREQ=12", {{"NFREQ", "12"}}},
      {"  NFREQ= 12", {{"NFREQ", "12"}}},
      {"  NFREQ  =     17", {{"NFREQ", "17"}}},
      {"    nfreq=12\r", {{"NFREQ", "12"}}},
      {"EX=0031.003 EY=0032.003,HX=0033.003\tHY=1",
       {{"EX", "0031.003"}, {"EY", "0032.003"}, {"HX", "0033.003"}, {"HY", "1"}}},
      {"DATAID=\"SITE 1\" LAT=-34:54:53.7", {{"DATAID", "\"SITE 1\""}, {"LAT", "-34:54:53.7"}}},
      {"COUNTRY= STATE=\"SA\"", {{"COUNTRY", ""}, {"STATE", "\"SA\""}}},
      {"MEASDATE=2021-11-26  08:04:41 units = M", {{"MEASDATE", "2021-11-26"}, {"UNITS", "M"}}},
      {"Station parameters: none", {}},
      {"= stray", {}},
  };
  for (const auto& c : cases) {
    const auto options = ParseEdiOptions(c.text);
    ASSERT_EQ(options.size(), c.options.size()) << c.text;
    for (std::size_t i = 0; i < options.size(); ++i) {
      EXPECT_EQ(options[i].key, c.options[i].first) << c.text;
      EXPECT_EQ(options[i].value, c.options[i].second) << c.text;
    }
  }
  // The span of an option covers its key to its value, so that it can be cut out of the line.
  const std::string line = "  SECTID=x NFREQ  = 17 MAXBLKS=9";
  // The range is half-open: NFREQ starts at index 11 and its value ends before index 22, so the
  // piece keeps its inner blanks.
  const auto options = ParseEdiOptions(line);
  ASSERT_EQ(options.size(), 3u);
  EXPECT_EQ(line.substr(options[1].begin, options[1].end - options[1].begin), "NFREQ  = 17");
}

// The placeholder is matched by size, not spelling: 0.1000000E+33 equals 1e32, and -1.0E+32 counts
// too although its sign differs. The whole word has to be a number, so 1.0E32x fails, as does the
// D exponent of 1.0D+02.
TEST(EdiValues, EmptyInEveryWrittenFormAndNanInfAreMissing) {
  struct Case {
    const char* word;
    double empty;
    EdiValueKind kind;
  };
  using enum EdiValueKind;
  const Case cases[] = {
      {"1.0E32", 1e32, kMissing},        {"1.0E+32", 1e32, kMissing},
      {"1.000000e+032", 1e32, kMissing}, {"0.1000000E+33", 1e32, kMissing},
      {"1E+32", 1e32, kMissing},         {"-1.0E+32", 1e32, kMissing},
      {"NaN", 1e32, kMissing},           {"nan", 1e32, kMissing},
      {"INF", 1e32, kMissing},           {"Inf", 1e32, kMissing},
      {"-inf", 1e32, kMissing},          {"+Infinity", 1e32, kMissing},
      {"-999", -999, kMissing},          {"-999.0", -999, kMissing},
      {"1.0E+31", 1e32, kNumber},        {"12.5", 1e32, kNumber},
      {"-0.3400204E-03", 1e32, kNumber}, {"0", 1e32, kNumber},
      {"1.0D+02", 1e32, kNotANumber},    {"abc", 1e32, kNotANumber},
      {"NaNa", 1e32, kNotANumber},       {"1.0E32x", 1e32, kNotANumber},
  };
  for (const auto& c : cases) {
    double v = 0;
    EXPECT_EQ(ClassifyEdiValue(c.word, c.empty, v), c.kind) << c.word;
  }
}

TEST(EdiParse, FindsSectionsAndBlocksByKeyword) {
  const TextLines lines = {
      "junk before the head",                   // 0
      " >head",                                 // 1
      "  dataid=\"S1\"",                        // 2
      "  EMPTY=  1.000000e+032\r",              // 3
      ">INFO MAXLINES=1000",                    // 4
      "  NFREQ=99 is not an option line here",  // 5
      ">=DEFINEMEAS",                           // 6
      ">HMEAS ID=1.001 CHTYPE=HX",              // 7
      "  X=0 NFREQ=1",                          // 8: continuation of the measurement: options
      ">=mtsect",                               // 9
      "  sectid=S1 nfreq  =  3",                // 10
      ">!****FREQUENCIES****!",                 // 11
      "  >Freq ORDER=INC NFREQ=3 // 3",         // 12
      "100,10\t1",                              // 13
      "",                                       // 14
      ">!comment ending the values!",           // 15
      "",                                       // 16
      ">ZXXR ROT=ZROT//3",                      // 17
      "  1 2 3",                                // 18
      ">Weights // 3",                          // 19
      "  1 1 1",                                // 20
      ">end",                                   // 21
      ">ZXXI //3",                              // 22: after the end
  };
  const EdiDocument f = ParseEdiDocument(lines);
  std::vector<std::string> sections;
  for (const auto& s : f.sections)
    sections.push_back(s.name + "@" + std::to_string(s.line) + "-" + std::to_string(s.end));
  EXPECT_EQ(sections, (std::vector<std::string>{"HEAD@1-4", "INFO@4-6", "=DEFINEMEAS@6-7",
                                                "HMEAS@7-9", "=MTSECT@9-11"}));
  EXPECT_EQ(f.empty_word, "1.000000e+032");
  EXPECT_EQ(f.empty, 1e32);
  EXPECT_EQ(f.nfreq_word, "3");  // the data section's, not the measurement's
  EXPECT_EQ(f.nfreq, 3);
  EXPECT_EQ(f.nfreq_lines, (std::vector<std::size_t>{8, 10}));
  EXPECT_TRUE(f.has_end);
  EXPECT_EQ(f.end_line, 21u);
  EXPECT_EQ(f.head_end, 11u);
  ASSERT_EQ(f.blocks.size(), 3u);

  const EdiBlock& freq = f.blocks[0];
  EXPECT_EQ(freq.name, "FREQ");
  EXPECT_EQ(freq.kind.role, EdiBlockRole::kFrequency);
  EXPECT_EQ(freq.first, 11u);
  EXPECT_EQ(freq.header, 12u);
  EXPECT_EQ(freq.end, 15u);
  EXPECT_EQ(freq.count, 3);
  ASSERT_NE(freq.Option("ORDER"), nullptr);
  EXPECT_EQ(freq.Option("ORDER")->value, "INC");
  ASSERT_EQ(freq.values.size(), 3u);
  EXPECT_EQ(freq.values[0].text, "100");
  EXPECT_EQ(freq.values[2].text, "1");
  EXPECT_EQ(freq.values[1].number, 10);

  const EdiBlock& zxxr = f.blocks[1];
  EXPECT_EQ(zxxr.name, "ZXXR");
  EXPECT_EQ(zxxr.kind.role, EdiBlockRole::kImpedance);
  EXPECT_EQ(zxxr.first, 17u);  // the comment above is parted from it by a blank line
  EXPECT_EQ(zxxr.end, 19u);
  EXPECT_EQ(zxxr.count, 3);
  EXPECT_EQ(zxxr.Option("ROT")->value, "ZROT");
  EXPECT_EQ(f.blocks[2].name, "WEIGHTS");
  EXPECT_EQ(f.blocks[2].end, 21u);
  // Blocks after >end are not read, and a name that is not there gives a null pointer.
  EXPECT_EQ(f.Find("ZXXI"), nullptr);
  // Counts blocks with that name, not values: the one FREQ block holds three.
  EXPECT_EQ(f.CountOf("FREQ"), 1);
}

// Regression: a UTF-8 byte-order mark before ">HEAD" hid the head and its EMPTY= option.
TEST(EdiParse, SkipsAByteOrderMark) {
  const EdiDocument f = ParseEdiDocument({"\xEF\xBB\xBF>HEAD", "  EMPTY=-999", ">INFO", ">END"});
  ASSERT_EQ(f.sections.size(), 2u);
  EXPECT_EQ(f.sections[0].name, "HEAD");
  EXPECT_EQ(f.empty_word, "-999");
}

TEST(EdiParse, FileWithoutBlocksOrEnd) {
  const EdiDocument f = ParseEdiDocument({">HEAD", "  NFREQ=3", "text"});
  EXPECT_TRUE(f.blocks.empty());
  EXPECT_FALSE(f.has_end);
  // Without >END, end_line is the number of lines, and head_end falls there as well because no
  // block cuts the head off earlier.
  EXPECT_EQ(f.end_line, 3u);
  EXPECT_EQ(f.head_end, 3u);
  EXPECT_EQ(f.nfreq_word, "3");
  // With no EMPTY= in the text, empty and EmptyWord() supply the default, while empty_word stays
  // empty and so tells that none was given.
  EXPECT_EQ(f.empty, kEdiDefaultEmpty);
  EXPECT_EQ(f.EmptyWord(), "1.0E32");
  EXPECT_EQ(f.empty_word, "");
}

// A Phoenix writer puts lines beginning with "!" among the values; they are comments, not values.
TEST(EdiParse, BangLinesInsideABlockAreComments) {
  const EdiDocument f = ParseEdiDocument(
      {">HEAD", "  EMPTY=-999", ">FREQ //3", "  100 10", "! rows below from the remote reference",
       "  1", "  ! indented note 5 6", ">ZXXR //3", "  1 -999 NaN", "  x", ">END"});
  ASSERT_EQ(f.blocks.size(), 2u);
  const EdiBlock& freq = f.blocks[0];
  EXPECT_EQ(freq.values.size(), 3u);
  EXPECT_EQ(freq.comment_lines, (std::vector<std::size_t>{4, 6}));
  const EdiBlock& z = f.blocks[1];
  // The header announces 3, yet the x is kept as a fourth value: the list holds what was written
  // and is not cut to the count.
  ASSERT_EQ(z.values.size(), 4u);
  EXPECT_EQ(z.values[0].kind, EdiValueKind::kNumber);
  EXPECT_EQ(z.values[1].kind, EdiValueKind::kMissing);
  EXPECT_EQ(z.values[1].number, -999);
  EXPECT_EQ(z.values[2].kind, EdiValueKind::kMissing);
  EXPECT_EQ(z.values[3].kind, EdiValueKind::kNotANumber);
  EXPECT_EQ(z.values[3].text, "x");
}

// Found by fuzzing: an EMPTY= line after a comment that ended a block counted or not depending on
// what surrounded it, so that tidying twice changed the placeholder written. Only >HEAD's counts.
TEST(EdiParse, EmptyIsAnOptionOfTheHeadOnly) {
  const EdiDocument outside =
      ParseEdiDocument({">HEAD", "  DATAID=A", ">=MTSECT", "  EMPTY=-999", ">FREQ //1", "  1",
                        ">!note", "  EMPTY=-555", ">END"});
  EXPECT_EQ(outside.empty_word, "");
  EXPECT_EQ(outside.empty, kEdiDefaultEmpty);
  const EdiDocument head = ParseEdiDocument({">HEAD", "  EMPTY=-999", ">!c", "  EMPTY=5"});
  EXPECT_EQ(head.empty_word, "-999");
}

// Found by fuzzing: a data section's NFREQ= after the blocks outranked the head's, which tidy
// writes and the positional reader takes, so that tidy refused its own text.
TEST(EdiParse, TheHeadsCountComesFirst) {
  // The order of preference is a data section before the blocks, then the head, then a data
  // section after the blocks. So 9 wins over a later 17, 17 is taken when the head has none, and 4
  // wins over the head's 3.
  const EdiDocument doc = ParseEdiDocument(
      {">HEAD", "  NFREQ= 9", ">FREQ //9", "  1", ">=EMAPSECT", "  NFREQ=17", ">END"});
  EXPECT_EQ(doc.nfreq_word, "9");
  const EdiDocument late =
      ParseEdiDocument({">HEAD", ">FREQ //9", "  1", ">=EMAPSECT", "  NFREQ=17", ">END"});
  EXPECT_EQ(late.nfreq_word, "17");
  const EdiDocument section =
      ParseEdiDocument({">HEAD", "  NFREQ= 3", ">=MTSECT", "  NFREQ=4", ">FREQ //4", "  1"});
  EXPECT_EQ(section.nfreq_word, "4");
}

// The ending alone does not decide: PXY.VAR is derived and has no spread, although RHOXY.VAR has
// one, and RHOROT is no resistivity despite its RHO.
TEST(EdiBlocks, NamesAndWhatTheyHold) {
  struct Case {
    const char* name;
    EdiBlockRole role;
    // 0 to 3 stand for XX, XY, YX and YY, and -1 for a block without a component.
    int component;
    // 0 is the real and 1 the imaginary part; compared for impedance blocks alone.
    int part;
    EdiSpread spread;
  };
  using enum EdiBlockRole;
  using enum EdiSpread;
  const Case cases[] = {
      {"FREQ", kFrequency, -1, -1, kNone},
      {"ZROT", kRotation, -1, -1, kNone},
      {"ZXXR", kImpedance, 0, 0, kNone},
      {"ZYXI", kImpedance, 2, 1, kNone},
      {"ZYY.VAR", kImpedanceVariance, 3, -1, kVariance},
      {"RHOXY", kResistivity, 1, -1, kNone},
      {"RHOYX.ERR", kResistivity, 2, -1, kError},
      {"RHOXY.VAR", kResistivity, 1, -1, kVariance},
      {"PHSYY.ERR", kPhase, 3, -1, kError},
      {"PHXY", kPhase, 1, -1, kNone},  // a writer's short name for PHSXY
      {"RHOROT", kOther, -1, -1, kNone},
      {"ZSTRIKE", kDerivedFromZ, -1, -1, kNone},
      {"ZSKEW", kDerivedFromZ, -1, -1, kNone},
      {"ZELLIP", kDerivedFromZ, -1, -1, kNone},
      {"PXY.VAR", kDerivedFromZ, -1, -1, kNone},  // phase tensor
      {"RHODET", kDerivedFromZ, -1, -1, kNone},
      {"TXR.EXP", kOther, -1, -1, kNone},
      {"TIPMAG", kOther, -1, -1, kNone},
      {"COH", kOther, -1, -1, kNone},
      {"TROT", kOther, -1, -1, kNone},
      {"SPECTRA", kSpectra, -1, -1, kNone},
      {"WEIGHTS", kOther, -1, -1, kNone},
  };
  for (const auto& c : cases) {
    const EdiBlockKind k = ClassifyEdiBlock(c.name);
    EXPECT_EQ(k.role, c.role) << c.name;
    EXPECT_EQ(k.component, c.component) << c.name;
    if (c.role == kImpedance) {
      EXPECT_EQ(k.part, c.part) << c.name;
    }
    EXPECT_EQ(k.spread, c.spread) << c.name;
  }
}

}  // namespace
}  // namespace ss
