// The window as a new user meets it: on the screen, the plot frame visible, typed paths taken,
// dialogs starting where the site's files are, tooltips and the selector's keys.
#include <gtest/gtest.h>

#include <QChart>
#include <QChartView>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <QtMath>
#include <filesystem>

#include "common/state_helpers.h"
#include "common/temp_dir.h"
#include "ui_fixture.h"

namespace ss {
namespace {

using uitest::Window;

// The offscreen platform's screen (800 x 800) is narrower than the window: the window shrinks to
// its width, its page scrolls, and it moves onto the screen.
TEST(WindowFit, OnASmallScreenTheWindowFitsOntoIt) {
  Window w;
  TForm1& f = *w.form;
  f.setScreenArea({});  // the platform's own screen
  const QRect area = f.screen()->availableGeometry();
  ASSERT_LT(area.width(), 1019) << "the test needs a screen smaller than the window";
  f.show();
  QCoreApplication::processEvents();
  const QRect frame = f.frameGeometry();
  EXPECT_TRUE(area.contains(frame));
  EXPECT_GE(f.width(), area.width() - 20);  // the frame's border aside
  EXPECT_EQ(f.height(), 658);
  ASSERT_NE(f.pageScroll(), nullptr);
}

// On a screen with room for it, at its fixed place, as it always was.
TEST(WindowFit, OnALargeScreenTheWindowStaysAtItsPlace) {
  Window w;
  TForm1& f = *w.form;
  f.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(f.frameGeometry().topLeft(), QPoint(322, 142));
  EXPECT_EQ(f.size(), QSize(1019, 658));
  EXPECT_EQ(f.pageScroll(), nullptr);
}

// The Plots page is as high as Chart1, and the plot area's frame is drawn over the grid at all
// four extents.
TEST(WindowFit, ThePlotsPageHoldsChart1AndItsFrameShows) {
  Window w;
  TForm1& f = *w.form;
  f.show();
  f.Button6->click();
  f.PageControl1->setCurrentWidget(f.TabSheet1);
  QCoreApplication::processEvents();
  EXPECT_EQ(f.TabSheet1->height(), 606);
  EXPECT_GE(f.TabSheet1->height(), f.plots().chart1()->geometry().bottom() + 1);
  for (QChartView* view : {f.plots().chart1(), f.plots().chart2()}) {
    const QImage image = view->grab().toImage();
    // The frame's lines lie on the area's edges, where the outermost grid lines are too.
    const QRectF area = view->chart()->plotArea();
    const int left = qFloor(area.left()), right = qFloor(area.right());
    const int top = qFloor(area.top()), bottom = qFloor(area.bottom());
    const int mid_x = (left + right) / 2 + 3, mid_y = (top + bottom) / 2 + 3;  // off the grid
    for (const QPoint p :
         {QPoint(left, mid_y), QPoint(right, mid_y), QPoint(mid_x, top), QPoint(mid_x, bottom)}) {
      EXPECT_EQ(image.pixelColor(p), QColor(Qt::black))
          << view->objectName().toStdString() << " at " << p.x() << "," << p.y();
    }
  }
}

// A path typed into a chooser and confirmed with Enter is taken like a chosen one, and one that
// cannot be read is told as for a chosen one (the error box; the view keeps its file), the field
// going back to the path it showed.
TEST(WindowFit, EnterInAChooserAcceptsTheTypedPath) {
  Window w;
  TForm1& f = *w.form;
  QLineEdit* edit = f.FileNameEdit1->edit();
  edit->setText(QString::fromStdString(testing::SiteEdiPath()));
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_TRUE(w.errors.isEmpty());
  EXPECT_FALSE(f.state().memo1.lines().empty());
  edit->setText(QStringLiteral("/no/such/file.edi"));
  QTest::keyClick(edit, Qt::Key_Return);
  ASSERT_EQ(w.errors.size(), 1);
  EXPECT_TRUE(w.errors[0].contains("/no/such/file.edi"));
  EXPECT_FALSE(f.state().memo1.lines().empty());
  EXPECT_EQ(edit->text(), QString::fromStdString(testing::SiteEdiPath()));
  EXPECT_TRUE(w.asked_start.isEmpty());  // no dialog was opened
  // A pattern opens the dialog, as the button does.
  edit->setText(QStringLiteral("*.edi"));
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(w.asked_start.size(), 1);
}

// Once an EDI file was chosen, the TEMIX and model dialogs start in its folder.
TEST(WindowFit, TheModelDialogStartsInTheEdiFilesFolder) {
  Window w;
  TForm1& f = *w.form;
  const testing::TempDir tmp;
  const std::string edi = tmp.Path("site.edi");
  std::filesystem::copy_file(testing::SiteEdiPath(), edi);
  w.next_file.clear();  // cancelled
  f.FileNameEdit3->button()->click();
  // The field's pattern would list only .mod files: the dialog starts without it, and its filter
  // lists models and TEM data alike.
  EXPECT_EQ(w.asked_start.last(), "");  // no EDI file yet: the current folder
  w.Choose(f.FileNameEdit1, edi);
  w.next_file.clear();
  f.FileNameEdit3->button()->click();
  EXPECT_EQ(w.asked_start.last(),
            QString::fromStdString((std::filesystem::path(tmp.Path("")) / "").string()));
  // A field that names its own folder keeps it.
  f.FileNameEdit3->edit()->setText(QStringLiteral("/elsewhere/*.mod"));
  f.FileNameEdit3->button()->click();
  EXPECT_EQ(w.asked_start.last(), "/elsewhere/");
  // A bare name typed and confirmed with Enter is looked for there too.
  std::filesystem::copy_file(testing::SiteModelPath(), tmp.Path("site.mod"));
  f.FileNameEdit3->edit()->setText(QStringLiteral("site.mod"));
  QTest::keyClick(f.FileNameEdit3->edit(), Qt::Key_Return);
  EXPECT_TRUE(w.errors.isEmpty());
  EXPECT_EQ(f.FileNameEdit3->text(), QString::fromStdString(tmp.Path("site.mod")));
  EXPECT_FALSE(f.state().memo3.lines().empty());
}

// Two-line tooltips on "Tidy EDI" and the Save buttons, as on "Adjust !"; the slider's position
// in its tooltip; the whole status message in the status panel's tooltip.
TEST(WindowFit, TooltipsTellWhatTheControlsDoAndShow) {
  Window w;
  TForm1& f = *w.form;
  EXPECT_EQ(f.Button2->toolTip().count('\n'), 1);
  for (QWidget* button :
       {static_cast<QWidget*>(f.ButtonTidy), static_cast<QWidget*>(f.ButtonSaveEdi),
        static_cast<QWidget*>(f.ButtonSavePlot)}) {
    EXPECT_EQ(button->toolTip().count('\n'), 1) << button->objectName().toStdString();
  }
  w.Choose(f.FileNameEdit1, testing::HalfSpaceEdiPath());
  w.Choose(f.FileNameEdit3, testing::SiteModelPath());
  f.Button1->click();
  f.Button5->click();
  EXPECT_EQ(f.TrackBar1->toolTip(), "TDEM plot points: 4 (from 1 to 10)");
  f.TrackBar1->setSliderPosition(7);
  EXPECT_EQ(f.TrackBar1->toolTip(), "TDEM plot points: 7 (from 1 to 10)");
  const testing::TempDir tmp;
  f.FileNameEdit1->edit()->setText(QString::fromStdString(
      tmp.WriteBytes("nocount.edi", ">HEAD\n>=MTSECT\n   NFREQ=30\n>END\n")));
  QTest::keyClick(f.FileNameEdit1->edit(), Qt::Key_Return);
  f.Button1->click();  // the reader's message, of some length
  EXPECT_FALSE(f.StatusPanels[2]->text().isEmpty());
  EXPECT_EQ(f.StatusPanels[2]->toolTip(), f.StatusPanels[2]->text().trimmed());
}

// The selector takes the focus with Tab and steps with the arrow keys.
TEST(WindowFit, TheSelectorStepsWithTheArrowKeys) {
  Window w;
  TForm1& f = *w.form;
  w.Choose(f.FileNameEdit1, testing::HalfSpaceEdiPath());
  w.Choose(f.FileNameEdit3, testing::SiteModelPath());
  f.Button1->click();
  f.Button5->click();
  EXPECT_EQ(f.UpDown1->focusPolicy(), Qt::StrongFocus);
  ASSERT_EQ(f.Label1->text(), "1");
  QTest::keyClick(f.UpDown1, Qt::Key_Right);
  QTest::keyClick(f.UpDown1, Qt::Key_Up);
  EXPECT_EQ(f.Label1->text(), "3");
  QTest::keyClick(f.UpDown1, Qt::Key_Left);
  EXPECT_EQ(f.Label1->text(), "2");
  for (int i = 0; i < 10; ++i) QTest::keyClick(f.UpDown1, Qt::Key_Down);
  EXPECT_EQ(f.Label1->text(), "1");  // never below the first point
}

}  // namespace
}  // namespace ss
