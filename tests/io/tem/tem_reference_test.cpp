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

TEST(TemReference, ReadsEachForm) {
  struct Case {
    const char* name;
    std::string text;
    std::string station;
    std::string form;
    std::vector<double> time_ms, rho;  // expected rows, by period
  };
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
    ASSERT_EQ(ReadTemReference(SplitLines(c.text), c.station, r), std::nullopt);
    EXPECT_EQ(r.form, c.form);
    ASSERT_EQ(r.period.size(), c.time_ms.size());
    for (std::size_t i = 0; i < r.period.size(); ++i) {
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
  const Case cases[] = {
      {"several stations, none named", kAvg, "",
       " TEM data: the file holds 2 stations (100., 120.); choose one with --tem-station"},
      {"a station that is not there", kAvg, "140",
       " TEM data: no station 140 in the file (100., 120.)"},
      {"empty", "", "", " TEM data: the file is empty"},
      {"a word that is not a number", "0.1 10\n0.2 x\n", "",
       " TEM data: line 2 is not a time in ms and an apparent resistivity"},
      {"no positive row", "0 10\n1 -5\n", "",
       " TEM data: no row with a positive time and resistivity"},
      {"TEMIX without data", "sounding\n<DATA>\nh\n", "", " TEM data: Unable to read TEMIX data"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TemReference r;
    EXPECT_EQ(ReadTemReference(SplitLines(c.text), c.station, r).value_or("(read)"), c.message);
  }
}

TEST(TemReference, RealZongeFile) {
  const std::filesystem::path path =
      std::filesystem::path(STATICSHIFT_REALEDI_DIR) / "pycsamt/TEM100.AVG";
  TextLines lines;
  if (LoadTextFile(path.string(), lines)) GTEST_SKIP() << "no " << path;
  TemReference r;
  const auto all = ReadTemReference(lines, "", r);
  ASSERT_TRUE(all.has_value());
  EXPECT_NE(all->find("choose one with --tem-station"), std::string::npos) << *all;
  ASSERT_EQ(ReadTemReference(lines, "100", r), std::nullopt);
  EXPECT_EQ(r.form, "Zonge AVG station 100.");
  EXPECT_EQ(r.period.size(), 25u);  // every window of station 100 has a positive resistivity
  EXPECT_NEAR(r.period.front(), 0.05832 / 194, 1e-18);
  EXPECT_EQ(r.rho.front(), 26.955);
}

}  // namespace
}  // namespace ss
