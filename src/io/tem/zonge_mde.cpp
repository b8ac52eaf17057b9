// The .mde file beside a Zonge AVG file, and the unit words of Zonge's files.
#include "io/tem/zonge_mde.h"

#include <cmath>
#include <filesystem>
#include <vector>

#include "core/ascii_case.h"
#include "core/numconv.h"
#include "io/tem/tem_words.h"

namespace ss {

namespace {

std::string Quoted(std::string_view s) {
  return "\"" + std::string(s) + "\"";
}

// A unit of dB/dt as the .mde file writes it: a voltage (nV, uV, mV, V), optionally per ampere
// and per m^2 in any of the usual spellings (uV/A, uV/Am^2, uV/(A*m2), nV/A/m^2, uV).
bool DbdtUnit(std::string_view text, AvgUnits& units) {
  // The spelling is first reduced to one compact form, so a short table can be matched exactly:
  // "uV/(A*m^2)" becomes "uV/Am2" and "nV/A/m^2" becomes "nV/A/m2".
  std::string u;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::string_view rest = text.substr(i);
    if (rest.substr(0, 2) == "\xC2\xB5" || rest.substr(0, 2) == "\xCE\xBC") {
      u += 'u';
      // Both spellings of the micro sign take two bytes in UTF-8: the loop's own step passes one
      // and this passes the other, which would otherwise be copied into u as a stray byte.
      ++i;
    } else if (rest.substr(0, 2) == "\xC2\xB7") {
      ++i;  // a middle dot
    } else if (std::string_view(" \t()*^.-").find(text[i]) == std::string_view::npos) {
      u += text[i];
    }
  }
  double scale = 1;
  std::size_t at = 0;
  // The prefix keeps its case except for micro: "mV" is 1e-3, while "MV" finds no prefix here and
  // fails below because its first letter is not a v.
  if (!u.empty() && std::string_view("nuUm").find(u[0]) != std::string_view::npos) {
    scale = u[0] == 'n' ? 1e-9 : u[0] == 'm' ? 1e-3 : 1e-6;
    at = 1;
  }
  // The length test comes first, so an empty text or a lone prefix such as "u" is refused before
  // u[at] is read.
  if (at >= u.size() || AsciiLower(u[at]) != 'v') return false;
  std::string per;
  for (char c : u.substr(at + 1)) per += AsciiLower(c);
  struct Form {
    std::string_view text;
    bool ampere, area;
  };
  // The whole remainder has to match, so trailing text makes the unit unreadable. units is written
  // only on a match; "nV/A/m^2" leaves "/a/m2" and sets 1e-9, per ampere and per area.
  for (const Form& f : {Form{"", false, false}, Form{"/a", true, false}, Form{"/am2", true, true},
                        Form{"/a/m2", true, true}, Form{"/m2/a", true, true},
                        Form{"/m2a", true, true}, Form{"/m2", false, true}}) {
    if (per == f.text) {
      units.dbdt = scale;
      units.per_ampere = f.ampere;
      units.per_area = f.area;
      units.dbdt_text = std::string(TrimBlanks(text));
      return true;
    }
  }
  return false;
}

}  // namespace

bool TimeUnitSeconds(std::string_view unit, double& seconds) {
  const std::string_view micro_sign = "\xC2\xB5", greek_mu = "\xCE\xBC";
  std::string u(unit);
  for (std::string_view mu : {micro_sign, greek_mu}) {
    // After a replacement the text begins with a plain "u", so the second pass cannot match again.
    if (std::string_view(u).substr(0, mu.size()) == mu) u = "u" + u.substr(mu.size());
  }
  // Names are compared whole and in any case; seconds keeps its old value when none fits, an empty
  // unit included.
  for (const auto& [name, value] : {std::pair<std::string_view, double>{"s", 1},
                                    {"sec", 1},
                                    {"ms", 1e-3},
                                    {"msec", 1e-3},
                                    {"us", 1e-6},
                                    {"usec", 1e-6},
                                    {"ns", 1e-9},
                                    {"nsec", 1e-9}}) {
    if (SameNoCase(u, name)) {
      seconds = value;
      return true;
    }
  }
  return false;
}

bool InMetres(double value, std::string_view unit, int power, double& out) {
  constexpr double kFoot = 0.3048;
  double scale = 0;
  if (unit.empty() || SameNoCase(unit, power == 1 ? "m" : "m^2") ||
      (power == 2 && SameNoCase(unit, "m2"))) {
    scale = 1;
  } else if (SameNoCase(unit, power == 1 ? "ft" : "ft^2") ||
             (power == 2 && SameNoCase(unit, "ft2"))) {
    // An area takes the factor squared: 100 ft^2 is 100 * 0.3048 * 0.3048 = 9.290304 m^2.
    scale = power == 1 ? kFoot : kFoot * kFoot;
  } else {
    return false;
  }
  out = value * scale;
  // out has been written even when this returns false, so a caller must not use it then.
  return std::isfinite(out);
}

std::optional<std::string> ReadZongeMode(const TextLines& mde, ZongeMode& out) {
  // Starting from the defaults makes an absent key mean Zonge's usual unit. A later failure leaves
  // out partly filled.
  out = ZongeMode{};
  struct Pending {
    std::size_t line;
    std::string_view value;
    bool area;
  };
  std::vector<Pending> loop;  // Tx.Length and Tx.Area, converted once Unit.Length is known
  for (std::size_t i = 0; i < mde.size(); ++i) {
    const std::string_view line = TrimBlanks(ReaderLine(mde, i));
    // Lines that do not begin with "$", and below those without "=", are passed over without an
    // error.
    if (line.empty() || line[0] != '$') continue;
    const std::string_view t = TrimBlanks(line.substr(1));
    const std::size_t eq = t.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view key = TrimBlanks(t.substr(0, eq)), value = TrimBlanks(t.substr(eq + 1));
    const std::string bad = "line " + std::to_string(i + 1) +
                            " of the .mde file: " + std::string(key) + " = " + Quoted(value) +
                            " is not ";
    if (SameNoCase(key, "Unit.Time")) {
      if (!TimeUnitSeconds(value, out.units.time)) return bad + "a unit of time (msec, usec, sec)";
      out.units.time_text = std::string(value);
    } else if (SameNoCase(key, "Unit.dBdt")) {
      if (!DbdtUnit(value, out.units)) {
        return bad + "a unit of dB/dt (uV/A, mV/A, nV/A or V/A, each with or without /m^2)";
      }
    } else if (SameNoCase(key, "Unit.Length")) {
      // Converting the number 1 gives the metres per unit: "ft" stores 0.3048, and an empty value
      // counts as metres and stores 1.
      if (!InMetres(1, value, 1, out.units.length)) return bad + "a unit of length (m, ft)";
      if (!value.empty()) out.units.length_text = std::string(value);
    } else if (SameNoCase(key, "Tx.Length") || SameNoCase(key, "Tx.Area")) {
      loop.push_back({i, value, SameNoCase(key, "Tx.Area")});
    }
  }
  // Taken in file order, so when a key is repeated the last line sets the loop, though each one
  // must be readable.
  for (const Pending& p : loop) {
    const auto words = BlankWords(p.value);
    const std::string bad = "line " + std::to_string(p.line + 1) +
                            " of the .mde file: " + Quoted(p.value) + " is not " +
                            (p.area ? "an area" : "one or two lengths") + " with its unit";
    // One word of numbers and at most one unit: "360,360 m" passes, while "360, 360 m" has three
    // words and is refused.
    if (words.empty() || words.size() > 2) return bad;
    const std::string_view unit = words.size() == 2 ? words[1] : std::string_view();
    // Unit.Length applies only to bare numbers. With it in feet, a bare area of 100 becomes
    // 9.290304 m^2, and the empty unit then makes InMetres multiply by 1; "100 m^2" is not scaled.
    const double unit_scale = unit.empty() ? out.units.length : 1;
    std::vector<double> values;
    std::string_view numbers = words[0];
    for (;;) {
      const std::size_t comma = numbers.find(',');
      double v = 0;
      if (!StrToDouble(numbers.substr(0, comma), v) ||
          !InMetres(v * (p.area ? unit_scale * unit_scale : unit_scale), unit, p.area ? 2 : 1, v)) {
        return bad;
      }
      values.push_back(v);
      // Tested after the push, so values holds at least one number when the loop ends.
      if (comma == std::string_view::npos) break;
      numbers = numbers.substr(comma + 1);
    }
    if (p.area) {
      if (values.size() != 1) return bad;
      out.tx_area = values[0];
    } else {
      // A single length describes a square loop: "360 m" gives 360 for both sides, "360,180 m"
      // gives 360 and 180.
      if (values.size() > 2) return bad;
      out.tx_dx = values[0];
      out.tx_dy = values.back();
    }
  }
  return std::nullopt;
}

std::string ZongeModeFileFor(const std::string& avg_path) {
  namespace fs = std::filesystem;
  // The lower-case name is tried first and wins where both exist: "a.avg" looks for "a.mde", then
  // "a.MDE".
  for (const char* extension : {".mde", ".MDE"}) {
    std::error_code error;
    const fs::path path = fs::path(avg_path).replace_extension(extension);
    // With the error argument, a path that cannot be examined counts as no file instead of
    // throwing.
    if (fs::is_regular_file(path, error)) return path.string();
  }
  return {};
}

}  // namespace ss
