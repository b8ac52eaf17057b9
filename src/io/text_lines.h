// Loading a text file into the lines of a text view.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ss {

using TextLines = std::vector<std::string>;

// Splits text at LF, CRLF or CR, as a text view loads a file: bytes are kept as they are and a
// final line break does not start another line.
TextLines SplitLines(std::string_view text);

// The UTF-8 byte-order mark some editors write before a file's first line.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// line without a UTF-8 byte-order mark before it: what a reader looks at in a file's first line.
inline std::string_view WithoutByteOrderMark(std::string_view line) {
  return line.substr(0, kUtf8ByteOrderMark.size()) == kUtf8ByteOrderMark
             ? line.substr(kUtf8ByteOrderMark.size())
             : line;
}

// Line i of lines as a reader looks at it: the first without a byte-order mark.
inline std::string_view ReaderLine(const TextLines& lines, std::size_t i) {
  return i == 0 ? WithoutByteOrderMark(lines[0]) : std::string_view(lines[i]);
}

// The largest input file read: real EDI, model and TEMIX files are well under a megabyte.
inline constexpr std::uintmax_t kMaxInputBytes = 64u << 20;

// The largest file the window shows: a text view of more would freeze it. Real EDI files are
// under 100 KB.
inline constexpr std::uintmax_t kMaxViewBytes = 16u << 20;

// Reads the whole file at path into lines. What is not a regular file (a device, a FIFO, a
// folder) and a file larger than max_bytes are refused before reading; with text_only, so is a
// file that is not text (a NUL byte in its first 64 KB). On failure returns a message naming the
// file and the reason, and leaves lines empty; not_text_or_too_large (when given) then tells
// whether it was one of the last two reasons, for which a view keeps what it shows.
std::optional<std::string> LoadTextFile(const std::string& path, TextLines& lines,
                                        std::uintmax_t max_bytes = kMaxInputBytes,
                                        bool text_only = false,
                                        bool* not_text_or_too_large = nullptr);

}  // namespace ss
