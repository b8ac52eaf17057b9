// Saves pictures of the window as a user sees it, for a look by eye: the start-up notice, the
// Plots tab after "Get MT  tensor" on the bundled sample, and the other tabs. They go to
// <build dir>/screenshots/.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QTest>

#include "common/state_helpers.h"
#include "common/temp_dir.h"
#include "plot/plot_export.h"
#include "series/plot_style.h"
#include "ui_fixture.h"

namespace ss {
namespace {

using testing::SiteEdiPath;
using testing::SiteModelPath;
using uitest::Window;

QString Shot(const char* name) {
  QDir().mkpath(QStringLiteral(STATICSHIFT_SCREENSHOT_DIR));
  return QStringLiteral(STATICSHIFT_SCREENSHOT_DIR "/%1.png").arg(QString::fromLatin1(name));
}

// The charts of series at extents, as a PNG picture beside the screenshots.
void SavePicture(const PlotSeries& series, const ChartExtents& extents, const char* name) {
  std::string bytes;
  ASSERT_EQ(RenderPlot(series, extents, PictureFormat::kPng, bytes), std::nullopt);
  QFile file(Shot(name));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ASSERT_EQ(file.write(bytes.data(), static_cast<qint64>(bytes.size())),
            static_cast<qint64>(bytes.size()));
}

TEST(Screenshots, SavesTheWindowsPages) {
  Window w;
  TForm1& f = *w.form;
  f.show();
  ASSERT_TRUE(f.grab().save(Shot("startup")));

  f.Button6->click();
  w.Choose(f.FileNameEdit1, SiteEdiPath());
  w.Choose(f.FileNameEdit3, SiteModelPath());
  ASSERT_TRUE(f.grab().save(Shot("input")));

  f.PageControl1->setCurrentWidget(f.TabSheet1);
  f.Button1->click();
  ASSERT_TRUE(f.grab().save(Shot("plots")));
  // As the how-to says: the model, the slider to its right end, a point, "Adjust !".
  f.Button5->click();
  QTest::keyClick(f.TrackBar1, Qt::Key_End);
  for (int i = 0; i < 3; ++i) f.UpDown1->rightButton()->click();
  f.Button2->click();
  ASSERT_TRUE(f.grab().save(Shot("plots_adjusted")));

  f.PageControl1->setCurrentWidget(f.TabSheet3);
  ASSERT_TRUE(f.grab().save(Shot("output")));
  f.PageControl1->setCurrentWidget(f.TabSheet5);
  ASSERT_TRUE(f.grab().save(Shot("note")));

  SavePicture(f.state().series, kWindowExtents, "export");
}

// A spectra file from the field: "Tidy EDI" computes its impedances, which "Get MT  tensor" reads.
TEST(Screenshots, SavesASpectraFileAfterTidy) {
  const std::string spectra = std::string(STATICSHIFT_REALEDI_DIR) + "/mtpy/15125A_spe.edi";
  if (!QFile::exists(QString::fromStdString(spectra))) GTEST_SKIP() << "no " << spectra;
  Window w;
  TForm1& f = *w.form;
  f.show();
  f.Button6->click();
  w.Choose(f.FileNameEdit1, spectra);
  f.ButtonTidy->click();
  EXPECT_EQ(
      f.state().status.rfind(" Tidied: 60 frequencies, impedances computed from the spectra", 0),
      0u)
      << f.state().status;
  ASSERT_TRUE(f.grab().save(Shot("input_spectra_tidied")));
  f.PageControl1->setCurrentWidget(f.TabSheet1);
  f.Button1->click();
  EXPECT_EQ(f.state().ws.nfreq, 60);
  ASSERT_TRUE(f.grab().save(Shot("plots_spectra")));
}

// Points beyond the fixed extents: in the window their markers are left out and lines are cut at
// the frame.
TEST(Screenshots, SavesPointsOutsideTheExtents) {
  FormState state;
  const double rho[] = {2.0, 3.3, 2.5, -3.5, 0.0};
  const double phase[] = {-170, 190, 100, -200, 0};
  for (int i = 0; i < 5; ++i) {
    const double x = -3.5 + 2 * i;
    state.series[SeriesId::kRhoXY].Add(x, rho[i], "", colors::kBlue);
    state.series[SeriesId::kAdjRhoXY].Add(x, rho[i], "", colors::kBlue);
    state.series[SeriesId::kReference].Add(x + 0.5, rho[i] - 0.2, "", colors::kBlack);
    state.series[SeriesId::kPhsYX].Add(x, phase[i], "", colors::kRed);
    state.series[SeriesId::kAdjPhsYX].Add(x, phase[i], "", colors::kRed);
  }
  state.series[SeriesId::kRhoYY].Add(4.2, 0, "", colors::kPurple);   // right of the extent
  state.series[SeriesId::kRhoYY].Add(-4.0, 0, "", colors::kPurple);  // on the left frame
  SavePicture(state.series, kWindowExtents, "export_outside");
  // The command line's picture of them: extents widened to whole decades that hold them all.
  SavePicture(state.series, ExtentsHolding(state.series), "export_outside_widened");
}

// TEM apparent resistivity as the reference: the Plots tab with the TEM data drawn as the
// reference, and the Output tab after a scalar correction (factors, intervals, warnings).
TEST(Screenshots, SavesAScalarCorrectionAgainstTemData) {
  const testing::TempDir tmp;
  Window w;
  TForm1& f = *w.form;
  f.show();
  f.Button6->click();
  w.Choose(f.FileNameEdit1, SiteEdiPath());
  w.Choose(f.FileNameEdit3, tmp.WriteBytes("site.tem", testing::SiteTemColumnsText()));
  ASSERT_TRUE(f.grab().save(Shot("input_tem")));
  f.PageControl1->setCurrentWidget(f.TabSheet1);
  f.Button1->click();
  f.Button5->click();
  f.Button2->click();
  EXPECT_EQ(f.state().status, "");
  ASSERT_TRUE(f.grab().save(Shot("plots_tem")));
  f.PageControl1->setCurrentWidget(f.TabSheet3);
  ASSERT_TRUE(f.grab().save(Shot("output_scalar_tem")));
}

// A rho/phase-only real file, tidied and corrected by the scalar method against TEM transients
// inverted into a model; its rotation angles vary, which the Output tab warns of.
TEST(Screenshots, SavesATidiedFileAgainstATemInversion) {
  const std::string edi = std::string(STATICSHIFT_REALEDI_DIR) + "/Py4MTX/MT_03_01.edi";
  if (!QFile::exists(QString::fromStdString(edi))) GTEST_SKIP() << "no " << edi;
  const testing::TempDir tmp;
  Window w;
  TForm1& f = *w.form;
  f.show();
  f.Button6->click();
  w.Choose(f.FileNameEdit1, edi);
  w.Choose(f.FileNameEdit3, tmp.WriteBytes("site.tem", testing::SiteTransientText()));
  f.PageControl1->setCurrentWidget(f.TabSheet1);
  f.Button1->click();
  ASSERT_TRUE(f.grab().save(Shot("plots_tidy_hint")));
  f.ButtonTidy->click();
  f.Button1->click();
  f.Button5->click();
  ASSERT_TRUE(f.grab().save(Shot("plots_tem_inversion")));
  f.ComboMethodChange(2);
  f.Button2->click();
  ASSERT_TRUE(f.grab().save(Shot("plots_tem_inversion_adjusted")));
  f.PageControl1->setCurrentWidget(f.TabSheet3);
  ASSERT_TRUE(f.grab().save(Shot("output_tem_inversion")));
  f.PageControl1->setCurrentWidget(f.TabSheet5);
  ASSERT_TRUE(f.grab().save(Shot("note_new")));
}

// The TEM side of the window: the bundled site against transients of its model (as tem-synth
// makes them), and the real TEM100.AVG at station 140 for a site named S140. The Plots tab names
// the reference, its 95% band and the depth of investigation; the TEM tab shows the transients,
// the fit, the model and what the reference holds period by period.
TEST(Screenshots, SavesTheTemSide) {
  const testing::TempDir tmp;
  struct Case {
    const char* name;
    std::string edi, tem;
  };
  const std::string avg = std::string(STATICSHIFT_REALEDI_DIR) + "/pycsamt/TEM100.AVG";
  const std::string s140 = tmp.Path("S140.edi");
  QFile::copy(QString::fromStdString(SiteEdiPath()), QString::fromStdString(s140));
  const Case cases[] = {
      {"site", SiteEdiPath(), tmp.WriteBytes("site.tem", testing::SiteTransientText())},
      {"tem100_140", s140, avg},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Window w;
    TForm1& f = *w.form;
    f.show();
    f.Button6->click();
    w.Choose(f.FileNameEdit1, c.edi);
    w.Choose(f.FileNameEdit3, c.tem);
    f.PageControl1->setCurrentWidget(f.TabSheet1);
    f.Button1->click();
    f.Button5->click();
    ASSERT_NE(f.state().inversion(), nullptr) << f.state().status;
    const std::string plots = std::string("plots_tem_") + c.name;
    ASSERT_TRUE(f.grab().save(Shot(plots.c_str())));
    f.Button2->click();
    const std::string adjusted = std::string("plots_tem_adjusted_") + c.name;
    ASSERT_TRUE(f.grab().save(Shot(adjusted.c_str())));
    f.PageControl1->setCurrentWidget(f.TabSheetTem);
    const std::string tem = std::string("tem_") + c.name;
    ASSERT_TRUE(f.grab().save(Shot(tem.c_str())));
  }
}

// The window on a 1024 x 600 screen: it fits, and its page scrolls.
TEST(Screenshots, SavesTheWindowOnASmallScreen) {
  Window w;
  TForm1& f = *w.form;
  f.setScreenArea([] { return QRect(0, 0, 1024, 600); });
  f.show();
  QCoreApplication::processEvents();
  f.Button6->click();
  ASSERT_TRUE(f.grab().save(Shot("small_screen_1024x600_agreed")));
  w.Choose(f.FileNameEdit1, SiteEdiPath());
  f.PageControl1->setCurrentWidget(f.TabSheet1);
  f.Button1->click();
  ASSERT_TRUE(f.grab().save(Shot("small_screen_1024x600")));
  f.pageScroll()->verticalScrollBar()->setValue(f.pageScroll()->verticalScrollBar()->maximum());
  ASSERT_TRUE(f.grab().save(Shot("small_screen_1024x600_scrolled")));
}

}  // namespace
}  // namespace ss
