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
#include "io/edi/edi_reader.h"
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
      r[k] =
          kind == EdiValueKind::kMissing && variance && !StrToDouble(blocks[k]->values[i].text, v)
              ? f.empty
              : v;
    }
    if (complete) rows.push_back(r);
  }
  std::stable_sort(rows.begin(), rows.end(),
                   [](const Row& a, const Row& b) { return a[0] > b[0]; });
  return rows;
}

// The document takes the values the positional reader converted before it; it must read exactly
// what it reads alone, whatever the reader made of the text (all of it, part of it before
// failing, words joined across lines).
void ExpectSameDocumentWithTheReadersWords(const TextLines& lines) {
  EdiScratch scratch;
  (void)ReadEdiImpedances(lines, scratch);
  const auto shared = std::make_shared<const TextLines>(lines);
  const EdiDocument alone = ParseEdiDocument(shared);
  const EdiDocument helped = ParseEdiDocument(shared, &scratch.words);
  ASSERT_EQ(alone.blocks.size(), helped.blocks.size());
  for (std::size_t b = 0; b < alone.blocks.size(); ++b) {
    const auto& x = alone.blocks[b].values;
    const auto& y = helped.blocks[b].values;
    ASSERT_EQ(x.size(), y.size()) << alone.blocks[b].name;
    for (std::size_t i = 0; i < x.size(); ++i) {
      EXPECT_EQ(x[i].text, y[i].text);
      EXPECT_EQ(x[i].kind, y[i].kind) << x[i].text;
      EXPECT_EQ(std::memcmp(&x[i].number, &y[i].number, sizeof(double)), 0) << x[i].text;
    }
  }
}

TEST(EdiDocumentRealFiles, TheReadersWordsChangeNothing) {
  TextLines site;
  ASSERT_EQ(LoadTextFile(STATICSHIFT_SOURCE_DIR "/data/sample/site.edi", site), std::nullopt);
  ExpectSameDocumentWithTheReadersWords(site);
  // Lines without a blank at their end: the reader joins their last and first words.
  ExpectSameDocumentWithTheReadersWords({">HEAD", "  EMPTY=1.0E32", ">=MTSECT", "  NFREQ=3",
                                         ">FREQ //3", "  1.0 2.0", "3.0", ">ZROT //3", "0 0 0",
                                         ">END"});
  for (const auto& [name, path] : RealFiles()) {
    if (path.extension() != ".edi") continue;
    SCOPED_TRACE(name);
    TextLines lines;
    ASSERT_EQ(LoadTextFile(path.string(), lines), std::nullopt);
    ExpectSameDocumentWithTheReadersWords(lines);
    TidiedEdi tidied;
    if (!TidyEdi(lines, tidied)) ExpectSameDocumentWithTheReadersWords(tidied.lines);
  }
}

// The EDI files that are not tidied, and why.
const std::map<std::string, std::string> kRefused = {
    {"pycsamt/T2.000.edi", " Cannot tidy: block >FREQ holds 29 values, but NFREQ= says 39"},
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
