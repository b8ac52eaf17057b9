// The window from a site's files to its correction as a user meets it: nothing stale after a new
// sounding, failed opens that leave the previous file whole, the Tidy hint on real files, the
// new selectors in their places, and the window on screens smaller than itself.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QScrollBar>
#include <QTest>
#include <QXYSeries>
#include <filesystem>
#include <fstream>
#include <functional>

#include "common/state_helpers.h"
#include "common/temp_dir.h"
#include "odd_files.h"
#include "ui_fixture.h"

namespace ss {
namespace {

using uitest::Window;

constexpr SeriesId kCorrected[] = {SeriesId::kAdjRhoXX, SeriesId::kAdjRhoXY, SeriesId::kAdjRhoYX,
                                   SeriesId::kAdjRhoYY, SeriesId::kAdjPhsXX, SeriesId::kAdjPhsXY,
                                   SeriesId::kAdjPhsYX, SeriesId::kAdjPhsYY};

// The bundled site read, its model read, and "Adjust !" at point 4 of 13.
void Adjusted(Window& w) {
  TForm1& f = *w.form;
  w.Choose(f.FileNameEdit1, testing::SiteEdiPath());
  w.Choose(f.FileNameEdit3, testing::SiteModelPath());
  f.Button1->click();
  f.Button5->click();
  f.TrackBar1->setValue(13);
  f.TrackBar1Click();
  for (int i = 0; i < 3; ++i) f.UpDown1->rightButton()->click();
  f.Button2->click();
  ASSERT_EQ(f.state().status, "");
  ASSERT_GT(f.plots().series(static_cast<int>(SeriesId::kAdjPhsXY))->count(), 0);
}

// What the user sees of a site: the fields, the views, every series and the buttons.
struct Seen {
  explicit Seen(TForm1& f) {
    for (FileNameEdit* e : {f.FileNameEdit1, f.FileNameEdit3}) fields << e->text();
    for (QPlainTextEdit* m : {f.Memo1, f.Memo3, f.Memo4}) views << m->toPlainText();
    for (int i = 0; i < kSeriesCount; ++i) counts.push_back(f.plots().series(i)->count());
    buttons = {f.Button2->isEnabled(), f.ButtonSaveEdi->isEnabled(), f.ButtonSavePlot->isEnabled()};
    label = f.LabelOutputSource->text();
  }
  bool operator==(const Seen&) const = default;
  QStringList fields, views;
  std::vector<qsizetype> counts;
  std::vector<bool> buttons;
  QString label;
};

// A fault found in use: after "Adjust !", opening another file and pressing "Get MT  tensor"
// left the previous site's corrected phase lines on the chart (and in "Save plot..."), out to
// periods the new file does not have. Nothing corrected outlives its sounding.
TEST(WindowSite, NothingCorrectedStaysAfterANewSounding) {
  const testing::TempDir tmp;
  const std::string other = tmp.Path("other.edi");
  std::filesystem::copy_file(testing::HalfSpaceEdiPath(), other);
  const struct {
    const char* name;
    std::function<void(Window&)> act;
  } cases[] = {
      {"another EDI file opened", [&](Window& w) { w.Choose(w.form->FileNameEdit1, other); }},
      {"Tidy EDI", [](Window& w) { w.form->ButtonTidy->click(); }},
      {"Get MT  tensor on a new file",
       [&](Window& w) {
         w.Choose(w.form->FileNameEdit1, other);
         w.form->Button1->click();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Window w;
    Adjusted(w);
    ASSERT_FALSE(w.form->Memo4->toPlainText().isEmpty());
    c.act(w);
    TForm1& f = *w.form;
    for (SeriesId id : kCorrected) {
      EXPECT_EQ(f.plots().series(static_cast<int>(id))->count(), 0) << static_cast<int>(id);
    }
    EXPECT_TRUE(f.Memo4->toPlainText().isEmpty());
    EXPECT_TRUE(f.LabelOutputSource->text().isEmpty());
    EXPECT_FALSE(f.ButtonSaveEdi->isEnabled());
  }
}

// A fault found in use: a failed open emptied the view but left the old file name in the field,
// the old curves drawn and "Adjust !" enabled. Every failed open, in either field, now leaves
// the field, the view, the curves and the buttons with the previous file.
TEST(WindowSite, AFailedOpenKeepsThePreviousFileWhole) {
  const testing::TempDir tmp;
  const std::string empty = tmp.WriteBytes("empty.edi", "");
  const std::string nul = tmp.WriteBytes("binary.edi", uitest::RandomBytes(4096));
  const std::string huge = tmp.Path("huge.edi");
  {
    std::ofstream out(huge);
    out << ">HEAD\n";
  }
  std::filesystem::resize_file(huge, (16u << 20) + 1);
  const struct {
    const char* name;
    std::string path;
    const char* reason;
  } files[] = {
      {"missing", tmp.Path("no-such-file.edi"), "No such file or directory"},
      {"folder", tmp.Path(""), "it is a directory"},
      {"empty", empty, "it is empty"},
      {"over 16 MB", huge, "it is larger than 16 MB"},
      {"NUL", nul, "it is not a text file"},
  };
  for (const auto& file : files) {
    for (const bool model_field : {false, true}) {
      SCOPED_TRACE(std::string(file.name) +
                   (model_field ? " in the model field" : " in the EDI field"));
      Window w;
      Adjusted(w);
      TForm1& f = *w.form;
      const Seen before(f);
      w.Choose(model_field ? f.FileNameEdit3 : f.FileNameEdit1, file.path);
      ASSERT_EQ(w.errors.size(), 1);
      EXPECT_TRUE(w.errors[0].contains(QString::fromUtf8(file.reason)))
          << w.errors[0].toStdString();
      EXPECT_TRUE(Seen(f) == before);
      // And the next action works on the previous file.
      f.Button2->click();
      EXPECT_EQ(f.state().status, "");
    }
  }
}

// Real files the reader refuses say what to do: press "Tidy EDI", after which they are read.
TEST(WindowSite, TheReadersRefusalsOfRealFilesCarryTheTidyHint) {
  const std::string dir = STATICSHIFT_REALEDI_DIR;
  if (!std::filesystem::exists(dir)) GTEST_SKIP() << "no " << dir;
  int refused = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    if (entry.path().extension() != ".edi" || refused >= 12) continue;
    Window w;
    TForm1& f = *w.form;
    w.Choose(f.FileNameEdit1, entry.path().string());
    if (!w.errors.isEmpty()) continue;
    f.Button1->click();
    const std::string status = f.state().status;
    if (status.find("NFREQ= not found") == std::string::npos &&
        status.find("Error reading rotation angles") == std::string::npos) {
      continue;
    }
    SCOPED_TRACE(entry.path().string());
    ++refused;
    EXPECT_NE(status.find(kTidyHint), std::string::npos) << status;
    f.ButtonTidy->click();
    f.Button1->click();
    EXPECT_EQ(f.state().ws.nfreq > 0, true) << f.state().status;
  }
  EXPECT_GE(refused, 5);
}

// The selectors sit where the pages had room, and no control of the window moved.
TEST(WindowSite, TheSelectorsHaveTheirPlaces) {
  Window w;
  TForm1& f = *w.form;
  EXPECT_EQ(f.ComboMethod->parentWidget(), f.Panel1);
  EXPECT_EQ(f.ComboMethod->geometry(), QRect(136, 40, 104, 25));
  EXPECT_EQ(f.ComboReference->parentWidget(), f.TabSheet2);
  EXPECT_EQ(f.ComboReference->geometry(), QRect(748, 306, 158, 25));
  EXPECT_EQ(f.ComboStation->geometry(), QRect(748, 283, 158, 21));
  EXPECT_EQ(f.ComboMethod->currentText(), "Tensor tie");
  EXPECT_EQ(f.ComboReference->currentText(), "layered model");
  EXPECT_FALSE(f.ComboStation->isEnabled());
  // None overlaps a control that was there before.
  for (QWidget* combo :
       {static_cast<QWidget*>(f.ComboReference), static_cast<QWidget*>(f.ComboStation),
        static_cast<QWidget*>(f.LabelStation)}) {
    for (QWidget* old : {static_cast<QWidget*>(f.Label5), static_cast<QWidget*>(f.Button4),
                         static_cast<QWidget*>(f.FileNameEdit2), static_cast<QWidget*>(f.Memo3)}) {
      EXPECT_FALSE(combo->geometry().intersects(old->geometry()))
          << combo->objectName().toStdString() << " " << old->objectName().toStdString();
    }
  }
  for (QWidget* old : {static_cast<QWidget*>(f.Button3), static_cast<QWidget*>(f.Button5),
                       static_cast<QWidget*>(f.Label2), static_cast<QWidget*>(f.TrackBar1)}) {
    EXPECT_FALSE(f.ComboMethod->geometry().intersects(old->geometry()));
  }
}

// The method selector follows the state: a sounding without four components offers the scalar
// method only.
TEST(WindowSite, TheMethodSelectorOffersWhatCanCorrect) {
  const std::string csamt = std::string(STATICSHIFT_REALEDI_DIR) + "/pycsamt/csa100.edi";
  if (!std::filesystem::exists(csamt)) GTEST_SKIP() << "no " << csamt;
  Window w;
  TForm1& f = *w.form;
  w.Choose(f.FileNameEdit1, csamt);
  f.Button1->click();
  if (f.state().ws.nfreq == 0) {
    f.ButtonTidy->click();
    f.Button1->click();
  }
  EXPECT_EQ(f.ComboMethod->currentText(), "Scalar");
  f.ComboMethod->setCurrentIndex(0);
  f.ComboMethodChange(0);
  EXPECT_EQ(f.state().method(), CorrectionMethod::kTensor);  // chosen, but refused by "Adjust !"
  w.Choose(f.FileNameEdit3, testing::SiteModelPath());
  f.Button5->click();
  f.Button2->click();
  EXPECT_NE(f.state().status.find("choose \"Scalar\" in the method selector"), std::string::npos);
  f.ComboMethodChange(2);
  f.Button2->click();
  EXPECT_EQ(f.state().status, "");
  EXPECT_NE(f.Memo4->toPlainText().indexOf("s_xy = "), -1);
}

// On a screen smaller than the window the page scrolls inside a window that fits, and every
// control can be scrolled into view; on a large screen the window stays exactly as placed.
TEST(WindowSite, OnASmallScreenEveryControlCanBeReached) {
  for (const QRect area : {QRect(0, 0, 1024, 600), QRect(0, 0, 800, 600)}) {
    SCOPED_TRACE(area.width());
    Window w;
    TForm1& f = *w.form;
    f.setScreenArea([area] { return area; });
    f.show();
    QCoreApplication::processEvents();
    ASSERT_NE(f.pageScroll(), nullptr);
    EXPECT_LE(f.frameGeometry().width(), area.width());
    EXPECT_LE(f.frameGeometry().height(), area.height());
    EXPECT_TRUE(area.contains(f.frameGeometry()));
    EXPECT_EQ(f.StatusBar1->geometry().bottom(), f.height() - 1);
    f.Button6->click();
    for (QWidget* page : {f.TabSheet1, f.TabSheet2, f.TabSheet3}) {
      f.PageControl1->setCurrentWidget(page);
      for (QWidget* control : page->findChildren<QWidget*>()) {
        if (!control->isVisible() || control->objectName().isEmpty()) continue;
        f.pageScroll()->ensureWidgetVisible(control, 0, 0);
        const QRect in_view(control->mapTo(f.pageScroll()->viewport(), QPoint(0, 0)),
                            control->size());
        EXPECT_TRUE(f.pageScroll()->viewport()->rect().intersects(in_view))
            << control->objectName().toStdString();
      }
    }
  }
  Window w;
  TForm1& f = *w.form;
  f.setScreenArea([] { return QRect(0, 0, 1366, 768); });
  f.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(f.pageScroll(), nullptr);
  EXPECT_EQ(f.size(), QSize(1019, 658));
  EXPECT_EQ(f.PageControl1->parentWidget(), &f);
}

// Faults found in use: on 1024x600 and 800x600 the tab bar was scrolled out of view after
// "Agree", and at 800x600 Return no longer pressed "Agree". Return agrees, and the tabs show.
TEST(WindowSite, OnASmallScreenReturnAgreesAndTheTabsShow) {
  for (const QRect area : {QRect(0, 0, 1024, 600), QRect(0, 0, 800, 600)}) {
    SCOPED_TRACE(area.width());
    Window w;
    TForm1& f = *w.form;
    f.setScreenArea([area] { return area; });
    f.show();
    f.activateWindow();
    QCoreApplication::processEvents();
    ASSERT_NE(f.pageScroll(), nullptr);
    // The notice's buttons are scrolled into view, as a user would.
    f.pageScroll()->ensureWidgetVisible(f.Button6);
    ASSERT_EQ(QApplication::focusWidget(), f.Button6);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(f.Panel2->isVisible());
    ASSERT_TRUE(f.PageControl1->isVisible());
    EXPECT_EQ(f.pageScroll()->verticalScrollBar()->value(), 0);
    EXPECT_EQ(f.pageScroll()->horizontalScrollBar()->value(), 0);
  }
}

}  // namespace
}  // namespace ss
