/*
 * Makes magnetotelluric test data, writes it as EDI text and reads such text back through
 * ReadEdiImpedances. Rows from HalfSpaceRows, with ZeroDiagonals applied if wanted, go to
 * EdiLines, whose lines ReaderRows can take. The index order of EdiRow::z ties these steps
 * together: zs, the block names and ZeroDiagonals must agree on it.
 */
#include "common/edi_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/number_text.h"
#include "io/edi/edi_format.h"

namespace ss::testing {

std::vector<EdiRow> HalfSpaceRows(int n, double rho, double fmax, double a, double b) {
  std::vector<EdiRow> rows;
  for (int i = 0; i < n; ++i) {
    EdiRow r;
    // Five rows make a decade: from 1000 Hz, the row with i = 5 is at 100 Hz.
    r.freq = fmax * std::pow(10.0, -0.2 * i);
    const double period = 1 / r.freq;
    // Inverts rho = 0.2 * period * m^2: 100 ohm.m at 0.001 s gives m = 707.1, and the 45 degree
    // phase of a half-space makes re = im = 500.
    const double m = std::sqrt(5 * rho / period);
    const double re = m * std::cos(M_PI / 4), im = m * std::sin(M_PI / 4);
    const double zs[12] = {0.01 * re, 0.02 * im, 0.01, a * re,     a * im,    0.01,
                           -b * re,   -b * im,   0.01, -0.02 * re, 0.01 * im, 0.01};
    for (int k = 0; k < 12; ++k) r.z[k] = zs[k];
    r.rot = 10.0 * (i % 3);
    rows.push_back(r);
  }
  return rows;
}

namespace {
// Seven values at six per line give lines of six and one; exactly six leave line empty, so no
// blank line follows.
void AddBlock(TextLines& out, const std::vector<double>& values, int per_line, ValueText text) {
  std::string line;
  int on_line = 0;
  for (double v : values) {
    line += text(v);
    if (++on_line == per_line) {
      out.push_back(line);
      line.clear();
      on_line = 0;
    }
  }
  if (!line.empty()) out.push_back(line);
}
}  // namespace

std::string AllDigits(double v) {
  return "  " + GeneralText(v, 17);
}

// The two blanks keep neighbours apart even when a value fills all 13 columns, as -1.234567E+02
// does.
std::string FieldText(double v) {
  return "  " + PadLeft(FormatEdiValue(v, "EMPTY"), 13);
}

TextLines EdiLines(const std::vector<EdiRow>& rows, int per_line, const std::string& count,
                   ValueText text) {
  // A given count replaces the true one in NFREQ and in the block headers, so a text can disagree
  // with its rows.
  const std::string n = count.empty() ? std::to_string(rows.size()) : count;
  TextLines out = {">HEAD",    "   DATAID=\"TEST\"",     "",
                   ">=MTSECT", "   SECTID=\"TEST\"",     "   NFREQ= " + n,
                   "",         ">!****FREQUENCIES****!", ">FREQ     //" + n};
  std::vector<double> col;
  for (const auto& r : rows) col.push_back(r.freq);
  AddBlock(out, col, per_line, text);
  out.push_back(">!****IMPEDANCE ROTATION ANGLES****!");
  out.push_back(">ZROT     //" + n);
  col.clear();
  for (const auto& r : rows) col.push_back(r.rot);
  AddBlock(out, col, per_line, text);
  out.push_back(">!****IMPEDANCES****!");
  const char* names[12] = {"ZXXR", "ZXXI", "ZXX.VAR", "ZXYR", "ZXYI", "ZXY.VAR",
                           "ZYXR", "ZYXI", "ZYX.VAR", "ZYYR", "ZYYI", "ZYY.VAR"};
  for (int k = 0; k < 12; ++k) {
    out.push_back(std::string(">") + names[k] + " ROT=ZROT //" + n);
    col.clear();
    for (const auto& r : rows) col.push_back(r.z[k]);
    AddBlock(out, col, per_line, text);
  }
  out.push_back(">END");
  return out;
}

void ZeroDiagonals(std::vector<EdiRow>& rows) {
  for (auto& r : rows) r.z[0] = r.z[1] = r.z[9] = r.z[10] = 0;
}

std::vector<ReaderRow> ReaderRows(const TextLines& lines, std::string& status) {
  auto scratch = std::make_unique<EdiScratch>();
  status = ReadEdiImpedances(lines, *scratch).value_or("");
  std::vector<ReaderRow> rows;
  // The reader's rows start at index 1, the returned ones at 0. They are copied after a refusal
  // too, as far as nfreq says.
  for (int i = 1; i <= scratch->nfreq; ++i) {
    ReaderRow r;
    for (int k = 0; k < kEdiColumns; ++k) r[k] = static_cast<double>(scratch->rows[i][k]);
    rows.push_back(r);
  }
  return rows;
}

std::vector<ReaderRow> ReaderRows(const TextLines& lines) {
  std::string status;
  std::vector<ReaderRow> rows = ReaderRows(lines, status);
  EXPECT_EQ(status, "") << "the reader refuses the text";
  return rows;
}

}  // namespace ss::testing
