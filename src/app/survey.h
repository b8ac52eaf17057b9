// What a survey's correction gives for its plot: each site's factors with their intervals and,
// when its EDI head tells, where it lies.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "io/text_lines.h"
#include "series/picture_format.h"

namespace ss {

struct SurveySite {
  std::string name;
  bool scalar = false;        // intervals exist only for the scalar method
  std::array<double, 2> s{};  // s_xy, s_yx
  std::array<double, 2> low{}, high{};
  std::optional<double> lat, lon;  // decimal degrees
};

// Draws the survey's factors (and a map when sites have coordinates) into bytes of the format;
// the message that stops it otherwise. Provided by the plotting library, which needs Qt.
using SurveyPlotRenderer = std::function<std::optional<std::string>(
    const std::vector<SurveySite>& sites, PictureFormat format, std::string& bytes)>;

// LAT= and LONG= of an EDI head in decimal degrees, written as decimal degrees or as
// degrees:minutes:seconds ("-22:22:14.9"), with a sign or a hemisphere letter before or after
// ("30:00:00 S", "S30:00:00", "151.2E"; south and west negative). Nothing when absent or not a
// coordinate: a word that is not one, minutes or seconds of 60 or more, a latitude beyond 90 or
// a longitude beyond 180 degrees, a letter of the other axis, a sign with a letter; why (when
// given) then receives the reason ("LAT=95 is not a latitude (-90 to 90 degrees)"), and stays
// as it was when the key is absent or fine.
std::optional<double> EdiCoordinate(const TextLines& edi, const char* key,
                                    std::string* why = nullptr);

// An option of an EDI head as written, its quotes taken off (DATAID="S100" gives S100); nothing
// when the head has none.
std::optional<std::string> EdiHeadText(const TextLines& edi, const char* key);

// What a site is known by when the TEM stations of a survey are matched to it.
struct SiteKeys {
  std::string dataid;              // the EDI head's DATAID
  std::string stem;                // its file's name without the extension
  std::optional<double> lat, lon;  // decimal degrees
};

struct StationKeys {
  std::string name;                // as the TEM file names it
  std::optional<double> lat, lon;  // decimal degrees, when the file tells
};

// The distance in m between two points given in decimal degrees (a sphere of the Earth's mean
// radius).
double DistanceMetres(double lat1, double lon1, double lat2, double lon2);

// How a site and a TEM station are paired, and why when they are not.
struct StationPairing {
  std::optional<std::size_t> station;  // the station's index, when paired
  std::string how;      // "by name S100", "by coordinates, 42 m away", "the file's only station"
  std::string note;     // what the user must know of a pairing nothing confirms, or ""
  std::string refusal;  // why no station is paired, when it is not ("" otherwise)
};

// The station of stations a site takes, as correct pairs them: the one MatchStation finds; else,
// when there is only one, that one. A site and a station that both carry coordinates farther apart
// than radius (when radius > 0) are never paired; the only station paired with a site that nothing
// ties it to (no name in common, coordinates missing on either side) is paired with a note that
// says so.
StationPairing PairStation(const SiteKeys& site, const std::vector<StationKeys>& stations,
                           double radius);

// The station a site belongs to: the one named as the site's DATAID or file stem, or as the
// number that ends one of them ("S100" and station "100."; compared as numbers when both are);
// else the nearest one whose coordinates lie within radius metres of the site's (radius 0: none).
// how receives "by name S100", "by coordinates, 42 m away". Nothing when no station matches, or
// when the name matches two stations.
std::optional<std::size_t> MatchStation(const SiteKeys& site,
                                        const std::vector<StationKeys>& stations, double radius,
                                        std::string& how);

}  // namespace ss
