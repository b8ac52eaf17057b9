// Writing output files without ever leaving a half-written one or replacing what the user keeps.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/text_lines.h"

namespace ss {

// Writes lines (each followed by a line feed) to path through a temporary file in the same
// folder, then moves it into place. Without overwrite an existing file is refused; a path that is
// one of protected (the input files) is refused always. What is not a regular file is never
// replaced: a character device or FIFO (/dev/null, a pipe) is written into in place, with or
// without overwrite; a directory, symbolic link, block device or socket is refused. On failure
// returns a message and leaves no file behind (the temporary file is removed, path is untouched).
// Temporary names stay within the folder's file-name limit whatever path's length.
std::optional<std::string> WriteFileSafely(const std::string& path, const TextLines& lines,
                                           bool overwrite,
                                           const std::vector<std::string>& protected_paths = {});

// As above, with the protected paths asked for only when they may matter: without overwrite,
// only when something is at path already (a new file replaces nothing, so a batch writing new
// files never looks its inputs up).
std::optional<std::string> WriteFileSafely(
    const std::string& path, const TextLines& lines, bool overwrite,
    const std::function<std::vector<std::string>()>& protected_paths);

// Moves the finished file temp into place at path under the same rules as WriteFileSafely; temp
// is removed on failure.
std::optional<std::string> MoveIntoPlace(const std::string& temp, const std::string& path,
                                         bool overwrite,
                                         const std::vector<std::string>& protected_paths = {});

// Has write fill a temporary file beside path (its name ends like path's, so the extension is
// kept; write returns "" or its error), then moves it into place under the same rules as
// WriteFileSafely. On failure returns a message and leaves no file behind.
std::optional<std::string> WriteThroughTempFile(
    const std::string& path, const std::function<std::string(const std::string& temp)>& write,
    bool overwrite, const std::vector<std::string>& protected_paths = {});

// A new empty file beside path whose name ends with path's extension; in the system's temporary
// folder when path is a device or FIFO. Returns its name, or an empty string with the reason in
// error.
std::string TempFileBeside(const std::string& path, std::string& error);

// Writes data into the file at path, made if missing and emptied first: for a file the caller
// made for it (a temporary file of WriteThroughTempFile's). The system's reason on failure.
std::optional<std::string> WriteBytes(const std::string& path, std::string_view data);

// Whether two paths name the same existing file.
bool SameFile(const std::string& a, const std::string& b);

}  // namespace ss
