// Safe output files: a temporary file in the target folder, then link (no overwrite) or rename.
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

// The longest file name the folder takes (255 on the common file systems).
std::size_t NameMax(const fs::path& folder) {
  const long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  return limit > 0 ? static_cast<std::size_t>(limit) : 255;
}

int MakeTemp(const std::string& path, std::string& temp, std::string& error) {
  const fs::path target(path);
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  const std::string name = target.filename().string();
  // ".<name>.XXXXXX<extension>": the extension stays at the end (the plot writer chooses its
  // format by it), and the name is shortened so that the whole stays within the folder's limit.
  std::string extension = target.extension().string();
  if (extension.size() > 16) extension.clear();
  constexpr std::size_t kRandom = 7;  // ".XXXXXX"
  const std::size_t room = NameMax(folder) - 1 - kRandom - extension.size();
  std::string stem = name.substr(0, std::min(name.size(), room));
  temp = (folder / ("." + stem + ".XXXXXX")).string() + extension;
  const int fd = ::mkstemps(temp.data(), static_cast<int>(extension.size()));
  if (fd < 0) {
    error = "cannot write in " + folder.string() + ": " + std::strerror(errno);
    return -1;
  }
  ::fchmod(fd, 0644);
  return fd;
}

// Writes all of data to fd; returns errno on failure, 0 on success.
int WriteAll(int fd, const char* p, std::size_t left) {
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

// Opens path with flags added to write-only and writes all of data; errno on failure, else 0.
int OpenAndWrite(const std::string& path, int flags, std::string_view data) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | flags, 0644);
  if (fd < 0) return errno;
  int err = WriteAll(fd, data.data(), data.size());
  if (::close(fd) != 0 && err == 0) err = errno;
  return err;
}

// Writes data into a character device or FIFO in place.
std::optional<std::string> WriteInPlace(const std::string& path, const std::string& data) {
  if (const int err = OpenAndWrite(path, 0, data); err != 0) {
    return CannotWrite(path, std::strerror(err));
  }
  return std::nullopt;
}

// Copies the finished file temp into a character device or FIFO, then removes temp.
std::optional<std::string> CopyInPlace(const std::string& temp, const std::string& path) {
  std::string data;
  {
    const int fd = ::open(temp.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      const std::string reason = std::strerror(errno);
      ::unlink(temp.c_str());
      return CannotWrite(path, reason);
    }
    char buffer[65536];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      data.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
  }
  ::unlink(temp.c_str());
  return WriteInPlace(path, data);
}

}  // namespace

std::optional<std::string> WriteBytes(const std::string& path, std::string_view data) {
  if (const int err = OpenAndWrite(path, O_CREAT | O_TRUNC, data); err != 0) {
    return std::string(std::strerror(err));
  }
  return std::nullopt;
}

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  return fs::equivalent(a, b, ec) && !ec;
}

std::string TempFileBeside(const std::string& path, std::string& error) {
  std::string temp;
  // Beside a device or FIFO (in /dev, say) no file is made: the system's temporary folder.
  std::string refusal;
  std::string at = path;
  if (TargetKind(path, refusal) == Target::kStream) {
    std::error_code ec;
    fs::path folder = fs::temp_directory_path(ec);
    if (ec) folder = "/tmp";
    at = (folder / fs::path(path).filename()).string();
  }
  const int fd = MakeTemp(at, temp, error);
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

// Writes data into an unnamed file in path's folder and links it into place, so that a program
// killed meanwhile leaves nothing behind.
Unnamed WriteUnnamed(const std::string& path, const std::string& data, bool is_new) {
  const fs::path target(path);
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) return {Unnamed::kUnsupported};
    return {Unnamed::kFailed, CannotWrite(path, std::strerror(errno))};
  }
  auto fail = [&](int err) {
    ::close(fd);
    return Unnamed{Unnamed::kFailed, CannotWrite(path, std::strerror(err))};
  };
  if (const int err = WriteAll(fd, data.data(), data.size()); err != 0) return fail(err);
  if (is_new) {
    // link() never replaces: a file that appeared meanwhile is kept.
    if (!LinkUnnamed(fd, path)) {
      const int err = errno;
      ::close(fd);
      if (err == EEXIST) return {Unnamed::kExists};
      if (err == EXDEV || err == ENOENT || err == EPERM) return {Unnamed::kUnsupported};
      return {Unnamed::kFailed, CannotWrite(path, std::strerror(err))};
    }
  } else {
    // Replacing: a name beside it for the moment of the rename.
    std::string temp;
    for (int attempt = 0;; ++attempt) {
      std::string unused;
      temp = TempFileBeside(path, unused);  // reserves a fresh name...
      if (temp.empty()) return fail(errno != 0 ? errno : EIO);
      ::unlink(temp.c_str());  // ...which the unnamed file takes
      if (LinkUnnamed(fd, temp)) break;
      if (errno != EEXIST || attempt > 8) {
        const int err = errno;
        ::close(fd);
        if (err == ENOENT || err == EPERM) return {Unnamed::kUnsupported};
        return {Unnamed::kFailed, CannotWrite(path, std::strerror(err))};
      }
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
      const int err = errno;
      ::unlink(temp.c_str());
      return fail(err);
    }
  }
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(path.c_str());
    return {Unnamed::kFailed, CannotWrite(path, std::strerror(err))};
  }
  return {Unnamed::kWritten};
}

}  // namespace

std::optional<std::string> MoveIntoPlace(const std::string& temp, const std::string& path,
                                         bool overwrite,
                                         const std::vector<std::string>& protected_paths) {
  Target kind = Target::kNone;
  if (auto error = CheckTarget(path, overwrite, protected_paths, kind)) {
    ::unlink(temp.c_str());
    return error;
  }
  if (kind == Target::kStream) return CopyInPlace(temp, path);
  return Place(temp, path, overwrite);
}

std::optional<std::string> WriteFileSafely(const std::string& path, const TextLines& lines,
                                           bool overwrite,
                                           const std::vector<std::string>& protected_paths) {
  return WriteFileSafely(path, lines, overwrite, [&] { return protected_paths; });
}

std::optional<std::string> WriteFileSafely(
    const std::string& path, const TextLines& lines, bool overwrite,
    const std::function<std::vector<std::string>()>& protected_paths) {
  std::string data;
  std::size_t size = 0;
  for (const auto& l : lines) size += l.size() + 1;
  data.reserve(size);
  for (const auto& l : lines) {
    data += l;
    data += '\n';
  }
  // Without overwrite the link that names the new file is itself the check that nothing is
  // there (it never replaces), so the usual case, a new file, takes no look at the path first.
  // Whatever is there (a file, an input, a link, a device) is looked at below as with overwrite,
  // and so is the path when the new file could not be made: a device or a FIFO needs no file
  // beside it, and an existing file is told as such.
  std::optional<std::string> new_file_failed;
  bool unnamed_files = true;  // the folder's file system has them, as far as is known
  if (!overwrite) {
    const Unnamed written = WriteUnnamed(path, data, /*is_new=*/true);
    if (written.kind == Unnamed::kWritten) return std::nullopt;
    if (written.kind == Unnamed::kFailed) new_file_failed = written.error;
    if (written.kind == Unnamed::kUnsupported) unnamed_files = false;
  }
  Target kind = Target::kNone;
  if (auto error = CheckTarget(path, overwrite, protected_paths(), kind)) return error;
  if (kind == Target::kStream) return WriteInPlace(path, data);
  if (new_file_failed && kind == Target::kNone) return new_file_failed;  // nothing there after all
  const Unnamed written = unnamed_files ? WriteUnnamed(path, data, kind == Target::kNone)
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

  std::string temp, error;
  const int fd = MakeTemp(path, temp, error);
  if (fd < 0) return error;
  if (const int err = WriteAll(fd, data.data(), data.size()); err != 0) {
    ::close(fd);
    ::unlink(temp.c_str());
    return CannotWrite(path, std::strerror(err));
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
