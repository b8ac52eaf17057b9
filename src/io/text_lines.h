// Loading a text file into the lines of a text view.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ss {

using TextLines = std::vector<std::string>;

// Splits text at LF, CRLF or CR, as a text view loads a file: bytes are kept as they are and a
// final line break does not start another line.
TextLines SplitLines(std::string_view text);

// Reads the whole file at path into lines. On failure returns a message naming the file and the
// system's reason, and leaves lines empty.
std::optional<std::string> LoadTextFile(const std::string& path, TextLines& lines);

}  // namespace ss
