// The survey's shift factors as a picture: each site's s_xy and s_yx with their 95% intervals on
// a log axis, and, when sites have coordinates, a map of the sites coloured by their shift.
#pragma once

#include <string>
#include <vector>

#include "app/survey.h"

namespace ss {

// Into a PNG (".png") or SVG (".svg") file; returns "" or a message. Works without a display.
std::string WriteSurveyPlot(const std::vector<SurveySite>& sites, const std::string& path);

}  // namespace ss
