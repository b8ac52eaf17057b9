// A picture drawn with QPainter saved as PNG or SVG, by the file name's extension.
#pragma once

#include <QPainter>
#include <QSize>
#include <QString>
#include <functional>
#include <string>

namespace ss {

// Whether path ends in ".png" or ".svg" (in any case).
bool IsPngPath(const std::string& path);
bool IsSvgPath(const std::string& path);

// Draws a picture of size with draw (on a background filled with background) into the PNG or
// SVG file path; an SVG is drawn into memory first, so that a file that cannot be written is
// reported plainly. Returns "" or a message.
std::string SavePicture(const std::string& path, QSize size, const QColor& background,
                        const QString& title, const std::function<void(QPainter&)>& draw);

}  // namespace ss
