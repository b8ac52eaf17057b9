// Text file loading.
#include "io/text_lines.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace ss {

namespace {

// A file descriptor closed when it goes out of scope.
struct OpenFile {
  explicit OpenFile(int descriptor) : fd(descriptor) {}
  int fd;
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

TextLines SplitLines(std::string_view text) {
  TextLines lines;
  // Room for every line, so that the strings are never moved: one per LF, and one more for a last
  // line without one (lines that end in a lone CR only make the vector grow).
  lines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  const char* p = text.data();
  const char* const end = p + text.size();
  const char* lf = nullptr;  // the next LF at or after p, or end: searched for again only past it
  while (p < end) {
    // The next LF, then any CR before it: both searches run over many bytes at once, and each
    // byte is searched once (a text of lone CRs does not search for an LF again at every line).
    if (lf == nullptr || lf < p) {
      lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
      if (lf == nullptr) lf = end;
    }
    const char* stop = lf;
    const auto* cr =
        static_cast<const char*>(std::memchr(p, '\r', static_cast<std::size_t>(stop - p)));
    if (cr) stop = cr;
    if (stop == end) {
      lines.emplace_back(p, end);
      break;
    }
    lines.emplace_back(p, stop);
    // CR LF ends one line; a CR alone or an LF alone ends one too.
    p = stop + ((*stop == '\r' && stop + 1 < end && stop[1] == '\n') ? 2 : 1);
  }
  return lines;
}

std::optional<std::string> LoadTextFile(const std::string& path, TextLines& lines,
                                        std::uintmax_t max_bytes, bool text_only,
                                        bool* not_text_or_too_large) {
  lines.clear();
  if (not_text_or_too_large) *not_text_or_too_large = false;
  errno = 0;
  // Opened without blocking, so that a FIFO without a writer is refused rather than waited on
  // (the flag makes no difference to reading a regular file).
  const OpenFile file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
  const int fd = file.fd;
  if (fd < 0) return "Unable to open file \"" + path + "\": " + std::strerror(errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0) return "Unable to read file \"" + path + "\": " + std::strerror(errno);
  if (!S_ISREG(st.st_mode)) {
    return "Unable to read file \"" + path +
           "\": " + (S_ISDIR(st.st_mode) ? "it is a directory" : "it is not a regular file");
  }
  const auto too_large = [&] {
    if (not_text_or_too_large) *not_text_or_too_large = true;
    const bool megabytes = max_bytes >= (1u << 20) && max_bytes % (1u << 20) == 0;
    return "Unable to read file \"" + path + "\": it is larger than " +
           (megabytes ? std::to_string(max_bytes >> 20) + " MB"
                      : std::to_string(max_bytes) + " bytes");
  };
  if (static_cast<std::uintmax_t>(st.st_size) > max_bytes) return too_large();
  // One byte more than the file holds, so that one read takes it all and comes back short; a
  // file that grew meanwhile is read on, up to the limit.
  std::string data(static_cast<std::size_t>(st.st_size) + 1, '\0');
  std::size_t used = 0;
  for (;;) {
    if (used == data.size()) {
      if (used > max_bytes) return too_large();
      data.resize(static_cast<std::size_t>(
          std::min<std::uintmax_t>(std::max<std::uintmax_t>(2 * used, 4096), max_bytes + 1)));
    }
    const ssize_t got = ::read(fd, data.data() + used, data.size() - used);
    if (got < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      return "Unable to read file \"" + path + "\": " + std::strerror(err ? err : EIO);
    }
    if (got == 0) break;
    used += static_cast<std::size_t>(got);
    // A regular file read short of what was asked is read to its end.
    if (used < data.size()) break;
  }
  if (used > max_bytes) return too_large();
  data.resize(used);
  constexpr std::size_t kTextCheckBytes = std::size_t{64} * 1024;
  const std::string_view checked(data.data(), std::min(data.size(), kTextCheckBytes));
  if (text_only && checked.find('\0') != std::string_view::npos) {
    if (not_text_or_too_large) *not_text_or_too_large = true;
    return "Unable to read file \"" + path +
           "\": it is not a text file (a NUL byte in its first 64 KB)";
  }
  lines = SplitLines(data);
  return std::nullopt;
}

}  // namespace ss
