// The outputs of a run taken together: names that are one file, the folder made and removed again.
#include "cli/output_plan.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/temp_dir.h"

namespace ss {
namespace {

namespace fs = std::filesystem;

TEST(OutputPlan, TwoOutputsOfOneFileAreNamed) {
  testing::TempDir tmp;
  const std::string dir = tmp.dir().string();
  struct Case {
    const char* name;
    PlannedOutput first, second;
    std::string message;  // empty: both are taken
  };
  const Case cases[] = {
      {"two files", {dir + "/a.mod", "station A", "A"}, {dir + "/b.mod", "station B", "B"}, ""},
      {"two inputs, one file",
       {dir + "/A_1.mod", "station A/1", "A/1"},
       {dir + "/./A_1.mod", "station A_1", "A_1"},
       "station A/1 and station A_1 would both write " + dir + "/./A_1.mod; keep them apart"},
      {"one input twice",
       {dir + "/s.edi", "s.edi", "S"},
       {dir + "/s.edi", "./s.edi", "S"},
       "./s.edi is given twice"},
      {"an input's output and an option's",
       {dir + "/r.csv", "s.edi", "S"},
       {dir + "/sub/../r.csv", "--report", ""},
       "s.edi and --report would both write " + dir + "/sub/../r.csv; give each its own file"},
      {"standard output twice",
       {"-", "the model", ""},
       {"/dev/stdout", "--report", ""},
       "the model and --report would both write standard output; only one output can go there"},
      {"nothing written", {"", "-o", ""}, {"", "--plot", ""}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OutputNames names("keep them apart");
    EXPECT_EQ(names.ClaimAll({c.first, c.second}).value_or(""), c.message);
  }
}

// A folder made for a run that stops before it writes goes again, with the folders made above
// it; one the run writes into, or one that was there, stays.
TEST(OutputPlan, TheFolderGoesWithARunThatStops) {
  testing::TempDir tmp;
  const fs::path deep = tmp.dir() / "a" / "b" / "c";
  {
    OutputFolder folder;
    ASSERT_EQ(folder.Make(deep.string()), std::nullopt);
    EXPECT_TRUE(fs::is_directory(deep));
  }
  EXPECT_FALSE(fs::exists(tmp.dir() / "a"));
  {
    OutputFolder folder;
    ASSERT_EQ(folder.Make(deep.string()), std::nullopt);
    folder.Keep();
  }
  EXPECT_TRUE(fs::is_directory(deep));
  {
    OutputFolder folder;  // there already: nothing made, nothing removed
    ASSERT_EQ(folder.Make(deep.string()), std::nullopt);
  }
  EXPECT_TRUE(fs::is_directory(deep));
  testing::WriteFileBytes(tmp.dir() / "file", "x");
  OutputFolder below_a_file;
  EXPECT_NE(below_a_file.Make((tmp.dir() / "file" / "sub").string())
                .value_or("")
                .find("as output folder: Not a directory"),
            std::string::npos);
}

}  // namespace
}  // namespace ss
