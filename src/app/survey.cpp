// Site coordinates from an EDI head.
#include "app/survey.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "core/numconv.h"
#include "io/edi/edi_document.h"
#include "io/tem/tem_words.h"

namespace ss {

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

std::optional<double> EdiCoordinate(const TextLines& edi, const char* key) {
  const std::optional<std::string> text = EdiHeadText(edi, key);
  if (!text) return std::nullopt;
  std::string_view v = *text;
  const bool negative = !v.empty() && v.front() == '-';
  if (negative || (!v.empty() && v.front() == '+')) v.remove_prefix(1);
  double total = 0, unit = 1;
  for (int part = 0; part < 3 && !v.empty(); ++part) {
    const std::size_t colon = v.find(':');
    double x = 0;
    if (!StrToDouble(v.substr(0, colon), x) || x < 0) return std::nullopt;
    total += x / unit;
    unit *= 60;
    v = colon == std::string_view::npos ? std::string_view() : v.substr(colon + 1);
  }
  if (!v.empty() || !std::isfinite(total)) return std::nullopt;
  return negative ? -total : total;
}

namespace {

// The digits that end a name ("S100" gives "100"), or nothing.
std::string TrailingNumber(const std::string& name) {
  std::size_t start = name.size();
  while (start > 0 && name[start - 1] >= '0' && name[start - 1] <= '9') --start;
  return name.substr(start);
}

// Metres between two points of the earth's surface (the haversine formula on a sphere of the
// mean radius).
double Distance(double lat1, double lon1, double lat2, double lon2) {
  constexpr double kEarthRadius = 6371008.8;  // m
  constexpr double kDegree = 3.14159265358979323846 / 180;
  const double dlat = (lat2 - lat1) * kDegree, dlon = (lon2 - lon1) * kDegree;
  const double a =
      std::sin(dlat / 2) * std::sin(dlat / 2) +
      std::cos(lat1 * kDegree) * std::cos(lat2 * kDegree) * std::sin(dlon / 2) * std::sin(dlon / 2);
  return 2 * kEarthRadius * std::asin(std::min(1.0, std::sqrt(a)));
}

}  // namespace

std::optional<std::size_t> MatchStation(const SiteKeys& site,
                                        const std::vector<StationKeys>& stations, double radius,
                                        std::string& how) {
  // By name: the whole DATAID or stem first, then the number that ends one of them.
  for (const bool whole : {true, false}) {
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
      if (twice) return std::nullopt;
    }
  }
  if (!(radius > 0) || !site.lat || !site.lon) return std::nullopt;
  std::optional<std::size_t> nearest;
  double best = radius;
  for (std::size_t i = 0; i < stations.size(); ++i) {
    if (!stations[i].lat || !stations[i].lon) continue;
    const double d = Distance(*site.lat, *site.lon, *stations[i].lat, *stations[i].lon);
    if (d <= best) {
      best = d;
      nearest = i;
    }
  }
  if (nearest) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", best);
    how = std::string("by coordinates, ") + text + " m away";
  }
  return nearest;
}

}  // namespace ss
