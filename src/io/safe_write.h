// Writing output files without ever leaving a half-written one, a temporary one or replacing what
// the user keeps.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/text_lines.h"

namespace ss {

// Writes bytes to path: into an unnamed file in path's folder (O_TMPFILE), which gets its name
// only once it is whole, so that a program killed at any moment (kill -9 included) leaves no
// temporary file and no half-written one. A new file is linked into place, which never replaces
// anything. Without overwrite an existing file is refused; with it the old file is removed just
// before the new one is linked (a kill between the two leaves neither). A path that is one of
// protected (the input files) is refused always. What is not a regular file is never replaced:
// a character device or FIFO (/dev/null, a pipe) is written into in place, with or without
// overwrite; a directory, symbolic link, block device or socket is refused. On failure returns a
// message naming path, and path is as it was.
//
// On a file system without unnamed files (FAT, some network file systems) the bytes go through a
// hidden file ".NAME.XXXXXX" beside path, within the folder's file-name limit; a process killed
// while it is written leaves that file behind.
std::optional<std::string> WriteBytesSafely(const std::string& path, std::string_view bytes,
                                            bool overwrite,
                                            const std::vector<std::string>& protected_paths = {});

// As above, with the protected paths asked for only when they may matter: when something is at
// path already (a new file replaces nothing, so a batch writing new files never looks its inputs
// up).
std::optional<std::string> WriteBytesSafely(
    const std::string& path, std::string_view bytes, bool overwrite,
    const std::function<std::vector<std::string>()>& protected_paths);

// The same for lines, each followed by a line feed.
std::optional<std::string> WriteFileSafely(const std::string& path, const TextLines& lines,
                                           bool overwrite,
                                           const std::vector<std::string>& protected_paths = {});
std::optional<std::string> WriteFileSafely(
    const std::string& path, const TextLines& lines, bool overwrite,
    const std::function<std::vector<std::string>()>& protected_paths);

// Whether path could be written now as WriteBytesSafely writes it, without writing anything: the
// same refusals (an existing file without overwrite, an input, a directory, a symbolic link...),
// and a folder that is missing, is not a folder or cannot be written into, told as the write
// would tell it. A run checks its last outputs with it before it writes its first.
std::optional<std::string> CheckOutputPath(const std::string& path, bool overwrite,
                                           const std::vector<std::string>& protected_paths = {});

// Whether two paths name the same existing file.
bool SameFile(const std::string& a, const std::string& b);

}  // namespace ss
