// What the picture of a sounding's phase tensors shows: an ellipse per period along the period
// axis, coloured by its skew, and the principal phases and the skew against period.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "distortion/phase_tensor.h"
#include "series/picture_format.h"

namespace ss {

struct PhaseTensorPicture {
  std::string title;                 // "site.edi: phase tensor"
  std::vector<double> period;        // s, one per tensor
  std::vector<PhaseTensor> tensors;  // unknown ones are left out of the picture
};

// Draws the picture into bytes of the format; the message that stops it otherwise. Provided by
// the plotting library, which needs Qt.
using PhaseTensorPlotRenderer = std::function<std::optional<std::string>(
    const PhaseTensorPicture& picture, PictureFormat format, std::string& bytes)>;

}  // namespace ss
