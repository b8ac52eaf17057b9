// The main window: its controls at start, the start-up notice, the choosers, the selector, the
// slider and the refresh of the widgets from the state.
#include <gtest/gtest.h>

#include <QAbstractAxis>
#include <QChart>
#include <QChartView>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QScatterSeries>
#include <QTest>
#include <QTextBlock>
#include <QValueAxis>
#include <QXYSeries>

#include "common/state_helpers.h"
#include "common/temp_dir.h"
#include "series/plot_style.h"
#include "ui/form_texts.h"
#include "ui_fixture.h"

namespace ss {
namespace {

using testing::HalfSpaceEdiPath;
using uitest::Window;

// Takes one entry per text block, so blank lines inside the text and trailing spaces are kept as
// they stand. A view that holds a single blank line comes back as an empty list, the same as a
// view without text.
QStringList MemoLines(const QPlainTextEdit* memo) {
  QStringList lines;
  for (QTextBlock b = memo->document()->begin(); b.isValid(); b = b.next()) lines << b.text();
  if (lines.size() == 1 && lines[0].isEmpty()) lines.clear();  // an empty document has one block
  return lines;
}

// One row is checked by ControlsHaveTheirNamesPlacesAndTexts. The geometry is relative to the
// parent named in the row, not to the window. A text may be given just for widgets that TextOf can
// read: buttons, labels and file name fields.
struct ControlRow {
  const char* name;
  const char* parent;
  QRect geometry;    // width -1: sized to its text, only the position is fixed
  const char* text;  // nullptr: no text to check
};

// The control table of the window.
const ControlRow kControls[] = {
    {"PageControl1", "Form1", {0, 0, 1016, 634}, nullptr},
    {"StatusBar1", "Form1", {0, 635, 1019, 23}, nullptr},
    {"Panel2", "Form1", {0, 0, 1019, 635}, nullptr},
    {"Image1", "Panel2", {144, 8, 752, 504}, nullptr},
    {"StaticText1",
     "Panel2",
     {352, 552, 376, 17},
     "This  software is intended for exercise purpose only."},
    {"Button7", "Panel2", {416, 584, 75, 25}, "Decline"},
    {"Button6", "Panel2", {536, 584, 75, 25}, "Agree"},
    {"Chart1", "TabSheet1", {4, 2, 744, 604}, nullptr},
    {"Chart2", "TabSheet1", {740, 2, 264, 368}, nullptr},
    {"Panel1", "TabSheet1", {748, 370, 256, 234}, nullptr},
    {"Button1", "Panel1", {8, 8, 104, 25}, "Get MT  tensor"},
    {"Button5", "Panel1", {136, 8, 104, 25}, "Get TDEM model"},
    {"Button3", "Panel1", {8, 40, 104, 25}, "Get Temix data"},
    {"Label2", "Panel1", {16, 72, -1, -1}, "TDEM plot points :"},
    {"TrackBar1", "Panel1", {8, 88, 240, 40}, nullptr},
    {"Label7", "Panel1", {8, 161, -1, -1}, "Adjustment at TDEM point  :"},
    {"Label1", "Panel1", {160, 152, 17, 32}, "1"},
    {"UpDown1", "Panel1", {200, 152, 48, 25}, nullptr},
    {"Button2", "Panel1", {8, 192, 104, 25}, "Adjust !"},
    {"ButtonSavePlot", "Panel1", {136, 192, 104, 25}, "Save plot..."},
    {"Label3", "TabSheet2", {16, 10, -1, -1}, "EDI FILES"},
    {"ButtonTidy", "TabSheet2", {564, 5, 80, 25}, "Tidy EDI"},
    {"Memo1", "TabSheet2", {4, 34, 640, 538}, nullptr},
    {"FileNameEdit1", "TabSheet2", {4, 578, 616, 23}, "*.edi"},
    {"Label4", "TabSheet2", {660, 10, -1, -1}, "TEMIX FILE :"},
    {"Memo2", "TabSheet2", {660, 34, 324, 218}, nullptr},
    {"FileNameEdit2", "TabSheet2", {662, 258, 303, 23}, "*.tem"},
    {"Label5", "TabSheet2", {662, 314, -1, -1}, "TDEM model"},
    {"Button4", "TabSheet2", {911, 306, 75, 25}, "MTforward"},
    {"Memo3", "TabSheet2", {662, 346, 324, 216}, nullptr},
    {"FileNameEdit3", "TabSheet2", {662, 570, 303, 23}, "*.mod"},
    {"Label6", "TabSheet3", {11, 10, -1, -1}, "Corrected tensors "},
    {"Memo4", "TabSheet3", {4, 34, 992, 562}, nullptr},
    {"ButtonSaveEdi", "TabSheet3", {846, 5, 150, 25}, "Save corrected EDI..."},
    {"Memo5", "TabSheet5", {12, 10, 736, 562}, nullptr},
    {"Memo6", "TabSheet5", {764, 10, 232, 560}, nullptr},
};

// Tries the casts in turn, and the base class QAbstractButton covers every kind of button. Any
// other widget gives the placeholder, so a row that asks for the text of, say, a memo fails with a
// readable mismatch. The pointer must not be null when it gets past the casts unchecked, which the
// caller's ASSERT_NE sees to.
QString TextOf(QWidget* w) {
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
  if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
  if (auto* f = qobject_cast<FileNameEdit*>(w)) return f->text();
  return QStringLiteral("<no text>");
}

TEST(Form1, ControlsHaveTheirNamesPlacesAndTexts) {
  Window w;
  for (const ControlRow& row : kControls) {
    SCOPED_TRACE(row.name);
    // findChild searches the whole tree below the form by object name, so finding a widget says
    // nothing about where it sits. That is why the parent's name is compared on its own.
    auto* widget = w.form->findChild<QWidget*>(QString::fromLatin1(row.name));
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->parentWidget()->objectName(), QString::fromLatin1(row.parent));
    // For rows such as {16, 72, -1, -1} the width depends on the font in use. The test therefore
    // compares just the corner (16, 72) and asks that the label be at least as wide as its size
    // hint.
    if (row.geometry.width() < 0) {
      EXPECT_EQ(widget->pos(), row.geometry.topLeft());
      EXPECT_GE(widget->width(), widget->sizeHint().width());  // the whole text fits
    } else {
      EXPECT_EQ(widget->geometry(), row.geometry);
    }
    if (row.text) {
      EXPECT_EQ(TextOf(widget), QString::fromUtf8(row.text));
    }
  }
}

// The properties of the window itself are read before show(), since a window system may place a
// shown window elsewhere. The visibility checks come after it.
TEST(Form1, StartsBehindTheNoticeWithFiveControlsDisabled) {
  Window w;
  TForm1& f = *w.form;
  EXPECT_EQ(f.objectName(), "Form1");
  EXPECT_EQ(f.windowTitle(), "Static shift correction software");
  EXPECT_EQ(f.size(), QSize(1019, 658));
  // Equal minimum and maximum sizes mean that the user cannot resize the window, which the fixed
  // coordinates in kControls rely on.
  EXPECT_EQ(f.minimumSize(), f.maximumSize());
  EXPECT_EQ(f.pos(), QPoint(322, 142));
  EXPECT_TRUE(f.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(f.windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(f.windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_EQ(f.palette().color(QPalette::Window), QColor(192, 220, 192));

  // isVisible() is false for every child until the window itself is shown, so without this call
  // the check on Panel2 would fail and the one on PageControl1 would prove nothing.
  f.show();
  EXPECT_TRUE(f.Panel2->isVisible());
  EXPECT_FALSE(f.PageControl1->isVisible());
  EXPECT_TRUE(f.StatusBar1->isVisible());
  EXPECT_EQ(f.Panel2->caption(), "This software  is intended for exercise only.");
  // This measures the picture, not its label: the picture is 500 pixels high, while kControls
  // gives Image1 a height of 504.
  EXPECT_EQ(f.Image1->pixmap().size(), QSize(752, 500));

  EXPECT_EQ(f.StatusPanels[0]->text(), QString::fromUtf8(kStatusContact));
  EXPECT_EQ(f.StatusPanels[0]->width(), 200);
  EXPECT_EQ(f.StatusPanels[1]->width(), 50);
  EXPECT_EQ(f.StatusPanels[1]->text(), "");
  EXPECT_EQ(f.StatusPanels[2]->text(), "");

  // These controls have nothing to work on at the start. Button2 becomes enabled once a tensor and
  // a model are there, as ModelSliderSelectorAndAdjustReachTheWidgets shows, and the two save
  // buttons after a correction.
  for (QWidget* disabled :
       std::initializer_list<QWidget*>{f.Button2, f.Button3, f.Button4, f.FileNameEdit2, f.Memo2,
                                       f.ButtonSaveEdi, f.ButtonSavePlot})
    EXPECT_FALSE(disabled->isEnabled()) << disabled->objectName().toStdString();
  for (QWidget* enabled : std::initializer_list<QWidget*>{
           f.Button1, f.Button5, f.ButtonTidy, f.TrackBar1, f.UpDown1, f.FileNameEdit1,
           f.FileNameEdit3, f.Memo1, f.Memo3, f.Memo4, f.Memo5, f.Memo6})
    EXPECT_TRUE(enabled->isEnabled()) << enabled->objectName().toStdString();

  // The slider starts with a minimum of 0. Once a model has been computed its minimum is 1, so the
  // value 0 belongs to the state before any reference points exist.
  EXPECT_EQ(f.TrackBar1->minimum(), 0);
  EXPECT_EQ(f.TrackBar1->maximum(), 10);
  EXPECT_EQ(f.TrackBar1->value(), 0);
  EXPECT_EQ(f.TrackBar1->orientation(), Qt::Horizontal);
  EXPECT_EQ(f.TrackBar1->tickPosition(), QSlider::TicksBothSides);
  EXPECT_EQ(f.TrackBar1->tickInterval(), 1);
  // A range of 1 to 1 leaves the selector nowhere to go, which SelectorArrowsStayWithinTheRange
  // builds on.
  EXPECT_EQ(f.UpDown1->minimum(), 1);
  EXPECT_EQ(f.UpDown1->maximum(), 1);
  EXPECT_EQ(f.UpDown1->position(), 1);
  EXPECT_EQ(f.Label1->text(), "1");
  EXPECT_TRUE(f.Label1->font().bold());
  EXPECT_EQ(f.Label1->font().pixelSize(), 27);
  EXPECT_EQ(f.Button2->toolTip(),
            "pick a point that represents the common trend and\nminimizes the phase change .");
}

TEST(Form1, TabsInOrderWithTheInputPageFirst) {
  Window w;
  QTabWidget* tabs = w.form->PageControl1;
  // The TEM page follows the four.
  const char* names[] = {"TabSheet1", "TabSheet2", "TabSheet3", "TabSheet5", "TabSheetTem"};
  const char* texts[] = {"  Plots  ", "  Input  ", "  Output  ", "Note", "  TEM  "};
  // The count is asserted because the loop goes on to use widget(i) for every index up to 4, and
  // widget() returns null for a page that is not there.
  ASSERT_EQ(tabs->count(), 5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(tabs->widget(i)->objectName(), names[i]);
    EXPECT_EQ(tabs->tabText(i), texts[i]);
  }
  // The window opens on the page at index 1, not on the leftmost tab, so adding or moving a page
  // must not change the current one.
  EXPECT_EQ(tabs->currentWidget(), w.form->TabSheet2);
}

TEST(Form1, TextViewsAreReadOnlyWithTheirFontsScrollBarsAndWrapping) {
  Window w;
  TForm1& f = *w.form;
  struct Row {
    QPlainTextEdit* memo;
    int pixel_size;  // 0: the window's font
    Qt::ScrollBarPolicy h, v;
    bool wrap;
  };
  // The first four views keep their lines unwrapped in a fixed-pitch font, so that columns stay
  // aligned. The last two hold running text, which wraps at the widget's width and so needs no
  // horizontal scroll bar.
  const Row rows[] = {
      {f.Memo1, 12, Qt::ScrollBarAlwaysOn, Qt::ScrollBarAlwaysOn, false},
      {f.Memo2, 13, Qt::ScrollBarAlwaysOn, Qt::ScrollBarAlwaysOn, false},
      {f.Memo3, 13, Qt::ScrollBarAlwaysOn, Qt::ScrollBarAlwaysOn, false},
      {f.Memo4, 13, Qt::ScrollBarAsNeeded, Qt::ScrollBarAsNeeded, false},
      {f.Memo5, 0, Qt::ScrollBarAlwaysOff, Qt::ScrollBarAsNeeded, true},
      {f.Memo6, 0, Qt::ScrollBarAlwaysOff, Qt::ScrollBarAlwaysOff, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.memo->objectName().toStdString());
    EXPECT_TRUE(r.memo->isReadOnly());
    EXPECT_TRUE(r.memo->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_EQ(r.memo->horizontalScrollBarPolicy(), r.h);
    EXPECT_EQ(r.memo->verticalScrollBarPolicy(), r.v);
    EXPECT_EQ(r.memo->lineWrapMode() == QPlainTextEdit::WidgetWidth, r.wrap);
    if (r.pixel_size) {
      EXPECT_EQ(r.memo->font().pixelSize(), r.pixel_size);
      EXPECT_TRUE(r.memo->font().families().contains("Courier New"));
      // QFontInfo describes the font that was really found, not the one asked for. The check
      // therefore still demands equal character widths on a machine that has no Courier New and
      // falls back to another family.
      EXPECT_TRUE(QFontInfo(r.memo->font()).fixedPitch());
    } else {
      EXPECT_EQ(r.memo->font(), f.font());
    }
  }
  // The note and the how-to, line by line, blanks included.
  const QStringList note = MemoLines(f.Memo5);
  // The sizes must match before the loop, because it indexes note by the positions of kNoteLines.
  ASSERT_EQ(note.size(), static_cast<int>(kNoteLines.size()));
  for (std::size_t i = 0; i < kNoteLines.size(); ++i) {
    EXPECT_EQ(note[static_cast<int>(i)], QString::fromUtf8(kNoteLines[i]));
  }
  const QStringList howto = MemoLines(f.Memo6);
  // For the how-to just the number of lines is compared here. TheNoteTellsWhatTheProgramDoes looks
  // into its wording.
  ASSERT_EQ(howto.size(), static_cast<int>(kHowToLines.size()));
}

// The Note tab tells the truth about this program: no advice against the //n counts the saved
// files carry, variances propagated, buttons named as they are, points numbered once.
TEST(Form1, TheNoteTellsWhatTheProgramDoes) {
  // The lines are joined with line breaks, so a phrase searched for below is found only if it
  // stands within one line of the note. Rewrapping the note in the middle of "Variances are
  // propagated" would fail the test.
  QString note;
  for (const char* line : kNoteLines) note += QString::fromUtf8(line) + '\n';
  EXPECT_FALSE(note.contains("no  // marker"));
  EXPECT_FALSE(note.contains("not analyzed"));
  EXPECT_TRUE(note.contains("Variances are propagated"));
  QStringList numbers;
  for (const char* line : kNoteLines) {
    const QString text = QString::fromUtf8(line);
    // Matches a line that begins with digits, a full stop and a space, so "3. Some text" yields
    // "3", while an indented or unnumbered continuation line yields nothing.
    static const QRegularExpression kPoint(QStringLiteral("^(\\d+)\\. "));
    if (const auto m = kPoint.match(text); m.hasMatch()) numbers << m.captured(1);
  }
  // Comparing the whole list catches a number that is missing, repeated or out of order.
  EXPECT_EQ(numbers, QStringList({"1", "2", "3", "4", "5", "6", "7", "8"}));
  QString howto;
  for (const char* line : kHowToLines) howto += QString::fromUtf8(line) + '\n';
  for (const char* button : {"Get MT  tensor", "Get TDEM model", "Adjust !", "Tidy EDI",
                             "Save corrected EDI...", "Save plot..."}) {
    // The names must appear exactly as on the buttons, down to the two spaces in "Get MT  tensor".
    // Renaming a button means changing kControls, the how-to and this list together.
    EXPECT_TRUE(howto.contains(QString::fromUtf8(button))) << button;
  }
  EXPECT_FALSE(howto.contains("Get EDI tensor"));
  EXPECT_FALSE(howto.contains("Clik"));
}

TEST(Form1, AgreeShowsTheInputPageAndDeclineClosesTheWindow) {
  {
    Window w;
    w.form->show();
    // The window already starts on TabSheet2, so the test first moves to another page. Otherwise
    // the check after the click would pass even if Agree did not switch pages.
    w.form->PageControl1->setCurrentIndex(0);
    w.form->Button6->click();
    EXPECT_FALSE(w.form->Panel2->isVisible());
    EXPECT_TRUE(w.form->PageControl1->isVisible());
    EXPECT_EQ(w.form->PageControl1->currentWidget(), w.form->TabSheet2);
    EXPECT_TRUE(w.form->isVisible());
  }
  {
    // Declining closes the window, so this half needs a window of its own.
    Window w;
    w.form->show();
    w.form->Button7->click();
    EXPECT_FALSE(w.form->isVisible());
  }
}

// A snapshot of what the user sees of the state, to compare before and after an action.
struct Seen {
  // Everything is copied out of the widgets, so a snapshot keeps its values when the window
  // changes later. Memo5 and Memo6 are left out, and of the file name fields just FileNameEdit1 is
  // taken.
  explicit Seen(TForm1& f) {
    for (QPlainTextEdit* m : {f.Memo1, f.Memo2, f.Memo3, f.Memo4}) memos << m->toPlainText();
    for (int i = 0; i < kSeriesCount; ++i) points.push_back(f.plots().series(i)->points());
    slider = {f.TrackBar1->minimum(), f.TrackBar1->maximum(), f.TrackBar1->value()};
    selector = {f.UpDown1->minimum(), f.UpDown1->maximum(), f.UpDown1->position()};
    label1 = f.Label1->text();
    button2 = f.Button2->isEnabled();
    chooser = f.FileNameEdit1->text();
    status = f.StatusPanels[2]->text();
  }
  // The status text is left out because a failed action is allowed to change it. A test that wants
  // it unchanged as well has to compare it separately.
  bool SameButStatus(const Seen& o) const {
    return memos == o.memos && points == o.points && slider == o.slider && selector == o.selector &&
           label1 == o.label1 && button2 == o.button2 && chooser == o.chooser;
  }
  QStringList memos;
  std::vector<QList<QPointF>> points;
  // These members have no initial values of their own. The constructor must set each of them, or
  // SameButStatus would compare indeterminate numbers.
  std::array<int, 3> slider, selector;
  QString label1, chooser, status;
  bool button2;
};

TEST(Form1, AcceptingAnEdiFileFillsMemo1AndClearsFourteenSeries) {
  Window w;
  TForm1& f = *w.form;
  const testing::TempDir tmp;
  // The bytes mix a CRLF ending, spaces at both ends of a line, an empty line and a last line
  // without a line break. Four lines must come out, with the carriage return gone and the spaces
  // kept.
  const std::string path = tmp.WriteBytes("accept.edi", "line one\r\n  line two  \n\nlast");
  // Points on every series first, so that the clearing shows.
  w.Choose(f.FileNameEdit1, HalfSpaceEdiPath());
  f.Button1->click();
  // Without this check the zero counts further down could pass merely because nothing had been
  // drawn.
  ASSERT_EQ(f.plots().series(static_cast<int>(SeriesId::kRhoXY))->count(), 30);

  w.Choose(f.FileNameEdit1, path);
  EXPECT_EQ(MemoLines(f.Memo1), QStringList({"line one", "  line two  ", "", "last"}));
  EXPECT_EQ(f.FileNameEdit1->text(), QString::fromStdString(path));
  for (int i = 0; i < kSeriesCount; ++i) EXPECT_EQ(f.plots().series(i)->count(), 0) << i;
  EXPECT_TRUE(w.errors.isEmpty());
  // The dialog started from the field's text with the chooser's filter.
  EXPECT_EQ(w.asked_start.first(), "*.edi");
  EXPECT_EQ(w.asked_filter.first(), "EDI FILES (*.edi);;All files (*)");
  // By the second choice the field held the path accepted in the first, so that dialog started
  // from there and not from the pattern "*.edi".
  EXPECT_EQ(w.asked_start.last(), QString::fromStdString(HalfSpaceEdiPath()));
}

TEST(Form1, CancellingTheDialogChangesNothing) {
  Window w;
  TForm1& f = *w.form;
  // A real choice comes first, so that the field holds a path that a cancelled dialog could
  // wrongly clear.
  w.Choose(f.FileNameEdit3, HalfSpaceEdiPath());
  const Seen before(f);
  // An empty answer is what the dialog gives when it is cancelled.
  w.Choose(f.FileNameEdit3, "");
  // Seen does not record FileNameEdit3, the field this test works on, so it is checked by itself.
  EXPECT_EQ(f.FileNameEdit3->text(), QString::fromStdString(HalfSpaceEdiPath()));
  EXPECT_TRUE(Seen(f).SameButStatus(before));
  // The model's dialog lists every kind of file "Get TDEM model" reads.
  EXPECT_EQ(w.asked_filter.last(),
            "TDEM model (*.mod *.tem *.avg *.AVG *.txt *.dat);;All files (*)");
}

TEST(Form1, GetMtTensorDrawsTheNineMeasuredSeriesInTheirColours) {
  Window w;
  TForm1& f = *w.form;
  w.Choose(f.FileNameEdit1, HalfSpaceEdiPath());
  f.Button1->click();
  EXPECT_EQ(f.StatusPanels[2]->text(), "");
  struct Row {
    SeriesId id;
    QColor color;
  };
  const Row measured[] = {
      {SeriesId::kRhoXX, QColor(0, 128, 0)},        {SeriesId::kRhoXY, QColor(0, 0, 255)},
      {SeriesId::kRhoYX, QColor(255, 0, 0)},        {SeriesId::kRhoYY, QColor(128, 0, 128)},
      {SeriesId::kRotation, QColor(128, 128, 128)}, {SeriesId::kPhsXX, QColor(0, 128, 0)},
      {SeriesId::kPhsXY, QColor(0, 0, 255)},        {SeriesId::kPhsYX, QColor(255, 0, 0)},
      {SeriesId::kPhsYY, QColor(128, 0, 128)},
  };
  for (const Row& r : measured) {
    const int i = static_cast<int>(r.id);
    SCOPED_TRACE(i);
    QXYSeries* s = f.plots().series(i);
    // The count is asserted because at(k) is called below for every k up to 29.
    ASSERT_EQ(s->count(), 30);
    EXPECT_EQ(s->color(), r.color);
    EXPECT_TRUE(qobject_cast<QScatterSeries*>(s));  // markers only
    // Marker images have an odd side, so integer division hits the exact centre: 5 / 2 = 2, the
    // middle of 0 to 4. The circle and the cross both cover that pixel, so the colour can be read
    // there for either shape.
    EXPECT_EQ(
        s->lightMarker().pixelColor(s->lightMarker().width() / 2, s->lightMarker().height() / 2),
        r.color);
    // Points in the state's order, ascending in x (period).
    const auto& from = f.state().series.at(i).points();
    for (int k = 0; k < 30; ++k) {
      EXPECT_DOUBLE_EQ(s->at(k).x(), from[k].x);
      EXPECT_DOUBLE_EQ(s->at(k).y(), from[k].y);
    }
    EXPECT_LT(s->at(0).x(), s->at(29).x());
  }
  // Reading the tensor must not touch the series that later steps fill: the reference comes from
  // the model and the adjusted curves from Button2. Four of them are sampled here.
  for (SeriesId other :
       {SeriesId::kTemix, SeriesId::kReference, SeriesId::kAdjRhoXY, SeriesId::kAdjPhsYY})
    EXPECT_EQ(f.plots().series(static_cast<int>(other))->count(), 0);
}

TEST(Form1, ModelSliderSelectorAndAdjustReachTheWidgets) {
  Window w;
  TForm1& f = *w.form;
  const testing::TempDir tmp;
  const std::string model = tmp.WriteBytes("three_layers.mod", "40 100\n20 45\n3 9999\n");
  w.Choose(f.FileNameEdit1, HalfSpaceEdiPath());
  w.Choose(f.FileNameEdit3, model);
  EXPECT_EQ(MemoLines(f.Memo3), QStringList({"40 100", "20 45", "3 9999"}));
  f.Button1->click();
  // The tensor alone is not enough to adjust anything. The button is enabled after Button5 has
  // supplied the reference points.
  EXPECT_FALSE(f.Button2->isEnabled());
  f.Button5->click();
  // 30 frequencies: the slider runs 1..10 at 4, four reference points, the selector 1..4.
  EXPECT_EQ(f.TrackBar1->minimum(), 1);
  EXPECT_EQ(f.TrackBar1->maximum(), 10);
  EXPECT_EQ(f.TrackBar1->value(), 4);
  EXPECT_EQ(f.plots().series(static_cast<int>(SeriesId::kReference))->count(), 4);
  EXPECT_EQ(f.UpDown1->maximum(), 4);
  EXPECT_TRUE(f.Button2->isEnabled());
  // The slider to its right end gives ten points; the selector then reaches 3.
  f.show();
  f.Button6->click();
  f.PageControl1->setCurrentWidget(f.TabSheet1);
  // End takes the slider to its maximum, 10, and the key runs the slider's action, so the
  // reference is drawn again with ten points in place of four.
  QTest::keyClick(f.TrackBar1, Qt::Key_End);
  EXPECT_EQ(f.plots().series(static_cast<int>(SeriesId::kReference))->count(), 10);
  // The selector stands at 1, so two clicks bring it to 3, well inside the new range.
  f.UpDown1->rightButton()->click();
  f.UpDown1->rightButton()->click();
  EXPECT_EQ(f.Label1->text(), "3");
  f.Button2->click();
  EXPECT_EQ(f.StatusPanels[2]->text(), "");
  // The ids run from the adjusted resistivities to the adjusted phases, with the rotation and the
  // measured phases in between. The loop skips that middle stretch, so a change in the order of
  // SeriesId has to be followed here.
  for (int i = static_cast<int>(SeriesId::kAdjRhoXX); i <= static_cast<int>(SeriesId::kAdjPhsYY);
       ++i) {
    if (i >= static_cast<int>(SeriesId::kRotation) && i <= static_cast<int>(SeriesId::kPhsYY))
      continue;
    EXPECT_EQ(f.plots().series(i)->count(), 30) << i;
  }
  EXPECT_FALSE(f.Memo4->toPlainText().isEmpty());
  // The report of the correction above the blocks.
  EXPECT_EQ(f.Memo4->document()->blockCount(),
            static_cast<int>(f.state().output_report.size() + f.state().memo4.lines().size()));
  EXPECT_TRUE(f.Memo4->toPlainText().startsWith(">! Tensor tie against TDEM model: "));
}

TEST(Form1, FailedReadChangesOnlyTheStatusText) {
  Window w;
  TForm1& f = *w.form;
  const testing::TempDir tmp;
  // The count is written as "NFREQ=30" without a space, so the reader does not find the identifier
  // NFREQ= and gives up with the message that hints at the missing space.
  const std::string path = tmp.WriteBytes("nocount.edi", ">HEAD\n>=MTSECT\n   NFREQ=30\n>END\n");
  w.Choose(f.FileNameEdit1, path);
  const Seen before(f);
  // Setting the same text again would leave toPlainText() equal and so escape Seen. The document's
  // revision goes up with any edit, so it shows a reload that changed no letter.
  const auto memo1_revision = f.Memo1->document()->revision();
  f.Button1->click();
  const Seen after(f);
  EXPECT_TRUE(after.SameButStatus(before));
  EXPECT_EQ(after.status,
            " end of file reached,  identifier NFREQ= not found. If exists please put space after "
            "NFREQ=");
  // The view was not reloaded: nothing in it changed.
  EXPECT_EQ(f.Memo1->document()->revision(), memo1_revision);
}

TEST(Form1, UnreadableFileShowsTheErrorBoxAndChangesNothingElse) {
  Window w;
  TForm1& f = *w.form;
  w.Choose(f.FileNameEdit1, HalfSpaceEdiPath());
  // The tensor is drawn before the snapshot, so that there are points that a careless failure path
  // could wipe out.
  f.Button1->click();
  const Seen before(f);
  const testing::TempDir tmp;
  const std::string missing = tmp.Path("no-such-dir/missing.edi");
  w.Choose(f.FileNameEdit1, missing);
  // Exactly one message is expected, and the assertion also guards the two uses of errors[0] that
  // follow.
  ASSERT_EQ(w.errors.size(), 1);
  EXPECT_TRUE(w.errors[0].contains(QString::fromStdString(missing)));
  EXPECT_TRUE(w.errors[0].contains("No such file or directory"));
  // The view, the field, the series and the status stay as they were: the previous file whole.
  Seen after(f);
  EXPECT_TRUE(after.SameButStatus(before));
  // SameButStatus ignores the status. Here it must stay too, since the failure is reported in the
  // error box.
  EXPECT_EQ(after.status, before.status);
  EXPECT_EQ(f.FileNameEdit1->text(), QString::fromStdString(HalfSpaceEdiPath()));
}

TEST(Form1, SelectorArrowsStayWithinTheRange) {
  Window w;
  TForm1& f = *w.form;
  f.UpDown1->rightButton()->click();
  EXPECT_EQ(f.Label1->text(), "1");
  EXPECT_EQ(f.UpDown1->position(), 1);
  f.UpDown1->leftButton()->click();
  EXPECT_EQ(f.Label1->text(), "1");
  // The position is kept both in the widget and in the state, and the two must agree after a click
  // that had no effect.
  EXPECT_EQ(f.state().updown1.position(), 1);
  EXPECT_EQ(f.StatusPanels[2]->text(), "");
}

TEST(Form1, SliderActsOnKeysAndReleaseNotWhileDragging) {
  Window w;
  TForm1& f = *w.form;
  f.show();
  f.Button6->click();
  f.PageControl1->setCurrentWidget(f.TabSheet1);
  // Dragging moves the knob without running the action.
  f.TrackBar1->setSliderDown(true);
  f.TrackBar1->setSliderPosition(5);
  EXPECT_EQ(f.state().trackbar1.position(), 0);
  f.TrackBar1->setSliderDown(false);
  // A key press runs it with the new position.
  QTest::keyClick(f.TrackBar1, Qt::Key_Right);
  // The expected value is read from the widget, so this checks that state and slider agree, not
  // how far one key press goes.
  EXPECT_EQ(f.state().trackbar1.position(), f.TrackBar1->value());
  // Kept before the mouse click, which may move the knob again.
  const int after_key = f.TrackBar1->value();
  // So does a click on the knob.
  const QPoint centre = f.TrackBar1->rect().center();
  QTest::mouseClick(f.TrackBar1, Qt::LeftButton, {}, centre);
  EXPECT_EQ(f.state().trackbar1.position(), f.TrackBar1->value());
  EXPECT_GE(after_key, 1);
}

TEST(Form1, ViewsAreReloadedOnlyWhenTheirTextChanged) {
  Window w;
  TForm1& f = *w.form;
  w.Choose(f.FileNameEdit1, HalfSpaceEdiPath());
  const auto before = f.Memo1->document()->revision();
  // Selecting changes the cursor and not the document, so the revision stays the same. Replacing
  // the text would drop the selection, which makes it a second witness for the check at the end.
  f.Memo1->selectAll();
  f.Button1->click();
  f.Button5->click();
  // With no change in the state, a refresh must leave the views alone. Otherwise the user would
  // lose the selection and the scroll position at each click.
  f.Refresh();
  EXPECT_EQ(f.Memo1->document()->revision(), before);
  EXPECT_TRUE(f.Memo1->textCursor().hasSelection());
}

TEST(Form1, ChartsFollowThePlotPanelStyle) {
  Window w;
  PlotPanel& p = w.form->plots();
  EXPECT_EQ(p.titleText(1), QString::fromUtf8(kChart1Style.title));
  EXPECT_EQ(p.titleText(2), " Phase vs T");
  EXPECT_EQ(p.footText(), QString::fromUtf8(kChart1Style.foot));
  // Chart2 is drawn above Chart1.
  const QObjectList& siblings = w.form->TabSheet1->children();
  // Qt draws sibling widgets in the order of the parent's children, so the later one lies on top.
  // The charts overlap: Chart1 reaches x = 4 + 744 = 748, while Chart2 begins at 740.
  EXPECT_GT(siblings.indexOf(p.chart2()), siblings.indexOf(p.chart1()));
  const ChartStyle* styles[] = {&kChart1Style, &kChart2Style};
  for (int c = 0; c < 2; ++c) {
    SCOPED_TRACE(c + 1);
    QChart* chart = (c == 0 ? p.chart1() : p.chart2())->chart();
    EXPECT_FALSE(chart->legend()->isVisible());
    EXPECT_EQ(chart->backgroundBrush().color(), QColor(192, 220, 192));
    EXPECT_EQ(chart->plotAreaBackgroundBrush().color(), ToQColor(styles[c]->plot_background));
    EXPECT_TRUE(chart->isPlotAreaBackgroundVisible());
    EXPECT_EQ((c == 0 ? p.chart1() : p.chart2())->rubberBand(), QChartView::NoRubberBand);
    const auto x = chart->axes(Qt::Horizontal), y = chart->axes(Qt::Vertical);
    ASSERT_EQ(x.size(), 1);
    ASSERT_EQ(y.size(), 1);
    EXPECT_EQ(x[0]->titleText(), "log(T, second)");
    EXPECT_EQ(y[0]->titleText(), QString::fromUtf8(styles[c]->left_axis_title));
    EXPECT_EQ(x[0]->gridLinePen().color(), QColor(192, 192, 192));
    EXPECT_EQ(x[0]->gridLinePen().style(), Qt::SolidLine);
    // The axes are linear ones over values that are already logarithms, so the limits -4 and 4 are
    // exponents and not seconds. An axis of another class would make these casts null.
    const auto* vx = qobject_cast<QValueAxis*>(x[0]);
    const auto* vy = qobject_cast<QValueAxis*>(y[0]);
    EXPECT_EQ(vx->min(), -4);
    EXPECT_EQ(vx->max(), 4);
    EXPECT_EQ(vy->min(), styles[c]->ymin);
    EXPECT_EQ(vy->max(), styles[c]->ymax);
    // Chart1 also holds the reference's marks, below its ten series.
    EXPECT_EQ(chart->series().size(), c == 0 ? 10 + kMarkSeriesCount : 9);
  }
  // Every series in creation order on its chart, with its colour, lines and marker size.
  for (int i = 0; i < kSeriesCount; ++i) {
    const SeriesStyle& st = kSeriesStyles[i];
    QXYSeries* s = p.series(i);
    QChart* chart = (st.chart == 1 ? p.chart1() : p.chart2())->chart();
    EXPECT_EQ(s->chart(), chart) << i;
    // On the first chart the mark series come first, so series i is found kMarkSeriesCount places
    // later. The second chart begins with series 10, so series 12 has index 2 there.
    EXPECT_EQ(chart->series().indexOf(s), st.chart == 1 ? i + kMarkSeriesCount : i - 10) << i;
    EXPECT_EQ(s->color(), ToQColor(st.color)) << i;
    // Series drawn with lines must not be scatter series, and those with markers alone must be.
    EXPECT_EQ(qobject_cast<QScatterSeries*>(s) == nullptr, st.lines) << i;
    EXPECT_FALSE(s->pointLabelsVisible()) << i;
    if (st.marker != MarkerShape::kNone) {
      // The half size counts the pixels on each side of the centre, so a half size of 2 gives an
      // image of 2 * 2 + 1 = 5 pixels square.
      EXPECT_EQ(s->lightMarker().size(), QSize(2 * st.half_size + 1, 2 * st.half_size + 1)) << i;
    } else {
      EXPECT_TRUE(s->lightMarker().isNull()) << i;
    }
  }
}

TEST(PlotPanel, MarkerImagesHaveTheirShapes) {
  const QColor red(255, 0, 0);
  // Counts a pixel as drawn when it is more than half opaque, so that softened edges do not decide
  // the result.
  auto on = [](const QImage& img, int x, int y) { return qAlpha(img.pixel(x, y)) > 128; };
  // A rectangle fills its whole box.
  const QImage rect =
      MarkerImage({SeriesId::kTemix, 1, colors::kRed, true, MarkerShape::kRectangle, 2, 2});
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(rect.pixelColor(x, y), red);
  // A cross is one row and one column through the centre, the corners stay empty.
  const QImage cross =
      MarkerImage({SeriesId::kRhoYX, 1, colors::kRed, false, MarkerShape::kCross, 2, 1});
  // With a half size of 2 the centre is at (2, 2), so the arms are row 2 and column 2 of the 5 by
  // 5 image.
  for (int k = 0; k < 5; ++k) {
    EXPECT_TRUE(on(cross, k, 2));
    EXPECT_TRUE(on(cross, 2, k));
  }
  EXPECT_FALSE(on(cross, 0, 0));
  EXPECT_FALSE(on(cross, 4, 4));
  // The points (0, 0) and (4, 4) lie on one diagonal and (1, 3) on the other, so a cross turned by
  // 45 degrees would fail here.
  EXPECT_FALSE(on(cross, 1, 3));
  // A circle fills its centre and leaves the corners of a 5-pixel box.
  const QImage circle =
      MarkerImage({SeriesId::kRhoXY, 1, colors::kRed, false, MarkerShape::kCircle, 2, 1});
  EXPECT_TRUE(on(circle, 2, 2));
  // The middle of the left edge is drawn, so the circle spans the whole box and is not just a dot
  // in the centre.
  EXPECT_TRUE(on(circle, 0, 2));
  EXPECT_FALSE(on(circle, 0, 0));
  // A style without a marker gives a null image. The index 6 ties this line to the order of
  // kSeriesStyles.
  EXPECT_TRUE(MarkerImage(kSeriesStyles[6]).isNull());
}

TEST(PlotPanel, RebuildsOnlyTheSeriesThatChanged) {
  QWidget parent;
  PlotPanel panel(&parent);
  PlotSeries series;
  // The points are added with x = 1 before x = -1, and the chart must still show -1 first, as the
  // check after the update demands.
  series[SeriesId::kRhoXY].Add(1, 1, "", colors::kBlue);
  series[SeriesId::kRhoXY].Add(-1, 0.5, "", colors::kBlue);
  series[SeriesId::kAdjPhsXX].Add(0, 45, "", colors::kGreen);
  panel.Update(series);
  // The pointer is used across all later updates, so the panel has to refill the same series
  // object and not replace it with a new one.
  QXYSeries* xy = panel.series(static_cast<int>(SeriesId::kRhoXY));
  ASSERT_EQ(xy->count(), 2);
  EXPECT_EQ(xy->at(0), QPointF(-1, 0.5));
  // A change made on the Qt side alone survives an update that finds nothing new ...
  xy->append(3, 3);
  // The series in the state is the same as last time, so the panel must not rebuild it, and the
  // extra point added directly to the chart's series stays: two points plus one.
  panel.Update(series);
  EXPECT_EQ(xy->count(), 3);
  // ... and is replaced when the state's series changes.
  series[SeriesId::kRhoXY].Clear();
  panel.Update(series);
  EXPECT_EQ(xy->count(), 0);
  // Clearing one series must leave the others as they were.
  EXPECT_EQ(panel.series(static_cast<int>(SeriesId::kAdjPhsXX))->count(), 1);
}

TEST(ViewText, DecodesUtf8OrLatin1AndCutsHugeLines) {
  struct Case {
    std::string bytes;
    QString shown;
  };
  // The byte E9 opens a three-byte sequence in UTF-8, but a plain "t" follows, so that line is
  // invalid and is read as Latin-1. The string with a NUL is built with its length, 3, because it
  // would otherwise end after the "a".
  const Case cases[] = {
      {"plain", "plain"},
      {"   NFREQ=  30 ", "   NFREQ=  30 "},
      {"\xc3\xa9t\xc3\xa9", QString::fromUtf8("\xc3\xa9t\xc3\xa9")},  // valid UTF-8
      {"\xe9t\xe9", QString::fromLatin1("\xe9t\xe9")},                // Latin-1
      {std::string("a\0b", 3), QString::fromLatin1("a\0b", 3)},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ViewLine(c.bytes), c.shown);

  // A line of exactly the limit is shown whole, so the cut begins with the first character beyond
  // it.
  const std::string exact(kMaxShownLineChars, 'x');
  EXPECT_EQ(ViewLine(exact), QString::fromStdString(exact));
  // The line is 1234 characters over the limit, and that same number must appear in the note at
  // its end.
  const QString cut = ViewLine(std::string(kMaxShownLineChars + 1234, 'y'));
  EXPECT_TRUE(cut.startsWith(QString(kMaxShownLineChars, 'y')));
  EXPECT_TRUE(cut.endsWith("[1234 more characters not shown]"));
  // The 60 extra characters leave room for the note. The test of odd input files allows the same
  // margin for each line of the view.
  EXPECT_LT(cut.size(), kMaxShownLineChars + 60);

  // Lines are joined by line breaks with none after the last, so the view gets no extra empty line
  // at its end.
  EXPECT_EQ(ViewText({"a", "", "b"}), "a\n\nb");
  EXPECT_EQ(ViewText({}), "");
}

}  // namespace
}  // namespace ss
