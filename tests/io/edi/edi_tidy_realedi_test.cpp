// "Tidy EDI" on the EDI files of public repositories, when they are present beside the project.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>

#include "common/edi_text.h"
#include "core/numconv.h"
#include "io/edi/edi_document.h"
#include "io/edi/edi_tidy.h"

namespace ss {
namespace {

namespace fs = std::filesystem;

using Row = testing::ReaderRow;
using testing::ReaderRows;

// Every regular file under the real-file folder, by path relative to it.
std::map<std::string, fs::path> RealFiles() {
  std::map<std::string, fs::path> files;
  const fs::path dir(STATICSHIFT_REALEDI_DIR);
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return files;
  for (const auto& e : fs::recursive_directory_iterator(dir, ec)) {
    if (e.is_regular_file()) files[fs::relative(e.path(), dir).generic_string()] = e.path();
  }
  return files;
}

// The rows of a file as the keyword reader gives them: those with a frequency, a rotation angle
// (0 without a rotation block) and all eight impedance values of the components it has, by
// decreasing frequency; variances 0 without their block, NaN/INF variances as the file's EMPTY
// value, a component the file lacks as EMPTY values.
std::vector<Row> KeywordRows(const TextLines& lines) {
  const EdiDocument f = ParseEdiDocument(lines);
  const char* names[14] = {"FREQ",    "ZROT", "ZXXR", "ZXXI",    "ZXX.VAR", "ZXYR", "ZXYI",
                           "ZXY.VAR", "ZYXR", "ZYXI", "ZYX.VAR", "ZYYR",    "ZYYI", "ZYY.VAR"};
  const EdiBlock* blocks[14];
  for (int k = 0; k < 14; ++k) blocks[k] = f.Find(names[k]);
  // A component whose every value is missing is missing from the sounding: its placeholders
  // stay and leave no row out.
  bool absent[14] = {};
  for (int k = 2; k < 14; ++k) {
    const int first = 2 + (k - 2) / 3 * 3;
    bool any = false;
    for (int p = first; p < first + 2; ++p) {
      for (std::size_t i = 0; blocks[p] != nullptr && i < blocks[p]->values.size(); ++i) {
        double v = 0;
        any = any ||
              ClassifyEdiValue(blocks[p]->values[i].text, f.empty, v) != EdiValueKind::kMissing;
      }
    }
    absent[k] = !any;
  }
  std::vector<Row> rows;
  for (std::size_t i = 0; i < blocks[0]->values.size(); ++i) {
    Row r{};
    bool complete = true;
    for (int k = 0; k < 14; ++k) {
      if (blocks[k] == nullptr) continue;
      const bool variance = k >= 2 && (k - 2) % 3 == 2;
      if (absent[k]) {
        r[k] = f.empty;
        continue;
      }
      double v = 0;
      const EdiValueKind kind = ClassifyEdiValue(blocks[k]->values[i].text, f.empty, v);
      EXPECT_NE(kind, EdiValueKind::kNotANumber) << names[k] << " " << blocks[k]->values[i].text;
      if (kind == EdiValueKind::kMissing && !variance) complete = false;
      // As the positional reader converts a word: to extended, then rounded to double (which
      // for about one word in a few thousand is a unit off the correctly rounded double).
      extended as_read = 0;
      if (StrToExtended(blocks[k]->values[i].text, as_read)) v = static_cast<double>(as_read);
      r[k] = kind == EdiValueKind::kMissing && variance &&
                     !StrToExtended(blocks[k]->values[i].text, as_read)
                 ? f.empty
                 : v;
    }
    if (complete) rows.push_back(r);
  }
  std::stable_sort(rows.begin(), rows.end(),
                   [](const Row& a, const Row& b) { return a[0] > b[0]; });
  return rows;
}

// The EDI files that are not tidied, and why.
const std::map<std::string, std::string> kRefused = {
    {"pycsamt/T2.000.edi", "Cannot tidy: block >FREQ holds 29 values, but NFREQ= says 39"},
};

TEST(EdiTidyRealFiles, ImpedanceFilesTidyAndCarryTheSameNumbers) {
  const auto files = RealFiles();
  if (files.empty()) GTEST_SKIP() << "no real EDI files at " << STATICSHIFT_REALEDI_DIR;
  int tidied = 0;
  for (const auto& [name, path] : files) {
    if (path.extension() != ".edi") continue;
    SCOPED_TRACE(name);
    TextLines lines;
    ASSERT_EQ(LoadTextFile(path.string(), lines), std::nullopt);
    TidiedEdi t;
    const auto error = TidyEdi(lines, t);
    if (const auto refused = kRefused.find(name); refused != kRefused.end()) {
      EXPECT_EQ(error.value_or("(tidied)"), refused->second);
      continue;
    }
    ASSERT_EQ(error, std::nullopt) << *error;
    std::string status;
    const std::vector<Row> got = ReaderRows(t.lines, status);
    EXPECT_EQ(status, "");
    if (!t.converted_from.empty()) continue;  // computed values: checked against other programs
    const std::vector<Row> expected = KeywordRows(lines);
    EXPECT_EQ(static_cast<int>(got.size()), t.rows);
    EXPECT_EQ(got, expected);
    for (std::size_t i = 1; i < got.size(); ++i) EXPECT_GE(got[i - 1][0], got[i][0]);
    ++tidied;
  }
  EXPECT_GE(tidied, 40);
}

TEST(EdiTidyRealFiles, NoFileMakesItStumble) {
  // Model files, TEM data and the notes too: each gives a message or a text that reads.
  const auto files = RealFiles();
  if (files.empty()) GTEST_SKIP() << "no real EDI files at " << STATICSHIFT_REALEDI_DIR;
  for (const auto& [name, path] : files) {
    SCOPED_TRACE(name);
    TextLines lines;
    ASSERT_EQ(LoadTextFile(path.string(), lines), std::nullopt);
    TidiedEdi t;
    if (const auto error = TidyEdi(lines, t)) {
      EXPECT_FALSE(error->empty());
      continue;
    }
    std::string status;
    ReaderRows(t.lines, status);
    EXPECT_EQ(status, "");
  }
}

}  // namespace
}  // namespace ss
