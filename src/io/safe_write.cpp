// Safe output files: the bytes in an unnamed file in the target's folder, linked into place when
// whole; a hidden temporary file only where the file system has no unnamed files.
#include "io/safe_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

// What an output path names now.
enum class Target { kNone, kRegular, kStream, kOther };

// A regular file is replaced, a character device or FIFO (/dev/null, a pipe) is written into in
// place, anything else (a directory, a symbolic link, a block device, a socket) is refused.
Target TargetKind(const std::string& path, std::string& refusal) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return Target::kNone;
  if (S_ISREG(st.st_mode)) return Target::kRegular;
  if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) return Target::kStream;
  const char* what = S_ISDIR(st.st_mode)   ? " is a directory"
                     : S_ISLNK(st.st_mode) ? " is a symbolic link; name the file it points to"
                     : S_ISBLK(st.st_mode) ? " is a block device"
                                           : " is not a regular file";
  refusal = path + what;
  return Target::kOther;
}

std::optional<std::string> CheckTarget(const std::string& path, bool overwrite,
                                       const std::vector<std::string>& protected_paths,
                                       Target& kind) {
  std::string refusal;
  kind = TargetKind(path, refusal);
  // Only what exists can be an input (a batch writes mostly new files: no more to ask then).
  if (kind != Target::kNone) {
    for (const auto& input : protected_paths) {
      if (SameFile(path, input)) return "refusing to overwrite the input file " + input;
    }
  }
  if (kind == Target::kOther) return refusal;
  if (kind == Target::kRegular && !overwrite) return path + " exists (use --force to replace it)";
  return std::nullopt;
}

fs::path FolderOf(const std::string& path) {
  const fs::path target(path);
  return target.has_parent_path() ? target.parent_path() : fs::path(".");
}

// Writes all of data to fd; returns errno on failure, 0 on success.
int WriteAll(int fd, std::string_view data) {
  const char* p = data.data();
  std::size_t left = data.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return 0;
}

// Writes data into a character device or FIFO in place.
std::optional<std::string> WriteInPlace(const std::string& path, std::string_view data) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  int err = fd < 0 ? errno : WriteAll(fd, data);
  if (fd >= 0 && ::close(fd) != 0 && err == 0) err = errno;
  if (err != 0) return CannotWrite(path, std::strerror(err));
  return std::nullopt;
}

// Gives the unnamed file fd the name path; false (errno set) when it cannot.
bool LinkUnnamed(int fd, const std::string& path) {
  if (::linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0) return true;
  if (errno != ENOENT && errno != EPERM) return false;
  // Without the capability AT_EMPTY_PATH asks for, through /proc.
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// What writing through an unnamed file came to.
struct Unnamed {
  enum Kind {
    kWritten,      // the file is in place
    kExists,       // something is at path (only when it was to be new): nothing written
    kUnsupported,  // the file system has no unnamed files: the caller takes a named one
    kFailed,       // error says why; nothing written
  } kind;
  std::string error = {};
};

// Writes data into an unnamed file in path's folder and links it into place. A new file is
// linked, which never replaces; an existing one (is_new false) is removed only once the data is
// written, just before the link, so that no other name is ever made.
Unnamed WriteUnnamed(const std::string& path, std::string_view data, bool is_new) {
  const int fd = ::open(FolderOf(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) return {Unnamed::kUnsupported};
    return {Unnamed::kFailed, CannotWrite(path, std::strerror(errno))};
  }
  auto fail = [&](int err) {
    ::close(fd);
    return Unnamed{Unnamed::kFailed, CannotWrite(path, std::strerror(err))};
  };
  if (const int err = WriteAll(fd, data); err != 0) return fail(err);
  if (!is_new && ::unlink(path.c_str()) != 0 && errno != ENOENT) return fail(errno);
  if (!LinkUnnamed(fd, path)) {
    const int err = errno;
    if (err == EEXIST && is_new) {
      ::close(fd);
      return {Unnamed::kExists};  // a file that appeared meanwhile is kept
    }
    if (err == EXDEV || err == ENOENT || err == EPERM) {
      ::close(fd);
      return {Unnamed::kUnsupported};
    }
    return fail(err);
  }
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(path.c_str());
    return {Unnamed::kFailed, CannotWrite(path, std::strerror(err))};
  }
  return {Unnamed::kWritten};
}

// The longest file name the folder takes (255 on the common file systems).
std::size_t NameMax(const fs::path& folder) {
  const long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  return limit > 0 ? static_cast<std::size_t>(limit) : 255;
}

// For a file system without unnamed files: data written into a new hidden file ".<name>.XXXXXX"
// beside path (shortened to stay within the folder's limit), then moved into place: linked
// (which never replaces) or, with overwrite or without hard links, renamed.
std::optional<std::string> WriteThroughNamedFile(const std::string& path, std::string_view data,
                                                 bool overwrite) {
  const fs::path folder = FolderOf(path);
  const std::string name = fs::path(path).filename().string();
  constexpr std::size_t kRandom = 7;  // ".XXXXXX"
  const std::size_t room = NameMax(folder) - 1 - kRandom;
  std::string temp =
      (folder / ("." + name.substr(0, std::min(name.size(), room)) + ".XXXXXX")).string();
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return CannotWrite(path, std::strerror(errno));
  ::fchmod(fd, 0644);
  int err = WriteAll(fd, data);
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err != 0) {
    ::unlink(temp.c_str());
    return CannotWrite(path, std::strerror(err));
  }
  if (overwrite) {
    if (::rename(temp.c_str(), path.c_str()) != 0) {
      const std::string reason = std::strerror(errno);
      ::unlink(temp.c_str());
      return CannotWrite(path, reason);
    }
    return std::nullopt;
  }
  if (::link(temp.c_str(), path.c_str()) == 0) {
    ::unlink(temp.c_str());
    return std::nullopt;
  }
  err = errno;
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

std::string Joined(const TextLines& lines) {
  std::string data;
  std::size_t size = 0;
  for (const auto& l : lines) size += l.size() + 1;
  data.reserve(size);
  for (const auto& l : lines) {
    data += l;
    data += '\n';
  }
  return data;
}

}  // namespace

std::optional<std::string> CheckOutputPath(const std::string& path, bool overwrite,
                                           const std::vector<std::string>& protected_paths) {
  Target kind = Target::kNone;
  if (auto error = CheckTarget(path, overwrite, protected_paths, kind)) return error;
  if (kind == Target::kStream) return std::nullopt;  // written into in place
  // A new file, or one replaced, is made in its folder.
  const fs::path folder = FolderOf(path);
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) return CannotWrite(path, std::strerror(errno));
  if (!S_ISDIR(st.st_mode)) return CannotWrite(path, std::strerror(ENOTDIR));
  if (::access(folder.c_str(), W_OK | X_OK) != 0) return CannotWrite(path, std::strerror(errno));
  return std::nullopt;
}

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  return fs::equivalent(a, b, ec) && !ec;
}

std::optional<std::string> WriteBytesSafely(const std::string& path, std::string_view bytes,
                                            bool overwrite,
                                            const std::vector<std::string>& protected_paths) {
  return WriteBytesSafely(path, bytes, overwrite, [&] { return protected_paths; });
}

std::optional<std::string> WriteBytesSafely(
    const std::string& path, std::string_view bytes, bool overwrite,
    const std::function<std::vector<std::string>()>& protected_paths) {
  // Without overwrite the link that names the new file is itself the check that nothing is
  // there (it never replaces), so the usual case, a new file, takes no look at the path first.
  // Whatever is there (a file, an input, a link, a device) is looked at below as with overwrite,
  // and so is the path when the new file could not be made: a device or a FIFO needs no file
  // beside it, and an existing file is told as such.
  std::optional<std::string> new_file_failed;
  bool unnamed_files = true;  // the folder's file system has them, as far as is known
  if (!overwrite) {
    const Unnamed written = WriteUnnamed(path, bytes, /*is_new=*/true);
    if (written.kind == Unnamed::kWritten) return std::nullopt;
    if (written.kind == Unnamed::kFailed) new_file_failed = written.error;
    if (written.kind == Unnamed::kUnsupported) unnamed_files = false;
  }
  Target kind = Target::kNone;
  if (auto error = CheckTarget(path, overwrite, protected_paths(), kind)) return error;
  if (kind == Target::kStream) return WriteInPlace(path, bytes);
  if (new_file_failed && kind == Target::kNone) return new_file_failed;  // nothing there after all
  const Unnamed written = unnamed_files ? WriteUnnamed(path, bytes, kind == Target::kNone)
                                        : Unnamed{Unnamed::kUnsupported};
  switch (written.kind) {
    case Unnamed::kWritten:
      return std::nullopt;
    case Unnamed::kExists:
      return path + " exists (use --force to replace it)";
    case Unnamed::kFailed:
      return written.error;
    case Unnamed::kUnsupported:
      break;
  }
  return WriteThroughNamedFile(path, bytes, overwrite);
}

std::optional<std::string> WriteFileSafely(const std::string& path, const TextLines& lines,
                                           bool overwrite,
                                           const std::vector<std::string>& protected_paths) {
  return WriteBytesSafely(path, Joined(lines), overwrite, [&] { return protected_paths; });
}

std::optional<std::string> WriteFileSafely(
    const std::string& path, const TextLines& lines, bool overwrite,
    const std::function<std::vector<std::string>()>& protected_paths) {
  return WriteBytesSafely(path, Joined(lines), overwrite, protected_paths);
}

}  // namespace ss
