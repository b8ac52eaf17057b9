// TEM data in its three forms as a reference curve.
#include "io/tem/tem_reference.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace ss {
namespace {

// A TEMAVG file in the Zonge layout: two stations, "16 Hz" in two columns.
const char* const kAvg =
    "\\ TEMAVG 7.77: \"T.FLD\"\n"
    "$ TEM: Array=In Loop (Central Loop)\n"
    "skp     Tx   Station  Freq Cmp Amps Win Time   Magnitude  RampAppRes    Depth     %Mag\n"
    "\\-++-------++-------++----++-++----++-++-----++---------++---------++---------++-----+\n"
    " 2 1.       100.         16 Hz 10.00  1 .05832  7.1650e+4  2.6955e+1  3.5106e+1    0.0\n"
    " 2 1.       100.         16 Hz 10.00  2 0.1194  2.9657e+4  3.5173e+1  5.7369e+1    0.0\n"
    " 2 1.       100.         16 Hz 10.00  3 0.3784  -1.1e-1  -4.8251e+2  2.1484e+3    0.0\n"
    " 2 1.       120.         16 Hz 10.00  1 .05832  6.6023e+4  2.9646e+1  3.6816e+1    0.0\n";

// Each form must end in the same shape: periods ascending, with one resistivity for each, and the
// name of the form.
TEST(TemReference, ReadsEachForm) {
  struct Case {
    const char* name;
    std::string text;
    std::string station;
    std::string form;
    // Times as the text gives them, not periods. The check divides them by 194.
    std::vector<double> time_ms, rho;  // expected rows, by period
  };
  // Rows are sorted and those without a positive resistivity dropped: "1 0" goes from the two
  // columns, and the third window of station 100, at -482.51, from the Zonge text. In TEMIX rows
  // the time is the first word and the resistivity the third. The last case cuts kAvg at its final
  // " 2 1.", which removes station 120 and leaves one station that need not be named.
  const Case cases[] = {
      {"TEMIX",
       "sounding\n<DATA>\nh\nh\nh\nh\n1.0 x 100\n0.5 x 50\n<END\n",
       "",
       "TEMIX",
       {0.5, 1.0},
       {50, 100}},
      {"two columns",
       "# time ms, rho\n2 40 # late\n0.1 10\n\n1 0\n0.5, 20\n",
       "",
       "two columns",
       {0.1, 0.5, 2},
       {10, 20, 40}},
      {"Zonge AVG", kAvg, "100", "Zonge AVG station 100.", {0.05832, 0.1194}, {26.955, 35.173}},
      {"Zonge AVG, one station",
       std::string(kAvg).substr(0, std::string(kAvg).rfind(" 2 1.")),
       "",
       "Zonge AVG station 100.",
       {0.05832, 0.1194},
       {26.955, 35.173}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TemReference r;
    ASSERT_EQ(ReadTemReference(SplitLines(c.text), {c.station, "", ""}, r), std::nullopt);
    EXPECT_EQ(r.form, c.form);
    ASSERT_EQ(r.period.size(), c.time_ms.size());
    for (std::size_t i = 0; i < r.period.size(); ++i) {
      // The period is the time in ms divided by 194, so 0.5 ms gives about 0.002577. The tolerance
      // is relative and allows only a few roundings, while the resistivity must be the very number
      // read.
      EXPECT_NEAR(r.period[i], c.time_ms[i] / 194, 1e-15 * r.period[i]);
      EXPECT_EQ(r.rho[i], c.rho[i]);
    }
  }
}

TEST(TemReference, DataItCannotUse) {
  struct Case {
    const char* name;
    std::string text, station, message;
  };
  // A file of several stations is never read without a choice, and the message lists the stations
  // to choose from. In "no positive row" each line is well formed but fails on one side: a time of
  // 0 in the first, a resistivity of -5 in the second. The TEMIX case has its <DATA> line but no
  // row after it.
  const Case cases[] = {
      {"several stations, none named", kAvg, "",
       "TEM data: the file holds 2 stations (100., 120.); choose one"},
      {"a station that is not there", kAvg, "140",
       "TEM data: no station 140 in the file (100., 120.)"},
      {"empty", "", "", "TEM data: the file is empty"},
      {"a word that is not a number", "0.1 10\n0.2 x\n", "",
       "TEM data: line 2 is not a time in ms and an apparent resistivity"},
      {"no positive row", "0 10\n1 -5\n", "",
       "TEM data: no row with a positive time and resistivity"},
      {"TEMIX without data", "sounding\n<DATA>\nh\n", "", "TEM data: Unable to read TEMIX data"},
      // Regression: a station asked of a file of one sounding was not looked at.
      {"a station of TEMIX", "s\n<DATA>\nh\nh\nh\nh\n1 x 10\n<END\n", "999",
       "TEM data: no station 999: the file (TEMIX) holds one sounding, and names no station"},
      {"a station of two columns", "0.1 10\n", "999",
       "TEM data: no station 999: the file (two columns) holds one sounding, and names no "
       "station"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TemReference r;
    // A text that is read by mistake shows up as "(read)", which no expected message equals.
    EXPECT_EQ(ReadTemReference(SplitLines(c.text), {c.station, "", ""}, r).value_or("(read)"),
              c.message);
  }
}

// What reading a text gives: the message that stops it, or the rows by period (time in ms, rho)
// and a piece of text the notes hold.
struct Outcome {
  // The whole message, with its "TEM data: " prefix. Empty means that the text must be read.
  std::string message;
  std::vector<double> time_ms = {}, rho = {};
  std::string note = {};
};

// Checks one text against its Outcome. After an expected or unexpected refusal it compares no
// rows, so the rows of an Outcome count only when its message is empty.
void ExpectOutcome(const std::string& text, const AvgChoice& choice, const Outcome& want,
                   const TextLines& mde = {}) {
  TemReference r;
  const auto error = ReadTemReference(SplitLines(text), choice, r, mde);
  EXPECT_EQ(error.value_or(""), want.message);
  if (error) return;
  std::vector<double> time_ms;
  // Turns the periods back into ms, so the cases can state the times as their texts do. Dividing
  // and multiplying by 194 may round, hence the relative tolerance of 1e-12 below.
  for (double p : r.period) time_ms.push_back(p * 194);
  // ASSERT_EQ returns from this function, not from the calling test, and it needs a function
  // returning void. It keeps the loop from indexing past the shorter list.
  ASSERT_EQ(time_ms.size(), want.time_ms.size());
  for (std::size_t i = 0; i < time_ms.size(); ++i) {
    EXPECT_NEAR(time_ms[i], want.time_ms[i], 1e-12 * want.time_ms[i]);
    EXPECT_EQ(r.rho[i], want.rho[i]);
  }
  std::string notes;
  for (const auto& n : r.notes) notes += n + "\n";
  // An empty note is found in any text, so a case without one does not check that the notes are
  // empty.
  EXPECT_NE(notes.find(want.note), std::string::npos) << notes;
}

// Regression: "1,23 45,6" was read as a time of 1 ms and a resistivity of 23.
TEST(TemReference, ACommaWithinANumberIsRefused) {
  struct Case {
    const char* name;
    std::string text;
    Outcome want;
  };
  // What a comma means depends on the rest of the line. Among several words, one inside a number
  // such as "1,5" is refused, while one at a word's edge, as in "0.5, 20" or "1 ,30", just
  // separates. A line that is a single word is split at its commas: "2,40,x" gives 2 and 40, and
  // the word after them is not read.
  const Case cases[] = {
      {"decimal commas",
       "1,23 45,6\n",
       {"TEM data: line 1 holds \"1,23\": a comma within a number is not read (write decimal "
        "points)"}},
      {"a decimal comma before a TAB",
       "0.1 10\n1,5\t20\n",
       {"TEM data: line 2 holds \"1,5\": a comma within a number is not read (write decimal "
        "points)"}},
      {"commas that end words", "0.5, 20\n1 ,30\n", {"", {0.5, 1}, {20, 30}}},
      {"commas between the words of a line of one word",
       "0.5,20\n2,40,x\n",
       {"", {0.5, 2}, {20, 40}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectOutcome(c.text, {}, c.want);
  }
}

// Regression: a layered model given as TEM data was read as times and resistivities.
TEST(TemReference, RefusesWhatIsNoApparentResistivity) {
  // The table below stores pointers into this string, so it must live as long as the table does.
  const std::string model = "TEM data: this is a layered model";
  // A final value of 9999 marks the layered model, in lines of pairs, in a single pair or in a
  // list that mixes commas, tabs and spaces. The list "40,100,20 45 ,3, 9999" holds six numbers.
  // The check for a model has to come before the two-column reading, which would accept "100 9999"
  // as one row.
  const std::pair<const char*, const char*> cases[] = {
      {"100 250\n3 500\n40 1500\n250 9999\n", model.c_str()},
      {"40,100,20\t45 ,3,\t9999", model.c_str()},
      {"100 9999\n", model.c_str()},
      {"loop square 100\nramp 0\nreceiver 0 0\ndata time dbdt\n1e-5 1e-6\n",
       "TEM data: this file holds TEM transients (dB/dt), not apparent resistivity"},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    ExpectOutcome(text, {}, {message});
  }
}

// Regression: a UTF-8 byte-order mark before a "#" line gave "line 1 is not a time in ms...".
TEST(TemReference, SkipsAByteOrderMark) {
  const std::string bom = "\xEF\xBB\xBF";
  struct Case {
    const char* name;
    std::string text;
    Outcome want;
  };
  // The mark is tried before a comment, a row, a keyword and a column header, since each is
  // recognised by how its line begins. The Zonge text is cut to start at "skp", which puts the
  // header itself right after the mark.
  const Case cases[] = {
      {"two columns", bom + "# time rho\n0.1 10\n", {"", {0.1}, {10}}},
      {"two columns, a row first", bom + "0.1 10\n", {"", {0.1}, {10}}},
      {"TEMIX", bom + "<DATA>\nh\nh\nh\nh\n1 x 10\n<END\n", {"", {1}, {10}}},
      {"Zonge AVG",
       bom + std::string(kAvg).substr(std::string(kAvg).find("skp")),
       {"", {0.05832, 0.1194}, {26.955, 35.173}}},
      {"a layered model", bom + "100 250\n250 9999\n", {"TEM data: this is a layered model"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A station is asked of the Zonge file alone: the other forms hold one sounding and no name.
    const bool avg = std::string(c.name).rfind("Zonge AVG", 0) == 0;
    ExpectOutcome(c.text, avg ? AvgChoice{"100", "", ""} : AvgChoice{}, c.want);
  }
}

// Regression: rows of the same time and different resistivities were mixed silently.
TEST(TemReference, ATimeGivenTwice) {
  struct Case {
    const char* name;
    std::string text;
    Outcome want;
  };
  const Case cases[] = {
      {"two columns, different values",
       "1 10\n2 20\n1 12\n",
       {"TEM data: the time 1 ms is given twice with different resistivities (lines 1 and 3)"}},
      {"three times",
       "1 10\n1 10\n1 11\n",
       {"TEM data: the time 1 ms is given 3 times with different resistivities (lines 1, 2 and "
        "3)"}},
      {"two columns, the same value",
       "2 20\n1 10\n1 10\n",
       {"",
        {1, 2},
        {10, 20},
        "the time 1 ms is given twice with the same value (lines 2 and 3); "
        "read once"}},
      {"TEMIX",
       "s\n<DATA>\nh\nh\nh\nh\n0.5 x 10\n0.5 x 11\n<END\n",
       {"TEM data: the time 0.5 ms is given twice with different resistivities"}},
      {"Zonge AVG",
       std::string(kAvg) +
           " 2 1.       100.         16 Hz 10.00  4 0.1194  2.9e+4  3.6e+1  5.7e+1    0.0\n",
       {"TEM data: the time 0.1194 ms is given twice with different resistivities (lines 6 and "
        "9)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A station is asked of the Zonge file alone: the other forms hold one sounding and no name.
    const bool avg = std::string(c.name).rfind("Zonge AVG", 0) == 0;
    ExpectOutcome(c.text, avg ? AvgChoice{"100", "", ""} : AvgChoice{}, c.want);
  }
}

// A Zonge AVG text: kAvg's header lines, then rows of station, base frequency, component,
// window, time (ms) and RampAppRes.
std::string Avg(const std::vector<std::string>& rows,
                const std::string& header =
                    "skp Tx Station Freq Cmp Amps Win Time Magnitude "
                    "RampAppRes Depth %Mag") {
  std::string text = "\\ TEMAVG 7.77\n$ TEM: Array=In Loop (Central Loop)\n" + header + "\n";
  for (const auto& r : rows) text += r + "\n";
  return text;
}

// Builds a row of twelve words, matching the twelve names of Avg's default header. The tail holds
// the last two, so a case can pass a shorter one: " 1.0e+2" alone leaves eleven words.
std::string Row(const std::string& station, const std::string& freq, const std::string& cmp,
                int win, const std::string& time, const std::string& rho,
                const std::string& tail = " 1.0e+2 0.0") {
  return " 2 1. " + station + " " + freq + " " + cmp + " 10.00 " + std::to_string(win) + " " +
         time + " 1.0e+3 " + rho + tail;
}

// Regressions of the Zonge form: columns found by their names only, the word count of each row of
// the station checked, other stations' rows never in the way, base frequencies and components
// never merged.
TEST(TemReference, ZongeRowsOfOneStation) {
  const std::string a1 = Row("100.", "16", "Hz", 1, "0.1", "10");
  const std::string a2 = Row("100.", "16", "Hz", 2, "0.2", "20");
  const std::string b1 = Row("120.", "16", "Hz", 1, "0.1", "30");
  struct Case {
    const char* name;
    std::string text;
    AvgChoice choice;
    Outcome want;
  };
  // The word count is checked because columns are found by position in the header. When a row
  // lacks its first word, "16" falls under Station, so the file seems to hold stations 16 and 120.
  // and the message explains why 100 is not found. A chosen frequency is matched as a number ("4"
  // finds 4.0) and a component in any case ("hx" finds Hx). The masked row replaces the leading "
  // 2" of a1 with "0", which keeps its twelve words and sets skp to 0.
  const Case cases[] = {
      {"a row of the station a word short",
       Avg({a1, Row("100.", "16", "Hz", 2, "0.2", "20", " 1.0e+2"), b1}),
       {"100"},
       {"TEM data: line 5 (station 100.) holds 11 words where the column header (line 3) names "
        "12"}},
      {"every row of the station a word short, before its Station word",
       Avg({"1. 100. 16 Hz 10.00 1 0.1 1.0e+3 10 1.0e+2 0.0", b1}),
       {"100"},
       {"TEM data: no station 100 in the file (16, 120.); line 4 holds 11 words where the column "
        "header (line 3) names 12"}},
      {"a row of the station a word long",
       Avg({a1, a2 + " 7"}),
       {"100"},
       {"TEM data: line 5 (station 100.) holds 13 words where the column header (line 3) names "
        "12"}},
      {"a row of another station a word short",
       Avg({a1, b1.substr(0, b1.rfind(' ')), a2}),
       {"100"},
       {"", {0.1, 0.2}, {10, 20}}},
      {"a missing value in another station's row",
       Avg({a1, Row("120.", "16", "Hz", 1, "*", "*"), a2}),
       {"100"},
       {"", {0.1, 0.2}, {10, 20}}},
      {"a missing value in a row of the station",
       Avg({a1, Row("100.", "16", "Hz", 2, "0.2", "*")}),
       {"100"},
       {"", {0.1}, {10}, "station 100.: line 5 with no Time or RampAppRes (\"*\"), left out"}},
      {"columns in another order, names in any case",
       Avg({"100. 0.1 2 10 x", "100. 0.2 2 20 y"}, "station TIME skp rampappres Note"),
       {"100"},
       {"", {0.1, 0.2}, {10, 20}}},
      {"two base frequencies, one with more rows",
       Avg({a1, Row("100.", "4", "Hz", 1, "0.1", "11"), a2}),
       {"100"},
       {"",
        {0.1, 0.2},
        {10, 20},
        "station 100. holds rows of 2 base frequencies or components (16 Hz, Cmp Hz (2 rows); "
        "4 Hz, Cmp Hz (1 rows)); read the 2 rows of 16 Hz, Cmp Hz, the most; choose another by its "
        "frequency or component"}},
      {"two base frequencies of as many rows",
       Avg({a1, Row("100.", "4", "Hz", 1, "0.1", "11")}),
       {"100"},
       {"TEM data: station 100. holds rows of 2 base frequencies or components, none with the most "
        "rows: 16 Hz, Cmp Hz (1 rows); 4 Hz, Cmp Hz (1 rows); choose a frequency or component"}},
      {"the base frequency chosen",
       Avg({a1, Row("100.", "4.0", "Hz", 1, "0.1", "11"), a2}),
       {"100", "4", ""},
       {"", {0.1}, {11}}},
      {"a base frequency the station lacks",
       Avg({a1, a2}),
       {"100", "32", ""},
       {"TEM data: station 100. has no rows at 32 Hz (it has 16 Hz, Cmp Hz)"}},
      {"two components",
       Avg({a1, Row("100.", "16", "Hx", 1, "0.1", "12"), a2}),
       {"100", "", "hx"},
       {"", {0.1}, {12}}},
      {"masked rows",
       Avg({"0" + a1.substr(2), a2}),
       {"100"},
       {"", {0.2}, {20}, "station 100.: line 4 masked (skp 0), left out"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The station is named even where the text holds only one, so the choice is exercised together
    // with the other rules.
    ExpectOutcome(c.text, c.choice, c.want);
  }
}

TEST(TemReference, ZongeTimeUnitFromTheModeFile) {
  // The row's time is the bare number 100, so only the unit in the .mde file decides what it
  // means.
  const std::string text = Avg({Row("100.", "16", "Hz", 1, "100", "10")});
  // 100 usec is 0.1 ms, and in seconds the same 100 is 100000 ms.
  ExpectOutcome(text, {}, {"", {0.1}, {10}}, {"$ Unit.Time = usec"});
  ExpectOutcome(text, {}, {"", {100000}, {10}}, {"$ Unit.Time = sec"});
  // An unknown unit stops the reading instead of falling back to a default, which would shift the
  // whole curve. The line number counts within the .mde file, not the .AVG text.
  ExpectOutcome(text, {},
                {"TEM data: line 1 of the .mde file: Unit.Time = \"weeks\" is not a "
                 "unit of time (msec, usec, sec)"},
                {"$ Unit.Time = weeks"});
}

TEST(TemReference, RealZongeFile) {
  const std::filesystem::path path =
      std::filesystem::path(STATICSHIFT_REALEDI_DIR) / "pycsamt/TEM100.AVG";
  TextLines lines;
  // A result here is an error message, so the test is skipped when the file is not there.
  if (LoadTextFile(path.string(), lines)) GTEST_SKIP() << "no " << path;
  TemReference r;
  // No station is named, so a file with many must be refused instead of reading the first.
  const auto all = ReadTemReference(lines, {}, r);
  ASSERT_TRUE(all.has_value());
  // Only a piece of the message is compared, because the whole of it depends on the stations the
  // file holds.
  EXPECT_NE(all->find("choose one"), std::string::npos) << *all;
  // Reads into the same r after the refusal. No .mde lines are passed, and the times are still
  // taken in ms, as the first period below shows.
  ASSERT_EQ(ReadTemReference(lines, {"100", "", ""}, r), std::nullopt);
  EXPECT_EQ(r.form, "Zonge AVG station 100.");
  EXPECT_EQ(r.period.size(), 25u);  // every window of station 100 has a positive resistivity
  // The first window, at 0.05832 ms, gives the smallest period, about 3.006e-4, so a wrong order
  // of rows would show here as well.
  EXPECT_NEAR(r.period.front(), 0.05832 / 194, 1e-18);
  EXPECT_EQ(r.rho.front(), 26.955);
}

}  // namespace
}  // namespace ss
