// Our text of a TEM sounding as measured: reader and writer.
#include "io/tem/transient_text.h"

#include <charconv>
#include <cmath>

#include "core/ascii_case.h"
#include "core/numconv.h"
#include "io/edi/edi_format.h"
#include "io/tem/tem_words.h"

namespace ss {

namespace {

// Text that our number reader reads back as value: the shortest that identifies the double
// ("0.00045"), or seventeen digits when the shortest lies so near the midpoint between two doubles
// that the reader, which rounds twice (to extended, then to double), lands on the other
// (7.388992493357728e-28).
std::string Full(double value) {
  // The shortest form of a double takes at most 24 characters, so the buffer suffices. to_chars
  // writes no terminating zero, hence the length taken from r.ptr.
  char text[32];
  const auto r = std::to_chars(text, text + sizeof text, value);
  double back = 0;
  const std::string_view shortest(text, static_cast<std::size_t>(r.ptr - text));
  if (StrToDouble(shortest, back) && back == value) return std::string(shortest);
  return FormatFullPrecision(value);
}

bool InRange(double v, double low, double high) {
  // A NaN fails both comparisons and is out of range, as are the infinities; the writer relies on
  // this for latitude and longitude.
  return v >= low && v <= high;
}

// Longitudes may be written either from -180 to 180 or from 0 to 360.
constexpr double kMaxLatitude = 90, kMinLongitude = -180, kMaxLongitude = 360;

}  // namespace

std::optional<std::string> ReadTransientText(const TextLines& lines, TemSounding& out) {
  // Filled in place of out and moved there at the very end, so an error on any line leaves the
  // caller's sounding as it was.
  TemSounding s;
  s.source = "transient text";
  // The order must match kNames, since the index found by name is used as a Key. kKeys is the
  // number of keywords and stands for "not found".
  enum Key { kStation, kLoop, kRamp, kReceiver, kLat, kLon, kX, kY, kData, kKeys };
  constexpr const char* kNames[kKeys] = {"station", "loop", "ramp", "receiver", "lat",
                                         "lon",     "x",    "y",    "data"};
  std::size_t seen[kKeys] = {};  // 1-based line of each keyword, 0 when not given
  bool with_error = false;
  std::size_t last_row = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    auto words = BlankWords(ReaderLine(lines, i));
    // A comment begins at a word that begins with "#", but for the name after "station".
    const bool station = !words.empty() && seen[kData] == 0 && LowerCase(words[0]) == "station";
    // Starting at word 2 keeps the name in "station #4", while in "station 4 # north" the comment
    // is still cut. Once the data line has been seen, a "#" is looked for from the first word on.
    for (std::size_t w = station ? 2 : 0; w < words.size(); ++w) {
      if (words[w][0] == '#') {
        words.resize(w);
        break;
      }
    }
    if (words.empty()) continue;
    const std::string at = "line " + std::to_string(i + 1) + ": ";
    std::vector<double> v(words.size());
    bool numbers = true;
    // Conversion stops at the first word that is not a number and leaves the rest of v at 0. In
    // "loop square 360" it stops at "loop", so v[2] is not yet 360.
    for (std::size_t w = 0; w < words.size(); ++w) numbers = numbers && StrToDouble(words[w], v[w]);
    // The data line switches the reader from keywords to rows for good; a keyword after it is
    // refused as a bad row.
    if (seen[kData] != 0) {  // a row
      const std::size_t columns = with_error ? 3 : 2;
      if (words.size() != columns || !numbers) {
        return at + "is not a row of " + std::to_string(columns) + " numbers (time in s, dbdt" +
               (with_error ? ", error" : "") + ")";
      }
      // Written as !(x > 0) rather than x <= 0 so that a NaN is refused too; the tests of order
      // and error below do the same.
      if (!(v[0] > 0)) return at + "the time " + Full(v[0]) + " s is not above 0";
      if (!s.time.empty() && !(v[0] > s.time.back())) {
        return at + "the time " + Full(v[0]) + " s is not after that of line " +
               std::to_string(last_row);
      }
      if (with_error && !(v[2] > 0)) return at + "the error " + Full(v[2]) + " is not above 0";
      s.time.push_back(v[0]);
      s.dbdt.push_back(v[1]);
      if (with_error) s.error.push_back(v[2]);
      last_row = i + 1;
      continue;
    }
    const std::string key = LowerCase(words[0]);
    int k = 0;
    while (k < kKeys && key != kNames[k]) ++k;
    if (k == kKeys) {
      // A line of numbers here most likely means a forgotten data line, so it gets a message that
      // says so rather than one about an unknown keyword.
      if (numbers) return at + "a row of numbers before the \"data time dbdt\" line";
      return at + "\"" + std::string(words[0]) +
             "\" is not a keyword (station, loop, ramp, receiver, lat, lon, x, y, data)";
    }
    if (seen[k] != 0) {
      return at + "a second " + kNames[k] + " line (the first is line " + std::to_string(seen[k]) +
             ")";
    }
    seen[k] = i + 1;
    // The count takes in the keyword itself: "loop square 360" is three words, "ramp 4.5e-4" two.
    const std::size_t want = k == kLoop || k == kReceiver ? 3 : 2;
    // Converts a value word again, as the loop above gave up at the keyword. It indexes words
    // directly, so each case tests words.size() before calling it.
    const auto number = [&](std::size_t w) { return StrToDouble(words[w], v[w]); };
    switch (k) {
      case kStation:
        if (words.size() != 2) return at + "a station is one word: station NAME";
        s.station = std::string(words[1]);
        break;
      case kLoop: {
        // The shape is read before the word count has been tested, so a bare "loop" needs the
        // empty string here.
        const std::string shape = words.size() > 1 ? LowerCase(words[1]) : "";
        if (words.size() != want || (shape != "square" && shape != "circle") || !number(2) ||
            !(v[2] > 0)) {
          return at +
                 "is not \"loop square SIDE\" or \"loop circle RADIUS\" with a size in m "
                 "above 0";
        }
        s.setup.shape = shape == "square" ? LoopShape::kSquare : LoopShape::kCircle;
        s.setup.size = v[2];
        break;
      }
      case kRamp:
        // A ramp of 0 is allowed, unlike a loop size of 0: it means the current stops in a step.
        if (words.size() != want || !number(1) || !(v[1] >= 0)) {
          return at + "is not \"ramp SECONDS\" with a length of time of 0 or more";
        }
        s.setup.ramp = v[1];
        break;
      case kReceiver:
        if (words.size() != want || !number(1) || !number(2)) {
          return at + "is not \"receiver X Y\" in m from the loop's centre";
        }
        s.setup.rx_x = v[1];
        s.setup.rx_y = v[2];
        break;
      case kLat:
      case kLon:
      case kX:
      case kY: {
        const bool lat = k == kLat, lon = k == kLon;
        // Only latitude and longitude have limits; x and y may be any number the reader converts.
        if (words.size() != want || !number(1) ||
            (lat && !InRange(v[1], -kMaxLatitude, kMaxLatitude)) ||
            (lon && !InRange(v[1], kMinLongitude, kMaxLongitude))) {
          return at + "is not \"" + kNames[k] + "\" and " +
                 (lat   ? "a latitude in degrees (-90 to 90)"
                  : lon ? "a longitude in degrees (-180 to 360)"
                        : "a number of m");
        }
        (lat ? s.lat : lon ? s.lon : k == kX ? s.x : s.y) = v[1];
        break;
      }
      default: {  // kData
        // Joining the names with single blanks makes the test independent of case and spacing.
        // Just two strings pass, so four words on the line can only mean the one with errors.
        std::string names;
        for (std::size_t w = 1; w < words.size(); ++w) names += " " + LowerCase(words[w]);
        if (names != " time dbdt" && names != " time dbdt error") {
          return at + "is not \"data time dbdt\" or \"data time dbdt error\"";
        }
        with_error = words.size() == 4;
        break;
      }
    }
  }
  // Station and coordinates may be missing, but without loop, ramp or receiver the set-up would
  // silently keep its defaults.
  for (int k : {kLoop, kRamp, kReceiver}) {
    if (seen[k] == 0) return std::string("no ") + kNames[k] + " line";
  }
  if (seen[kData] == 0) return std::string("no \"data time dbdt\" line before the rows");
  if (s.time.empty())
    return "no rows after the data line (line " + std::to_string(seen[kData]) + ")";
  out = std::move(s);
  return std::nullopt;
}

std::optional<std::string> WriteTransientText(const TemSounding& s, std::string& text) {
  const TemSetup& setup = s.setup;
  // A blank would split the name into two words and a line break would start a new line;
  // ReadTransientText refuses both. An empty name passes, and its line is then left out below.
  if (s.station.find_first_of(" \t\r\n") != std::string::npos) {
    return "the station \"" + s.station + "\" is not one word";
  }
  // The comparison turns away NaN along with sizes not above 0, and isfinite turns away infinity,
  // which the comparison would let through.
  if (!(setup.size > 0) || !std::isfinite(setup.size)) return std::string("the loop has no size");
  if (!(setup.ramp >= 0) || !std::isfinite(setup.ramp)) return std::string("the ramp is no time");
  if (!std::isfinite(setup.rx_x) || !std::isfinite(setup.rx_y)) {
    return std::string("the receiver's place is not finite");
  }
  if ((s.lat && !InRange(*s.lat, -kMaxLatitude, kMaxLatitude)) ||
      (s.lon && !InRange(*s.lon, kMinLongitude, kMaxLongitude)) || (s.x && !std::isfinite(*s.x)) ||
      (s.y && !std::isfinite(*s.y))) {
    return std::string("the station's coordinates are out of range");
  }
  // The sizes are settled here so that the loops below can index dbdt and error by the gate of
  // time.
  if (s.time.empty() || s.dbdt.size() != s.time.size() ||
      (!s.error.empty() && s.error.size() != s.time.size())) {
    return std::string("no gates, or not one value and error per gate");
  }
  for (std::size_t i = 0; i < s.time.size(); ++i) {
    if (!(s.time[i] > 0) || !std::isfinite(s.time[i]) || (i > 0 && !(s.time[i] > s.time[i - 1]))) {
      return "gate " + std::to_string(i + 1) + ": the time is not above 0 and after the last";
    }
    // The value itself may be negative or 0, as a transient can change sign; only its error has to
    // be above 0.
    if (!std::isfinite(s.dbdt[i]) ||
        (!s.error.empty() && (!(s.error[i] > 0) || !std::isfinite(s.error[i])))) {
      return "gate " + std::to_string(i + 1) + ": the value or its error is not finite above 0";
    }
  }
  // The text is built apart and moved out at the end; together with the checks above, this leaves
  // the caller's text alone on failure.
  std::string t = "# TEM data as measured: time in s, dbdt (-dBz/dt per A) in V/(A m^2)\n";
  if (!s.source.empty()) {
    std::string source = s.source;
    // The source is free text inside a comment. A line break in it would put the remainder on a
    // line without "#", which the reader would take for a keyword. The reader skips the comment,
    // so the source is not restored on reading back.
    for (char& c : source) {
      if (c == '\r' || c == '\n') c = ' ';
    }
    t += "# from " + source + "\n";
  }
  // An empty name gets no line at all, since the reader refuses "station" without a name.
  if (!s.station.empty()) t += "station " + s.station + "\n";
  t += std::string("loop ") + (setup.shape == LoopShape::kSquare ? "square " : "circle ") +
       Full(setup.size) + "\n";
  t += "ramp " + Full(setup.ramp) + "\n";
  t += "receiver " + Full(setup.rx_x) + " " + Full(setup.rx_y) + "\n";
  if (s.lat) t += "lat " + Full(*s.lat) + "\n";
  if (s.lon) t += "lon " + Full(*s.lon) + "\n";
  if (s.x) t += "x " + Full(*s.x) + "\n";
  if (s.y) t += "y " + Full(*s.y) + "\n";
  // The column names decide how many numbers the reader expects per row, so this must agree with
  // whether the loop below writes errors.
  t += s.error.empty() ? "data time dbdt\n" : "data time dbdt error\n";
  for (std::size_t i = 0; i < s.time.size(); ++i) {
    t += Full(s.time[i]) + " " + Full(s.dbdt[i]);
    if (!s.error.empty()) t += " " + Full(s.error[i]);
    t += "\n";
  }
  text = std::move(t);
  return std::nullopt;
}

}  // namespace ss
