// The picture of a sounding's phase tensors: an ellipse per period along the period axis (its
// axes Phi_max and Phi_min, the major one at the azimuth from x, drawn upward, toward y, drawn
// rightward), filled by the skew angle beta, above the principal phases and the skew against
// period with their standard errors.
#pragma once

#include <optional>
#include <string>

#include "app/phase_tensor_picture.h"
#include "series/picture_format.h"

namespace ss {

// Into bytes of format; the message that stops it otherwise. Works without a display.
std::optional<std::string> RenderPhaseTensorPlot(const PhaseTensorPicture& picture,
                                                 PictureFormat format, std::string& bytes);

}  // namespace ss
