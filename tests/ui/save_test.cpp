// The window's two Save buttons: the complete corrected file and the picture of the charts, each
// the same as the command line writes.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "cli/cli.h"
#include "common/state_helpers.h"
#include "common/temp_dir.h"
#include "plot/plot_export.h"
#include "ui_fixture.h"

namespace ss {
namespace {

namespace fs = std::filesystem;

using testing::ReadFileBytes;
using testing::SiteEdiPath;
using testing::SiteModelPath;

class Form1Save : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SOURCE_DATE_EPOCH", "1797465600", 1);  // the >INFO date of both runs
    form().setAskSaveFileName(
        [this](QWidget*, const QString& caption, const QString& start, const QString& filter) {
          asked_ << caption + "|" + start + "|" + filter;
          return answer_;
        });
  }
  void TearDown() override { unsetenv("SOURCE_DATE_EPOCH"); }
  TForm1& form() { return *window_.form; }

  // The bundled site corrected at TDEM point 4 of 13, through the window's controls.
  void AdjustTheSite() {
    window_.Choose(form().FileNameEdit1, SiteEdiPath());
    window_.Choose(form().FileNameEdit3, SiteModelPath());
    form().Button1->click();
    form().Button5->click();
    form().TrackBar1->setValue(13);
    form().TrackBar1Click();
    for (int i = 0; i < 3; ++i) form().UpDown1->rightButton()->click();
    ASSERT_EQ(form().Label1->text(), "4");
    form().Button2->click();
    ASSERT_EQ(form().StatusPanels[2]->text(), "");
  }

  // Runs the command line in process, without plotting.
  int Cli(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    CliEnv env{out, err, {}, false};
    const int code = RunCli(args, env);
    EXPECT_EQ(code, 0) << err.str();
    return code;
  }

  // Runs staticshift-cli as a process, which draws its pictures with the plotting module.
  int CliProcess(const std::vector<std::string>& args) {
    std::vector<std::string> all = {STATICSHIFT_CLI_BINARY};
    all.insert(all.end(), args.begin(), args.end());
    const pid_t pid = ::fork();
    if (pid == 0) {
      std::vector<char*> argv;
      for (auto& a : all) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    EXPECT_EQ(code, 0);
    return code;
  }

  uitest::Window window_;
  const testing::TempDir tmp_;
  const fs::path dir_ = tmp_.dir();
  QString answer_;
  QStringList asked_;
};

TEST_F(Form1Save, CorrectedFileIsTheCommandLinesFile) {
  EXPECT_FALSE(form().ButtonSaveEdi->isEnabled());
  AdjustTheSite();
  EXPECT_TRUE(form().ButtonSaveEdi->isEnabled());

  // Cancelling the dialog writes nothing.
  answer_.clear();
  form().ButtonSaveEdi->click();
  ASSERT_EQ(asked_.size(), 1);
  const std::string proposed = (fs::path(SiteEdiPath()).parent_path() / "site_ss.edi").string();
  EXPECT_EQ(asked_[0], "Save corrected EDI|" + QString::fromStdString(proposed) +
                           "|EDI FILES (*.edi);;All files (*)");
  EXPECT_FALSE(fs::exists(proposed));

  const fs::path saved = dir_ / "window.edi";
  answer_ = QString::fromStdString(saved.string());
  form().ButtonSaveEdi->click();
  EXPECT_EQ(form().StatusPanels[2]->text(), " Saved " + answer_);

  const fs::path cli = dir_ / "cli.edi";
  Cli({"correct", SiteEdiPath(), "--points", "13", "--at", "4", "-o", cli.string()});
  EXPECT_EQ(ReadFileBytes(saved), ReadFileBytes(cli));
  EXPECT_NE(ReadFileBytes(saved).find("on 2026-12-17T00:00:00Z"), std::string::npos);

  // An existing file is replaced (the dialog has asked before).
  tmp_.Write("again.edi", {"an older file"});
  answer_ = QString::fromStdString((dir_ / "again.edi").string());
  form().ButtonSaveEdi->click();
  EXPECT_EQ(ReadFileBytes(dir_ / "again.edi"), ReadFileBytes(cli));

  // The input file itself is never replaced.
  const std::string before = ReadFileBytes(SiteEdiPath());
  answer_ = QString::fromStdString(SiteEdiPath());
  form().ButtonSaveEdi->click();
  EXPECT_TRUE(form().StatusPanels[2]->text().startsWith(" Not saved: refusing to overwrite"));
  EXPECT_EQ(ReadFileBytes(SiteEdiPath()), before);

  // The correction belongs to its sounding: another file opened, there is nothing to save.
  window_.Choose(form().FileNameEdit1, testing::HalfSpaceEdiPath());
  EXPECT_FALSE(form().ButtonSaveEdi->isEnabled());
}

TEST_F(Form1Save, PlotIsTheCommandLinesPicture) {
  EXPECT_FALSE(form().ButtonSavePlot->isEnabled());
  AdjustTheSite();
  ASSERT_TRUE(form().ButtonSavePlot->isEnabled());
  const fs::path saved = dir_ / "window.png";
  answer_ = QString::fromStdString(saved.string());
  form().ButtonSavePlot->click();
  ASSERT_EQ(asked_.size(), 1);
  EXPECT_TRUE(asked_[0].startsWith("Save plot|"));
  EXPECT_TRUE(asked_[0].endsWith("site.png|PNG image (*.png);;SVG image (*.svg)"));
  EXPECT_EQ(form().StatusPanels[2]->text(), " Saved " + answer_);

  // The bundled site's points lie within the window's extents, so the command line's picture,
  // drawn by the plotting module with the same charts, is the window's, pixel for pixel: for the
  // tensor tie, and for the scalar method, whose reference is drawn at every period it used.
  const struct {
    const char* name;
    std::vector<std::string> options;
    int method;  // the method selector's entry
  } cases[] = {
      {"tensor tie at point 4 of 13", {"--points", "13", "--at", "4"}, 0},
      {"scalar", {"--method", "scalar"}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    form().ComboMethodChange(c.method);
    form().Button2->click();
    form().ButtonSavePlot->click();
    const fs::path cli = dir_ / "cli.png";
    std::vector<std::string> args = {"correct",    SiteEdiPath(), "--plot",
                                     cli.string(), "-o",          (dir_ / "cli.edi").string(),
                                     "--force"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    CliProcess(args);
    QImage a, b;
    ASSERT_TRUE(a.load(QString::fromStdString(saved.string())));
    ASSERT_TRUE(b.load(QString::fromStdString(cli.string())));
    EXPECT_EQ(a.size(), QSize(kPlotImageWidth, kPlotImageHeight));
    ASSERT_EQ(a.size(), b.size());
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x) differing += a.pixel(x, y) != b.pixel(x, y);
    EXPECT_EQ(differing, 0);
  }
}

// A sounding beyond the fixed extents: with "fit the data" the window's charts, and so its saved
// picture, are the command line's, pixel for pixel.
TEST_F(Form1Save, PlotFittingTheDataIsTheCommandLinesPicture) {
  const std::string csamt = std::string(STATICSHIFT_REALEDI_DIR) + "/pycsamt/csa100.edi";
  ASSERT_TRUE(fs::exists(csamt)) << csamt;
  window_.Choose(form().FileNameEdit1, csamt);
  form().ButtonTidy->click();
  window_.Choose(form().FileNameEdit3, SiteModelPath());
  form().Button1->click();
  form().Button5->click();
  form().Button2->click();
  ASSERT_NE(form().state().correction(), nullptr) << form().state().status;
  // 16 of the 17 points lie above log rho 3: the status says so, and "fit the data" shows them.
  EXPECT_NE(form().StatusPanels[2]->text().indexOf("fit the data"), -1);
  form().CheckFitData->click();
  EXPECT_TRUE(form().state().fit_data());
  EXPECT_EQ(form().StatusPanels[2]->text().indexOf("outside the charts"), -1);
  const fs::path saved = dir_ / "window.png";
  answer_ = QString::fromStdString(saved.string());
  form().ButtonSavePlot->click();
  const fs::path cli = dir_ / "cli.png";
  CliProcess({"correct", csamt, "--model", SiteModelPath(), "--plot", cli.string(), "-o",
              (dir_ / "cli.edi").string()});
  QImage a, b;
  ASSERT_TRUE(a.load(QString::fromStdString(saved.string())));
  ASSERT_TRUE(b.load(QString::fromStdString(cli.string())));
  ASSERT_EQ(a.size(), b.size());
  int differing = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) differing += a.pixel(x, y) != b.pixel(x, y);
  EXPECT_EQ(differing, 0);
}

// What the name asks for: PNG for a name without an extension, SVG and JPEG by their
// extensions in any case, and a refusal, with nothing written, for any other extension.
TEST_F(Form1Save, PlotIsSavedAsTheNameSays) {
  AdjustTheSite();
  struct Case {
    const char* answer;
    const char* written;  // nullptr: refused
    const char* starts;   // the file's first bytes
  };
  const Case cases[] = {
      {"noext", "noext.png", "\x89PNG\r\n\x1a\n"},
      {"chart.svg", "chart.svg", "<?xml"},
      {"CHART.SVG", "CHART.SVG", "<?xml"},
      {"plot.jpg", "plot.jpg", "\xFF\xD8\xFF"},
      {"plot.JPEG", "plot.JPEG", "\xFF\xD8\xFF"},
      {"plot.bmp", nullptr, nullptr},
      {"notes.txt", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    const auto before = std::distance(fs::directory_iterator(dir_), {});
    answer_ = QString::fromStdString((dir_ / c.answer).string());
    form().ButtonSavePlot->click();
    const QString status = form().StatusPanels[2]->text();
    if (c.written == nullptr) {
      EXPECT_EQ(status,
                " Not saved: " + answer_ + " is not a picture's name: use .png, .svg or .jpg");
      EXPECT_EQ(std::distance(fs::directory_iterator(dir_), {}), before);
      continue;
    }
    const fs::path written = dir_ / c.written;
    EXPECT_EQ(status, " Saved " + QString::fromStdString(written.string()));
    EXPECT_EQ(ReadFileBytes(written).rfind(c.starts, 0), 0u);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), {}), before + 1);
  }
  // The picture's whole size, whatever the format.
  QImage jpeg;
  ASSERT_TRUE(jpeg.load(QString::fromStdString((dir_ / "plot.jpg").string())));
  EXPECT_EQ(jpeg.size(), QSize(kPlotImageWidth, kPlotImageHeight));
}

}  // namespace
}  // namespace ss
