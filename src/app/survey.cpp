// Site coordinates from an EDI head.
#include "app/survey.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>

#include "core/number_text.h"
#include "core/numconv.h"
#include "io/edi/edi_document.h"
#include "io/tem/tem_words.h"

namespace ss {

namespace {

// Reads a site's coordinates and texts from the HEAD section of an EDI document, and ties the site
// to one of a survey's TEM stations. EdiCoordinate finds the option and collects its text, and
// ParseCoordinate turns that text into signed degrees or a reason for refusing it. PairStation
// asks MatchStation for a station by name and then by distance, falls back on a lone station, and
// finally checks the distance between the two. No state is kept between calls, and each head
// lookup parses the document again.
char UpperLetter(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Decimal degrees of a coordinate's text, or the reason it is none. latitude: LAT, else LONG.
std::optional<double> ParseCoordinate(std::string_view v, bool latitude, std::string& why) {
  // The second letter of each pair, S or W, is the one that makes the result negative.
  const std::string_view positive = latitude ? "N" : "E", negative = latitude ? "S" : "W";
  const auto trim = [](std::string_view& t) {
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
  };
  trim(v);
  // A hemisphere letter before or after the number (a letter beside another is a word).
  const auto hemisphere = [](std::string_view t, std::size_t at) {
    // The position must lie inside the text, so callers check for an empty text first. A zero
    // character means that no letter was found.
    const char c = UpperLetter(t[at]);
    const bool alone =
        (at == 0 || std::isalpha(static_cast<unsigned char>(t[at - 1])) == 0) &&
        (at + 1 == t.size() || std::isalpha(static_cast<unsigned char>(t[at + 1])) == 0);
    return alone && std::string_view("NSEW").find(c) != std::string_view::npos ? c : '\0';
  };
  char letter = 0;
  // The end is tried before the start, and only one letter is removed; a second one stays in the
  // text that has to parse as a number.
  if (!v.empty() && (letter = hemisphere(v, v.size() - 1)) != 0) {
    v.remove_suffix(1);
  } else if (!v.empty() && (letter = hemisphere(v, 0)) != 0) {
    v.remove_prefix(1);
  }
  // Removing the letter can expose blanks, as in "30:00:00 S", which would otherwise reach the
  // number parser.
  trim(v);
  if (letter != 0 && letter != positive[0] && letter != negative[0]) {
    why = std::string("has the letter ") + letter + ", not " + std::string(positive) + " or " +
          std::string(negative);
    return std::nullopt;
  }
  // The sign is taken off before the parts are added up, so that minutes and seconds increase the
  // magnitude of a southern or western value instead of pulling it towards zero.
  const bool sign = !v.empty() && (v.front() == '-' || v.front() == '+');
  const bool minus = sign && v.front() == '-';
  if (sign) v.remove_prefix(1);
  if (sign && letter != 0) {
    why = "has both a sign and a hemisphere letter";
    return std::nullopt;
  }
  // Each part is divided by a unit that grows from 1 to 60 to 3600. For "-22:22:14.9" the sum is
  // 22 + 22/60 + 14.9/3600, about 22.3708, and the sign is put back on return.
  double total = 0, unit = 1;
  for (int part = 0; part < 3 && !v.empty(); ++part) {
    const std::size_t colon = v.find(':');
    double x = 0;
    // With no colon left, the whole remaining text is the part. A negative part is refused because
    // the only sign allowed is already gone; the limit of 60 spares the first part, which holds
    // degrees.
    if (!StrToDouble(v.substr(0, colon), x) || x < 0 || !std::isfinite(x) ||
        (part > 0 && x >= 60)) {
      why = "is not a coordinate";
      return std::nullopt;
    }
    total += x / unit;
    unit *= 60;
    v = colon == std::string_view::npos ? std::string_view() : v.substr(colon + 1);
  }
  // Text left after three parts is refused, and a unit still at 1 means that no part was read, as
  // when the value was blank or a letter alone.
  if (!v.empty() || unit == 1 || !std::isfinite(total)) {
    why = "is not a coordinate";
    return std::nullopt;
  }
  // The total is still a magnitude here, so one comparison covers both hemispheres, and exactly 90
  // or 180 passes.
  const double limit = latitude ? 90 : 180;
  if (total > limit) {
    why = latitude ? "is not a latitude (-90 to 90 degrees)"
                   : "is not a longitude (-180 to 180 degrees)";
    return std::nullopt;
  }
  return minus || (letter != 0 && letter == negative[0]) ? -total : total;
}

}  // namespace

// The first option with this key decides the result, even when its value is refused; later ones
// are not tried. The key is compared exactly, and every key other than LAT is treated as a
// longitude.
std::optional<double> EdiCoordinate(const TextLines& edi, const char* key, std::string* why) {
  const EdiDocument doc = ParseEdiDocument(edi);
  const EdiSection* head = doc.Section("HEAD");
  if (head == nullptr) return std::nullopt;
  const bool latitude = std::string_view(key) == "LAT";
  for (std::size_t i = head->line; i < head->end; ++i) {
    const std::string_view line = doc.lines()[i];
    for (const auto& o : ParseEdiOptions(line)) {
      if (o.key != key) continue;
      std::string value = o.value;
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = value.substr(1, value.size() - 2);
      } else {
        // A hemisphere letter as a word of its own after the value ("LAT=30:00:00 S").
        std::size_t at = o.end;
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
        std::size_t end = at;
        // Stopping at a carriage return too keeps it out of the word, which must be exactly one
        // character long to count as a hemisphere letter.
        while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r') {
          ++end;
        }
        const std::string_view next = line.substr(at, end - at);
        if (next.size() == 1 && std::string_view("NSEWnsew").find(next[0]) != std::string::npos) {
          value.append(" ").append(next);
        }
      }
      std::string reason;
      const std::optional<double> degrees = ParseCoordinate(value, latitude, reason);
      // The message quotes the value after its quotes were removed or a separate letter was added,
      // which may differ from the text in the line.
      if (!degrees && why != nullptr) {
        *why = std::string(key).append("=").append(value).append(" ").append(reason);
      }
      return degrees;
    }
  }
  return std::nullopt;
}

// The first option with this key wins. An option present with an empty value gives an empty
// string, which callers can tell from the missing option's empty optional.
std::optional<std::string> EdiHeadText(const TextLines& edi, const char* key) {
  const EdiDocument doc = ParseEdiDocument(edi);
  const EdiSection* head = doc.Section("HEAD");
  if (head == nullptr) return std::nullopt;
  for (std::size_t i = head->line; i < head->end; ++i) {
    for (const auto& o : ParseEdiOptions(doc.lines()[i])) {
      if (o.key != key) continue;
      std::string v = o.value;
      if (!v.empty() && v.front() == '"') v = v.substr(1, v.size() >= 2 ? v.size() - 2 : 0);
      return v;
    }
  }
  return std::nullopt;
}

namespace {

// The digits that end a name ("S100" gives "100"), or nothing.
std::string TrailingNumber(const std::string& name) {
  // A name made of digits alone is returned whole; one that ends in another character gives an
  // empty string, which MatchStation skips.
  std::size_t start = name.size();
  while (start > 0 && name[start - 1] >= '0' && name[start - 1] <= '9') --start;
  return name.substr(start);
}

}  // namespace

// The haversine formula.
double DistanceMetres(double lat1, double lon1, double lat2, double lon2) {
  constexpr double kEarthRadius = 6371008.8;  // m
  constexpr double kDegree = 3.14159265358979323846 / 180;
  const double dlat = (lat2 - lat1) * kDegree, dlon = (lon2 - lon1) * kDegree;
  // This is the squared sine of half the central angle. One degree along a meridian gives a half
  // angle of 0.5 degrees, hence about 111195 m.
  const double a =
      std::sin(dlat / 2) * std::sin(dlat / 2) +
      std::cos(lat1 * kDegree) * std::cos(lat2 * kDegree) * std::sin(dlon / 2) * std::sin(dlon / 2);
  // Rounding can push the root just above 1 for nearly opposite points, where asin would return
  // NaN; the cap prevents that.
  return 2 * kEarthRadius * std::asin(std::min(1.0, std::sqrt(a)));
}

std::optional<std::size_t> MatchStation(const SiteKeys& site,
                                        const std::vector<StationKeys>& stations, double radius,
                                        std::string& how) {
  // By name: the whole DATAID or stem first, then the number that ends one of them.
  for (const bool whole : {true, false}) {
    // Both whole names are tried before either trailing number, so an exact stem match beats a
    // number taken from the DATAID.
    for (const std::string& key : {site.dataid, site.stem}) {
      const std::string name = whole ? key : TrailingNumber(key);
      if (name.empty()) continue;
      std::optional<std::size_t> found;
      bool twice = false;
      for (std::size_t i = 0; i < stations.size(); ++i) {
        if (!SameNumberOrText(stations[i].name, name)) continue;
        twice = twice || found.has_value();
        found = i;
      }
      if (found && !twice) {
        how = "by name " + key;
        return found;
      }
      // An ambiguous name ends the search at once: neither the other key nor the coordinates get
      // to choose between the stations.
      if (twice) return std::nullopt;
    }
  }
  // Written as a negation, the test also turns away a NaN radius.
  if (!(radius > 0) || !site.lat || !site.lon) return std::nullopt;
  std::optional<std::size_t> nearest;
  double best = radius;
  for (std::size_t i = 0; i < stations.size(); ++i) {
    if (!stations[i].lat || !stations[i].lon) continue;
    const double d = DistanceMetres(*site.lat, *site.lon, *stations[i].lat, *stations[i].lon);
    // Starting from the radius makes the limit inclusive, and of two equally near stations the
    // later one is taken.
    if (d <= best) {
      best = d;
      nearest = i;
    }
  }
  if (nearest) {
    how = "by coordinates, " + FixedText(best, 0) + " m away";
  }
  return nearest;
}

StationPairing PairStation(const SiteKeys& site, const std::vector<StationKeys>& stations,
                           double radius) {
  StationPairing p;
  p.station = MatchStation(site, stations, radius, p.how);
  // A lone station is taken even when its name differs or it lies too far away; the distance check
  // below can still undo this.
  if (!p.station && stations.size() == 1) {
    p.station = 0;
    p.how = "as the file's only station";
  }
  if (!p.station) return p;
  const StationKeys& s = stations[*p.station];
  const bool located = site.lat && site.lon && s.lat && s.lon;
  if (located) {
    const double d = DistanceMetres(*site.lat, *site.lon, *s.lat, *s.lon);
    // This applies to matches by name as well, so a shared name cannot pair a site with a station
    // beyond the radius.
    if (radius > 0 && d > radius) {
      p.refusal = "station " + s.name + " lies " + FixedText(d, 0) + " m from the site, beyond " +
                  GeneralText(radius, 6) + " m";
      p.station.reset();
      return p;
    }
    // A match by coordinates already states its distance, so only the other pairings get it
    // appended.
    if (p.how.rfind("by coordinates", 0) != 0) p.how += ", " + FixedText(d, 0) + " m away";
  } else if (p.how == "as the file's only station") {
    p.note = "station " + s.name +
             " is the file's only station and is used for this site, but nothing ties them: no "
             "name in common and no coordinates on both to compare";
  }
  return p;
}

}  // namespace ss
