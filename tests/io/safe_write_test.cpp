#include "io/safe_write.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace ss {
namespace {

namespace fs = std::filesystem;

class SafeWrite : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) /
           ("safe_write_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Read(const fs::path& p) {
    std::ifstream f(p);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  // Files in the folder, temporary ones included.
  std::size_t Entries() {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), {}));
  }
  fs::path dir_;
};

TEST_F(SafeWrite, WritesAndRefusesToReplaceWithoutForce) {
  const std::string path = (dir_ / "out.edi").string();
  EXPECT_EQ(WriteFileSafely(path, {"a", "b"}, false), std::nullopt);
  EXPECT_EQ(Read(path), "a\nb\n");
  const auto refused = WriteFileSafely(path, {"c"}, false);
  ASSERT_TRUE(refused.has_value());
  EXPECT_NE(refused->find("--force"), std::string::npos);
  EXPECT_EQ(Read(path), "a\nb\n");
  EXPECT_EQ(WriteFileSafely(path, {"c"}, true), std::nullopt);
  EXPECT_EQ(Read(path), "c\n");
  EXPECT_EQ(Entries(), 1u);  // no temporary file left
}

TEST_F(SafeWrite, NeverOverwritesAnInput) {
  const fs::path input = dir_ / "site.edi";
  { std::ofstream(input) << "input\n"; }
  const std::string via_dots = (dir_ / "." / "site.edi").string();
  const auto refused = WriteFileSafely(via_dots, {"x"}, true, {input.string()});
  ASSERT_TRUE(refused.has_value());
  EXPECT_NE(refused->find("input"), std::string::npos);
  EXPECT_EQ(Read(input), "input\n");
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
