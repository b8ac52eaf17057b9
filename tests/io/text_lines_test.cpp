/*
 * Checks how text is cut into lines and how files are loaded as lines. LoadTextFile replaces the
 * caller's lines on success and empties them on failure, returning a message that names the path.
 * The kind of file and its size are checked too, using real files, a directory, a device and a
 * pipe.
 */
#include "io/text_lines.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "common/temp_dir.h"

namespace ss {
namespace {

TEST(TextLines, SplitsAtLfCrlfAndCr) {
  // A line end closes a line rather than separating two, so "a\n" is one line and "a\n\nb\n\n" is
  // four. In "a\r\r\nb" the first CR closes "a" and the CRLF after it closes one empty line. Bytes
  // that are zero or not valid UTF-8 pass through unchanged.
  struct Case {
    std::string text;
    TextLines lines;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\n", {"a"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\rb", {"a", "b"}},
      {"a\n\nb\n\n", {"a", "", "b", ""}},
      {"\n", {""}},
      {"a\r\r\nb", {"a", "", "b"}},
      {"a\n\rb\r", {"a", "", "b"}},
      {"a\rb\nc\r\nd", {"a", "b", "c", "d"}},
      {"\r\n\r", {"", ""}},
      {std::string("x\0y\n", 4), {std::string("x\0y", 3)}},
      {"\xe9t\xc3\xa9\n", {"\xe9t\xc3\xa9"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitLines(c.text), c.lines) << c.text;
}

TEST(TextLines, LoadsAFileAndReportsAMissingOne) {
  const testing::TempDir tmp;
  const std::string path = tmp.WriteBytes("text.txt", "one\r\ntwo");
  // The old entry shows that loading replaces the lines instead of adding to them.
  TextLines lines = {"old"};
  EXPECT_EQ(LoadTextFile(path, lines), std::nullopt);
  EXPECT_EQ(lines, (TextLines{"one", "two"}));
  std::filesystem::remove(path);

  lines = {"old"};
  const auto error = LoadTextFile(path, lines);
  ASSERT_TRUE(error.has_value());
  EXPECT_NE(error->find(path), std::string::npos);
  EXPECT_NE(error->find("No such file"), std::string::npos);
  EXPECT_TRUE(lines.empty());

  const auto dir_error = LoadTextFile(tmp.dir().string(), lines);
  ASSERT_TRUE(dir_error.has_value());
  EXPECT_NE(dir_error->find("directory"), std::string::npos) << *dir_error;
}

TEST(TextLines, RefusesDevicesPipesAndHugeFilesBeforeReading) {
  const testing::TempDir tmp;
  const std::string fifo = (tmp.dir() / "pipe.edi").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Ten digits and a line feed make 11 bytes, one more than the limit of 10 below and exactly the
  // limit of 11 in the last check.
  const std::string text = tmp.WriteBytes("text.edi", "0123456789\n");
  struct Case {
    std::string path;
    std::uintmax_t max_bytes;
    std::string reason;
  };
  const Case cases[] = {
      {"/dev/zero", kMaxInputBytes, "it is not a regular file"},  // endless
      {fifo, kMaxInputBytes, "it is not a regular file"},         // no writer: not waited on
      {text, 10, "it is larger than 10 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    TextLines lines = {"old"};
    EXPECT_EQ(LoadTextFile(c.path, lines, c.max_bytes).value_or(""),
              "Unable to read file \"" + c.path + "\": " + c.reason);
    EXPECT_TRUE(lines.empty());
  }
  TextLines lines;
  EXPECT_EQ(LoadTextFile(text, lines, 11), std::nullopt);  // the limit itself is allowed
}

}  // namespace
}  // namespace ss
