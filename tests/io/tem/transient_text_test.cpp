// Our text of TEM transients as measured: reader, writer and their round trip.
#include "io/tem/transient_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ss {
namespace {

// The sample mixes what the reader has to cope with: a comment line, comments after values, a tab
// between columns, a blank line between rows and a negative dbdt in the last row. A late decay
// lost in noise can change sign, so only the error has to be positive, not the value.
const char* const kText =
    "# a central-loop sounding\n"
    "station 100\n"
    "loop square 360       # m\n"
    "ramp 4.5e-4\n"
    "receiver 0 0\n"
    "lat -23.5\n"
    "lon 133.25\n"
    "x 512000\n"
    "y 7400000\n"
    "data time dbdt error\n"
    "5.832e-05 7.165e-06 1e-07\n"
    "1.194e-04\t2.9657e-06 5e-08\n"
    "\n"
    "1.2201e-02 -1.128e-11 3e-12   # noise\n";

TEST(TransientText, ReadsTheHeaderAndRows) {
  TemSounding s;
  // An empty optional means success, any text is the reason for failure. The reader takes lines
  // rather than raw text, so line ends are settled by SplitLines before it starts.
  ASSERT_EQ(ReadTransientText(SplitLines(kText), s), std::nullopt);
  EXPECT_EQ(s.station, "100");
  EXPECT_EQ(s.setup.shape, LoopShape::kSquare);
  EXPECT_EQ(s.setup.size, 360);
  EXPECT_EQ(s.setup.ramp, 4.5e-4);
  EXPECT_EQ(s.setup.rx_x, 0);
  EXPECT_EQ(s.lat, -23.5);
  EXPECT_EQ(s.lon, 133.25);
  EXPECT_EQ(s.x, 512000);
  EXPECT_EQ(s.y, 7400000);
  // Exact equality is intended here: the text and the literals must convert to the same doubles.
  // The blank line adds no row, so there are three entries.
  EXPECT_EQ(s.time, (std::vector<double>{5.832e-05, 1.194e-04, 1.2201e-02}));
  EXPECT_EQ(s.dbdt, (std::vector<double>{7.165e-06, 2.9657e-06, -1.128e-11}));
  EXPECT_EQ(s.error, (std::vector<double>{1e-07, 5e-08, 3e-12}));
}

TEST(TransientText, ReadsTheLeastItNeeds) {
  // Both texts must give the same sounding. The second adds a byte-order mark, CRLF line ends,
  // mixed case in keywords and column names, and a last row without a line end.
  const std::string texts[] = {
      "loop circle 50\nramp 0\nreceiver 10 -5\ndata time dbdt\n1e-5 2e-6\n",
      "\xEF\xBB\xBF"
      "LOOP Circle 50\r\nRamp 0\r\nreceiver 10 -5\r\nDATA Time DBDT\r\n1e-5 2e-6",
  };
  for (const auto& text : texts) {
    TemSounding s;
    ASSERT_EQ(ReadTransientText(SplitLines(text), s), std::nullopt) << text;
    EXPECT_EQ(s.setup.shape, LoopShape::kCircle);
    EXPECT_EQ(s.setup.size, 50);
    EXPECT_EQ(s.setup.rx_x, 10);
    EXPECT_EQ(s.setup.rx_y, -5);
    EXPECT_EQ(s.time, (std::vector<double>{1e-5}));
    // What the text leaves out stays empty: no error column gives an empty vector rather than
    // zeros, and a latitude not given has no value.
    EXPECT_TRUE(s.error.empty());
    EXPECT_EQ(s.station, "");
    EXPECT_FALSE(s.lat);
  }
}

TEST(TransientText, RefusesWhatItCannotRead) {
  const std::string head = "loop square 100\nramp 1e-4\nreceiver 0 0\n";
  const std::pair<std::string, std::string> cases[] = {
      {"", "no loop line"},
      {"loop square 100\nreceiver 0 0\ndata time dbdt\n1 1\n", "no ramp line"},
      {"loop square 100\nramp 0\ndata time dbdt\n1 1\n", "no receiver line"},
      {head, "no \"data time dbdt\" line before the rows"},
      {head + "data time dbdt\n# nothing\n", "no rows after the data line (line 4)"},
      {head + "1e-5 1e-6\n", "line 4: a row of numbers before the \"data time dbdt\" line"},
      {head + "loops square 1\n",
       "line 4: \"loops\" is not a keyword (station, loop, ramp, receiver, lat, lon, x, y, data)"},
      {head + "loop circle 5\n", "line 4: a second loop line (the first is line 1)"},
      {"loop triangle 100\n",
       "line 1: is not \"loop square SIDE\" or \"loop circle RADIUS\" with a size in m above 0"},
      {"loop square -1\n",
       "line 1: is not \"loop square SIDE\" or \"loop circle RADIUS\" with a size in m above 0"},
      {"ramp -1e-6\n", "line 1: is not \"ramp SECONDS\" with a length of time of 0 or more"},
      {"ramp 1,5e-4\n", "line 1: is not \"ramp SECONDS\" with a length of time of 0 or more"},
      {"receiver 0\n", "line 1: is not \"receiver X Y\" in m from the loop's centre"},
      {"station A B\n", "line 1: a station is one word: station NAME"},
      {"lat 91\n", "line 1: is not \"lat\" and a latitude in degrees (-90 to 90)"},
      {"lon -181\n", "line 1: is not \"lon\" and a longitude in degrees (-180 to 360)"},
      {"x east\n", "line 1: is not \"x\" and a number of m"},
      {"data time dbdt sigma\n", "line 1: is not \"data time dbdt\" or \"data time dbdt error\""},
      {head + "data time dbdt\n1e-5 1e-6 1e-8\n",
       "line 5: is not a row of 2 numbers (time in s, dbdt)"},
      {head + "data time dbdt error\n1e-5 1e-6\n",
       "line 5: is not a row of 3 numbers (time in s, dbdt, error)"},
      {head + "data time dbdt\n1e-5 NaN\n", "line 5: is not a row of 2 numbers (time in s, dbdt)"},
      {head + "data time dbdt\n1e-5 1e400\n",
       "line 5: is not a row of 2 numbers (time in s, dbdt)"},
      {head + "data time dbdt\n1,5e-5 1e-6\n",
       "line 5: is not a row of 2 numbers (time in s, dbdt)"},
      {head + "data time dbdt\n0 1e-6\n", "line 5: the time 0 s is not above 0"},
      {head + "data time dbdt\n2e-5 1e-6\n\n1e-5 1e-6\n",
       "line 7: the time 1e-05 s is not after that of line 5"},
      {head + "data time dbdt\n2e-5 1e-6\n2e-5 1e-6\n",
       "line 6: the time 2e-05 s is not after that of line 5"},
      {head + "data time dbdt error\n2e-5 1e-6 0\n", "line 5: the error 0 is not above 0"},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    TemSounding s;
    // A failed read must leave the caller's sounding as it was. This mark would be lost if the
    // reader cleared or replaced the result before it knew that the whole text was good.
    s.station = "kept";
    // An unexpected success becomes "(read)", which matches no message, so the case fails without
    // reading an empty optional.
    EXPECT_EQ(ReadTransientText(SplitLines(text), s).value_or("(read)"), message);
    EXPECT_EQ(s.station, "kept");
  }
}

// Builds a valid sounding from values that are hard to carry through text. The station begins with
// the comment sign, the source holds a line break, and y is left unset. Times must stay positive
// and ascending and errors above 0, because the refusal cases below change one thing each and rely
// on the rest being accepted.
TemSounding Synthetic() {
  TemSounding s;
  s.station = "#12";
  s.source = "synthetic\nover two lines";
  // 0.1 + 0.2 is 0.30000000000000004 in double, so a writer that printed too few digits would give
  // back 0.3, a different value. The minus zero checks that a sign survives even where the number
  // is zero.
  s.setup = {LoopShape::kCircle, 1.0 / 3, 0.1 + 0.2, -0.0, 1e-300};
  s.time = {std::numeric_limits<double>::denorm_min(), 1e-7 / 3, 2.0 / 3e3, 1e300};
  // The last value is one step above 1e-12 in size, so rounding its text to 1e-12 would show. Zero
  // and negative values are allowed here, unlike in the times and errors.
  s.dbdt = {-std::numeric_limits<double>::max(), 7.1650e-6, 0.0, -std::nexttoward(1e-12, 1.0)};
  // 0x1.d455420240a6dp-91: its shortest text, 7.388992493357728e-28, reads back an ulp below
  // (found by fuzz_tem_readers).
  s.error = {1e-308, 0x1.d455420240a6dp-91, std::numeric_limits<double>::min(), 5e-324 * 3};
  s.lat = -89.999999999999;
  s.lon = 359.5;
  s.x = -1.0 / 7;
  return s;
}

TEST(TransientText, WrittenThenReadGivesTheSameValues) {
  TemSounding with_errors = Synthetic(), without = Synthetic();
  // The second sounding drops the optional parts, so its rows have two columns and its header
  // lacks a station and a latitude. The longitude stays, which shows that each coordinate can be
  // given without the other.
  without.error.clear();
  without.lat.reset();
  without.station.clear();
  without.setup.shape = LoopShape::kSquare;
  for (const TemSounding& s : {with_errors, without}) {
    std::string text;
    ASSERT_EQ(WriteTransientText(s, text), std::nullopt);
    TemSounding r;
    // The reader is the judge of the written text. The source is not compared; its line break must
    // merely not produce a line that the reader refuses.
    ASSERT_EQ(ReadTransientText(SplitLines(text), r), std::nullopt) << text;
    EXPECT_EQ(r.station, s.station);
    EXPECT_EQ(r.setup.shape, s.setup.shape);
    EXPECT_EQ(r.setup.size, s.setup.size);
    EXPECT_EQ(r.setup.ramp, s.setup.ramp);
    EXPECT_EQ(r.setup.rx_x, s.setup.rx_x);
    // Minus zero equals zero under EXPECT_EQ, so the sign needs a check of its own.
    EXPECT_EQ(std::signbit(r.setup.rx_x), std::signbit(s.setup.rx_x));
    EXPECT_EQ(r.setup.rx_y, s.setup.rx_y);
    EXPECT_EQ(r.time, s.time);
    EXPECT_EQ(r.dbdt, s.dbdt);
    EXPECT_EQ(r.error, s.error);
    EXPECT_EQ(r.lat, s.lat);
    EXPECT_EQ(r.lon, s.lon);
    EXPECT_EQ(r.x, s.x);
    EXPECT_EQ(r.y, s.y);
  }
}

// The writer has to apply the reader's rules before it writes. Each case spoils one part of a
// valid sounding and expects the message for that part.
TEST(TransientText, WritesNothingItCouldNotReadBack) {
  struct Case {
    const char* name;
    // A plain function pointer accepts only lambdas that capture nothing.
    void (*change)(TemSounding&);
    const char* message;
  };
  const double nan = std::nan("");
  // Static storage lets a lambda use this without capturing it. A local automatic variable would
  // need a capture, and the lambda would no longer convert to the pointer in Case.
  static double inf = std::numeric_limits<double>::infinity();
  (void)nan;
  // Gates are counted from 1 in the messages, so dbdt[1] is gate 2. Swapping time[1] and time[2]
  // puts about 6.7e-4 before 3.3e-8; the second gate still follows the first, and the fault shows
  // at gate 3.
  const Case cases[] = {
      {"a station of two words", [](TemSounding& s) { s.station = "A 1"; },
       "the station \"A 1\" is not one word"},
      {"a station of two lines", [](TemSounding& s) { s.station = "A\n1"; },
       "the station \"A\n1\" is not one word"},
      {"a loop of no size", [](TemSounding& s) { s.setup.size = 0; }, "the loop has no size"},
      {"a negative ramp", [](TemSounding& s) { s.setup.ramp = -1; }, "the ramp is no time"},
      {"a receiver far away", [](TemSounding& s) { s.setup.rx_y = inf; },
       "the receiver's place is not finite"},
      {"a latitude beyond the pole", [](TemSounding& s) { s.lat = 90.5; },
       "the station's coordinates are out of range"},
      {"no gates", [](TemSounding& s) { s.time.clear(); },
       "no gates, or not one value and error per gate"},
      {"an error short", [](TemSounding& s) { s.error.pop_back(); },
       "no gates, or not one value and error per gate"},
      {"times out of order", [](TemSounding& s) { std::swap(s.time[1], s.time[2]); },
       "gate 3: the time is not above 0 and after the last"},
      {"a value that is not finite", [](TemSounding& s) { s.dbdt[1] = std::nan(""); },
       "gate 2: the value or its error is not finite above 0"},
      {"an error of 0", [](TemSounding& s) { s.error[0] = 0; },
       "gate 1: the value or its error is not finite above 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TemSounding s = Synthetic();
    c.change(s);
    // A refusal must leave the output string alone, so no partial text may reach it before the
    // checks are done.
    std::string text = "untouched";
    EXPECT_EQ(WriteTransientText(s, text).value_or("(written)"), c.message);
    EXPECT_EQ(text, "untouched");
  }
}

}  // namespace
}  // namespace ss
