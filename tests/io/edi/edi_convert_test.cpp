// Impedances from spectra and from apparent resistivity and phase, and "Tidy EDI" on such files.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "common/edi_text.h"
#include "core/number_text.h"
#include "io/edi/edi_convert.h"
#include "io/edi/edi_document.h"
#include "io/edi/edi_tidy.h"

namespace ss {
namespace {

using cd = std::complex<double>;

// A field channel as a combination of independent unit-power sources: two of the source field
// and one noise source per channel. Its cross-powers are C[i][j] = sum_k a_ik conj(a_jk).
using Combination = std::vector<cd>;

constexpr int kSources = 2;

struct Site {
  cd z[2][2] = {{{0.3, -0.2}, {12.0, 9.0}}, {{-10.5, -8.0}, {-0.4, 0.1}}};
  cd t[2] = {{0.12, -0.05}, {-0.08, 0.03}};
  double h_noise = 0.2;  // noise on the local magnetic channels, which biases a local reference
};

// Channels HX HY HZ EX EY and a remote pair of the given types (none when empty).
struct Layout {
  std::vector<std::string> types = {"HX", "HY", "HZ", "EX", "EY", "RX", "RY"};
  std::vector<std::string> ids;     // as the measurement lines write them; default "1" ... "n"
  std::vector<std::string> listed;  // as the spectra section lists them; default = ids
  bool list = true;
};

std::vector<Combination> Channels(const Site& s, std::size_t count) {
  const std::size_t width = kSources + count;
  auto source = [&](cd a, cd b) {
    Combination c(width);
    c[0] = a;
    c[1] = b;
    return c;
  };
  // The true magnetic field of the two sources, and what each channel measures of it.
  const Combination hx = source({1.0, 0.2}, {0.3, -0.1});
  const Combination hy = source({-0.2, 0.4}, {0.9, 0.3});
  std::vector<Combination> out;
  auto mix = [&](cd a, cd b) {  // a·HX + b·HY of the true field
    Combination c(width);
    for (std::size_t k = 0; k < kSources; ++k) c[k] = a * hx[k] + b * hy[k];
    return c;
  };
  out.push_back(mix(1, 0));
  out.push_back(mix(0, 1));
  out.push_back(mix(s.t[0], s.t[1]));
  out.push_back(mix(s.z[0][0], s.z[0][1]));
  out.push_back(mix(s.z[1][0], s.z[1][1]));
  // The remote channels see the sources with other weights.
  out.push_back(source({0.7, -0.3}, {0.2, 0.5}));
  out.push_back(source({0.1, 0.6}, {-0.8, 0.2}));
  out.resize(count, Combination(width));
  for (std::size_t i = 0; i < count; ++i) {
    out[i].resize(width);
    out[i][kSources + i] = i < 2 ? s.h_noise : 0.05;  // each channel's own noise
  }
  return out;
}

// printf's "%.17E".
std::string Number(double v) {
  std::string text = ScientificText(v, 17);
  text[text.find('e')] = 'E';
  return text;
}

// The real matrix of a block: auto-powers on the diagonal, real parts below, imaginary parts of
// C[i][j] = <X_i X_j*> negated above.
std::vector<double> BlockValues(const std::vector<Combination>& ch) {
  const std::size_t n = ch.size();
  std::vector<double> m(n * n);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      cd c = 0;
      for (std::size_t k = 0; k < ch[i].size(); ++k) c += ch[i][k] * std::conj(ch[j][k]);
      if (i == j) m[i * n + j] = c.real();
      if (i < j) {
        m[j * n + i] = c.real();
        m[i * n + j] = -c.imag();
      }
    }
  }
  return m;
}

// A spectra file of the site at the frequencies given, values five to a line.
std::string SpectraText(const Site& site, const Layout& layout, const std::vector<double>& freqs,
                        const std::string& rotspec = "0") {
  const std::size_t n = layout.types.size();
  std::vector<std::string> ids = layout.ids;
  for (std::size_t i = ids.size(); i < n; ++i) ids.push_back(std::to_string(i + 1) + ".001");
  const std::vector<std::string> listed = layout.listed.empty() ? ids : layout.listed;
  std::string t = ">HEAD\n  DATAID=\"SP1\"\n  EMPTY=1.0E+32\n>=DEFINEMEAS\n  MAXCHAN=7\n";
  for (std::size_t i = 0; i < n; ++i) {
    t += std::string(layout.types[i][0] == 'E' ? ">EMEAS" : ">HMEAS") + " ID=" + ids[i] +
         " CHTYPE=" + layout.types[i] + " X=0 Y=0\n";
  }
  t += ">!****SPECTRA****!\n>=SPECTRASECT\n  SECTID=\"SP1\"\n  NCHAN=" + std::to_string(n) +
       "\n  NFREQ=" + std::to_string(freqs.size()) + "\n";
  if (layout.list) {
    t += "  // " + std::to_string(n) + "\n";
    for (const auto& id : listed) t += "    " + id + "\n";
  }
  t += "\n";
  const std::vector<double> m = BlockValues(Channels(site, n));
  for (double f : freqs) {
    t += ">SPECTRA  FREQ=" + Number(f) + " ROTSPEC=" + rotspec + " BW=1 AVGT=400 // " +
         std::to_string(n * n) + "\n";
    for (std::size_t k = 0; k < m.size(); ++k)
      t += (k % 5 == 0 ? "  " : " ") + Number(m[k]) + (k % 5 == 4 || k + 1 == m.size() ? "\n" : "");
  }
  return t + ">END\n";
}

std::string JoinLines(const TextLines& lines) {
  std::string s;
  for (const auto& line : lines) s += std::string(line) + "\n";
  return s;
}

TransferFunction Convert(const std::string& text) {
  TransferFunction t;
  const auto error = SpectraToImpedances(ParseEdiDocument(SplitLines(text)), t);
  EXPECT_EQ(error, std::nullopt) << *error;
  return t;
}

void ExpectSiteImpedances(const TransferRow& row, const Site& site, double tolerance) {
  for (int a = 0; a < 2; ++a) {
    for (int b = 0; b < 2; ++b) {
      const complex z = row.tensor.z[static_cast<std::size_t>(2 * a + b)];
      EXPECT_TRUE(row.tensor.known[static_cast<std::size_t>(2 * a + b)]);
      EXPECT_NEAR(static_cast<double>(z.re), site.z[a][b].real(), tolerance) << a << b;
      EXPECT_NEAR(static_cast<double>(z.im), site.z[a][b].imag(), tolerance) << a << b;
    }
  }
}

TEST(EdiSpectra, ReferencePairIsChosenInOrder) {
  // With noise on the local magnetic channels, any remote pair gives the site's impedances
  // exactly; the local pair alone would not.
  struct Case {
    const char* name;
    std::vector<std::string> types;
    std::string reference;
  };
  const Case cases[] = {
      {"RX/RY", {"HX", "HY", "HZ", "EX", "EY", "RX", "RY"}, "remote RX/RY"},
      {"RHX/RHY", {"HX", "HY", "HZ", "EX", "EY", "RHX", "RHY"}, "remote RHX/RHY"},
      {"second HX/HY", {"HX", "HY", "HZ", "EX", "EY", "HX", "HY"}, "remote HX/HY"},
      {"second EX/EY", {"HX", "HY", "HZ", "EX", "EY", "EX", "EY"}, "remote EX/EY"},
      {"lower-case types", {"hx", "hy", "hz", "ex", "ey", "rx", "ry"}, "remote RX/RY"},
  };
  const Site site;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Layout layout;
    layout.types = c.types;
    const TransferFunction t = Convert(SpectraText(site, layout, {10.0}));
    ASSERT_EQ(t.rows.size(), 1u);
    ExpectSiteImpedances(t.rows[0], site, 1e-12);
    EXPECT_TRUE(t.has_tipper);
    for (std::size_t k = 0; k < 2; ++k) {
      EXPECT_NEAR(static_cast<double>(t.rows[0].tipper[k].re), site.t[k].real(), 1e-12);
      EXPECT_NEAR(static_cast<double>(t.rows[0].tipper[k].im), site.t[k].imag(), 1e-12);
    }
    EXPECT_NE(t.source.find("(reference " + c.reference + ")"), std::string::npos) << t.source;
  }

  // Without a remote pair the local one is the reference: exact without magnetic noise,
  // biased with it.
  Layout local;
  local.types = {"HX", "HY", "HZ", "EX", "EY"};
  Site quiet;
  quiet.h_noise = 0;
  const TransferFunction exact = Convert(SpectraText(quiet, local, {10.0}));
  ExpectSiteImpedances(exact.rows[0], quiet, 1e-12);
  EXPECT_NE(exact.source.find("(reference local HX/HY)"), std::string::npos);
  const TransferFunction biased = Convert(SpectraText(site, local, {10.0}));
  const complex zxy = biased.rows[0].tensor.z[1];
  EXPECT_GT(std::abs(cd(static_cast<double>(zxy.re), static_cast<double>(zxy.im)) - site.z[0][1]),
            0.1);
}

TEST(EdiSpectra, ChannelsAreFoundByIdAndPosition) {
  const Site site;
  Layout padded;  // ids compared as numbers
  padded.types = {"HX", "HY", "HZ", "EX", "EY", "HX", "HY"};
  padded.ids = {"05371.0537", "05372.0537", "05373.0537", "05374.0537",
                "05375.0537", "05376.0537", "05377.0537"};
  padded.listed = {"5371.0537", "5372.0537", "5373.0537", "5374.0537",
                   "5375.0537", "5376.0537", "5377.0537"};
  Layout repeated;  // the remote channels repeat the local ids: placed by position
  repeated.types = {"HX", "HY", "HZ", "EX", "EY", "HX", "HY"};
  repeated.ids = {"11.001", "12.001", "13.001", "14.001", "15.001", "11.001", "12.001"};
  Layout unlisted;  // no list: the measurement lines in order
  unlisted.list = false;
  // No list and a measurement line more than NCHAN= says: the first NCHAN lines.
  std::string extra_line = SpectraText(site, unlisted, {10.0});
  extra_line.replace(extra_line.find(">!****SPECTRA"), 0, ">HMEAS ID=9.001 CHTYPE=HZ X=0 Y=0\n");
  // The list on the section's own line.
  std::string list_on_section = SpectraText(site, Layout{}, {10.0});
  list_on_section.replace(list_on_section.find(">=SPECTRASECT"), 13, ">=SPECTRASECT // 7");
  list_on_section.replace(list_on_section.find("  // 7\n"), 7, "");
  // The measurement lines in another order than the list and the blocks: found by id.
  std::string moved = SpectraText(site, Layout{}, {10.0});
  const std::string lines_default =
      ">HMEAS ID=1.001 CHTYPE=HX X=0 Y=0\n>HMEAS ID=2.001 CHTYPE=HY X=0 Y=0\n"
      ">HMEAS ID=3.001 CHTYPE=HZ X=0 Y=0\n>EMEAS ID=4.001 CHTYPE=EX X=0 Y=0\n"
      ">EMEAS ID=5.001 CHTYPE=EY X=0 Y=0\n";
  const std::string lines_moved =
      ">EMEAS ID=4.001 CHTYPE=EX X=0 Y=0\n>EMEAS ID=5.001 CHTYPE=EY X=0 Y=0\n"
      ">HMEAS ID=1.001 CHTYPE=HX X=0 Y=0\n>HMEAS ID=2.001 CHTYPE=HY X=0 Y=0\n"
      ">HMEAS ID=3.001 CHTYPE=HZ X=0 Y=0\n";
  ASSERT_NE(moved.find(lines_default), std::string::npos);
  moved.replace(moved.find(lines_default), lines_default.size(), lines_moved);
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {{"padded ids", SpectraText(site, padded, {10.0})},
                        {"repeated ids", SpectraText(site, repeated, {10.0})},
                        {"no channel list", SpectraText(site, unlisted, {10.0})},
                        {"no channel list, NCHAN= fewer than the lines", extra_line},
                        {"the list on the section line", list_on_section},
                        {"measurement lines in another order", moved}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TransferFunction t = Convert(c.text);
    ASSERT_EQ(t.rows.size(), 1u);
    ExpectSiteImpedances(t.rows[0], site, 1e-12);
  }
}

TEST(EdiSpectra, AnEmptyCrossPowerTakesOnlyWhatNeedsIt) {
  const Site site;
  const Layout layout;
  const std::string text = SpectraText(site, layout, {10.0});
  // The block's row 4 (EX), column 6 (RX): the imaginary part of C[EX][RX]. Zxx and Zxy need
  // it; Zyx, Zyy and the tipper do not.
  std::string with_empty = text;
  const std::vector<double> m = BlockValues(Channels(site, 7));
  const std::string word = Number(m[3 * 7 + 5]);
  ASSERT_NE(with_empty.find(word), std::string::npos);
  with_empty.replace(with_empty.find(word), word.size(), "1.0E+32");
  TransferFunction t = Convert(with_empty);
  ASSERT_EQ(t.rows.size(), 1u);
  const auto& known = t.rows[0].tensor.known;
  EXPECT_FALSE(known[0]);
  EXPECT_FALSE(known[1]);
  EXPECT_TRUE(known[2]);
  EXPECT_TRUE(known[3]);
  EXPECT_TRUE(t.rows[0].tipper_known[0] && t.rows[0].tipper_known[1]);

  // A zero is data: a vertical field that follows no source has cross-powers of exactly 0 with
  // every other channel, and a tipper of 0.
  Site flat = site;
  flat.t[0] = flat.t[1] = 0;
  const std::string zeros = SpectraText(flat, layout, {10.0});
  ASSERT_NE(zeros.find(" 0.00000000000000000E+00"), std::string::npos);
  t = Convert(zeros);
  EXPECT_TRUE(t.rows[0].tipper_known[0] && t.rows[0].tipper_known[1]);
  EXPECT_EQ(t.rows[0].tipper[0].re, 0);
  EXPECT_EQ(t.rows[0].tipper[1].im, 0);
}

TEST(EdiSpectra, VariancesFallWithTheNumberOfAverages) {
  const Site site;
  const std::string text = SpectraText(site, Layout{}, {10.0});
  std::string doubled = text;
  doubled.replace(doubled.find("AVGT=400"), 8, "AVGT=800");
  const TransferFunction a = Convert(text);
  const TransferFunction b = Convert(doubled);
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_GT(a.rows[0].tensor.var[k], 0);
    EXPECT_NEAR(b.rows[0].tensor.var[k] * 2, a.rows[0].tensor.var[k],
                1e-12 * a.rows[0].tensor.var[k]);
  }
  // Without AVGT= the variances are unknown, the impedances are not.
  std::string no_avgt = text;
  no_avgt.replace(no_avgt.find(" AVGT=400"), 9, "");
  const TransferFunction c = Convert(no_avgt);
  EXPECT_TRUE(c.rows[0].tensor.known[1]);
  EXPECT_TRUE(std::isnan(c.rows[0].tensor.var[1]));
}

TEST(EdiSpectra, SpectraItCannotUse) {
  const Site site;
  const std::string good = SpectraText(site, Layout{}, {10.0});
  auto replace = [&](const std::string& from, const std::string& to) {
    std::string t = good;
    t.replace(t.find(from), from.size(), to);
    return t;
  };
  Layout no_h;
  no_h.types = {"EX", "EY", "HZ", "EX", "EY", "RX", "RY"};
  Layout no_e;
  no_e.types = {"HX", "HY", "HZ", "HZ", "HZ", "RX", "RY"};
  struct Case {
    const char* name;
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"a listed id without a measurement", replace("    7.001\n", "    8.001\n"),
       "Cannot convert the spectra: channel 8.001 of >=SPECTRASECT has no >HMEAS or >EMEAS "
       "line"},
      {"no magnetic pair", SpectraText(site, no_h, {10.0}),
       "Cannot convert the spectra: no HX and HY channels"},
      {"no electric channel", SpectraText(site, no_e, {10.0}),
       "Cannot convert the spectra: no EX or EY channel"},
      {"a short block", replace("// 49\n", "// 49\n 1.0\n"),
       "Cannot convert the spectra: the block at FREQ=1.00000000000000000E+01 holds 50 values, "
       "not 49 for 7 channels"},
      {"no frequency", replace("FREQ=1.00000000000000000E+01", "F=10"),
       "Cannot convert the spectra: a >SPECTRA block has no FREQ= (line 27)"},
      {"a frame angle that is not a number (it was read as 0 without a word)",
       replace("ROTSPEC=0", "ROTSPEC=abc"),
       "Cannot convert the spectra: the block at FREQ=1.00000000000000000E+01 has ROTSPEC=abc, "
       "which is not an angle in degrees (line 27)"},
      {"a word that is not a number", replace("// 49\n  ", "// 49\n  x"),
       "Cannot convert the spectra: the block at FREQ=1.00000000000000000E+01, value 1 "
       "\"x1.18000000000000016E+00\" is not a number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TransferFunction t;
    EXPECT_EQ(SpectraToImpedances(ParseEdiDocument(SplitLines(c.text)), t).value_or("(converted)"),
              c.message);
    // Tidy gives the same message and leaves the text.
    TidiedEdi tidied;
    EXPECT_EQ(TidyEdi(SplitLines(c.text), tidied).value_or("(tidied)"), c.message);
  }
}

TEST(EdiSpectraTidy, WritesImpedancesBeforeTheSpectraAndTidiesToItself) {
  const Site site;
  const std::string text = SpectraText(site, Layout{}, {1.0, 100.0, 10.0}, "30");
  TidiedEdi t;
  ASSERT_EQ(TidyEdi(SplitLines(text), t), std::nullopt);
  EXPECT_EQ(t.rows, 3);
  EXPECT_EQ(t.report,
            "Tidied: 3 frequencies, impedances computed from the spectra of 7 channels "
            "(reference remote RX/RY), rows reordered, rotation angles all 30");
  const std::string out = JoinLines(t.lines);
  // The head up to the spectra section, a section for the impedances, their blocks and the
  // tipper, then the spectra section as it was.
  const std::size_t mt = out.find(
      ">=MTSECT\n    SECTID=\"SP1\"\n    NFREQ= 3\n    HX=1.001\n"
      "    HY=2.001\n    HZ=3.001\n    EX=4.001\n    EY=5.001\n"
      "    RX=6.001\n    RY=7.001\n");
  ASSERT_NE(mt, std::string::npos) << out;
  EXPECT_LT(out.find(">EMEAS ID=5.001"), mt);
  EXPECT_LT(mt, out.find(">ZXYR ROT=ZROT //3"));
  EXPECT_LT(out.find(">ZYY.VAR ROT=ZROT //3"), out.find(">TXR.EXP ROT=ZROT //3"));
  EXPECT_LT(out.find(">TYVAR.EXP ROT=ZROT //3"), out.find(">!****SPECTRA****!\n>=SPECTRASECT"));
  EXPECT_NE(out.find("  NFREQ=3\n  // 7\n"), std::string::npos);  // the section's own count
  // The spectra blocks, byte for byte.
  const std::string spectra = text.substr(text.find(">SPECTRA "));
  EXPECT_NE(out.find(spectra.substr(0, spectra.size() - 5)), std::string::npos);

  const std::vector<testing::ReaderRow> rows = testing::ReaderRows(t.lines);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0][kColFreq], 100.0);
  EXPECT_EQ(rows[2][kColFreq], 1.0);
  EXPECT_EQ(rows[1][kColRot], 30.0);
  EXPECT_NEAR(rows[1][kColZxyReal], site.z[0][1].real(), 1e-12);
  EXPECT_NEAR(rows[1][kColZyxImag], site.z[1][0].imag(), 1e-12);

  TidiedEdi again;
  ASSERT_EQ(TidyEdi(t.lines, again), std::nullopt);
  EXPECT_EQ(JoinLines(again.lines), out);
}

// A resistivity and phase file: xy and yx with errors, rows out of order.
const char* const kRhoPhase =
    ">HEAD\n  EMPTY=1.0E+32\n>=MTSECT\n  NFREQ=3\n>FREQ //3\n  1 100 10\n"
    ">RHOROT //3\n  15 15 15\n"
    ">RHOXY ROT=RHOROT //3\n  50 100 1.0E+32\n>RHOXY.ERR ROT=RHOROT //3\n  5 10 1\n"
    ">PHSXY ROT=RHOROT //3\n  40 45 50\n>PHSXY.ERR ROT=RHOROT //3\n  2 2.8647889756541161 2\n"
    ">RHOYX ROT=RHOROT //3\n  80 20 30\n"
    ">PHSYX ROT=RHOROT //3\n  -130 -135 -140\n>END\n";

TEST(EdiResistivityPhase, ImpedancesFromModulusAndPhase) {
  TransferFunction t;
  ASSERT_EQ(ResistivityPhaseToImpedances(ParseEdiDocument(SplitLines(kRhoPhase)), t), std::nullopt);
  ASSERT_EQ(t.rows.size(), 3u);
  EXPECT_EQ(t.source, "RHOXY/PHSXY, RHOYX/PHSYX");
  const TransferRow& r = t.rows[1];  // 100 Hz
  EXPECT_EQ(r.freq_text, "100");
  EXPECT_EQ(r.rotation_text, "15");
  const long double m = std::sqrt(5.0L * 100 * 100);  // |Z| = sqrt(5 f rho)
  EXPECT_NEAR(static_cast<double>(r.tensor.z[1].re), static_cast<double>(m * std::sqrt(0.5L)),
              1e-12);
  EXPECT_NEAR(static_cast<double>(r.tensor.z[1].im), static_cast<double>(m * std::sqrt(0.5L)),
              1e-12);
  // The yx phase stays in its quadrant.
  EXPECT_NEAR(static_cast<double>(std::atan2(r.tensor.z[2].im, r.tensor.z[2].re) * 180 / kPi), -135,
              1e-12);
  // Both errors are 5% of |Z| (half of rho's 10%, and 0.05 rad): the variance is (0.05 |Z|)^2.
  EXPECT_NEAR(r.tensor.var[1], static_cast<double>(0.0025L * m * m), 1e-9);
  // No error blocks: unknown variance; no blocks at all: unknown component.
  EXPECT_TRUE(std::isnan(r.tensor.var[2]));
  EXPECT_FALSE(r.tensor.known[0]);
  EXPECT_FALSE(r.tensor.known[3]);
  // A missing resistivity takes its component of that row.
  EXPECT_FALSE(t.rows[2].tensor.known[1]);
  EXPECT_TRUE(t.rows[2].tensor.known[2]);
}

TEST(EdiResistivityPhase, TidyWritesPlaceholdersForWhatIsMissing) {
  TidiedEdi t;
  ASSERT_EQ(TidyEdi(SplitLines(kRhoPhase), t), std::nullopt);
  EXPECT_EQ(t.report,
            "Tidied: 2 frequencies, impedances computed from RHOXY/PHSXY, RHOYX/PHSYX, ZXX, ZYY "
            "are missing from the file (written as 1.0E+32), 1 row with missing values left out "
            "(10 Hz: ZXY), rows reordered, rotation angles all 15");
  const std::vector<testing::ReaderRow> rows = testing::ReaderRows(t.lines);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][kColFreq], 100);
  EXPECT_EQ(rows[0][kColZxxReal], 1e32);
  EXPECT_EQ(rows[0][kColZyyVar], 1e32);
  EXPECT_EQ(rows[0][kColZyxVar], 1e32);  // no error blocks
  EXPECT_EQ(rows[1][kColRot], 15);
  // The resistivity and phase blocks follow the rows.
  const std::string out = JoinLines(t.lines);
  EXPECT_NE(out.find(">RHOXY ROT=RHOROT //2\n         100          50\n"), std::string::npos)
      << out;
  TidiedEdi again;
  ASSERT_EQ(TidyEdi(t.lines, again), std::nullopt);
  EXPECT_EQ(JoinLines(again.lines), out);
}

TEST(EdiResistivityPhase, BlocksItCannotUse) {
  struct Case {
    const char* name;
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"no phase for any resistivity",
       ">HEAD\n>FREQ //2\n 10 1\n>RHOXY //2\n 10 10\n>PHSYX //2\n 45 45\n>END\n",
       "Cannot convert resistivity and phase: no component has both a resistivity and a phase "
       "block"},
      {"a short block", ">HEAD\n>FREQ //2\n 10 1\n>RHOXY //2\n 10 10\n>PHSXY //1\n 45\n>END\n",
       "Cannot convert resistivity and phase: block >PHSXY holds 1 values, >FREQ 2"},
      {"not a number", ">HEAD\n>FREQ //2\n 10 1\n>RHOXY //2\n 10 1O\n>PHSXY //2\n 45 45\n>END\n",
       "Cannot convert resistivity and phase: block >RHOXY, value 2 \"1O\" is not a number"},
      {"no frequencies", ">HEAD\n>RHOXY //2\n 10 10\n>PHSXY //2\n 45 45\n>END\n",
       "Cannot convert resistivity and phase: no >FREQ block"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TidiedEdi t;
    EXPECT_EQ(TidyEdi(SplitLines(c.text), t).value_or("(tidied)"), c.message);
  }
}

TEST(EdiTidySingleComponent, KeepsTheRowsWithPlaceholders) {
  // A CSAMT sounding: only Zxy measured, the other components written as EMPTY.
  const std::string text =
      ">HEAD\n  EMPTY=0.1000000E+33\n>=MTSECT\n  NFREQ  =     2\n>FREQ //2\n  8 4\n"
      ">ZROT //2\n  0 0\n"
      ">ZXXR ROT=ZROT //2\n 0.1E+33 0.1E+33\n>ZXXI ROT=ZROT //2\n 0.1E+33 0.1E+33\n"
      ">ZXX.VAR ROT=ZROT //2\n 0.1E+33 0.1E+33\n"
      ">ZXYR ROT=ZROT //2\n 10 20\n>ZXYI ROT=ZROT //2\n 11 21\n>ZXY.VAR ROT=ZROT //2\n 1 2\n"
      ">ZYXR ROT=ZROT //2\n 0.1E+33 0.1E+33\n>ZYXI ROT=ZROT //2\n 0.1E+33 0.1E+33\n"
      ">ZYX.VAR ROT=ZROT //2\n 0.1E+33 0.1E+33\n"
      ">ZYYR ROT=ZROT //2\n 0.1E+33 0.1E+33\n>ZYYI ROT=ZROT //2\n 0.1E+33 0.1E+33\n"
      ">END\n";
  TidiedEdi t;
  ASSERT_EQ(TidyEdi(SplitLines(text), t), std::nullopt);
  EXPECT_EQ(t.report,
            "Tidied: 2 frequencies, ZXX, ZYX, ZYY are missing from the file (written as "
            "0.1000000E+33)");
  const std::vector<testing::ReaderRow> rows = testing::ReaderRows(t.lines);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1][kColZxyImag], 21);
  EXPECT_EQ(rows[1][kColZyyReal], 1e32);
  EXPECT_EQ(rows[1][kColZyyVar], 1e32);
}

}  // namespace
}  // namespace ss
