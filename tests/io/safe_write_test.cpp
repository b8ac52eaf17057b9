#include "io/safe_write.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/temp_dir.h"

namespace ss {
namespace {

namespace fs = std::filesystem;

using testing::ReadFileBytes;

class SafeWrite : public ::testing::Test {
 protected:
  // Files in the folder, temporary ones included.
  std::size_t Entries() {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), {}));
  }
  const testing::TempDir tmp_;
  const fs::path dir_ = tmp_.dir();
};

TEST_F(SafeWrite, WritesAndRefusesToReplaceWithoutForce) {
  const std::string path = (dir_ / "out.edi").string();
  EXPECT_EQ(WriteFileSafely(path, {"a", "b"}, false), std::nullopt);
  EXPECT_EQ(ReadFileBytes(path), "a\nb\n");
  const auto refused = WriteFileSafely(path, {"c"}, false);
  ASSERT_TRUE(refused.has_value());
  EXPECT_NE(refused->find("--force"), std::string::npos);
  EXPECT_EQ(ReadFileBytes(path), "a\nb\n");
  EXPECT_EQ(WriteFileSafely(path, {"c"}, true), std::nullopt);
  EXPECT_EQ(ReadFileBytes(path), "c\n");
  EXPECT_EQ(Entries(), 1u);  // no temporary file left
}

TEST_F(SafeWrite, NeverOverwritesAnInput) {
  const fs::path input = dir_ / "site.edi";
  testing::WriteFileBytes(input, "input\n");
  const std::string via_dots = (dir_ / "." / "site.edi").string();
  const auto refused = WriteFileSafely(via_dots, {"x"}, true, {input.string()});
  ASSERT_TRUE(refused.has_value());
  EXPECT_NE(refused->find("input"), std::string::npos);
  EXPECT_EQ(ReadFileBytes(input), "input\n");
  EXPECT_EQ(Entries(), 1u);
}

TEST_F(SafeWrite, AFailedWriteLeavesNoFile) {
  // The target is a folder: refused before anything is written.
  fs::create_directories(dir_ / "taken");
  EXPECT_TRUE(WriteFileSafely((dir_ / "taken").string(), {"x"}, true).has_value());
  // The folder does not exist: no temporary file can be made.
  EXPECT_TRUE(WriteFileSafely((dir_ / "missing" / "out.edi").string(), {"x"}, false).has_value());
  EXPECT_FALSE(fs::exists(dir_ / "missing"));
  // The move into place fails after the data was written: the temporary file goes too.
  std::string error;
  const std::string temp = TempFileBeside((dir_ / "x.png").string(), error);
  ASSERT_FALSE(temp.empty()) << error;
  EXPECT_EQ(fs::path(temp).extension(), ".png");
  EXPECT_EQ(fs::path(temp).parent_path(), dir_);
  EXPECT_TRUE(MoveIntoPlace(temp, (dir_ / "taken").string(), true).has_value());
  EXPECT_FALSE(fs::exists(temp));
  EXPECT_EQ(Entries(), 1u);  // just "taken"
}

}  // namespace
}  // namespace ss
