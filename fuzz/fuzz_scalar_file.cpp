// The scalar correction of a sounding, from its EDI text to the complete corrected file, on
// soundings built from the input's bytes: a layered model, shift factors s_xy and s_yx, the model's
// response with those shifts and noise of at most eps (relative, per component) written as an EDI
// text of up to kMostRows rows in one of three number forms, with placeholders for components of
// some rows or of every row, and sometimes a few values of any size (NaN, infinities, 0,
// negative, the largest doubles) put in anywhere, or an EMPTY value that a corrected impedance
// comes to.
//
// The sounding is read as the command line reads it for the scalar method, corrected against the
// model (CorrectSite, the scalar method) and the corrected file composed (BuildCorrectedEdi).
// - Without values put in, the sounding reads, a mode is corrected exactly when it holds at least
//   kMinOverlap rows (one with fewer refuses the correction, one with none is left as it is), the
//   factor recovered lies within the noise and the rounding of the text of the one put in, and the
//   corrected file is written.
// - Always: an estimated factor is finite and above 0, low <= s <= high; every known corrected
//   impedance is Z/sqrt(s) of its row's mode (Zxx and Zxy by s_xy, Zyx and Zyy by s_yx), unknown
//   ones stay unknown; the written file holds no word "nan" or "inf", reads back with the same
//   rows and frequencies, its impedances those corrected to its seven significant digits.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include "app/corrected_file.h"
#include "app/sounding.h"
#include "core/arrays.h"
#include "correction/site_correction.h"
#include "forward/curves.h"
#include "forward/layered_forward.h"
#include "fuzz_bytes.h"
#include "fuzz_check.h"
#include "io/edi/edi_blocks.h"

namespace {

using namespace ss;
using fuzz::Bytes;
using fuzz::Check;
using fuzz::Fail;

// Rows of a sounding: every factor's bootstrap draws as many per resample, so a few suffice.
constexpr unsigned kMostRows = 12;
constexpr double kPlaceholder = 1.0e32;

// The number forms of the text, and the relative error their rounding gives each value.
struct NumberForm {
  const char* format;
  double rounding;
};
constexpr NumberForm kForms[] = {{"%.6E", 5e-7}, {"%.17g", 2e-16}, {"%.4E", 5e-5}};
// The corrected file's impedances: seven significant digits.
constexpr double kWrittenRounding = 5e-7;

// A value no sounding should hold, or any double.
double OddValue(Bytes& b) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const double values[] = {std::nan(""), kInf,   -kInf,  0.0,    -1.0,
                           1e300,        -1e300, 1e-300, 5e-324, 1.7976931348623157e308,
                           kPlaceholder};
  const unsigned pick = b.Below(16);
  return pick < sizeof values / sizeof values[0] ? values[pick] : b.Raw();
}

// A word such as "nan", "-NaN", "inf" or "Infinity", the words between blanks and punctuation.
bool HasNonFiniteWord(std::string_view line) {
  std::string word;
  auto non_finite = [&word] {
    std::string w;
    for (const char c : word) w += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (!w.empty() && (w[0] == '-' || w[0] == '+')) w.erase(0, 1);
    return w == "nan" || w == "inf" || w == "infinity";
  };
  for (const char c : line) {
    const bool part = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                      c == '.' || c == '+' || c == '-';
    if (part) {
      word += c;
      continue;
    }
    if (non_finite()) return true;
    word.clear();
  }
  return non_finite();
}

void AddBlock(TextLines& out, const std::vector<std::string>& words, unsigned per_line) {
  std::string line;
  unsigned on_line = 0;
  for (const auto& w : words) {
    line += "  " + w;
    if (++on_line == per_line) {
      out.push_back(line);
      line.clear();
      on_line = 0;
    }
  }
  if (!line.empty()) out.push_back(line);
}

// The columns of a row as the text holds them: the frequency, the rotation angle, then the real
// part, imaginary part and variance of Zxx, Zxy, Zyx and Zyy.
using Row = std::array<double, 14>;

TextLines EdiText(const std::vector<Row>& rows, const std::string& empty, const char* format,
                  unsigned per_line) {
  const std::string n = std::to_string(rows.size());
  TextLines out = {">HEAD",
                   "   DATAID=\"FUZZ\"",
                   "   EMPTY=" + empty,
                   "",
                   ">=MTSECT",
                   "   SECTID=\"FUZZ\"",
                   "   NFREQ= " + n,
                   "",
                   ">!****FREQUENCIES****!",
                   ">FREQ     //" + n};
  const char* names[12] = {"ZXXR", "ZXXI", "ZXX.VAR", "ZXYR", "ZXYI", "ZXY.VAR",
                           "ZYXR", "ZYXI", "ZYX.VAR", "ZYYR", "ZYYI", "ZYY.VAR"};
  for (std::size_t column = 0; column < 14; ++column) {
    if (column == 1) {
      out.push_back(">!****IMPEDANCE ROTATION ANGLES****!");
      out.push_back(">ZROT     //" + n);
    } else if (column >= 2) {
      if (column == 2) out.push_back(">!****IMPEDANCES****!");
      out.push_back(std::string(">") + names[column - 2] + " ROT=ZROT //" + n);
    }
    std::vector<std::string> words;
    for (const Row& r : rows) {
      char buffer[64];
      std::snprintf(buffer, sizeof buffer, format, r[column]);
      words.emplace_back(buffer);
    }
    AddBlock(out, words, per_line);
  }
  out.push_back(">END");
  return out;
}

// The value the text gives back for v written in format.
double AsWritten(double v, const char* format) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, v);
  return std::strtod(buffer, nullptr);
}

std::string Text(extended v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.9Lg", v);
  return buffer;
}

bool Close(extended got, extended want, extended relative) {
  return std::fabs(got - want) <= relative * std::fabs(want) + 1e-318L;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes b(data, size);
  const unsigned n = 1 + b.Below(kMostRows);
  const NumberForm& form = kForms[b.Below(3)];
  const unsigned per_line = 1 + b.Below(7);

  // The model: 1 to 3 layers.
  const int layers = 1 + static_cast<int>(b.Below(3));
  DArray model(static_cast<std::size_t>(2 * layers), 0.0);
  for (int k = 1; k <= layers; ++k)
    model[static_cast<std::size_t>(k)] = std::pow(10, b.Range(0, 4));
  for (int k = 1; k < layers; ++k) {
    model[static_cast<std::size_t>(layers + k)] = std::pow(10, b.Range(1, 3.5));
  }
  const int nmodel = 2 * layers - 1;

  const std::array<double, 2> shift = {std::pow(10, b.Range(-2, 2)), std::pow(10, b.Range(-2, 2))};
  const double eps = b.Below(3) == 0 ? 0 : b.Range(0, 0.05);
  const std::array<bool, 2> mode_absent = {b.Below(8) == 0, b.Below(8) == 0};

  // Frequencies from fmax down, as the text gives them back, and the model's impedance there.
  std::vector<Row> rows(n);
  DArray periods(n + 1, 1.0), rhoa, phase;
  CArray zm;
  double f = std::pow(10, b.Range(-1, 4));
  for (unsigned i = 0; i < n; ++i) {
    rows[i][0] = AsWritten(f, form.format);
    periods[i + 1] = 1 / rows[i][0];
    f /= std::pow(10, b.Range(0.05, 0.5));
  }
  LayeredForward(static_cast<int>(n), nmodel, rhoa, periods, model, phase, zm);

  std::vector<std::array<bool, 4>> known(n);
  const std::array<double, 2> diagonal = {b.Range(-0.3, 0.3), b.Range(-0.3, 0.3)};
  for (unsigned i = 0; i < n; ++i) {
    Row& r = rows[i];
    r[1] = b.Below(4) == 0 ? b.Range(-90, 90) : 0;
    const complex z = zm[i + 1];
    for (std::size_t c = 0; c < 4; ++c) {
      const std::size_t mode = c < 2 ? 0 : 1;
      // Zxx = d0 Z, Zxy = sqrt(s_xy) Z, Zyx = -sqrt(s_yx) Z, Zyy = d1 Z, each times (1 + e).
      const double scale = c == 1   ? std::sqrt(shift[0])
                           : c == 2 ? -std::sqrt(shift[1])
                                    : diagonal[mode];
      const double e = eps * b.Range(0, 1), angle = b.Range(0, 2 * std::numbers::pi);
      const double er = 1 + e * std::cos(angle), ei = e * std::sin(angle);
      const auto re = static_cast<double>(scale * (z.re * er - z.im * ei));
      const auto im = static_cast<double>(scale * (z.re * ei + z.im * er));
      const bool absent = (c == 1 && mode_absent[0]) || (c == 2 && mode_absent[1]);
      known[i][c] = !absent && b.Below(12) != 0;
      r[2 + 3 * c] = known[i][c] ? re : kPlaceholder;
      r[3 + 3 * c] = known[i][c] ? im : kPlaceholder;
      r[4 + 3 * c] =
          b.Below(8) == 0 ? kPlaceholder : std::pow(b.Range(0.001, 0.2), 2) * (re * re + im * im);
    }
  }
  // Values put in anywhere.
  bool clean = true;
  if (b.Below(6) == 0) {
    clean = false;
    for (unsigned k = 1 + b.Below(3); k > 0; --k) rows[b.Below(n)][b.Below(14)] = OddValue(b);
  }

  // Sometimes the file's EMPTY is the value a corrected impedance comes to (Re Zxy / sqrt(s_xy) of
  // a row): the corrected file must not write a datum that reads back as a placeholder.
  std::string empty = "1.0E+32";
  if (b.Below(16) == 0) {
    clean = false;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.17g", rows[b.Below(n)][5] / std::sqrt(shift[0]));
    empty = buffer;
  }

  auto text = std::make_shared<const TextLines>(EdiText(rows, empty, form.format, per_line));
  Sounding sounding;
  const auto read = ReadSounding(text, Placeholders::kMarkUnknown, sounding);
  if (clean) {
    Check(!read, "the sounding does not read: " + read.value_or(""));
    Check(
        sounding.nfreq == static_cast<int>(n) && sounding.rows.size() == n && !sounding.file_error,
        "the sounding reads with other rows");
    for (unsigned i = 0; i < n; ++i) {
      Check(sounding.rows[i].known == known[i], "placeholders read other than written");
    }
  }
  if (read || sounding.nfreq <= 0 || sounding.rows.empty()) return 0;

  SiteReference reference;
  reference.kind = ReferenceKind::kModel;
  reference.name = "fuzz.mod";
  reference.model = model;
  reference.nmodel = nmodel;
  SiteOptions options;
  options.method = CorrectionMethod::kScalar;
  SiteResult result;
  const auto error = CorrectRows(sounding.rows, reference, options, result);
  if (clean) {
    bool too_few = false;
    for (std::size_t m = 0; m < 2; ++m) {
      int count = 0;
      for (unsigned i = 0; i < n; ++i) count += known[i][m + 1] ? 1 : 0;
      too_few = too_few || (count > 0 && count < kMinOverlap);
    }
    Check(error.has_value() == too_few, error ? "a correction refused: " + SiteErrorText(*error)
                                              : std::string("a mode corrected over too few rows"));
    if (!error) {
      for (std::size_t m = 0; m < 2; ++m) {
        const ModeFactor& factor = result.factors[m];
        bool any = false;
        for (unsigned i = 0; i < n; ++i) any = any || known[i][m + 1];
        Check(factor.estimated == any, "a mode estimated without data, or data not estimated");
        if (!factor.estimated) continue;
        // Each rho ratio is s (1 + e)^2 with |e| <= eps, times the rounding of the text's parts.
        const double grow = (1 + eps) * (1 + 2 * form.rounding);
        const double shrink = (1 - eps) * (1 - 2 * form.rounding);
        const double band = 2 * std::max(std::log10(grow), -std::log10(shrink)) + 1e-9;
        Check(std::fabs(std::log10(factor.f.s / shift[m])) <= band,
              "mode " + std::to_string(m) + ": " + std::to_string(shift[m]) + " put in, " +
                  std::to_string(factor.f.s) + " recovered");
      }
    }
  }
  if (error) return 0;

  Check(result.rows.size() == sounding.rows.size(), "a corrected row per row");
  std::array<extended, 2> divide{1, 1};
  for (std::size_t m = 0; m < 2; ++m) {
    const ModeFactor& factor = result.factors[m];
    if (!factor.estimated) continue;
    const ShiftFactor& s = factor.f;
    Check(std::isfinite(s.s) && s.s > 0 && std::isfinite(s.low) && s.low > 0 &&
              std::isfinite(s.high) && s.high > 0,
          "a factor or an end of its interval that is no positive number");
    Check(s.low <= s.s && s.s <= s.high, "a factor outside its interval");
    divide[m] = std::sqrt(static_cast<extended>(s.s));
  }
  // What the correction made of each impedance: Z/sqrt(s) of its row's mode.
  auto corrected = [&](std::size_t i, std::size_t c) {
    const complex z = sounding.rows[i].z[c];
    const extended d = divide[c / 2];
    return complex{z.re / d, z.im / d};
  };
  for (std::size_t i = 0; i < result.rows.size(); ++i) {
    for (std::size_t c = 0; c < 4; ++c) {
      Check(result.rows[i].known[c] == sounding.rows[i].known[c],
            "a component's knowledge changed");
      if (!sounding.rows[i].known[c]) continue;
      const complex want = corrected(i, c), got = result.rows[i].z[c];
      Check(Close(got.re, want.re, 1e-15L) && Close(got.im, want.im, 1e-15L),
            "row " + std::to_string(i + 1) + ": a corrected impedance other than Z/sqrt(s)");
    }
  }

  CorrectedEdi file;
  const auto built = BuildCorrectedEdi(sounding, result, "fuzz.mod", "2026-12-18T00:00:00Z", file);
  if (clean) Check(!built, "the corrected file is refused:" + built.value_or(""));
  if (built) return 0;
  for (const auto& line : file.lines) {
    Check(!HasNonFiniteWord(line), "the corrected file holds a number that is not finite: " + line);
  }

  Sounding back;
  const auto reread =
      ReadSounding(std::make_shared<const TextLines>(file.lines), Placeholders::kMarkUnknown, back);
  Check(!reread, "the corrected file does not read back:" + reread.value_or(""));
  Check(!back.file_error, "the corrected file's blocks do not hold its rows");
  Check(back.nfreq == sounding.nfreq && back.rows.size() == sounding.rows.size(),
        "the corrected file reads back with another count of rows");
  for (std::size_t i = 0; i < back.rows.size(); ++i) {
    Check(back.rows[i].freq == sounding.rows[i].freq,
          "row " + std::to_string(i + 1) + ": the corrected file's frequency differs");
    for (std::size_t c = 0; c < 4; ++c) {
      if (back.rows[i].known[c] != sounding.rows[i].known[c]) {
        const complex was = corrected(i, c);
        Fail("row " + std::to_string(i + 1) + ": Z" + kEdiComponents[c] + " known in " +
             (sounding.rows[i].known[c] ? "the sounding" : "the corrected file") +
             " only; corrected " + Text(was.re) + " " + Text(was.im) + ", read back " +
             Text(back.rows[i].z[c].re) + " " + Text(back.rows[i].z[c].im));
      }
      if (!back.rows[i].known[c]) continue;
      const complex want = corrected(i, c), got = back.rows[i].z[c];
      Check(Close(got.re, want.re, kWrittenRounding * 1.0001L) &&
                Close(got.im, want.im, kWrittenRounding * 1.0001L),
            "row " + std::to_string(i + 1) + ": the corrected file's Z" + std::to_string(c) +
                " is not Z/sqrt(s) to seven digits");
    }
  }
  return 0;
}
