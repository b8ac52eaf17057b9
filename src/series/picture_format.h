// What a picture is written as, and what draws the charts into one in memory: the window links
// the drawing, the command line loads it with the plotting module. Plain types, free of Qt.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/series.h"

namespace ss {

enum class PictureFormat { kPng, kSvg, kJpeg };

// The format a file name asks for by its extension, in any case: .png, .svg, .jpg or .jpeg;
// nothing for any other name.
inline std::optional<PictureFormat> PictureFormatOf(const std::string& path) {
  const auto dot = path.rfind('.');
  if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return std::nullopt;
  std::string extension = path.substr(dot + 1);
  for (char& c : extension) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  if (extension == "png") return PictureFormat::kPng;
  if (extension == "svg") return PictureFormat::kSvg;
  if (extension == "jpg" || extension == "jpeg") return PictureFormat::kJpeg;
  return std::nullopt;
}

// The extensions PictureFormatOf takes, as messages name them.
inline constexpr const char* kPictureNames = ".png, .svg or .jpg";

// What drawing a picture says when the build has no plotting.
inline constexpr const char* kNoPlotting = "plotting is not available in this build";

// Draws the window's two charts with the series into bytes of the format; the message that
// stops it otherwise.
using PlotRenderer = std::function<std::optional<std::string>(
    const PlotSeries& series, PictureFormat format, std::string& bytes)>;

}  // namespace ss
