// Telling TEM files apart, and transients read from any file that holds them.
#include "io/tem/tem_file_kind.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace ss {
namespace {

TEST(TemFileKind, TellsEachKind) {
  // The UTF-8 byte-order mark. It is joined to the texts at run time, so the letters or digits
  // that follow cannot be taken into its last hex escape.
  const std::string bom = "\xEF\xBB\xBF";
  // The header names ten columns and the row holds ten words: "16 Hz" fills both Freq and Cmp.
  const std::string avg =
      "\\ TEMAVG\nskp Tx Station Freq Cmp Amps Win Time Magnitude RampAppRes\n"
      "2 1. 100. 16 Hz 10 1 .05 7.1e+4 2.6e+1\n";
  const std::string transients = "loop square 100\nramp 0\nreceiver 0 0\ndata time dbdt\n1 1\n";
  // Several pairs differ in one detail only. "100 250, 250 9999" ends in 9999 and is a layered
  // model, while the same kind of list ending in 999 is plain columns. A "loop" line alone makes a
  // transient text, but a "station" line alone does not. "0.5,20" is two columns split by a comma,
  // whereas "1,23 45,6" has commas inside its words and is left unknown. Keywords count in any
  // case, as "DATA Time dbdt" shows.
  const std::pair<std::string, TemFileKind> cases[] = {
      {avg, TemFileKind::kZongeAvg},
      {bom + avg, TemFileKind::kZongeAvg},
      {"Station Time Magnitude\n", TemFileKind::kZongeAvg},
      {"\\ Station Time Magnitude\n1 2\n", TemFileKind::kUnknown},  // a comment, no header
      // Regression: a comment of ours naming the columns of a Zonge file made it one.
      {"# Station Time Magnitude, as Zonge writes them\n" + transients,
       TemFileKind::kTransientText},
      {"data time dbdt # Station Time Magnitude\n1 1\n", TemFileKind::kTransientText},
      {"sounding\n<DATA>\nh\nh\nh\nh\n1 x 10\n<END\n", TemFileKind::kTemix},
      {bom + "<DATA>\n", TemFileKind::kTemix},
      {transients, TemFileKind::kTransientText},
      {"# ours\n\nstation 7\nDATA Time dbdt # no rows yet\n", TemFileKind::kTransientText},
      {"# ours\n\nstation 7\n", TemFileKind::kUnknown},
      {"x y\n1 2\n", TemFileKind::kUnknown},  // a header, no keyword of ours
      {"data of site 5\n0.1 10\n", TemFileKind::kUnknown},
      {bom + "loop square 1\n", TemFileKind::kTransientText},
      {"100 250\n3 500\n250 9999\n", TemFileKind::kLayeredModel},
      {bom + "100 250, 250 9999", TemFileKind::kLayeredModel},
      {"100 250\n3 500\n250 999\n", TemFileKind::kColumns},
      {"100 250 3\n", TemFileKind::kColumns},
      {"# t rho\n0.1 10 # early\n0.5,20\n", TemFileKind::kColumns},
      {"1,23 45,6\n", TemFileKind::kUnknown},
      {"0.1 10\nten 20\n", TemFileKind::kUnknown},
      {"", TemFileKind::kUnknown},
      {"# only a comment\n", TemFileKind::kUnknown},
  };
  for (const auto& [text, kind] : cases) {
    SCOPED_TRACE(text);
    // Names are compared instead of enum values, so a failure prints which kind was found and
    // which was expected.
    EXPECT_EQ(std::string(TemFileKindName(RecognizeTemFile(SplitLines(text)))),
              TemFileKindName(kind));
  }
}

TEST(TemFileKind, TransientsFromAnyFileThatHoldsThem) {
  // Each kind of file goes through the same call, and a kind without transients is refused with
  // what it is instead. The Zonge text without Magnitude is still recognised as Zonge, so its
  // message is the one the AVG reader gives, with "TEM data: " in front.
  const std::pair<std::string, std::string> cases[] = {
      {"loop square 100\nramp 0\nreceiver 0 0\ndata time dbdt\n1e-5 1e-6\n", ""},
      {"$ TEM: TXarea= 100\n$ TEM: RXarea= 1\nStation Time Magnitude\nA 0.01 1\n", ""},
      {"loop square 100\nramp 0\nreceiver 0 0\n",
       "TEM data: no \"data time dbdt\" line before "
       "the rows"},
      {"100 250\n250 9999\n", "TEM data: this is a layered model"},
      {"0.1 10\n", "TEM data: this file holds apparent resistivity, not transients"},
      {"Station Time RampAppRes\nA 0.1 10\n",
       "TEM data: the column header (line 1) names no Magnitude column: the file holds no "
       "transients"},
      {"hello\n",
       "TEM data: this is no TEM file we read (our transient text, or a Zonge AVG "
       "file)"},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    TemSounding s;
    std::vector<std::string> notes;
    EXPECT_EQ(ReadTemTransients(SplitLines(text), {}, {}, s, notes).value_or(""), message);
    if (message.empty()) {
      // One expectation serves both good texts: ours gives 1e-5 in seconds, and the Zonge text
      // gives 0.01 msec, which is 1e-5 s as well.
      EXPECT_EQ(s.time, (std::vector<double>{1e-5}));
    }
  }
}

// Regression: --station and --tem-frequency were not compared with our text's station: asking
// for station 999 inverted station 1.
TEST(TemFileKind, AChoiceOfOurTextIsItsStation) {
  const std::string text =
      "station 1\nloop square 100\nramp 0\nreceiver 0 0\ndata time dbdt\n1e-5 1e-6\n";
  // Drops everything up to and including the first newline, which is the "station 1" line. That
  // line must therefore stay first in text.
  const std::string unnamed = text.substr(text.find('\n') + 1);
  struct Case {
    const char* name;
    std::string text;
    AvgChoice choice;
    std::string message;
  };
  // The station is compared as a number, so "1.0" asks for station 1. A frequency or a component
  // is refused even with no station named, because this form has neither and ignoring the request
  // would hide that.
  const Case cases[] = {
      {"its station", text, {"1"}, ""},
      {"its station as another number", text, {"1.0"}, ""},
      {"no choice", text, {}, ""},
      {"another station",
       text,
       {"999"},
       "TEM data: no station 999: the file (our transient text) holds one sounding, of station 1"},
      {"a station of a text without one",
       unnamed,
       {"1"},
       "TEM data: no station 1: the file (our transient text) holds one sounding, and names no "
       "station"},
      {"a base frequency",
       text,
       {"", "16"},
       "TEM data: the file (our transient text) has no base frequency to choose 16 Hz from"},
      {"a component",
       text,
       {"", "", "Hz"},
       "TEM data: the file (our transient text) has no component to choose Hz from"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemSounding s;
    std::vector<std::string> notes;
    // A new TemSounding is used for each case, so a count of 0 after a refusal means that this
    // call added nothing.
    EXPECT_EQ(ReadTemTransients(SplitLines(c.text), {}, c.choice, s, notes).value_or(""),
              c.message);
    EXPECT_EQ(s.time.size(), c.message.empty() ? 1U : 0U);  // nothing read when refused
  }
}

TEST(TemFileKind, RealFiles) {
  const std::filesystem::path dir(STATICSHIFT_REALEDI_DIR);
  // Only the .AVG file is looked for. Once it exists, the other files listed below are required,
  // and a missing one fails the test.
  if (!std::filesystem::exists(dir / "pycsamt/TEM100.AVG")) GTEST_SKIP() << "no " << dir;
  TemSounding s;
  std::vector<std::string> notes;
  // The .mde file beside the .AVG file is found.
  ASSERT_EQ(LoadTemTransients((dir / "pycsamt/TEM100.AVG").string(), {"1100"}, s, notes),
            std::nullopt);
  // Loading by path puts the file's name, without its folders, before the source that the AVG
  // reader builds. The station appears as the file writes it, "1100.".
  EXPECT_EQ(s.source, "TEM100.AVG: Zonge AVG station 1100.");
  EXPECT_EQ(s.time.size(), 25u);
  const std::pair<std::filesystem::path, TemFileKind> files[] = {
      {dir / "pycsamt/TEM100.AVG", TemFileKind::kZongeAvg},
      {dir / "occam1dtem/central_loop.dat", TemFileKind::kColumns},
      {std::filesystem::path(STATICSHIFT_SOURCE_DIR) / "data/sample/site.mod",
       TemFileKind::kLayeredModel},
  };
  // The files are only loaded and recognised here, not read as soundings, so this checks that real
  // headers and spacing lead to the right kind.
  for (const auto& [file, kind] : files) {
    TextLines lines;
    // A file that cannot be loaded ends the test here, since the kind of an empty list of lines
    // would tell nothing.
    ASSERT_EQ(LoadTextFile(file.string(), lines), std::nullopt);
    EXPECT_EQ(RecognizeTemFile(lines), kind) << file;
  }
}

}  // namespace
}  // namespace ss
