/*
 * Checks the output of corrected EDI blocks, from a single number up to the whole text.
 * FormatEdiNumber is compared first with fixed fields and then with ReferenceField, which works
 * out the same field in a second way. Filled builds a workspace whose entries follow from their
 * index, and WriteCorrectedEdi turns it into lines whose count, order and contents are checked.
 * The last test hands such lines to ReadEdiImpedances, so that writer and reader are held to one
 * layout.
 */
#include "io/edi/edi_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "core/tokenize.h"
#include "io/edi/edi_reader.h"

namespace ss {
namespace {

// A field is 12 characters wide: four significant digits and an exponent of at least three digits,
// with blanks on the left. A four-digit exponent uses up one blank, so -1e-1000 fills the whole
// width. 9.9995 carries into the next power of ten, and -0.0 loses its sign.
TEST(EdiWriter, NumberField) {
  struct Case {
    long double value;
    const char* field;
  } cases[] = {
      {100, "  1.000E+002"},     {0.125L, "  1.250E-001"},    {-135.2L, " -1.352E+002"},
      {123.46L, "  1.235E+002"}, {3e-5L, "  3.000E-005"},     {12345678, "  1.235E+007"},
      {0, "  0.000E+000"},       {9.9995L, "  1.000E+001"},   {-9.9995L, " -1.000E+001"},
      {9.9994L, "  9.999E+000"}, {99.995L, "  1.000E+002"},   {1.0005L, "  1.001E+000"},
      {1e-310L, "  1.000E-310"}, {1e300L, "  1.000E+300"},    {-2.5e-300L, " -2.500E-300"},
      {1e1000L, " 1.000E+1000"}, {-1e-1000L, "-1.000E-1000"}, {45, "  4.500E+001"},
      {-0.0L, "  0.000E+000"},   {1, "  1.000E+000"},         {999.96L, "  1.000E+003"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatEdiNumber(c.value), c.field) << (double)c.value;
  // Doubles go through the same field; the double nearest 9.9995 lies just below it.
  EXPECT_EQ(FormatEdiNumber(9.9995), "  1.000E+001");
  EXPECT_EQ(FormatEdiNumber(1e-310), "  1.000E-310");
  // Values that have no digits are right-aligned in the same 12 characters, so the columns stay in
  // place.
  EXPECT_EQ(FormatEdiNumber(std::numeric_limits<double>::infinity()), "         Inf");
  EXPECT_EQ(FormatEdiNumber(std::nan("")), "         NaN");
  // Found by fuzzing: the largest doubles rounded to "1.798E+308", which no reader takes back;
  // they are written one unit of the last digit toward zero.
  const double top = std::numeric_limits<double>::max();
  EXPECT_EQ(FormatEdiNumber(-top), " -1.797E+308");
  // 1.7975 is a tie that would go up to 1.798, above the largest double (about 1.79769E+308), so
  // it is held at 1.797. The 1.7974 below gets there by ordinary rounding.
  EXPECT_EQ(FormatEdiNumber(1.7975e308), "  1.797E+308");
  EXPECT_EQ(FormatEdiNumber(1.7974e308), "  1.797E+308");
}

// The field by the plain rule: 15 significant digits first, then half away from zero at four.
std::string ReferenceField(long double v) {
  // Negative zero compares equal to 0 too, so it gets the field without a sign.
  if (v == 0) return "  0.000E+000";
  char buf[64];
  // Precision 14 gives one digit, the point and 14 more digits. The four digits kept are therefore
  // at positions 0, 2, 3 and 4, and position 5 decides the rounding.
  const auto r = std::to_chars(buf, buf + 64, std::fabs(v), std::chars_format::scientific, 14);
  std::string text(buf, r.ptr);
  int digits =
      (text[0] - '0') * 1000 + (text[2] - '0') * 100 + (text[3] - '0') * 10 + (text[4] - '0');
  // stoi takes the sign along: "+02" gives 2 and "-05" gives -5.
  int exponent = std::stoi(text.substr(text.find('e') + 1));
  // The fabs above makes this round away from zero for both signs. 1.2345 gives digits 1234 and a
  // next digit of 5, hence 1235. 9.9995 gives 9999, which becomes 10000 and is put back to 1000
  // with the exponent raised by one.
  if (text[5] >= '5' && ++digits == 10000) {
    digits = 1000;
    ++exponent;
  }
  char out[32];
  std::snprintf(out, sizeof out, "%s%d.%03dE%c%03d", v < 0 ? "-" : "", digits / 1000, digits % 1000,
                exponent < 0 ? '-' : '+', std::abs(exponent));
  std::string field(out);
  // The min keeps the unsigned subtraction from wrapping if a field were longer than 12
  // characters.
  return std::string(12 - std::min<std::size_t>(12, field.size()), ' ') + field;
}

// Compares both ways of making the field on random magnitudes from 1e-20 to 1e20 and on values at
// the rounding points, where a slip in the two-step rounding would show.
TEST(EdiWriter, NumberFieldMatchesThePlainRule) {
  std::uint64_t seed = 99;
  // A generator with a fixed seed, so a failing value comes up again on the next run. The top 53
  // bits divided by 2^53 give a double from 0 up to but not including 1.
  auto next = [&seed] {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(seed >> 11) / 9007199254740992.0;
  };
  for (int i = 0; i < 50000; ++i) {
    const long double v = (next() < 0.5 ? -1 : 1) * std::pow(10.0L, 40 * next() - 20);
    ASSERT_EQ(FormatEdiNumber(v), ReferenceField(v)) << static_cast<double>(v);
    // Narrowing to double can move a value across a rounding point, so the double gets a reference
    // of its own instead of sharing the one for v.
    const double d = static_cast<double>(v);
    ASSERT_EQ(FormatEdiNumber(d), ReferenceField(d)) << d;
  }
  // Values on and next to the rounding points and powers of ten.
  for (long double base : {1.2345L, 9.9995L, 1.0L, 9.9999L, 5.0005L, 1.00049999999999999L}) {
    for (int e = -8; e <= 8; ++e) {
      const long double v = base * std::pow(10.0L, e);
      // Takes the value and its nearest neighbours on both sides. 1.00049999999999999 shows why
      // two steps matter: 15 digits make it 1.00050000000000, which then goes up to 1.001, while
      // rounding once to four digits would give 1.000.
      for (long double w : {v, std::nextafter(v, 0.0L), std::nextafter(v, 1e30L)}) {
        EXPECT_EQ(FormatEdiNumber(w), ReferenceField(w)) << static_cast<double>(w);
      }
    }
  }
}

// Builds a workspace with n entries, counted from 1, whose values can be worked out from the
// index. With i = 8, for example, adjzxy is 80 + 40i and adjphsyx is -143. InitWorkspace has to
// come first, as the loop sets just some of the fields.
Workspace Filled(int n) {
  Workspace ws;
  InitWorkspace(ws);
  ws.nfreq = n;
  for (int i = 1; i <= n; ++i) {
    ws.freq[i] = 1000.0 / i;
    ws.zrot[i] = i;
    ws.zxxvar[i] = 0.1 * i;
    ws.zxyvar[i] = 0.2 * i;
    ws.zyxvar[i] = 0.3 * i;
    ws.zyyvar[i] = 0.4 * i;
    ws.adjzxx[i] = MakeComplex(i, -i);
    ws.adjzxy[i] = MakeComplex(10 * i, 5 * i);
    ws.adjzyx[i] = MakeComplex(-10 * i, -5 * i);
    ws.adjzyy[i] = MakeComplex(-i, i);
    ws.adjrhoxy[i] = 100 + i;
    ws.adjrhoyx[i] = 200 + i;
    ws.adjphsxy[i] = 45 + i;
    ws.adjphsyx[i] = -135 - i;
  }
  return ws;
}

// Seven fields of 12 characters make a full line of 84. Eight entries need two lines, the second
// with one field (12 characters), and 30 need five, the last with two (24). The total is 25 header
// lines plus 19 lists, so 30 entries give 25 + 19 * 5 = 120 lines.
TEST(EdiWriter, LineStructure) {
  struct Case {
    int n, lines_per_list;
    std::size_t last_line_length;
  } cases[] = {{7, 1, 84}, {8, 2, 12}, {30, 5, 24}, {14, 2, 84}, {1, 1, 12}};
  for (const auto& c : cases) {
    const TextLines out = WriteCorrectedEdi(Filled(c.n));
    ASSERT_EQ(out.size(), 25u + 19u * c.lines_per_list) << c.n;
    std::size_t i = 0;
    int comments = 0, keywords = 0;
    while (i < out.size()) {
      const std::string& line = out[i++];
      // Stops the test if the walk is no longer on a header, since what follows would be compared
      // with the wrong lines.
      ASSERT_EQ(line.substr(0, 1), ">");
      if (line.substr(0, 2) == ">!") {
        ++comments;
        continue;
      }
      ++keywords;
      EXPECT_EQ(line.substr(line.size() - std::to_string(c.n).size()), std::to_string(c.n));
      // Moves i along with l, so that i stands on the next header once the list is used up.
      for (int l = 0; l < c.lines_per_list; ++l, ++i) {
        const std::size_t expect = l + 1 < c.lines_per_list ? 84 : c.last_line_length;
        EXPECT_EQ(out[i].size(), expect) << c.n << ": " << out[i];
      }
    }
    EXPECT_EQ(comments, 6);
    EXPECT_EQ(keywords, 19);
  }
}

TEST(EdiWriter, EntriesInOrder) {
  const TextLines out = WriteCorrectedEdi(Filled(8));
  const char* expected[] = {">!****FREQUENCIES****!",
                            ">FREQ     8",
                            ">!****IMPEDANCE ROTATION ANGLES****!",
                            ">ZROT    8",
                            ">!****IMPEDANCES****!",
                            ">ZXXR ROT=ZROT   8",
                            ">ZXXI ROT=ZROT   8",
                            ">ZXX.VAR ROT=ZROT   8",
                            ">ZXYR ROT=ZROT   8",
                            ">ZXYI ROT=ZROT   8",
                            ">ZXY.VAR ROT=ZROT   8",
                            ">ZYXR ROT=ZROT   8",
                            ">ZYXI ROT=ZROT   8",
                            ">ZYX.VAR ROT=ZROT   8",
                            ">ZYYR ROT=ZROT   8",
                            ">ZYYI ROT=ZROT   8",
                            ">ZYY.VAR ROT=ZROT   8",
                            ">!**** APPARENT RESISTIVITIES AND PHASES****!",
                            ">!****RESISTIVITY ROTATION ANGLES****!",
                            ">RHOROT   8",
                            ">!**** APPARENT RESISTIVITIES AND PHASES****!",
                            ">RHOXY ROT=ZROT   8",
                            ">RHOYX ROT=ZROT   8",
                            ">PHSXY ROT=ZROT   8",
                            ">PHSYX ROT=ZROT   8"};
  TextLines headers;
  for (const auto& l : out) {
    if (l[0] == '>') headers.push_back(l);
  }
  // The loop below indexes up to 24, so the count has to hold first.
  ASSERT_EQ(headers.size(), 25u);
  for (int k = 0; k < 25; ++k) EXPECT_EQ(headers[k], expected[k]);
  // Frequencies 1000/i: the first list is seven fields then one.
  EXPECT_EQ(out[2],
            "  1.000E+003  5.000E+002  3.333E+002  2.500E+002  2.000E+002  1.667E+002  1.429E+002");
  EXPECT_EQ(out[3], "  1.250E+002");
  // Variances as read; phases unfolded.
  EXPECT_EQ(out[15], ">ZXX.VAR ROT=ZROT   8");
  EXPECT_EQ(out[16].substr(0, 24), "  1.000E-001  2.000E-001");
  // The eighth PHSYX entry stands alone on the second line of its list: -135 - 8 = -143.
  EXPECT_EQ(out.back(), " -1.430E+002");
}

// Sets nothing but the frequencies; the other lists are written with what InitWorkspace left in
// them.
TEST(EdiWriter, FrequencyBlockExample) {
  Workspace ws;
  InitWorkspace(ws);
  ws.nfreq = 8;
  const double f[] = {100, 50, 20, 10, 5, 2, 1, 0.5};
  for (int i = 1; i <= 8; ++i) ws.freq[i] = f[i - 1];
  const TextLines out = WriteCorrectedEdi(ws);
  EXPECT_EQ(out[1], ">FREQ     8");
  EXPECT_EQ(out[2],
            "  1.000E+002  5.000E+001  2.000E+001  1.000E+001  5.000E+000  2.000E+000  1.000E+000");
  EXPECT_EQ(out[3], "  5.000E-001");
}

// The written blocks read back with "Get MT  tensor" to four digits.
TEST(EdiWriter, ReadsBackWithTheImpedanceReader) {
  const Workspace ws = Filled(30);
  // The writer gives just the blocks, so the count line before them and the end line after them
  // are added here.
  TextLines text = {"NFREQ= 30"};
  for (const auto& l : WriteCorrectedEdi(ws)) text.push_back(l);
  text.push_back(">END");
  EdiScratch s;
  ASSERT_EQ(ReadEdiImpedances(text, s), std::nullopt);
  for (int i = 1; i <= 30; ++i) {
    // Rounding to four digits is off by at most 0.0005 on a leading part of 1 or more, a relative
    // error of 5e-4. The checks use ratios so that this one bound fits entries of different size.
    EXPECT_NEAR(static_cast<double>(s.rows[i][kColFreq]) / ws.freq[i], 1, 5e-4);
    EXPECT_NEAR(static_cast<double>(s.rows[i][kColZxyReal]) / (10.0 * i), 1, 5e-4);
    EXPECT_NEAR(static_cast<double>(s.rows[i][kColZyyImag]) / i, 1, 5e-4);
    EXPECT_NEAR(static_cast<double>(s.rows[i][kColZyxVar]) / (0.3 * i), 1, 5e-4);
  }
}

}  // namespace
}  // namespace ss
