// A sounding as an EDI text.
#include "io/edi/edi_sounding.h"

#include <cmath>

#include "io/edi/edi_blocks.h"
#include "io/edi/edi_format.h"

namespace ss {

namespace {

// " 1.234568E+02": seven significant digits right-aligned in 14 characters, after a blank that
// keeps the values apart.
std::string Value(double v) {
  // NaN and infinities come out as the placeholder, the same number the head declares as EMPTY, so
  // a caller marks a gap by returning NaN.
  std::string text = FormatEdiValue(v, "1.0E+32");
  // Longer text is never cut. The widest usual form, "-9.594140E-101", is exactly 14 characters.
  if (text.size() < 14) text.insert(0, 14 - text.size(), ' ');
  return " " + text;
}

// Six values to a line.
template <typename Get>
void Block(TextLines& out, const std::string& header, std::size_t n, Get&& get) {
  out.push_back(header);
  std::string line;
  for (std::size_t i = 0; i < n; ++i) {
    line += Value(get(i));
    // A full line or the last value flushes, so 8 values give lines of 6 and 2, and 12 give two
    // lines with no empty third. With n = 0 only the header is written.
    if ((i + 1) % 6 == 0 || i + 1 == n) {
      out.push_back(line);
      line.clear();
    }
  }
}

}  // namespace

TextLines WriteSoundingEdi(const std::vector<TensorRow>& rows, const std::string& site,
                           const std::vector<std::string>& notes) {
  const std::size_t n = rows.size();
  // One string serves NFREQ= and each "//n", so the counts cannot disagree.
  const std::string count = std::to_string(n);
  TextLines out = {">HEAD",
                   "   DATAID=\"" + site + "\"",
                   "   ACQBY=\"staticshift synth\"",
                   "   FILEBY=\"staticshift synth\"",
                   "   LAT=0:00:00.0",
                   "   LONG=0:00:00.0",
                   "   ELEV=0",
                   "   STDVERS=\"SEG 1.0\"",
                   "   PROGVERS=\"staticshift synth\"",
                   "   EMPTY=1.0E+32",
                   "",
                   ">INFO MAXLINES=1000"};
  for (const auto& note : notes) out.push_back("   " + note);
  // The blank after NFREQ= matters: ReadEdiImpedances compares the first word with "NFREQ=" and
  // takes the count from the second.
  const TextLines defs = {"",
                          ">=DEFINEMEAS",
                          "   MAXCHAN=5",
                          "   MAXRUN=999",
                          "   MAXMEAS=9999",
                          "   UNITS=M",
                          "   REFTYPE=CART",
                          "   REFLAT=0:00:00.0",
                          "   REFLONG=0:00:00.0",
                          "   REFELEV=0",
                          ">HMEAS ID=1001.001 CHTYPE=HX X=0.0 Y=0.0 AZM=0.0",
                          ">HMEAS ID=1002.001 CHTYPE=HY X=0.0 Y=0.0 AZM=90.0",
                          ">HMEAS ID=1003.001 CHTYPE=HZ X=0.0 Y=0.0 AZM=0.0",
                          ">EMEAS ID=1004.001 CHTYPE=EX X=-50.0 Y=0.0 X2=50.0 Y2=0.0",
                          ">EMEAS ID=1005.001 CHTYPE=EY X=0.0 Y=-50.0 X2=0.0 Y2=50.0",
                          "",
                          ">=MTSECT",
                          "   SECTID=\"" + site + "\"",
                          "   NFREQ= " + count,
                          "   HX=1001.001",
                          "   HY=1002.001",
                          "   HZ=1003.001",
                          "   EX=1004.001",
                          "   EY=1005.001",
                          ""};
  out.insert(out.end(), defs.begin(), defs.end());
  out.push_back(">!****FREQUENCIES****!");
  Block(out, ">FREQ //" + count, n, [&](std::size_t i) { return rows[i].freq; });
  // ReadBlock consumes this line as the end of the frequencies, then the reader skips one line
  // unseen, the >ZROT header. Without it the skip would swallow the first line of angles. The line
  // before the impedances works the same way.
  out.push_back(">!****IMPEDANCE ROTATION ANGLES****!");
  Block(out, ">ZROT //" + count, n, [](std::size_t) { return 0.0; });
  out.push_back(">!****IMPEDANCES****!");
  // Blocks 0 and 1 are written above. The rest go in threes: c is the component, p its real part,
  // imaginary part or variance, so k = 9 gives c = 2, p = 1.
  for (int k = 2; k < kPositionalBlockCount; ++k) {
    const int c = (k - 2) / 3, p = (k - 2) % 3;
    Block(out, std::string(">") + kPositionalBlocks[k] + " ROT=ZROT //" + count, n,
          [&](std::size_t i) {
            const TensorRow& r = rows[i];
            if (!r.known[c]) return std::nan("");
            if (p == 2) return r.var[c];
            // The cast keeps every return a double, since the lambda must deduce a single type.
            return static_cast<double>(p == 0 ? r.z[c].re : r.z[c].im);
          });
  }
  // Also closes the last variance block: ReadBlock fails if the text ends before a line starting
  // with ">".
  out.push_back(">END");
  return out;
}

}  // namespace ss
