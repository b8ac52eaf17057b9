// The picture of a TEM inversion: -dBz/dt measured (with its errors) and as the model gives it,
// against time, and the model's resistivity against depth with the depth of investigation.
#pragma once

#include <QImage>
#include <optional>
#include <string>

#include "app/tem_fit.h"
#include "series/picture_format.h"

namespace ss {

// The picture as an image, as the window's TEM tab shows it; needs a QGuiApplication.
QImage TemPlotImage(const TemFitPicture& picture);

// Into bytes of format; the message that stops it otherwise. Works without a display.
std::optional<std::string> RenderTemPlot(const TemFitPicture& picture, PictureFormat format,
                                         std::string& bytes);

}  // namespace ss
