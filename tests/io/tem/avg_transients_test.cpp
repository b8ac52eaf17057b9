// Zonge TEMAVG transients into TemSoundings.
#include "io/tem/avg_transients.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace ss {
namespace {

// A TEMAVG text in the Zonge layout: the set-up lines given, then two stations.
std::string Avg(const std::string& setup = "$ TEM: TXdx=  360.0 m\n$ TEM: TXdy=  360.0 m\n") {
  return "\\ TEMAVG 7.77: \"T.FLD\"\n"
         "$ TEM: Array=In Loop (Central Loop)\n"
         "$ TEM: TXramp= 450.0 us\n" +
         setup +
         "$ TEM: RXarea= 10000 m^2\n"
         "skp     Tx   Station  Freq Cmp Amps Win Time   Magnitude  RampAppRes    Depth     %Mag\n"
         "\\-++-------++-------++----++-++----++-++-----++---------++---------++---------++--+\n"
         " 2 1.       100.         16 Hz 10.00  1 .05832  7.1650e+4  2.6955e+1  3.5106e+1    0.0\n"
         " 2 1.       100.         16 Hz 10.00  2 0.1194  2.9657e+4  3.5173e+1  5.7369e+1    0.0\n"
         " 2 1.       100.         16 Hz 10.00  3 12.201 -1.1280e-1  4.8251e+2  2.1484e+3    0.0\n"
         " 2 1.       120.         16 Hz 12.00  1 .05832  6.6023e+4  2.9646e+1  3.6816e+1    0.0\n";
}

// Splits the text, asks for a station only (no frequency or component) and passes on the reader's
// result: nullopt when it read, otherwise the message. The notes are copied out on failure too,
// and they replace what notes_out held instead of adding to it.
std::optional<std::string> Read(const std::string& avg, const std::string& station, TemSounding& s,
                                const TextLines& mde = {},
                                std::vector<std::string>* notes_out = nullptr) {
  std::vector<std::string> notes;
  auto e = ReadAvgTransients(SplitLines(avg), mde, {station}, s, notes);
  if (notes_out) *notes_out = notes;
  return e;
}

TEST(AvgTransients, ReadsAStationInTheUnitsOfTemSounding) {
  // A station is matched as a number, not as text: the file writes "100.", and all four spellings
  // must find it.
  for (const char* name : {"100", "100.", "100.0", "1e2"}) {
    SCOPED_TRACE(name);
    TemSounding s;
    ASSERT_EQ(Read(Avg(), name, s), std::nullopt);
    // The name kept is the one the file writes, whichever spelling was asked for. The source line
    // is built from the same "100.".
    EXPECT_EQ(s.station, "100.");
    EXPECT_EQ(s.source, "Zonge AVG station 100.");
    EXPECT_EQ(s.setup.shape, LoopShape::kSquare);
    EXPECT_EQ(s.setup.size, 360);
    // The comparison is exact, so turning 450.0 us into seconds must give the same double as the
    // literal 450e-6.
    EXPECT_EQ(s.setup.ramp, 450e-6);
    // An in-loop array puts the receiver at the loop's centre, which is the origin of rx_x and
    // rx_y.
    EXPECT_EQ(s.setup.rx_x, 0);
    EXPECT_EQ(s.setup.rx_y, 0);
    // ms into s; uV/A into V/(A m^2) over RXarea; the late negative value kept as read.
    const std::vector<double> time = {0.05832e-3, 0.1194e-3, 12.201e-3};
    // Traced for the first window: 7.1650e+4 uV/A is 0.07165 V/A, and over 10000 m^2 that is
    // 7.165e-6 V/(A m^2). The factors stand in this order because floating-point results depend on
    // it, though EXPECT_DOUBLE_EQ forgives a few last-place roundings.
    const std::vector<double> dbdt = {7.1650e+4 * 1e-6 / 1e4, 2.9657e+4 * 1e-6 / 1e4,
                                      -1.1280e-1 * 1e-6 / 1e4};
    ASSERT_EQ(s.time.size(), 3u);
    // The fixed bound of 3 relies on the size assertion above, which ends the test before a
    // shorter vector could be indexed out of range.
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_DOUBLE_EQ(s.time[i], time[i]);
      EXPECT_DOUBLE_EQ(s.dbdt[i], dbdt[i]);
    }
    // No errors are filled in here, although the rows have a %Mag column (0.0 in each of them).
    EXPECT_TRUE(s.error.empty());
  }
}

TEST(AvgTransients, UnitsOfTheModeFile) {
  struct Case {
    const char* dbdt;
    const char* time;
    // Multiplies the number as the file prints it. It already includes the division by the
    // receiver's area or by the current where the unit does not name them.
    double value_factor;  // V/(A m^2) per unit of Magnitude
    double time_factor;   // s per unit of Time
  };
  // These must equal what Avg() writes, RXarea= 10000 m^2 and 10.00 in the Amps column of station
  // 100, or the expected factors no longer fit the text.
  const double rx = 1e4, amps = 10;
  // The unit decides which divisions are still due. "uV/A" lacks the area: 1e-6 / 1e4 = 1e-10.
  // "uV" lacks area and current: 1e-6 / 1e4 / 10 = 1e-11. "mV/m^2" lacks only the current: 1e-3 /
  // 10 = 1e-4. "uV/Am^2" lacks neither, so 1e-6 is left. The bytes C2 B5 are the micro sign in
  // UTF-8, which must count as the prefix "u".
  const Case cases[] = {
      {"uV/A", "msec", 1e-6 / rx, 1e-3},      {"mV/A", "usec", 1e-3 / rx, 1e-6},
      {"nV/A", "sec", 1e-9 / rx, 1},          {"V/A", "ms", 1 / rx, 1e-3},
      {"uV/Am^2", "msec", 1e-6, 1e-3},        {"nV/(A*m^2)", "msec", 1e-9, 1e-3},
      {"\xC2\xB5V/A/m2", "msec", 1e-6, 1e-3}, {"uV", "msec", 1e-6 / rx / amps, 1e-3},
      {"mV/m^2", "msec", 1e-3 / amps, 1e-3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dbdt);
    TemSounding s;
    // All three units are given as .mde lines, so no row of the table leans on a default. The text
    // itself stays the same throughout, and a changed result can come only from the units.
    const TextLines mde = {"$ Unit.Length = m", std::string("$ Unit.Time = ") + c.time,
                           std::string("$ Unit.dBdt = ") + c.dbdt};
    ASSERT_EQ(Read(Avg(), "100", s, mde), std::nullopt);
    // With "msec" the printed .05832 becomes 5.832e-5 s, with "usec" 5.832e-8 s, and with "sec" it
    // stays 0.05832 s.
    EXPECT_DOUBLE_EQ(s.time[0], 0.05832 * c.time_factor);
    EXPECT_DOUBLE_EQ(s.dbdt[0], 7.1650e+4 * c.value_factor);
  }
}

TEST(AvgTransients, TheLoop) {
  struct Case {
    const char* name;
    std::string setup;
    TextLines mde;
    double side;  // m; 0: refused with message
    // Empty means that the loop must be read. The default lets the cases that succeed end at their
    // side.
    std::string message = {};
  };
  // Sizes are taken in a fixed order: TXdx with TXdy, then TXarea, then the .mde file. The third
  // case tells them apart, since its sources would give 100 m, 20 m and 360 m. An area stands for
  // a square: 129600 m^2 has a side of 360 m, and 1000000 ft^2 a side of 1000 ft, which is 304.8
  // m. A unit written on the line wins over Unit.Length, and a repeated key passes only with the
  // same value.
  const Case cases[] = {
      {"TXdx and TXdy", "$ TEM: TXdx= 200 m\n$ TEM: TXdy= 200 m\n", {}, 200},
      {"TXarea alone", "$ TEM: TXarea=129600 m^2\n", {}, 360},
      {"TXdx and TXdy before TXarea and the .mde file",
       "$ TEM: TXdx= 100\n$ TEM: TXdy= 100\n$ TEM: TXarea= 400 m^2\n",
       {"$ Tx.Length = 360,360 m"},
       100},
      {"the .mde file's Tx.Length", "", {"$ Tx.Length = 360,360 m"}, 360},
      {"the .mde file's Tx.Area", "", {"$ Tx.Area = 1.2960E+05 m^2"}, 360},
      {"feet", "$ TEM: TXdx= 1000 ft\n$ TEM: TXdy= 1000 ft\n", {}, 304.8},
      // Regression: a length without its unit word was read in m whatever the .mde file said.
      {"the .mde file's feet for a length without its unit",
       "$ TEM: TXdx= 1000\n$ TEM: TXdy= 1000\n",
       {"$ Unit.Length = ft"},
       304.8},
      {"an area without its unit in square feet",
       "$ TEM: TXarea= 1000000\n",
       {"$ Unit.Length = ft"},
       304.8},
      {"the unit a line names before the .mde file's",
       "$ TEM: TXdx= 360 m\n$ TEM: TXdy= 360 m\n",
       {"$ Unit.Length = ft"},
       360},
      // Regression: a key given twice took the last value silently.
      {"a side given twice",
       "$ TEM: TXdx= 100 m\n$ TEM: TXdy= 100 m\n$ TEM: TXdx= 200 m\n",
       {},
       0,
       "line 6 gives \"TXdx=\" a second value (line 4 gives 100 m)"},
      {"a side given twice alike",
       "$ TEM: TXdx= 100 m\n$ TEM: TXdy= 100 m\n$ TEM: TXdx= 100 m\n",
       {},
       100},
      {"a rectangle",
       "$ TEM: TXdx= 360 m\n$ TEM: TXdy= 200 m\n",
       {},
       0,
       "the loop is a rectangle of 360 m x 200 m: only square and circular loops are read"},
      {"no size",
       "",
       {},
       0,
       "no loop size: the header has no TXdx and TXdy or TXarea, and no .mde file gives "
       "Tx.Length or Tx.Area"},
      {"a side of 0", "$ TEM: TXarea= 0 m^2\n", {}, 0, "the loop's side of 0 m is not a length"},
      {"a word for a side",
       "$ TEM: TXdx= wide m\n$ TEM: TXdy= 1 m\n",
       {},
       0,
       "line 4 holds a set-up value that is not a number with its unit: $ TEM: TXdx= wide m"},
      {"a unit for a side",
       "$ TEM: TXdx= 360 furlongs\n$ TEM: TXdy= 1 m\n",
       {},
       0,
       "line 4 holds a set-up value that is not a number with its unit: $ TEM: TXdx= 360 "
       "furlongs"},
      {"a bad .mde length",
       "",
       {"$ Tx.Length = 360;360 m"},
       0,
       "line 1 of the .mde file: \"360;360 m\" is not one or two lengths with its unit"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TemSounding s;
    const auto error = Read(Avg(c.setup), "100", s, c.mde);
    // One comparison covers both outcomes: a read loop gives "", which equals the empty message,
    // and an unexpected refusal shows its text in the failure.
    EXPECT_EQ(error.value_or(""), c.message);
    if (!error) {
      // Skipped on a refusal, so the side of 0 in those cases is never compared. The tolerance of
      // EXPECT_DOUBLE_EQ absorbs the rounding of the square root and of the foot factor.
      EXPECT_DOUBLE_EQ(s.setup.size, c.side);
    }
  }
}

// Regressions of the Zonge form, shared with the apparent resistivity reader: rows found by their
// columns' names, the word count of the station's rows checked, other stations never in the way,
// base frequencies and components kept apart.
TEST(AvgTransients, RowsOfOneStation) {
  const std::string head =
      "$ TEM: TXramp= 450 us\n$ TEM: TXarea= 10000 m^2\n$ TEM: RXarea= 100 m^2\n";
  struct Case {
    const char* name;
    std::string text;
    // Its strings are, in order, station, base frequency and component. An empty one leaves the
    // reader to decide, which works only while the rows allow a single answer.
    AvgChoice choice;
    std::string message;
    std::vector<double> time = {}, dbdt = {};  // ms, uV/A
    // A piece of text that must occur in the notes. Left empty, it is found in any notes, so such
    // a case says nothing about them.
    std::string note = {};
  };
  // Rows come out by ascending time whatever their order in the file: the first case writes 0.2
  // before 0.1 and expects {0.1, 0.2}. Its Amps of 2 must not divide the values either, since uV/A
  // is already per ampere. A bad row matters only in the station asked for: a short one refuses
  // it, while a "*" costs just that row. In the last case 1e300 * 1e-6 / 1e-300 would be 1e594,
  // past the largest double of about 1.8e308.
  const Case cases[] = {
      {"columns by their names",
       head + "Time Station Magnitude Amps\n0.2 A 5 2\n0.1 A 7 2\n",
       {},
       "",
       {0.1, 0.2},
       {7, 5}},
      {"a row of the station a word short",
       head + "Station Time Magnitude\nA 0.1 7\nA 0.2\n",
       {},
       "line 6 (station A) holds 2 words where the column header (line 4) names 3"},
      {"other stations' short rows and missing values",
       head + "Station Time Magnitude\nA 0.1 7\nB 0.1\nB * *\nA 0.2 5\n",
       {"A"},
       "",
       {0.1, 0.2},
       {7, 5}},
      {"a missing value of the station",
       head + "Station Time Magnitude\nA 0.1 7\nA 0.2 *\n",
       {},
       "",
       {0.1},
       {7},
       "station A: line 6 with no Time or Magnitude (\"*\"), left out"},
      {"a word that is not a number",
       head + "Station Time Magnitude\nA 0.1 7\nA 0.2 1,5\n",
       {},
       "line 6: the Magnitude \"1,5\" is not a number; a decimal comma is not read (write "
       "decimal points)"},
      {"two components: the one with the most rows",
       head + "Station Cmp Time Magnitude\nA Hz 0.1 7\nA Hx 0.1 3\nA Hz 0.2 5\n",
       {},
       "",
       {0.1, 0.2},
       {7, 5},
       "read the 2 rows of Cmp Hz, the most"},
      {"two components: the one chosen",
       head + "Station Cmp Time Magnitude\nA Hz 0.1 7\nA Hx 0.1 3\nA Hz 0.2 5\n",
       {"", "", "Hx"},
       "",
       {0.1},
       {3}},
      {"two base frequencies of as many rows",
       head + "Station Freq Time Magnitude\nA 16 0.1 7\nA 4 0.1 3\n",
       {},
       "station A holds rows of 2 base frequencies or components, none with the most rows: 16 "
       "Hz (1 rows); 4 Hz (1 rows); choose a frequency or component"},
      {"a gate before the end of the ramp",
       head + "Station Time Magnitude\nA -0.01 9\nA 0.1 7\n",
       {},
       "",
       {0.1},
       {7},
       "station A: line 5 at or before the end of the ramp, left out"},
      {"a time given twice",
       head + "Station Time Magnitude\nA 0.1 7\nA 0.1 6\n",
       {},
       "station A: the time 0.1 msec is given twice with different values of Magnitude (lines 5 "
       "and 6)"},
      {"no Magnitude column",
       head + "Station Time RampAppRes\nA 0.1 7\n",
       {},
       "the column header (line 4) names no Magnitude column: the file holds no transients"},
      {"another array",
       "$ TEM: Array=Out Loop\n" + head + "Station Time Magnitude\nA 0.1 7\n",
       {},
       "the array is \"Out Loop\": only in-loop (central loop) soundings are read, since the file "
       "does not say where else the receiver lies"},
      {"no RXarea",
       "$ TEM: TXarea= 100\nStation Time Magnitude\nA 0.1 7\n",
       {},
       "no \"$ TEM: RXarea=\" line: Magnitude in uV/A needs the receiver's area"},
      {"a value beyond the range of numbers",
       "$ TEM: TXarea= 100\n$ TEM: RXarea= 1e-300\nStation Time Magnitude\nA 0.1 1e300\n",
       {},
       "line 4: the time or value is beyond the range of numbers"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TemSounding s;
    std::vector<std::string> notes;
    // Read passes the station alone, so this first pass ignores a frequency or component in the
    // choice. The message is checked against this pass.
    const auto error = Read(c.text, c.choice.station, s, {}, &notes);
    EXPECT_EQ(error.value_or(""), c.message);
    if (error) continue;
    // Reads again with the whole choice, into the same s. For the component Hx the first pass took
    // the two rows of Hz, so the second must replace them, not add to them, to leave the one row
    // {0.1}, {3}. The notes are cleared so that only those of the second pass are searched.
    if (!c.choice.frequency.empty() || !c.choice.component.empty()) {
      notes.clear();
      ASSERT_EQ(ReadAvgTransients(SplitLines(c.text), {}, c.choice, s, notes), std::nullopt);
    }
    ASSERT_EQ(s.time.size(), c.time.size());
    for (std::size_t i = 0; i < s.time.size(); ++i) {
      EXPECT_DOUBLE_EQ(s.time[i], c.time[i] * 1e-3);
      // The 100 is the RXarea of head. A case that succeeds with another receiver's area would
      // need its own divisor here: with head, 7 uV/A becomes 7e-8 V/(A m^2).
      EXPECT_DOUBLE_EQ(s.dbdt[i], c.dbdt[i] * 1e-6 / 100);
    }
    std::string all;
    for (const auto& n : notes) all += n + "\n";
    EXPECT_NE(all.find(c.note), std::string::npos) << all;
  }
}

// The receiver's area without its unit word is in the .mde file's unit of length: 1076.39 ft^2
// is 100 m^2, not 1076.39 (the factors came out 25 times off with narrow intervals).
TEST(AvgTransients, TheReceiversAreaInTheUnitOfTheModeFile) {
  // None of the three sizes names a unit, so Unit.Length must apply to each: 328.084 ft is 100 m,
  // and 1076.391 ft^2 is 100 m^2.
  const std::string text =
      "$ TEM: TXdx= 328.084\n$ TEM: TXdy= 328.084\n$ TEM: RXarea= 1076.391\n"
      "Station Time Magnitude\nA 0.1 7\n";
  TemSounding s;
  // The station can stay unnamed because A is the only one in the text.
  ASSERT_EQ(Read(text, "", s, {"$ Unit.Length = ft", "$ Unit.Time = msec"}), std::nullopt);
  EXPECT_NEAR(s.setup.size, 100, 1e-4);
  // Tested as a ratio, because the value itself, about 7e-8, is smaller than the tolerance and
  // would pass against nearly anything. An area wrongly taken in m^2 would give a ratio of about
  // 0.093.
  EXPECT_NEAR(s.dbdt.at(0) / (7e-6 / 100), 1, 1e-6);
}

// Regression: decimal commas in the rows were told as a station missing, or as a word that is not
// a number without saying why.
TEST(AvgTransients, DecimalCommasAreNamed) {
  const std::string text =
      "$ TEM: TXarea= 100\n$ TEM: RXarea= 1\nStation Time Magnitude\n100,5 0,1 7\n120,5 0,1 3\n";
  TemSounding s;
  // Asked with a decimal point, the station is not found, but the message must point to the
  // spelling in the file that differs only by the comma.
  EXPECT_EQ(Read(text, "100.5", s).value_or(""),
            "no station 100.5 in the file (100,5, 120,5); the file writes it \"100,5\", with a "
            "decimal comma, which is not read (write decimal points)");
  // Asked as the file writes it, the station is found, and reading goes on to its row, where the
  // Time is the first number refused.
  EXPECT_EQ(Read(text, "100,5", s).value_or(""),
            "line 4: the Time \"0,1\" is not a number; a decimal comma is not read (write decimal "
            "points)");
}

TEST(AvgTransients, EveryStationOfAFile) {
  // Station B's row lacks its Magnitude. It stands between two good stations to show that a
  // refusal neither stops the stations after it nor disturbs the one before.
  const std::string text =
      "$ TEM: TXarea= 100\n$ TEM: RXarea= 1\nStation Time Magnitude\nA 0.1 7\nB 0.1\nC 0.2 3\n";
  std::vector<AvgStationRead> all;
  std::vector<std::string> notes;
  // The call as a whole succeeds although B fails: a fault in one station is kept in that
  // station's entry, and the returned message is for what stops the whole file.
  ASSERT_EQ(ReadAllAvgTransients(SplitLines(text), {}, {}, all, notes), std::nullopt);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].station, "A");
  // A sounding is present only for a station that was read, so it has to be tested before it is
  // dereferenced.
  ASSERT_TRUE(all[0].sounding);
  EXPECT_EQ(all[0].sounding->time, (std::vector<double>{1e-4}));
  EXPECT_EQ(all[1].station, "B");
  // A refused station keeps its place in the list, with no sounding and the reason in refused, so
  // callers can still name it.
  EXPECT_FALSE(all[1].sounding);
  EXPECT_EQ(all[1].refused,
            "line 5 (station B) holds 2 words where the column header (line 3) "
            "names 3");
  ASSERT_TRUE(all[2].sounding);
  // The receiver's area is 1 m^2, so 3 uV/A gives 3e-6 V/(A m^2). The vectors are compared
  // exactly, without a tolerance.
  EXPECT_EQ(all[2].sounding->dbdt, (std::vector<double>{3e-6}));
  // No Array and no TXramp line: an in-loop sounding with an abrupt turn-off; no .mde file:
  // Zonge's units. Each said once.
  ASSERT_EQ(notes.size(), 3u);
  EXPECT_EQ(notes[0],
            "no .mde file beside it: Time read in msec, Magnitude in uV/A and lengths without "
            "their unit in m, Zonge's defaults");
  EXPECT_EQ(all[2].sounding->setup.ramp, 0);
}

// TEM100.AVG: Zonge TEMAVG 7.77, 51 stations of 25 windows, in-loop 360 m x 360 m, TXramp 450 us,
// RXarea 10000 m^2, with its .mde file (msec, uV/A).
TEST(AvgTransients, RealZongeFile) {
  // STATICSHIFT_REALEDI_DIR must be defined as a string when the test is compiled.
  const std::filesystem::path dir = std::filesystem::path(STATICSHIFT_REALEDI_DIR) / "pycsamt";
  TextLines avg, mde;
  // LoadTextFile returns a message on failure, so a true result means that the file was not read.
  // Either file missing skips the test, since its expectations rest on the pair.
  if (LoadTextFile((dir / "TEM100.AVG").string(), avg) ||
      LoadTextFile((dir / "TEM100.mde").string(), mde)) {
    GTEST_SKIP() << "no " << dir / "TEM100.AVG";
  }
  std::vector<AvgStationRead> all;
  std::vector<std::string> notes;
  ASSERT_EQ(ReadAllAvgTransients(avg, mde, {}, all, notes), std::nullopt);
  // The notes of the previous test tell of an assumed unit, array or ramp. This file and its .mde
  // file state all of them, so nothing is left to say.
  EXPECT_TRUE(notes.empty());
  ASSERT_EQ(all.size(), 51u);
  EXPECT_EQ(all.front().station, "100.");
  EXPECT_EQ(all.back().station, "1100.");
  for (const auto& st : all) {
    SCOPED_TRACE(st.station);
    // Ends the test with the station's own refusal in the output, before the dereference two lines
    // further down.
    ASSERT_TRUE(st.sounding) << st.refused;
    EXPECT_TRUE(st.notes.empty());
    const TemSounding& s = *st.sounding;
    EXPECT_EQ(s.time.size(), 25u);
    EXPECT_EQ(s.setup.size, 360);
    EXPECT_EQ(s.setup.ramp, 450e-6);
    EXPECT_DOUBLE_EQ(s.time.front(), 0.05832e-3);
    EXPECT_DOUBLE_EQ(s.time.back(), 12.201e-3);
  }
  const TemSounding& s100 = *all.front().sounding;
  // Station 100 has the first and last values that Avg() copies, so both ends of the curve are
  // checked in V/(A m^2), the negative last one included.
  EXPECT_DOUBLE_EQ(s100.dbdt.front(), 7.1650e+4 * 1e-6 / 1e4);
  EXPECT_DOUBLE_EQ(s100.dbdt.back(), -1.1280e-1 * 1e-6 / 1e4);

  // One by name, as ReadAllAvgTransients reads it.
  TemSounding one;
  ASSERT_EQ(ReadAvgTransients(avg, mde, {"560"}, one, notes), std::nullopt);
  // Index 23 fits an even spacing: 51 stations from 100 to 1100 lie 20 apart, and (560 - 100) / 20
  // = 23. The exact comparison holds the two ways of reading to the same arithmetic.
  EXPECT_EQ(one.dbdt, all[23].sounding->dbdt);
}

}  // namespace
}  // namespace ss
