// A folder of its own for every test's files, removed with all it holds when the test is done,
// and whole files read and written as bytes or lines.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "io/text_lines.h"

namespace ss::testing {

// The lines of a text, split at line feeds; a CR stays part of its line, so that a CR written
// where none belongs shows in a comparison. A final line feed ends the last line.
TextLines Lines(const std::string& text);

// The cells of a line parted by one character ("a,,b" gives "a", "", "b").
std::vector<std::string> Split(const std::string& line, char by);

// A whole file; a file that cannot be opened reads as nothing.
std::string ReadFileBytes(const std::filesystem::path& path);
TextLines ReadFileLines(const std::filesystem::path& path);

// Replaces the file with bytes, or with lines each ended by a line feed.
void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes);
void WriteFileLines(const std::filesystem::path& path, const TextLines& lines);

// A new empty folder under ::testing::TempDir(), named after the running test
// ("staticshift-<suite>.<test>-XXXXXX", or label in place of the test's name outside a test) and
// made unique by a random suffix, so that test programs run side by side never share a file.
// The folder and everything in it go when the object does.
class TempDir {
 public:
  explicit TempDir(const std::string& label = "");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& dir() const { return dir_; }
  // The path of name (which may hold subfolders) in the folder; nothing is made.
  std::string Path(const std::string& name) const;
  // Makes the subfolder name, with the folders above it; returns its path.
  std::string MakeDir(const std::string& name) const;
  // Write the file name (making the subfolders it needs) and return its path.
  std::string Write(const std::string& name, const TextLines& lines) const;
  std::string WriteBytes(const std::string& name, const std::string& bytes) const;
  TextLines Read(const std::string& name) const;
  std::string ReadBytes(const std::string& name) const;

 private:
  std::filesystem::path dir_;
};

}  // namespace ss::testing
