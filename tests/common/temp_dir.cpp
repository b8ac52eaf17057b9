/*
 * Gives a test a private folder on disk and the helpers that fill it and read it back. The
 * constructor builds a cleaned-up name and has the system create the folder; the members then join
 * relative names to that path and pass the work to the free file functions. Those work on raw
 * bytes, with the line versions built on top, so no line-ending translation slips in.
 */
#include "common/temp_dir.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace ss::testing {

namespace fs = std::filesystem;

std::vector<std::string> Split(const std::string& line, char by) {
  // Starts with one empty cell, so an empty line yields one cell and "a," yields "a" and "".
  std::vector<std::string> cells(1);
  for (const char c : line) {
    if (c == by) {
      cells.emplace_back();
    } else {
      cells.back() += c;
    }
  }
  return cells;
}

TextLines Lines(const std::string& text) {
  TextLines lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

std::string ReadFileBytes(const fs::path& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  // When the file did not open, nothing is inserted and the string stays empty.
  s << f.rdbuf();
  return s.str();
}

TextLines ReadFileLines(const fs::path& path) {
  return Lines(ReadFileBytes(path));
}

void WriteFileBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failed open also ends here, since the stream is then already in a failed state. The failure
  // is recorded but the test carries on.
  if (!f) ADD_FAILURE() << "cannot write " << path;
}

void WriteFileLines(const fs::path& path, const TextLines& lines) {
  std::string bytes;
  for (const auto& l : lines) bytes += l + "\n";
  WriteFileBytes(path, bytes);
}

namespace {

// The running test's "<suite>.<test>", or label; only letters, digits, '.', '-' and '_'.
std::string FolderLabel(const std::string& label) {
  std::string name = label;
  if (name.empty()) {
    // Null when no test is running, hence the fallback name.
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    name = test ? std::string(test->test_suite_name()) + "." + test->name() : "test";
  }
  for (char& c : name) {
    // The cast matters because isalnum is undefined for negative char values. Replacing '/' keeps
    // the label a single path component: "A/B.C/0" becomes "A_B.C_0".
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_') c = '_';
  }
  return name.substr(0, 100);
}

}  // namespace

TempDir::TempDir(const std::string& label) {
  const std::string base = ::testing::TempDir();
  std::string name = (fs::path(base) / ("staticshift-" + FolderLabel(label) + "-XXXXXX")).string();
  // mkdtemp overwrites the X's in place, so it needs a writable, terminated copy; name keeps the
  // pattern for the error message.
  std::vector<char> buffer(name.begin(), name.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) {
    throw std::runtime_error("cannot make a temporary folder " + name + ": " +
                             std::strerror(errno));
  }
  dir_ = buffer.data();
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload reports a failed removal without throwing from the destructor.
  fs::remove_all(dir_, ec);
}

std::string TempDir::Path(const std::string& name) const {
  return (dir_ / name).string();
}

std::string TempDir::MakeDir(const std::string& name) const {
  fs::create_directories(dir_ / name);
  return Path(name);
}

std::string TempDir::Write(const std::string& name, const TextLines& lines) const {
  // For "a/b.txt" this makes a; for a plain name the parent is the folder itself, which already
  // exists.
  fs::create_directories((dir_ / name).parent_path());
  WriteFileLines(dir_ / name, lines);
  return Path(name);
}

std::string TempDir::WriteBytes(const std::string& name, const std::string& bytes) const {
  fs::create_directories((dir_ / name).parent_path());
  WriteFileBytes(dir_ / name, bytes);
  return Path(name);
}

TextLines TempDir::Read(const std::string& name) const {
  return ReadFileLines(dir_ / name);
}

std::string TempDir::ReadBytes(const std::string& name) const {
  return ReadFileBytes(dir_ / name);
}

}  // namespace ss::testing
