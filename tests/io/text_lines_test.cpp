#include "io/text_lines.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/temp_dir.h"

namespace ss {
namespace {

TEST(TextLines, SplitsAtLfCrlfAndCr) {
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
      {std::string("x\0y\n", 4), {std::string("x\0y", 3)}},
      {"\xe9t\xc3\xa9\n", {"\xe9t\xc3\xa9"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitLines(c.text), c.lines) << c.text;
}

TEST(TextLines, LoadsAFileAndReportsAMissingOne) {
  const testing::TempDir tmp;
  const std::string path = tmp.WriteBytes("text.txt", "one\r\ntwo");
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

}  // namespace
}  // namespace ss
