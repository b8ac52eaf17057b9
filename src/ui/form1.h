// The main window TForm1: the controls of the four tabs, the start-up notice and the status bar,
// over the headless window state. Every handler forwards to FormState and then brings all
// widgets up to date from it; the window keeps no copy of the workspace.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QTabWidget>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "app/form_state.h"
#include "plot/plot_panel.h"
#include "ui/widgets.h"

namespace ss {

class TForm1 : public QWidget {
  Q_OBJECT
 public:
  // Shows an error message box; replaceable so that tests need not answer a modal box.
  using ErrorBox = std::function<void(QWidget* parent, const QString& title, const QString& text)>;

  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  const FormState& state() const { return state_; }
  PlotPanel& plots() { return *plots_; }
  void setErrorBox(ErrorBox box) { error_box_ = std::move(box); }
  // The same dialog hook on all three file-name choosers.
  void setAskFileName(const FileNameEdit::AskFileName& ask);
  // Asks for the name of a file to save (the standard dialog asks itself before an existing file
  // is replaced); returns "" when cancelled. Replaceable so that tests need not answer a dialog.
  using AskSaveFileName = std::function<QString(QWidget* parent, const QString& caption,
                                                const QString& start, const QString& filter)>;
  void setAskSaveFileName(AskSaveFileName ask) { ask_save_ = std::move(ask); }

  // Brings every widget up to date with the state.
  void Refresh();

  // The usable area of the window's screen; replaceable so that tests can put the window on a
  // screen of any size.
  using ScreenArea = std::function<QRect()>;
  void setScreenArea(ScreenArea area) { screen_area_ = std::move(area); }
  // On a usable area smaller than the window, the window shrinks to fit it and its page (the
  // tabs and the start-up notice) scrolls; on a large enough area nothing changes. The status
  // bar stays at the bottom.
  void FitToArea(const QRect& area);
  QScrollArea* pageScroll() const { return scroll_; }

  // Event handlers, named after their control and event.
  void Button1Click();
  void Button2Click();
  void Button3Click();
  void Button4Click();
  void Button5Click();
  void Button6Click();
  void Button7Click();
  void TrackBar1Click();
  void UpDown1Click(int direction);
  void TidyEdiClick();
  void SaveCorrectedEdiClick();          // "Save corrected EDI..."
  void SavePlotClick();                  // "Save plot..."
  void ComboMethodChange(int index);     // the method selector
  void ComboReferenceChange(int index);  // the reference selector
  void ComboStationChange(int index);    // the station of a Zonge AVG file
  void CheckFitDataClick(bool on);       // "fit the data"
  bool FileNameEdit1AcceptFileName(const QString& path);
  bool FileNameEdit2AcceptFileName(const QString& path);
  bool FileNameEdit3AcceptFileName(const QString& path);

  // The controls, by their names.
  QTabWidget* PageControl1;
  QWidget* TabSheet1;
  QWidget* TabSheet2;
  QWidget* TabSheet3;
  QWidget* TabSheet5;
  QWidget* TabSheetTem;  // the TEM side: the transients and their fit, the model, the reference
  BevelPanel* Panel1;
  BevelPanel* Panel2;
  QLabel* Image1;
  QLabel* StaticText1;
  QPushButton* Button1;
  QPushButton* Button2;
  QPushButton* Button3;
  QPushButton* Button4;
  QPushButton* Button5;
  QPushButton* Button6;
  QPushButton* Button7;
  QPushButton* ButtonTidy;
  QPushButton* ButtonSaveEdi;
  QPushButton* ButtonSavePlot;
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QLabel* Label4;
  QLabel* Label5;
  QLabel* Label6;
  QLabel* LabelOutputSource;  // which file and tie point the Output tab's blocks belong to
  QComboBox* ComboMethod;     // Plots page: the correction "Adjust !" makes
  QComboBox* ComboReference;  // Input page: how "Get TDEM model" reads the model view
  QLabel* LabelStation;
  QComboBox* ComboStation;  // Input page: the station of a Zonge AVG file
  QLabel* Label7;
  QCheckBox* CheckFitData;  // Plots page: the charts widened to hold every point
  QLabel* ImageTem;         // TEM page: the transients with their fit, and the model
  QLabel* LabelTemSummary;  // TEM page: the gist of the inversion, beside its picture
  QPlainTextEdit* MemoTem;  // TEM page: what the inversion found and the reference it gives
  TrackBar* TrackBar1;
  UpDown* UpDown1;
  QPlainTextEdit* Memo1;
  QPlainTextEdit* Memo2;
  QPlainTextEdit* Memo3;
  QPlainTextEdit* Memo4;
  QPlainTextEdit* Memo5;
  QPlainTextEdit* Memo6;
  FileNameEdit* FileNameEdit1;
  FileNameEdit* FileNameEdit2;
  FileNameEdit* FileNameEdit3;
  QStatusBar* StatusBar1;
  std::array<QLabel*, 3> StatusPanels;

 protected:
  // At the first showing: moves the window onto the screen's usable area when its fixed place
  // does not fit there.
  void showEvent(QShowEvent* event) override;

 private:
  // The slider's tooltip: its position and range.
  void ShowSliderTip();
  // The TEM page: the picture and the report of the reference's inversion.
  void ShowTem();
  // The window fitted to its screen's usable area and moved onto it when its frame does not fit
  // where it is.
  void PlaceOnItsScreen();
  // A file accepted in a chooser: the state's action under a busy cursor, then the error box.
  bool AcceptFile(const std::function<ActionResult()>& open);

  FormState state_;
  std::unique_ptr<PlotPanel> plots_;
  ErrorBox error_box_;
  AskSaveFileName ask_save_;
  std::array<std::uint64_t, 4> shown_memo_revision_{};
  std::array<bool, 4> memo_shown_once_{};
  bool placed_ = false;
  QString edi_folder_;  // the folder of the EDI file accepted last
  ScreenArea screen_area_;
  QScrollArea* scroll_ = nullptr;         // only on a screen smaller than the window
  TextLines shown_report_;                // the report Memo4 shows above the blocks
  std::uint64_t shown_tem_revision_ = 0;  // of the TEM picture ImageTem shows
  bool tem_shown_once_ = false;
  TextLines shown_tem_report_;
};

}  // namespace ss
