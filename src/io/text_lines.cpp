// Text file loading.
#include "io/text_lines.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace ss {

TextLines SplitLines(std::string_view text) {
  TextLines lines;
  std::size_t start = 0;
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const char c = text[i];
    if (c == '\n' || c == '\r') {
      lines.emplace_back(text.substr(start, i - start));
      if (c == '\r' && i + 1 < n && text[i + 1] == '\n') ++i;
      ++i;
      start = i;
    } else {
      ++i;
    }
  }
  if (start < n) lines.emplace_back(text.substr(start));
  return lines;
}

std::optional<std::string> LoadTextFile(const std::string& path, TextLines& lines) {
  lines.clear();
  errno = 0;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!f) return "Unable to open file \"" + path + "\": " + std::strerror(errno);
  std::string data;
  char buffer[65536];
  for (;;) {
    const std::size_t got = std::fread(buffer, 1, sizeof buffer, f.get());
    data.append(buffer, got);
    if (got < sizeof buffer) break;
  }
  if (std::ferror(f.get())) {
    const int err = errno;
    return "Unable to read file \"" + path + "\": " + std::strerror(err ? err : EIO);
  }
  lines = SplitLines(data);
  return std::nullopt;
}

}  // namespace ss
