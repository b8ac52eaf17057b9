// The survey's shift factors as a picture: each site's s_xy and s_yx with their 95% intervals on
// a log axis, and, when sites have coordinates, a map of the sites coloured by their shift.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/survey.h"
#include "series/picture_format.h"

namespace ss {

// Into bytes of format; the message that stops it otherwise. Works without a display.
std::optional<std::string> RenderSurveyPlot(const std::vector<SurveySite>& sites,
                                            PictureFormat format, std::string& bytes);

}  // namespace ss
