// The main window.
#include "ui/form1.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QTimer>
#include <algorithm>

#include "app/window_place.h"
#include "plot/plot_export.h"
#include "plot/tem_plot.h"
#include "ui/form_texts.h"

namespace ss {

namespace {

// Builds the main window with its widgets at fixed pixel places and keeps what they show in step
// with state_, which holds the data and does the work. A typical handler passes the user's click,
// choice or path to state_ and then calls Refresh, which copies the state back into the widgets.
// The file choosers go through AcceptFile, which adds an error box when a file is refused. The
// constructor makes the widgets first, connects their signals next and calls Refresh last, as
// Refresh touches widgets of several pages. The first showEvent fits the window to its screen,
// moving the pages into a scroll area if they do not fit.
const QColor kMoneyGreen =
    ToQColor(colors::kMoneyGreen);  // the window's background, as the charts'

// The window's client area, and the status bar docked at its bottom.
constexpr int kWindowWidth = 1019, kWindowHeight = 658;
// 658 - 23 = 635, the height left for the tabs and the start-up notice. The constructor writes the
// same 635 and 23 out in its rectangles, so a change here has to be made there too.
constexpr int kStatusHeight = 23, kStatusTop = kWindowHeight - kStatusHeight;

// The size is in pixels, like the rectangles the text has to fit. The two families are tried in
// order; the TypeWriter hint steers the choice where neither is installed.
QFont FixedFont(int pixel_size, bool bold = false) {
  QFont f;
  f.setFamilies({QStringLiteral("Courier New"), QStringLiteral("Liberation Mono")});
  f.setStyleHint(QFont::TypeWriter);
  f.setFixedPitch(true);
  f.setPixelSize(pixel_size);
  f.setBold(bold);
  return f;
}

// The system's gradient active caption colour: the palette's highlight, lightened towards the
// base colour as title bars shade it.
QColor GradientActiveCaption(const QPalette& palette) {
  const QColor h = palette.color(QPalette::Active, QPalette::Highlight);
  const QColor b = palette.color(QPalette::Active, QPalette::Base);
  // 35 parts highlight to 65 parts base, in whole numbers rounded down: a channel of 48 over a
  // base of 255 gives (1680 + 16575) / 100 = 182. The weights add up to 100, so the result stays
  // within 0 to 255.
  auto mix = [](int a, int c) { return (35 * a + 65 * c) / 100; };
  return QColor(mix(h.red(), b.red()), mix(h.green(), b.green()), mix(h.blue(), b.blue()));
}

// Hands back the pointer it was given with its own type, so that a widget can be created, named,
// placed and assigned in one expression. The geometry is relative to the widget's parent.
template <typename W>
W* Named(W* widget, const char* name, const QRect& geometry) {
  widget->setObjectName(QString::fromLatin1(name));
  widget->setGeometry(geometry);
  return widget;
}

// The parent owns the button and deletes it, as with the other widgets made by these helpers.
QPushButton* MakeButton(QWidget* parent, const char* name, const char* text, const QRect& r) {
  return Named(new QPushButton(QString::fromUtf8(text), parent), name, r);
}

// A label sized to its text, with its top left corner at (left, top).
QLabel* MakeLabel(QWidget* parent, const char* name, const char* text, int left, int top) {
  // The size is measured once, from this text in the font inherited from the parent. A label whose
  // text changes later has to be given its room separately, as LabelOutputSource and Label1 are.
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setTextFormat(Qt::PlainText);
  label->adjustSize();
  label->move(left, top);
  return label;
}

// When the scroll bars show. The last two values switch the horizontal bar off, so they go with
// wrapped text: without wrapping, the end of a long line would have no bar to reach it by.
enum class Scroll { kAlways, kNeeded, kVerticalNeeded, kNone };

// A text view the user can read, select and copy from but not edit; its text comes from
// setPlainText.
QPlainTextEdit* MakeMemo(QWidget* parent, const char* name, const QRect& r, const QFont& font,
                         Scroll scroll, bool wrap) {
  auto* memo = Named(new QPlainTextEdit(parent), name, r);
  memo->setReadOnly(true);
  // After setReadOnly, which sets interaction flags of its own: the other way round, selecting by
  // keyboard would be lost.
  memo->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  memo->setUndoRedoEnabled(false);
  memo->setFont(font);
  memo->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  QPalette palette = memo->palette();
  // Without a colour group this sets the colour for the active, inactive and disabled states
  // alike, so a disabled view such as Memo2 keeps black text instead of the greyed one.
  palette.setColor(QPalette::Text, Qt::black);
  memo->setPalette(palette);
  switch (scroll) {
    case Scroll::kAlways:
      memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
      memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
      break;
    case Scroll::kNeeded:
      memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
      memo->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
      break;
    case Scroll::kVerticalNeeded:
      memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      memo->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
      break;
    case Scroll::kNone:
      memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      break;
  }
  return memo;
}

// The newlines go between the lines, with none after the last, so the view does not end in an
// empty line. The array's length is deduced from the argument.
template <std::size_t N>
QString JoinLines(const std::array<const char*, N>& lines) {
  QStringList list;
  for (const char* line : lines) list << QString::fromUtf8(line);
  return list.join(QLatin1Char('\n'));
}

// The path in the bytes the file system uses, which is how state_ takes its paths.
// QFile::decodeName in the save handlers goes the other way.
std::string FileNameBytes(const QString& path) {
  return QFile::encodeName(path).toStdString();
}

// The busy cursor while an action reads, computes or shows a file: loading a file of up to 16 MB
// or inverting TEM data takes longer than a click should.
class BusyCursor {
 public:
  // Override cursors form a stack, so this one must be matched by exactly one restore. The
  // destructor does that on every way out of the scope, an early return or an exception included.
  BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~BusyCursor() { QApplication::restoreOverrideCursor(); }
  // A copy would restore the cursor a second time, so copying is ruled out.
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

// An entry is known to the handlers by its index alone. The items given for ComboMethod and
// ComboReference must therefore stand in the order of kMethods and kSources: a new entry goes into
// both lists at the same place.
QComboBox* MakeCombo(QWidget* parent, const char* name, const QRect& r,
                     std::initializer_list<const char*> items) {
  auto* combo = Named(new QComboBox(parent), name, r);
  for (const char* item : items) combo->addItem(QString::fromUtf8(item));
  return combo;
}

// The method selector's entries, in its order.
constexpr CorrectionMethod kMethods[] = {CorrectionMethod::kTensor, CorrectionMethod::kTensorAuto,
                                         CorrectionMethod::kScalar};
// The reference selector's entries, in its order.
constexpr ReferenceSource kSources[] = {
    ReferenceSource::kLayeredModel, ReferenceSource::kTemResistivity, ReferenceSource::kTemSmooth,
    ReferenceSource::kTemFewLayers};

// Turns a value of the state into the selector's index: kScalar is third in kMethods, so it gives
// 2. A value that is not in the list gives 0, and the selector then shows its first entry.
template <typename T, std::size_t N>
int IndexOf(const T (&all)[N], T value) {
  for (std::size_t i = 0; i < N; ++i) {
    if (all[i] == value) return static_cast<int>(i);
  }
  return 0;
}

}  // namespace

// Widgets are created with a parent and belong to it, so the pointers kept here are not deleted by
// hand. Signals are connected after the start values are set, so that setting them calls no
// handler.
TForm1::TForm1(QWidget* parent) : QWidget(parent) {
  // The window: fixed dialog border with the close button only, money green.
  setObjectName(QStringLiteral("Form1"));
  // CustomizeWindowHint drops the default title bar buttons, which leaves those named here: a
  // close button, but none to minimize or maximize.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setWindowTitle(QStringLiteral("Static shift correction software"));
  setFixedSize(kWindowWidth, kWindowHeight);
  // A first position only: PlaceOnItsScreen moves the window when it would not lie well on the
  // screen it is shown on.
  move(322, 142);
  // Set before the children exist. They inherit this font, and MakeLabel measures its labels with
  // it.
  setFont(SansFont(12));
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, kMoneyGreen);
  setPalette(palette);
  setAutoFillBackground(true);

  // The tabs.
  // 634 high, so that its pages are the 606 pixels Chart1 needs.
  PageControl1 = Named(new QTabWidget(this), "PageControl1", QRect(0, 0, 1016, 634));
  // Made without a parent: addTab below hands each page to the tab widget, which owns it from then
  // on. The labels are made after that, when the pages have already inherited the window's font.
  TabSheet1 = new QWidget;
  TabSheet2 = new QWidget;
  TabSheet3 = new QWidget;
  TabSheet5 = new QWidget;
  TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
  TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
  TabSheet3->setObjectName(QStringLiteral("TabSheet3"));
  TabSheet5->setObjectName(QStringLiteral("TabSheet5"));
  TabSheetTem = new QWidget;
  TabSheetTem->setObjectName(QStringLiteral("TabSheetTem"));
  PageControl1->addTab(TabSheet1, QStringLiteral("  Plots  "));
  PageControl1->addTab(TabSheet2, QStringLiteral("  Input  "));
  PageControl1->addTab(TabSheet3, QStringLiteral("  Output  "));
  PageControl1->addTab(TabSheet5, QStringLiteral("Note"));
  // After the four pages: the TEM side of a reference made from TEM transients.
  PageControl1->addTab(TabSheetTem, QStringLiteral("  TEM  "));
  PageControl1->setCurrentWidget(TabSheet2);

  // Plots page: the two charts and the control panel.
  plots_ = std::make_unique<PlotPanel>(TabSheet1);
  // Fills the corner below the phase chart. kChart2Style places that chart from x 740 to 1004 and
  // down to y 370; the panel starts at y 370 and runs from x 748, the right edge of the
  // resistivity chart (4 + 744), to the same 1004.
  Panel1 = Named(new BevelPanel(GradientActiveCaption(QApplication::palette()), true, 3, TabSheet1),
                 "Panel1", QRect(748, 370, 256, 234));
  Button1 = MakeButton(Panel1, "Button1", "Get MT  tensor", QRect(8, 8, 104, 25));
  Button5 = MakeButton(Panel1, "Button5", "Get TDEM model", QRect(136, 8, 104, 25));
  Button3 = MakeButton(Panel1, "Button3", "Get Temix data", QRect(8, 40, 104, 25));
  Button3->setEnabled(false);
  // Beside "Get Temix data", where the panel has room: the correction "Adjust !" makes.
  ComboMethod = MakeCombo(Panel1, "ComboMethod", QRect(136, 40, 104, 25),
                          {"Tensor tie", "Best tie", "Scalar"});
  ComboMethod->setToolTip(
      QStringLiteral("the correction \"Adjust !\" makes: one complex matrix tied at the TDEM "
                     "point below (Tensor tie)\nor at the point that fits best (Best tie), or one "
                     "factor per mode over every period (Scalar)"));
  Label2 = MakeLabel(Panel1, "Label2", "TDEM plot points :", 16, 72);
  // Beside the slider's caption, where the panel has room: the charts' extents.
  CheckFitData = Named(new QCheckBox(QStringLiteral("fit the data"), Panel1), "CheckFitData",
                       QRect(140, 69, 108, 18));
  CheckFitData->setToolTip(
      QStringLiteral("widens the charts to the whole decades that hold every point, as the "
                     "command line's pictures;\noff, the fixed extents log T -4 to 4, log rho -3 "
                     "to 3"));
  TrackBar1 = Named(new TrackBar(Panel1), "TrackBar1", QRect(8, 88, 240, 40));
  // Start values only: the Refresh that ends the constructor replaces the range and the position
  // with those of state_.trackbar1.
  TrackBar1->setRange(0, 10);
  TrackBar1->setValue(0);
  Label7 = MakeLabel(Panel1, "Label7", "Adjustment at TDEM point  :", 8, 161);
  Label1 = Named(new QLabel(QStringLiteral("1"), Panel1), "Label1", QRect(160, 152, 17, 32));
  Label1->setTextFormat(Qt::PlainText);
  Label1->setFont(FixedFont(27, true));
  QPalette black_text = Label1->palette();
  black_text.setColor(QPalette::WindowText, Qt::black);
  Label1->setPalette(black_text);
  UpDown1 = Named(new UpDown(Panel1), "UpDown1", QRect(200, 152, 48, 25));
  Button2 = MakeButton(Panel1, "Button2", "Adjust !", QRect(8, 192, 104, 25));
  Button2->setToolTip(
      QStringLiteral("pick a point that represents the common trend and\nminimizes the phase "
                     "change ."));
  Button2->setEnabled(false);
  UpDown1->setToolTip(
      QStringLiteral("the previous and the next TDEM point;\nwith the focus here (Tab), the arrow "
                     "keys step too"));
  // Beside "Adjust !", where the panel has room: the two charts as one picture.
  ButtonSavePlot = MakeButton(Panel1, "ButtonSavePlot", "Save plot...", QRect(136, 192, 104, 25));
  ButtonSavePlot->setToolTip(
      QStringLiteral("saves the two charts as one picture,\na PNG, SVG or JPEG file by the name's "
                     "ending"));

  // Input page.
  Label3 = MakeLabel(TabSheet2, "Label3", "EDI FILES", 16, 10);
  ButtonTidy = MakeButton(TabSheet2, "ButtonTidy", "Tidy EDI", QRect(564, 5, 80, 25));
  ButtonTidy->setToolTip(
      QStringLiteral("rewrites a field EDI file in the layout \"Get MT  tensor\" reads;\nspectra "
                     "and resistivity-phase files become impedances"));
  Memo1 =
      MakeMemo(TabSheet2, "Memo1", QRect(4, 34, 640, 538), FixedFont(12), Scroll::kAlways, false);
  FileNameEdit1 =
      Named(new FileNameEdit(QStringLiteral("*.edi"), QStringLiteral("EDI FILES"), TabSheet2),
            "FileNameEdit1", QRect(4, 578, 616, 23));
  Label4 = MakeLabel(TabSheet2, "Label4", "TEMIX FILE :", 660, 10);
  Memo2 =
      MakeMemo(TabSheet2, "Memo2", QRect(660, 34, 324, 218), FixedFont(13), Scroll::kAlways, false);
  Memo2->setEnabled(false);
  FileNameEdit2 =
      Named(new FileNameEdit(QStringLiteral("*.tem"), QStringLiteral("TEMIX file"), TabSheet2),
            "FileNameEdit2", QRect(662, 258, 303, 23));
  FileNameEdit2->setEnabled(false);
  Label5 = MakeLabel(TabSheet2, "Label5", "TDEM model", 662, 314);
  Button4 = MakeButton(TabSheet2, "Button4", "MTforward", QRect(911, 306, 75, 25));
  // Between the caption and "MTforward": how "Get TDEM model" reads the view below; set to what
  // a file holds when it is opened.
  ComboReference = MakeCombo(
      TabSheet2, "ComboReference", QRect(748, 306, 158, 25),
      {"layered model", "TEM app. resistivity", "TEM, smooth inversion", "TEM, 3-layer inversion"});
  ComboReference->setToolTip(
      QStringLiteral("how \"Get TDEM model\" reads the file below: a layered model, TEM apparent "
                     "resistivity,\nor TEM transients (our text, a Zonge .AVG) inverted into a "
                     "model"));
  // Below the TEMIX chooser: the station of a Zonge AVG file with several.
  LabelStation = MakeLabel(TabSheet2, "LabelStation", "TEM station :", 662, 286);
  // Left empty here. Refresh fills it from state_.tem_stations and enables it when there is more
  // than one station to choose from.
  ComboStation = Named(new QComboBox(TabSheet2), "ComboStation", QRect(748, 283, 158, 21));
  ComboStation->setToolTip(
      QStringLiteral("the station of the Zonge .AVG file below that \"Get TDEM model\" reads"));
  Button4->setEnabled(false);
  Memo3 = MakeMemo(TabSheet2, "Memo3", QRect(662, 346, 324, 216), FixedFont(13), Scroll::kAlways,
                   false);
  // The dialog lists every file "Get TDEM model" reads: models, TEM data and transients.
  FileNameEdit3 =
      Named(new FileNameEdit(QStringLiteral("*.mod"), QStringLiteral("TDEM model"), TabSheet2,
                             QStringLiteral("*.mod *.tem *.avg *.AVG *.txt *.dat")),
            "FileNameEdit3", QRect(662, 570, 303, 23));

  // Output page.
  Label6 = MakeLabel(TabSheet3, "Label6", "Corrected tensors ", 11, 10);
  // Between the caption and the Save button: what the blocks below belong to.
  LabelOutputSource = MakeLabel(TabSheet3, "LabelOutputSource", "", 160, 10);
  // Made with an empty text, the label would have no room for what Refresh writes into it. 160 +
  // 670 = 830 keeps it clear of the Save button, which starts at 846.
  LabelOutputSource->setFixedSize(670, 18);
  Memo4 =
      MakeMemo(TabSheet3, "Memo4", QRect(4, 34, 992, 562), FixedFont(13), Scroll::kNeeded, false);
  // Above the view's right end, on the caption's line.
  ButtonSaveEdi =
      MakeButton(TabSheet3, "ButtonSaveEdi", "Save corrected EDI...", QRect(846, 5, 150, 25));
  ButtonSaveEdi->setToolTip(
      QStringLiteral("writes the complete EDI file: the corrected impedances\nin full precision, "
                     "and everything else as read"));

  // Note page.
  Memo5 =
      MakeMemo(TabSheet5, "Memo5", QRect(12, 10, 736, 562), font(), Scroll::kVerticalNeeded, true);
  // The texts of this page are fixed and set once; Refresh does not touch them.
  Memo5->setPlainText(JoinLines(kNoteLines));
  Memo6 = MakeMemo(TabSheet5, "Memo6", QRect(764, 10, 232, 560), font(), Scroll::kNone, true);
  Memo6->setPlainText(JoinLines(kHowToLines));

  // TEM page: the inversion's picture (its own 1000 x 520, shown at 0.8) and what it found.
  ImageTem = Named(new QLabel(TabSheetTem), "ImageTem", QRect(4, 4, 800, 416));
  ImageTem->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  ImageTem->setText(
      QStringLiteral("The transients, their fit and the model show here once \"Get TDEM model\" "
                     "has inverted TEM transients (a reference selector of \"TEM, smooth "
                     "inversion\" or \"TEM, 3-layer inversion\")."));
  ImageTem->setWordWrap(true);
  LabelTemSummary = Named(new QLabel(TabSheetTem), "LabelTemSummary", QRect(812, 8, 192, 408));
  LabelTemSummary->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  LabelTemSummary->setTextFormat(Qt::PlainText);
  LabelTemSummary->setWordWrap(true);
  MemoTem = MakeMemo(TabSheetTem, "MemoTem", QRect(4, 424, 1000, 178), FixedFont(12),
                     Scroll::kNeeded, false);

  // Status bar: contact, an empty panel, the actions' messages.
  StatusBar1 = Named(new QStatusBar(this), "StatusBar1", QRect(0, 635, 1019, 23));
  // The window has a fixed size, so there is nothing for a grip to drag.
  StatusBar1->setSizeGripEnabled(false);
  for (int i = 0; i < 3; ++i) {
    StatusPanels[i] = new QLabel(StatusBar1);
    StatusPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
    StatusPanels[i]->setTextFormat(Qt::PlainText);
    StatusPanels[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  }
  StatusPanels[0]->setFixedWidth(200);
  StatusPanels[1]->setFixedWidth(50);
  StatusPanels[0]->setText(QString::fromUtf8(kStatusContact));
  StatusBar1->addWidget(StatusPanels[0]);
  StatusBar1->addWidget(StatusPanels[1]);
  // The stretch of 1 gives this panel the width the two fixed ones leave. Refresh writes
  // state_.StatusLine() into it.
  StatusBar1->addWidget(StatusPanels[2], 1);

  // The start-up notice over the tabs, above the status bar.
  Panel2 = Named(new BevelPanel(kMoneyGreen, false, 1, this), "Panel2", QRect(0, 0, 1019, 635));
  Panel2->setCaption(QStringLiteral("This software  is intended for exercise only."));
  Image1 = Named(new QLabel(Panel2), "Image1", QRect(144, 8, 752, 504));
  Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Image1->setPixmap(QPixmap(QStringLiteral(":/staticshift/startup.jpg")));
  StaticText1 = Named(
      new QLabel(QStringLiteral("This  software is intended for exercise purpose only."), Panel2),
      "StaticText1", QRect(352, 552, 376, 17));
  StaticText1->setTextFormat(Qt::PlainText);
  StaticText1->setFont(SansFont(16));
  QPalette static_palette = StaticText1->palette();
  static_palette.setColor(QPalette::WindowText, Qt::black);
  StaticText1->setPalette(static_palette);
  Button7 = MakeButton(Panel2, "Button7", "Decline", QRect(416, 584, 75, 25));
  Button6 = MakeButton(Panel2, "Button6", "Agree", QRect(536, 584, 75, 25));
  // The tabs stay hidden until Button6Click shows them, so that the keyboard cannot reach them
  // behind the notice.
  PageControl1->hide();
  Panel2->raise();
  // Return presses a push button that has the focus and is default or auto default. This window is
  // not a QDialog, where auto default would be on by itself, so the flags and the focus are all
  // set here.
  Button6->setDefault(true);
  Button6->setAutoDefault(true);
  Button6->setFocus();

  // Events to handlers.
  error_box_ = [](QWidget* owner, const QString& title, const QString& text) {
    QMessageBox::critical(owner, title, text);
  };
  connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
  connect(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
  connect(Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
  connect(Button5, &QPushButton::clicked, this, &TForm1::Button5Click);
  connect(Button6, &QPushButton::clicked, this, &TForm1::Button6Click);
  connect(Button7, &QPushButton::clicked, this, &TForm1::Button7Click);
  connect(ButtonTidy, &QPushButton::clicked, this, &TForm1::TidyEdiClick);
  connect(ButtonSaveEdi, &QPushButton::clicked, this, &TForm1::SaveCorrectedEdiClick);
  connect(ButtonSavePlot, &QPushButton::clicked, this, &TForm1::SavePlotClick);
  // Asks for the name to save under; an empty string means that the user cancelled, and the save
  // handlers then leave without touching the state.
  ask_save_ = [](QWidget* owner, const QString& caption, const QString& start,
                 const QString& filter) {
    return QFileDialog::getSaveFileName(owner, caption, start, filter);
  };
  connect(TrackBar1, &TrackBar::clicked, this, &TForm1::TrackBar1Click);
  // activated, like clicked on the check box, comes from the user's action and not from
  // setCurrentIndex or setChecked. Refresh can thus set these widgets without calling their
  // handlers again; with currentIndexChanged or toggled it would depend on blocking the signals.
  connect(ComboMethod, &QComboBox::activated, this, &TForm1::ComboMethodChange);
  connect(ComboReference, &QComboBox::activated, this, &TForm1::ComboReferenceChange);
  connect(ComboStation, &QComboBox::activated, this, &TForm1::ComboStationChange);
  connect(CheckFitData, &QCheckBox::clicked, this, &TForm1::CheckFitDataClick);
  connect(UpDown1, &UpDown::stepped, this, &TForm1::UpDown1Click);
  // The handler's result tells the chooser whether the file was taken.
  FileNameEdit1->setAcceptHandler(
      [this](const QString& p) { return FileNameEdit1AcceptFileName(p); });
  FileNameEdit2->setAcceptHandler(
      [this](const QString& p) { return FileNameEdit2AcceptFileName(p); });
  FileNameEdit3->setAcceptHandler(
      [this](const QString& p) { return FileNameEdit3AcceptFileName(p); });
  // The TEMIX and model dialogs start in the folder of the EDI file chosen, where a site's
  // files usually lie together.
  // A bare name or a pattern typed into the EDI field is looked for there too.
  for (FileNameEdit* chooser : {FileNameEdit1, FileNameEdit2, FileNameEdit3}) {
    // The folder is read each time the chooser asks for it, so an EDI file opened later counts
    // without setting this again.
    chooser->setStartFolder([this] { return edi_folder_; });
  }
  // Keeps the tip in step while the slider moves. Refresh blocks this signal, which is why it
  // calls ShowSliderTip itself.
  connect(TrackBar1, &QSlider::valueChanged, this, [this] { ShowSliderTip(); });

  Refresh();
}

// Defined here, where PlotPanel is a complete type, as deleting plots_ requires. plots_ goes
// before the base class deletes the child widgets, so its parent page is still there at that
// moment.
TForm1::~TForm1() = default;

// Replaces the question for a file to open in all three choosers. The save handlers ask through
// ask_save_ instead and are not affected.
void TForm1::setAskFileName(const FileNameEdit::AskFileName& ask) {
  for (FileNameEdit* chooser : {FileNameEdit1, FileNameEdit2, FileNameEdit3})
    chooser->setAskFileName(ask);
}

// Brings the whole window in line with state_. It can be called at any time, also when nothing has
// changed: texts and pictures that are costly to set are compared with what was shown last and
// left alone if they are the same.
void TForm1::Refresh() {
  const std::array<const TextView*, 4> views = {&state_.memo1, &state_.memo2, &state_.memo3,
                                                &state_.memo4};
  // In the order of views above, as the two arrays are read with one index; index 3 is the Output
  // tab's Memo4, which the loop treats separately.
  const std::array<QPlainTextEdit*, 4> memos = {Memo1, Memo2, Memo3, Memo4};
  for (std::size_t i = 0; i < views.size(); ++i) {
    // The report is not part of memo4's revision, so it is compared by its content. A new report
    // over unchanged blocks still renews the view.
    const bool report = i == 3 && shown_report_ != state_.output_report;
    // The first call has to fill the view whatever its revision is, hence memo_shown_once_.
    // Skipping an unchanged view also keeps the user's selection and scroll position, which
    // setPlainText would reset.
    if (memo_shown_once_[i] && shown_memo_revision_[i] == views[i]->revision() && !report) {
      continue;
    }
    QString text = ViewText(views[i]->lines());
    if (i == 3) {
      // The Output tab: the report of the correction above its blocks.
      shown_report_ = state_.output_report;
      // With no blocks to stand above, the report is left out and the view stays empty.
      if (!shown_report_.empty() && !text.isEmpty()) {
        text = ViewText(shown_report_) + QLatin1Char('\n') + text;
      }
    }
    memos[i]->setPlainText(text);
    shown_memo_revision_[i] = views[i]->revision();
    memo_shown_once_[i] = true;
  }

  plots_->SetExtents(state_.Extents());
  plots_->Update(state_.series);
  const QString status = ViewLine(state_.StatusLine());
  StatusPanels[2]->setText(status);
  // A message longer than its panel is read in full in the panel's tooltip.
  StatusPanels[2]->setToolTip(status.trimmed());

  {
    // setRange and setValue can each emit valueChanged, the first with a position halfway between
    // old and new. The tip is set once afterwards instead, from the final values.
    const QSignalBlocker block(TrackBar1);
    // The range goes first, as setValue clamps to the range in force: with 0 to 10 still set, a
    // new position of 14 would end up as 10.
    TrackBar1->setRange(state_.trackbar1.min(), state_.trackbar1.max());
    TrackBar1->setValue(state_.trackbar1.position());
  }
  UpDown1->setState(state_.updown1.min(), state_.updown1.max(), state_.updown1.position());
  ShowSliderTip();

  const QString label = QString::fromStdString(state_.TiePointText());
  Label1->setText(label);
  // Never narrower than the 17 pixels it was made with, and wider for a longer number. Label1
  // starts at x 160 and UpDown1 at 200, so 40 pixels are free before the text runs under the
  // arrows.
  Label1->resize(std::max(17, QFontMetrics(Label1->font()).horizontalAdvance(label)), 32);
  Button2->setEnabled(state_.button2_enabled);
  // The scalar method ties at no point: the slider and the selector take no part in it.
  const bool tie_controls = state_.TiePointControlsUsed();
  TrackBar1->setEnabled(tie_controls);
  UpDown1->setEnabled(tie_controls);
  CheckFitData->setChecked(state_.fit_data());
  LabelOutputSource->setText(QString::fromStdString(state_.output_label));
  ButtonSaveEdi->setEnabled(state_.CanSaveCorrected());
  ButtonSavePlot->setEnabled(state_.CanSavePlot());

  // The selectors: the method chosen, with the methods that cannot correct what was read
  // offered disabled; the reference source; the stations of a Zonge AVG file.
  {
    const QSignalBlocker block_method(ComboMethod);
    // A combo box keeps its items in a QStandardItemModel unless it is given another model; this
    // cast, and the enabling of single entries, rest on that. The loop reads kMethods by the
    // entry's index, so the two need the same length, three at present.
    auto* model = qobject_cast<QStandardItemModel*>(ComboMethod->model());
    for (int i = 0; i < ComboMethod->count(); ++i) {
      model->item(i)->setEnabled(state_.MethodAvailable(kMethods[i]));
    }
    ComboMethod->setCurrentIndex(IndexOf(kMethods, state_.method()));
  }
  {
    const QSignalBlocker block_reference(ComboReference);
    ComboReference->setCurrentIndex(IndexOf(kSources, state_.reference_source));
  }
  {
    const QSignalBlocker block_station(ComboStation);
    QStringList stations;
    for (const auto& name : state_.tem_stations) stations << QString::fromStdString(name);
    QStringList shown;
    for (int i = 0; i < ComboStation->count(); ++i) shown << ComboStation->itemText(i);
    // The list is rebuilt only when the names differ, so a refresh for some other reason leaves it
    // as it is.
    if (shown != stations) {
      ComboStation->clear();
      ComboStation->addItems(stations);
    }
    // A station that is not in the list gives -1, which leaves the selector with no entry chosen.
    ComboStation->setCurrentIndex(
        static_cast<int>(stations.indexOf(QString::fromStdString(state_.tem_station))));
    ComboStation->setEnabled(stations.size() > 1);
  }
  ShowTem();
}

// Picture and texts are tracked apart: the picture by the state's revision, so that it is not
// drawn and scaled again on every refresh, and the texts by comparing the report. The summary is
// set together with the report, when the report's text has changed.
void TForm1::ShowTem() {
  if (!tem_shown_once_ || shown_tem_revision_ != state_.tem_revision()) {
    tem_shown_once_ = true;
    shown_tem_revision_ = state_.tem_revision();
    if (const std::optional<TemFitPicture>& picture = state_.tem_picture()) {
      const QImage image = TemPlotImage(*picture);
      // 1000 x 520 goes into 800 x 416 at exactly 0.8 both ways. A picture of other proportions
      // would be made smaller to fit, not distorted.
      ImageTem->setPixmap(QPixmap::fromImage(
          image.scaled(ImageTem->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    } else {
      ImageTem->setPixmap(QPixmap());
    }
  }
  if (shown_tem_report_ != state_.tem_report()) {
    shown_tem_report_ = state_.tem_report();
    MemoTem->setPlainText(ViewText(shown_tem_report_));
    LabelTemSummary->setText(ViewText(state_.tem_summary()));
  }
}

// Runs open, refreshes the window whether it worked or not, and returns whether the file was
// taken. The inner block ends before the message, so that the busy cursor is gone while the modal
// error box waits for an answer.
bool TForm1::AcceptFile(const std::function<ActionResult()>& open) {
  ActionResult loaded;
  {
    const BusyCursor busy;
    loaded = open();
    Refresh();
  }
  if (!loaded.ok) error_box_(this, QStringLiteral("Error"), ViewLine(loaded.message));
  return loaded.ok;
}

bool TForm1::FileNameEdit1AcceptFileName(const QString& path) {
  const bool accepted = AcceptFile([&] { return state_.OpenEdiFile(FileNameBytes(path)); });
  // Remembered only for a file that was taken, so a refused one does not change where the other
  // dialogs start. The path is made absolute, which keeps it valid if the working directory
  // changes.
  if (accepted) edi_folder_ = QFileInfo(path).absolutePath();
  return accepted;
}

void TForm1::ShowSliderTip() {
  // sliderPosition is where the handle stands, which during a drag can be ahead of value() if the
  // slider does not track.
  TrackBar1->setToolTip(QStringLiteral("TDEM plot points: %1 (from %2 to %3)")
                            .arg(TrackBar1->sliderPosition())
                            .arg(TrackBar1->minimum())
                            .arg(TrackBar1->maximum()));
}

void TForm1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Placed on the first showing only: when the window is hidden and shown again it stays where the
  // user has put it.
  if (placed_) return;
  placed_ = true;
  PlaceOnItsScreen();
  // A window manager adds the title bar and border after the window is shown: placed again once
  // the frame is known.
  QTimer::singleShot(0, this, [this] { PlaceOnItsScreen(); });
}

// Limits the window to the area, less the frame's borders. In an area of 1000 x 600 with a frame
// that adds 2 x 30, the window becomes 998 x 570: a scroll area 547 high and the 23 of the status
// bar below it.
void TForm1::FitToArea(const QRect& area) {
  const QSize frame_extra = frameGeometry().size() - size();
  const int width = std::min(kWindowWidth, area.width() - frame_extra.width());
  const int height = std::min(kWindowHeight, area.height() - frame_extra.height());
  // On a screen that is large enough nothing is changed. Once the scroll area exists, the sizes
  // are set on each call, so the window also grows again, up to its full size, in a larger area.
  if (scroll_ == nullptr && width >= kWindowWidth && height >= kWindowHeight) return;
  if (scroll_ == nullptr) {
    // The page: the tabs and the start-up notice, at their places, in a scroll area.
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("Page"));
    page->setFixedSize(kWindowWidth, kStatusTop);
    // Read before setParent, which hides a widget. isVisibleTo gives the right answer even while
    // the window itself is not on the screen yet.
    const bool tabs_shown = PageControl1->isVisibleTo(this);
    const bool notice_shown = Panel2->isVisibleTo(this);
    // setParent moves a widget to (0, 0) of its new parent. Both have their place there, so
    // neither needs to be moved back.
    PageControl1->setParent(page);
    Panel2->setParent(page);
    PageControl1->setVisible(tabs_shown);
    Panel2->setVisible(notice_shown);
    Panel2->raise();
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("PageScroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    // The scroll area takes over the page and deletes it with itself. The page's fixed size is
    // what makes the scroll bars appear.
    scroll_->setWidget(page);
    // A child added to a window that is already visible stays hidden until it is shown.
    scroll_->show();
  }
  // A lower limit for tiny areas, where the subtraction above could even go below zero; at 100
  // high, 77 pixels remain for the page above the status bar.
  const int w = std::max(width, 200), h = std::max(height, 100);
  setFixedSize(w, h);
  scroll_->setGeometry(0, 0, w, h - kStatusHeight);
  StatusBar1->setGeometry(0, h - kStatusHeight, w, kStatusHeight);
  // The notice's "Agree" keeps the focus it had, so that Return still presses it.
  if (Panel2->isVisibleTo(this)) Button6->setFocus();
}

// First fits the window's size to the screen, then moves it so that its frame lies well there.
// screen_area_, when set, takes the place of the real screen, which may then be missing.
void TForm1::PlaceOnItsScreen() {
  const QScreen* on = screen();
  if (on == nullptr && !screen_area_) return;
  const QRect area = screen_area_ ? screen_area_() : on->availableGeometry();
  FitToArea(area);
  // Read after FitToArea, which may have changed the size the position is worked out from.
  const QRect frame = frameGeometry();
  const ScreenRect place = PlaceOnScreen({frame.x(), frame.y(), frame.width(), frame.height()},
                                         {area.x(), area.y(), area.width(), area.height()});
  // A window's position is that of its frame.
  if (place.left != frame.x() || place.top != frame.y()) move(place.left, place.top);
}

bool TForm1::FileNameEdit2AcceptFileName(const QString& path) {
  return AcceptFile([&] { return state_.OpenTemixFile(FileNameBytes(path)); });
}

bool TForm1::FileNameEdit3AcceptFileName(const QString& path) {
  return AcceptFile([&] { return state_.OpenModelFile(FileNameBytes(path)); });
}

// The cursor stays busy through Refresh as well, since filling the views and drawing the charts
// are part of the wait.
void TForm1::Button1Click() {
  const BusyCursor busy;
  state_.GetMtTensor();
  Refresh();
}

void TForm1::Button2Click() {
  const BusyCursor busy;
  state_.Adjust();
  Refresh();
}

void TForm1::Button3Click() {
  state_.GetTemixData();
  Refresh();
}

void TForm1::Button4Click() {
  state_.RunForwardCheck();
  Refresh();
}

// How the file is read depends on the source and the station kept in state_, which the two
// selectors set beforehand; the widgets are not read here.
void TForm1::Button5Click() {
  const BusyCursor busy;
  state_.LoadModel();
  Refresh();
}

void TForm1::Button6Click() {
  Panel2->hide();
  PageControl1->setCurrentWidget(TabSheet2);
  PageControl1->show();
  // On a small screen the page scrolled to show the notice's buttons: back to its top, where the
  // tabs are.
  if (scroll_ != nullptr) {
    // Hiding the notice does not move the scroll bars by itself.
    scroll_->horizontalScrollBar()->setValue(0);
    scroll_->verticalScrollBar()->setValue(0);
  }
}

void TForm1::Button7Click() {
  close();
}

void TForm1::TrackBar1Click() {
  // The state decides which position holds: Refresh sets the slider from state_.trackbar1, so the
  // handle ends where the state says and not necessarily where it was dropped.
  state_.SetReferencePoints(TrackBar1->sliderPosition());
  Refresh();
}

void TForm1::UpDown1Click(int direction) {
  state_.StepTiePoint(direction);
  Refresh();
}

void TForm1::TidyEdiClick() {
  const BusyCursor busy;
  state_.Tidy();
  Refresh();
}

void TForm1::ComboMethodChange(int index) {
  // Guards the array against an index such as -1, a selector's value for no entry. Refresh follows
  // in either case and sets the selector to the method in force.
  if (index >= 0 && index < static_cast<int>(std::size(kMethods))) {
    state_.SelectMethod(kMethods[index]);
  }
  Refresh();
}

void TForm1::ComboReferenceChange(int index) {
  if (index >= 0 && index < static_cast<int>(std::size(kSources))) {
    state_.SelectReferenceSource(kSources[index]);
  }
  Refresh();
}

void TForm1::ComboStationChange(int index) {
  // The station goes by name, so the handler does not depend on the order of state_.tem_stations.
  if (index >= 0) state_.SelectTemStation(ComboStation->itemText(index).toStdString());
  Refresh();
}

void TForm1::CheckFitDataClick(bool on) {
  state_.SetFitData(on);
  Refresh();
}

void TForm1::SaveCorrectedEdiClick() {
  const QString path =
      ask_save_(this, QStringLiteral("Save corrected EDI"),
                QFile::decodeName(QByteArray::fromStdString(state_.ProposedCorrectedPath())),
                QStringLiteral("EDI FILES (*.edi);;All files (*)"));
  // Cancelled: nothing is written, and the last message stays on the status bar.
  if (path.isEmpty()) return;
  state_.SaveCorrectedEdi(FileNameBytes(path), true);
  Refresh();
}

void TForm1::SavePlotClick() {
  const QString path =
      ask_save_(this, QStringLiteral("Save plot"),
                QFile::decodeName(QByteArray::fromStdString(state_.ProposedPlotPath())),
                QStringLiteral("PNG image (*.png);;SVG image (*.svg)"));
  if (path.isEmpty()) return;
  // Kept as encoded bytes for state_, while the ending is looked up in the QString: "site" becomes
  // "site.png", and "site.svg" stays as it is.
  std::string name = FileNameBytes(path);
  // A name without an extension is taken as PNG; one with another extension than a picture's
  // is refused, with the reason on the status bar.
  if (QFileInfo(path).suffix().isEmpty()) name += ".png";
  // What the window shows: the charts at the extents they are drawn at.
  const ChartExtents extents = state_.Extents();
  // state_ is handed a function that draws, so it needs no plotting of its own: it supplies the
  // series and the format and gets the picture's bytes, or a message saying why there are none.
  // The extents are captured by value, so the drawing does not depend on this function's local
  // variable.
  state_.SavePlot(
      name,
      [extents](const PlotSeries& series, PictureFormat format, std::string& bytes) {
        return RenderPlot(series, extents, format, bytes);
      },
      true);
  Refresh();
}

}  // namespace ss
