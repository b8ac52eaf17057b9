// Files that are no EDI text at all load into the view without stalling the window, and
// "Get MT  tensor" then answers with the reader's message.
#include <gtest/gtest.h>

#include <QTextBlock>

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

int CountLines(const std::string& s) {
  return static_cast<int>(SplitLines(s).size());
}

TEST(BadInput, LoadsIntoTheViewAndGetsTheReadersMessage) {
  const std::string no_count =
      " end of file reached,  identifier NFREQ= not found. If exists please put space after NFREQ=";
  std::vector<BadFile> files = {
      {"empty.edi", "", 0, "(no EDI file is loaded ?)"},
      {"binary.edi", uitest::RandomBytes(1 << 20), 0, nullptr},
      {"many_lines.edi", ManyLines(120000), 120000, nullptr},
      {"one_line.edi", std::string(5 << 20, '7'), 1, nullptr},
      {"nfreq_line.edi", "NFREQ= 30 " + std::string(5 << 20, ' ') + "\n>FREQ\n", 2,
       "Error reading frequency data"},
  };
  files[1].lines = CountLines(files[1].bytes);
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

}  // namespace
}  // namespace ss
