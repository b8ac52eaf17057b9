// A picture drawn with QPainter, into the bytes of a PNG, SVG or JPEG file.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QSize>
#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "series/picture_format.h"

namespace ss {

// An RGB32 image as a file of format (PNG or JPEG; PNG at a fast compression level) into bytes;
// the message that stops it otherwise.
std::optional<std::string> EncodeImage(const QImage& image, PictureFormat format,
                                       std::string& bytes);

// Draws a picture of size with draw, on a background filled with background, into bytes of
// format (an SVG is titled title); the message that stops it otherwise.
std::optional<std::string> DrawPicture(QSize size, const QColor& background, const QString& title,
                                       PictureFormat format,
                                       const std::function<void(QPainter&)>& draw,
                                       std::string& bytes);

}  // namespace ss
