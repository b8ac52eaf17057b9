// Files that are no EDI text at all load into the view without stalling the window, and
// "Get MT  tensor" then answers with the reader's message. (An empty file is refused when it is
// opened: see AFailedOpenKeepsThePreviousFileWhole.)
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <QTextBlock>

#include "common/state_helpers.h"
#include "common/temp_dir.h"
#include "odd_files.h"
#include "ui_fixture.h"

namespace ss {
namespace {

using uitest::Window;

struct BadFile {
  const char* name;
  std::string bytes;
  int lines;           // lines the view gets
  const char* status;  // after "Get MT  tensor"
};

std::string ManyLines(std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i)
    s += "   1.000000E+03   6.309573E+02   3.981072E+02   x" + std::to_string(i) + "\n";
  return s;
}

TEST(BadInput, LoadsIntoTheViewAndGetsTheReadersMessage) {
  const std::string no_count =
      " end of file reached,  identifier NFREQ= not found. If exists please put space after NFREQ=";
  std::vector<BadFile> files = {
      {"many_lines.edi", ManyLines(120000), 120000, nullptr},
      {"one_line.edi", std::string(5 << 20, '7'), 1, nullptr},
      {"nfreq_line.edi", "NFREQ= 30 " + std::string(5 << 20, ' ') + "\n>FREQ\n", 2,
       "Error reading frequency data"},
  };
  const testing::TempDir tmp;
  for (const BadFile& file : files) {
    SCOPED_TRACE(file.name);
    Window w;
    TForm1& f = *w.form;
    f.show();
    f.Button6->click();
    const std::string path = tmp.WriteBytes(file.name, file.bytes);
    w.Choose(f.FileNameEdit1, path);
    EXPECT_TRUE(w.errors.isEmpty());
    EXPECT_EQ(static_cast<int>(f.state().memo1.lines().size()), file.lines);
    const int blocks = f.Memo1->document()->blockCount();
    EXPECT_EQ(blocks, std::max(file.lines, 1));
    // Every view line stays short, whatever the file's lines are.
    int longest = 0;
    for (QTextBlock b = f.Memo1->document()->begin(); b.isValid(); b = b.next())
      longest = std::max(longest, static_cast<int>(b.length()));
    EXPECT_LT(longest, kMaxShownLineChars + 60);
    // Drawing the view and scrolling to its end works.
    f.Memo1->moveCursor(QTextCursor::End);
    EXPECT_FALSE(f.grab().isNull());

    f.PageControl1->setCurrentWidget(f.TabSheet1);
    f.Button1->click();
    EXPECT_FALSE(f.StatusPanels[2]->text().isEmpty());
    EXPECT_EQ(f.StatusPanels[2]->text(),
              QString::fromUtf8(file.status ? file.status : no_count.c_str()));
  }
}

// A file that is not text, or larger than 16 MB, froze the window: it is refused with a message
// naming the file and the reason, and the view keeps the text it had.
TEST(BadInput, NoTextAndHugeFilesAreRefusedAndTheViewKeepsItsLines) {
  const testing::TempDir tmp;
  const std::string binary = tmp.WriteBytes("binary.edi", uitest::RandomBytes(1 << 20));
  const std::string huge = tmp.Path("huge.edi");
  {
    std::ofstream out(huge);
    out << ">HEAD\n";
  }
  std::filesystem::resize_file(huge, (16u << 20) + 1);
  struct Case {
    std::string path, reason;
  };
  for (const Case& c : {Case{binary, "it is not a text file (a NUL byte in its first 64 KB)"},
                        Case{huge, "it is larger than 16 MB"}}) {
    SCOPED_TRACE(c.path);
    Window w;
    TForm1& f = *w.form;
    f.show();
    f.Button6->click();
    w.Choose(f.FileNameEdit1, testing::SiteEdiPath());
    const auto lines = f.state().memo1.lines();
    const int blocks = f.Memo1->document()->blockCount();
    w.Choose(f.FileNameEdit1, c.path);
    ASSERT_EQ(w.errors.size(), 1);
    EXPECT_NE(w.errors[0].indexOf(QString::fromStdString(c.path)), -1) << w.errors[0].toStdString();
    EXPECT_NE(w.errors[0].indexOf(QString::fromStdString(c.reason)), -1)
        << w.errors[0].toStdString();
    EXPECT_EQ(f.state().memo1.lines(), lines);
    EXPECT_EQ(f.Memo1->document()->blockCount(), blocks);
  }
}

}  // namespace
}  // namespace ss
