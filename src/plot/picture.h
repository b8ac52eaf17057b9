// A picture drawn with QPainter saved as PNG or SVG, by the file name's extension.
#pragma once

#include <QImage>
#include <QPainter>
#include <QSize>
#include <QString>
#include <cstdint>
#include <functional>
#include <string>

namespace ss {

// Row y of an RGB32 image as bytes R, G, B, into out (3 * width bytes).
void RgbRow(const QImage& image, int y, std::uint8_t* out);

// Whether path ends in ".png" or ".svg" (in any case).
bool IsPngPath(const std::string& path);
bool IsSvgPath(const std::string& path);

// Draws a picture of size with draw (on a background filled with background) into the PNG or
// SVG file path; an SVG is drawn into memory first, so that a file that cannot be written is
// reported plainly. Returns "" or a message.
std::string SavePicture(const std::string& path, QSize size, const QColor& background,
                        const QString& title, const std::function<void(QPainter&)>& draw);

}  // namespace ss
