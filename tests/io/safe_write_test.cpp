#include "io/safe_write.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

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

TEST_F(SafeWrite, AsksForTheInputsOnlyWhenSomethingIsThere) {
  const fs::path input = dir_ / "site.edi";
  int asked = 0;
  auto inputs = [&] {
    ++asked;
    return std::vector<std::string>{input.string()};
  };
  EXPECT_EQ(WriteFileSafely((dir_ / "new.edi").string(), {"x"}, false, inputs), std::nullopt);
  EXPECT_EQ(asked, 0);
  testing::WriteFileBytes(input, "input\n");
  for (bool overwrite : {false, true}) {
    EXPECT_EQ(WriteFileSafely(input.string(), {"x"}, overwrite, inputs).value_or(""),
              "refusing to overwrite the input file " + input.string());
  }
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(ReadFileBytes(input), "input\n");
  // A dangling link is something too: refused, never followed.
  const std::string link = (dir_ / "dangling.edi").string();
  fs::create_symlink(dir_ / "nowhere.edi", link);
  EXPECT_EQ(WriteFileSafely(link, {"x"}, false).value_or(""),
            link + " is a symbolic link; name the file it points to");
  EXPECT_FALSE(fs::exists(dir_ / "nowhere.edi"));
  EXPECT_EQ(Entries(), 3u);  // new.edi, site.edi, the link: no temporary file left
}

// A user who may not make files in the target's folder: a device there is still written into,
// and an existing file is still told as existing. Root's rights are dropped in a child process.
TEST_F(SafeWrite, WithoutTheRightToMakeFilesBesideThePath) {
  fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
  const std::string kept = tmp_.Write("kept.edi", {"kept"});
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
    int failed = 0;
    failed |= WriteFileSafely("/dev/null", {"x"}, false).has_value() ? 4 : 0;
    failed |= WriteFileSafely(kept, {"new"}, false).value_or("") !=
                      kept + " exists (use --force to replace it)"
                  ? 8
                  : 0;
    ::_exit(failed);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "4: /dev/null refused, 8: not told as existing";
  EXPECT_EQ(ReadFileBytes(kept), "kept\n");
}

TEST_F(SafeWrite, AFailedWriteLeavesNoFile) {
  // The target is a folder: refused before anything is written.
  fs::create_directories(dir_ / "taken");
  EXPECT_TRUE(WriteFileSafely((dir_ / "taken").string(), {"x"}, true).has_value());
  // The folder does not exist: no file can be made in it, and the message names the file.
  const std::string missing = (dir_ / "missing" / "out.png").string();
  EXPECT_EQ(WriteBytesSafely(missing, "x", false).value_or(""),
            "cannot write " + missing + ": No such file or directory");
  EXPECT_FALSE(fs::exists(dir_ / "missing"));
  EXPECT_EQ(Entries(), 1u);  // just "taken"
}

// Pictures are bytes: every byte as given (NUL and line ends included), a new file or one that
// replaces an older one, and no other file beside it at any time but the old one.
TEST_F(SafeWrite, BytesAreWrittenAsTheyAre) {
  std::string bytes = std::string("\x89PNG\r\n\x1a\n\0\0", 10);
  for (int i = 0; i < 70000; ++i) bytes += static_cast<char>(i * 131 % 256);
  const std::string path = (dir_ / "plot.png").string();
  EXPECT_EQ(WriteBytesSafely(path, bytes, false), std::nullopt);
  EXPECT_EQ(ReadFileBytes(path), bytes);
  EXPECT_EQ(WriteBytesSafely(path, "new", false).value_or(""),
            path + " exists (use --force to replace it)");
  const auto inode = [&path] {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_ino;
  };
  const auto old_inode = inode();
  EXPECT_EQ(WriteBytesSafely(path, "new", true), std::nullopt);
  EXPECT_EQ(ReadFileBytes(path), "new");
  EXPECT_NE(inode(), old_inode);  // a new file linked into place, never the old one rewritten
  EXPECT_EQ(WriteBytesSafely(path, "", true), std::nullopt);
  EXPECT_EQ(ReadFileBytes(path), "");
  EXPECT_EQ(Entries(), 1u);
}

TEST_F(SafeWrite, WhatIsNotARegularFileIsNeverReplaced) {
  // A character device is written into in place, with or without overwrite.
  for (bool overwrite : {false, true}) {
    EXPECT_EQ(WriteFileSafely("/dev/null", {"x"}, overwrite), std::nullopt);
    EXPECT_EQ(WriteBytesSafely("/dev/null", "plot", overwrite), std::nullopt);
    struct stat st {};
    ASSERT_EQ(::stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
  }
  // A full device reports its error.
  const auto full = WriteFileSafely("/dev/full", {"x"}, true);
  ASSERT_TRUE(full.has_value());
  EXPECT_EQ(*full, "cannot write /dev/full: No space left on device");

  // A FIFO: its reader gets the text.
  const std::string fifo = (dir_ / "pipe.edi").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string got;
  std::thread reader([&] { got = ReadFileBytes(fifo); });
  EXPECT_EQ(WriteFileSafely(fifo, {"a", "b"}, true), std::nullopt);
  reader.join();
  EXPECT_EQ(got, "a\nb\n");

  // A symbolic link and a directory are refused and stay as they are.
  const std::string target = tmp_.Write("target.edi", {"kept"});
  const std::string link = (dir_ / "link.edi").string();
  fs::create_symlink(target, link);
  for (bool overwrite : {false, true}) {
    EXPECT_EQ(WriteFileSafely(link, {"new"}, overwrite).value_or(""),
              link + " is a symbolic link; name the file it points to");
    EXPECT_EQ(WriteFileSafely(dir_.string(), {"new"}, overwrite).value_or(""),
              dir_.string() + " is a directory");
  }
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadFileBytes(target), "kept\n");
}

TEST_F(SafeWrite, LongNamesAreWrittenAndReplaced) {
  for (std::size_t length : {130u, 200u, 251u, 255u}) {
    SCOPED_TRACE(length);
    const std::string name = std::string(length - 4, 'n') + ".edi";
    const std::string path = (dir_ / name).string();
    EXPECT_EQ(WriteFileSafely(path, {"a"}, false), std::nullopt);
    EXPECT_EQ(WriteFileSafely(path, {"b"}, true), std::nullopt);
    EXPECT_EQ(ReadFileBytes(path), "b\n");
    EXPECT_EQ(Entries(), 1u);
    fs::remove(path);
  }
}

}  // namespace
}  // namespace ss
