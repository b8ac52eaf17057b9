// Corrected EDI blocks and their number field.
#include "io/edi/edi_writer.h"

#include <charconv>
#include <cmath>
#include <type_traits>

#include "io/edi/edi_format.h"

namespace ss {

namespace {

constexpr int kFieldWidth = 12;
constexpr int kValuesPerLine = 7;

// Writes sign, four digits (d.ddd) and exponent right-aligned into a 12-character field.
std::string Field(bool negative, int digits, int exponent) {
  char text[24];
  int n = 0;
  if (negative) text[n++] = '-';
  text[n++] = static_cast<char>('0' + digits / 1000);
  text[n++] = '.';
  text[n++] = static_cast<char>('0' + digits / 100 % 10);
  text[n++] = static_cast<char>('0' + digits / 10 % 10);
  text[n++] = static_cast<char>('0' + digits % 10);
  text[n++] = 'E';
  text[n++] = exponent < 0 ? '-' : '+';
  const unsigned e = static_cast<unsigned>(exponent < 0 ? -exponent : exponent);
  if (e >= 1000) text[n++] = static_cast<char>('0' + e / 1000 % 10);
  text[n++] = static_cast<char>('0' + e / 100 % 10);
  text[n++] = static_cast<char>('0' + e / 10 % 10);
  text[n++] = static_cast<char>('0' + e % 10);
  std::string out;
  if (n < kFieldWidth) out.assign(kFieldWidth - n, ' ');
  out.append(text, n);
  return out;
}

std::string RightAlign(const char* text) {
  std::string out(text);
  if (out.size() < kFieldWidth) out.insert(0, kFieldWidth - out.size(), ' ');
  return out;
}

// Exact rule: take the 15 significant digits of the value (correctly rounded), then round half
// away from zero at the fourth.
template <typename T>
std::string FieldFromFifteenDigits(T magnitude, bool negative) {
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, 14);
  // buffer holds "d.dddddddddddddde+x"
  int digits = 0;
  int count = 0;
  const char* p = buffer;
  bool round_up = false;
  for (; p < result.ptr && *p != 'e'; ++p) {
    if (*p < '0' || *p > '9') continue;
    if (count < 4) digits = digits * 10 + (*p - '0');
    if (count == 4) round_up = *p >= '5';
    ++count;
  }
  int exponent = 0;
  std::from_chars(p + (p[1] == '+' ? 2 : 1), result.ptr, exponent);
  if (round_up && ++digits == 10000) {
    digits = 1000;
    ++exponent;
  }
  return Field(negative, digits, exponent);
}

// The same result, found quickly: scale the value to s in [1000, 10000) in extended precision.
// Unless s lies very near a rounding boundary or a power of ten, its rounding half away from zero
// is the rounding of its 15-digit form, so the slow exact path is needed only near those points.
constexpr int kTableLimit = 320;

// 10^k for k in [-320, 320], each within an ulp or two of the exact power.
const long double* PowersOfTen() {
  static const auto table = [] {
    static long double t[2 * kTableLimit + 1];
    for (int k = -kTableLimit; k <= kTableLimit; ++k) {
      t[k + kTableLimit] = std::pow(10.0L, static_cast<long double>(k));
    }
    return t;
  }();
  return table;
}

bool QuickField(long double magnitude, bool negative, std::string& out) {
  if (!(magnitude >= 1e-300L && magnitude < 1e300L)) return false;
  const long double* pow10 = PowersOfTen() + kTableLimit;
  int binary_exponent = 0;
  std::frexp(magnitude, &binary_exponent);
  // floor(log10(magnitude)) is this estimate or one below it.
  int exponent = static_cast<int>(std::floor(binary_exponent * 0.30102999566398120));
  if (magnitude < pow10[exponent]) --exponent;
  long double s = magnitude * pow10[3 - exponent];
  if (s < 1000) {
    s *= 10;
    --exponent;
  } else if (s >= 10000) {
    s /= 10;
    ++exponent;
  }
  // The decisions below keep a margin far wider than the error of rounding s to double.
  const double scaled = static_cast<double>(s);
  constexpr double kMargin = 1e-6;
  if (scaled < 1000 + kMargin || scaled > 10000 - kMargin) return false;
  int digits = static_cast<int>(scaled);  // scaled > 0: truncation is the floor
  const double fraction = scaled - digits;
  if (std::fabs(fraction - 0.5) < kMargin) return false;
  if (fraction > 0.5 && ++digits == 10000) {
    digits = 1000;
    ++exponent;
  }
  out = Field(negative, digits, exponent);
  return true;
}

template <typename T>
std::string Format(T value) {
  if (std::isnan(value)) return RightAlign("NaN");
  if (std::isinf(value)) return RightAlign(value < 0 ? "-Inf" : "Inf");
  if (value == 0) return RightAlign("0.000E+000");
  const bool negative = value < 0;
  const T magnitude = negative ? -value : value;
  std::string out;
  if (QuickField(static_cast<long double>(magnitude), negative, out)) return out;
  out = FieldFromFifteenDigits(magnitude, negative);
  // A double at the top of the range must not be written beyond it.
  if constexpr (std::is_same_v<T, double>) {
    if (magnitude > 1.7e308) out = WithinDoubleRange(std::move(out));
  }
  return out;
}

}  // namespace

std::string FormatEdiNumber(long double value) {
  return Format(value);
}
std::string FormatEdiNumber(double value) {
  return Format(value);
}

TextLines WriteCorrectedEdi(const Workspace& ws) {
  const int n = ws.nfreq;
  const int q = n / kValuesPerLine;
  const int r = n - kValuesPerLine * q;
  TextLines out;
  out.reserve(25 + 19 * (q + 1));

  auto block = [&](const char* keyword, auto&& field) {
    out.push_back(keyword + std::to_string(n));
    int row = 1;
    for (int line = 0; line < q + (r > 0 ? 1 : 0); ++line) {
      std::string text;
      text.reserve(static_cast<std::size_t>(kFieldWidth) * kValuesPerLine);
      const int count = line < q ? kValuesPerLine : r;
      for (int k = 0; k < count; ++k, ++row) text += field(row);
      out.push_back(std::move(text));
    }
  };
  auto doubles = [](const RowArray<double>& a) {
    return [&a](int i) { return FormatEdiNumber(a[i]); };
  };
  auto extendeds = [](const RowArray<extended>& a) {
    return [&a](int i) { return FormatEdiNumber(a[i]); };
  };
  auto real = [](const RowArray<complex>& a) {
    return [&a](int i) { return FormatEdiNumber(a[i].re); };
  };
  auto imag = [](const RowArray<complex>& a) {
    return [&a](int i) { return FormatEdiNumber(a[i].im); };
  };

  out.push_back(">!****FREQUENCIES****!");
  block(">FREQ     ", doubles(ws.freq));
  out.push_back(">!****IMPEDANCE ROTATION ANGLES****!");
  block(">ZROT    ", doubles(ws.zrot));
  out.push_back(">!****IMPEDANCES****!");
  block(">ZXXR ROT=ZROT   ", real(ws.adjzxx));
  block(">ZXXI ROT=ZROT   ", imag(ws.adjzxx));
  block(">ZXX.VAR ROT=ZROT   ", doubles(ws.zxxvar));
  block(">ZXYR ROT=ZROT   ", real(ws.adjzxy));
  block(">ZXYI ROT=ZROT   ", imag(ws.adjzxy));
  block(">ZXY.VAR ROT=ZROT   ", doubles(ws.zxyvar));
  block(">ZYXR ROT=ZROT   ", real(ws.adjzyx));
  block(">ZYXI ROT=ZROT   ", imag(ws.adjzyx));
  block(">ZYX.VAR ROT=ZROT   ", doubles(ws.zyxvar));
  block(">ZYYR ROT=ZROT   ", real(ws.adjzyy));
  block(">ZYYI ROT=ZROT   ", imag(ws.adjzyy));
  block(">ZYY.VAR ROT=ZROT   ", doubles(ws.zyyvar));
  out.push_back(">!**** APPARENT RESISTIVITIES AND PHASES****!");
  out.push_back(">!****RESISTIVITY ROTATION ANGLES****!");
  block(">RHOROT   ", doubles(ws.zrot));
  out.push_back(">!**** APPARENT RESISTIVITIES AND PHASES****!");
  block(">RHOXY ROT=ZROT   ", extendeds(ws.adjrhoxy));
  block(">RHOYX ROT=ZROT   ", extendeds(ws.adjrhoyx));
  block(">PHSXY ROT=ZROT   ", extendeds(ws.adjphsxy));
  block(">PHSYX ROT=ZROT   ", extendeds(ws.adjphsyx));
  return out;
}

}  // namespace ss
