// What a survey's correction gives for its plot: each site's factors with their intervals and,
// when its EDI head tells, where it lies.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "io/text_lines.h"
#include "plot/picture_format.h"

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
// degrees:minutes:seconds ("-22:22:14.9"); nothing when absent or not a coordinate.
std::optional<double> EdiCoordinate(const TextLines& edi, const char* key);

}  // namespace ss
