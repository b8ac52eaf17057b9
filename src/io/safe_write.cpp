// Safe output files: a temporary file in the target folder, then link (no overwrite) or rename.
#include "io/safe_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace ss {

namespace fs = std::filesystem;

namespace {

std::string CannotWrite(const std::string& path, const std::string& reason) {
  std::string message = "cannot write ";
  message.append(path).append(": ").append(reason);
  return message;
}

std::optional<std::string> CheckTarget(const std::string& path, bool overwrite,
                                       const std::vector<std::string>& protected_paths) {
  for (const auto& input : protected_paths) {
    if (SameFile(path, input)) return "refusing to overwrite the input file " + input;
  }
  std::error_code ec;
  if (fs::is_directory(path, ec)) return path + " is a directory";
  if (!overwrite && fs::exists(fs::symlink_status(path, ec))) {
    return path + " exists (use --force to replace it)";
  }
  return std::nullopt;
}

int MakeTemp(const std::string& path, std::string& temp, std::string& error) {
  const fs::path target(path);
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  const std::string name = target.filename().string();
  const std::string suffix = "." + name;  // keeps the extension at the end of the name
  temp = (folder / ("." + name + ".XXXXXX")).string() + suffix;
  const int fd = ::mkstemps(temp.data(), static_cast<int>(suffix.size()));
  if (fd < 0) {
    error = "cannot write in " + folder.string() + ": " + std::strerror(errno);
    return -1;
  }
  ::fchmod(fd, 0644);
  return fd;
}

}  // namespace

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  return fs::equivalent(a, b, ec) && !ec;
}

std::string TempFileBeside(const std::string& path, std::string& error) {
  std::string temp;
  const int fd = MakeTemp(path, temp, error);
  if (fd < 0) return {};
  ::close(fd);
  return temp;
}

namespace {

// Moves temp into place once the target was checked; temp is removed on failure.
std::optional<std::string> Place(const std::string& temp, const std::string& path, bool overwrite) {
  if (overwrite) {
    if (::rename(temp.c_str(), path.c_str()) != 0) {
      const std::string reason = std::strerror(errno);
      ::unlink(temp.c_str());
      return CannotWrite(path, reason);
    }
    return std::nullopt;
  }
  // link() never replaces an existing file, even one that appeared meanwhile.
  if (::link(temp.c_str(), path.c_str()) == 0) {
    ::unlink(temp.c_str());
    return std::nullopt;
  }
  const int err = errno;
  if (err == EEXIST) {
    ::unlink(temp.c_str());
    return path + " exists (use --force to replace it)";
  }
  // A file system without hard links: check once more, then move the file into place.
  std::error_code ec;
  const bool no_links = err == EPERM || err == EOPNOTSUPP || err == EXDEV || err == EMLINK;
  if (!no_links || fs::exists(fs::symlink_status(path, ec)) ||
      ::rename(temp.c_str(), path.c_str()) != 0) {
    const std::string reason =
        no_links ? std::string("it exists or cannot be created") : std::string(std::strerror(err));
    ::unlink(temp.c_str());
    return CannotWrite(path, reason);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> MoveIntoPlace(const std::string& temp, const std::string& path,
                                         bool overwrite,
                                         const std::vector<std::string>& protected_paths) {
  if (auto error = CheckTarget(path, overwrite, protected_paths)) {
    ::unlink(temp.c_str());
    return error;
  }
  return Place(temp, path, overwrite);
}

std::optional<std::string> WriteFileSafely(const std::string& path, const TextLines& lines,
                                           bool overwrite,
                                           const std::vector<std::string>& protected_paths) {
  if (auto error = CheckTarget(path, overwrite, protected_paths)) return error;
  std::string temp, error;
  const int fd = MakeTemp(path, temp, error);
  if (fd < 0) return error;

  std::string data;
  std::size_t size = 0;
  for (const auto& l : lines) size += l.size() + 1;
  data.reserve(size);
  for (const auto& l : lines) {
    data += l;
    data += '\n';
  }
  const char* p = data.data();
  std::size_t left = data.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      const std::string reason = std::strerror(errno);
      ::close(fd);
      ::unlink(temp.c_str());
      return CannotWrite(path, reason);
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) {
    const std::string reason = std::strerror(errno);
    ::unlink(temp.c_str());
    return CannotWrite(path, reason);
  }
  return Place(temp, path, overwrite);
}

std::optional<std::string> WriteThroughTempFile(
    const std::string& path, const std::function<std::string(const std::string& temp)>& write,
    bool overwrite, const std::vector<std::string>& protected_paths) {
  std::string error;
  const std::string temp = TempFileBeside(path, error);
  if (temp.empty()) return error;
  error = write(temp);
  if (!error.empty()) {
    ::unlink(temp.c_str());
    return error;
  }
  return MoveIntoPlace(temp, path, overwrite, protected_paths);
}

}  // namespace ss
