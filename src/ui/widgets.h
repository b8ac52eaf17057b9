// The small controls of the main window that Qt has no ready equivalent for: the file-name
// chooser, the up-down selector, the slider that reports clicks, the bevelled panels, and the
// conversion of a text view's byte lines into what the view shows.
#pragma once

#include <QLineEdit>
#include <QSlider>
#include <QString>
#include <QToolButton>
#include <QWidget>
#include <functional>

#include "io/text_lines.h"

namespace ss {

// A text view shows at most this many characters of one line; the rest is replaced by a short
// marker. The state keeps the whole line: only the display is cut, so that a file made of one
// huge line cannot stall the window.
inline constexpr int kMaxShownLineChars = 4000;

// The text a view shows for these lines: each line as UTF-8 when it is valid UTF-8, else as
// Latin-1, lines joined with line feeds, long lines cut as above.
QString ViewText(const TextLines& lines);

// One file line as the view shows it (see ViewText).
QString ViewLine(const std::string& line);

// An edit field with a 23-pixel browse button. The button asks for a file name, starting from the
// field's text (in the start folder, when the text names no folder); a confirmed name goes to
// the accept handler, and when that takes it the field shows the path. Cancelling changes
// nothing. A path typed into the field and confirmed with Enter is taken the same way (a bare
// name in the start folder); when it is not taken the field shows what it showed before.
class FileNameEdit : public QWidget {
  Q_OBJECT
 public:
  // Asks the user for a file to open; returns "" when cancelled.
  using AskFileName =
      std::function<QString(QWidget* parent, const QString& start, const QString& filter)>;
  // Runs the chooser's action on a confirmed path; returns false when the file was not taken.
  using AcceptHandler = std::function<bool(const QString& path)>;

  // The dialog lists listed (the initial name's pattern when empty). A chooser whose list is wider
  // than its initial name starts its dialog in the folder, without the pattern, while the field
  // holds a pattern: the filter lists what it reads.
  FileNameEdit(const QString& initial_name, const QString& filter_text, QWidget* parent,
               const QString& listed = {});

  QString text() const { return edit_->text(); }
  QLineEdit* edit() const { return edit_; }
  QToolButton* button() const { return button_; }
  // The open-file dialog's filter, e.g. "EDI FILES (*.edi);;All files (*)".
  QString filter() const { return filter_; }

  void setAskFileName(AskFileName ask) { ask_ = std::move(ask); }
  void setAcceptHandler(AcceptHandler handler) { accept_ = std::move(handler); }
  // The folder the dialog starts in while the field's text names none ("" for the current one).
  void setStartFolder(std::function<QString()> folder) { start_folder_ = std::move(folder); }
  // Where the dialog starts: the field's text, in the start folder when it names no folder.
  QString startPath() const;

  // What a click on the browse button does.
  void Browse();
  // What Enter in the field does: the typed path is accepted like a chosen one.
  void AcceptTyped();

  // The standard open-file dialog.
  static QString DialogFileName(QWidget* parent, const QString& start, const QString& filter);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QLineEdit* edit_;
  QToolButton* button_;
  QString filter_;
  bool list_wider_ = false;
  AskFileName ask_ = &FileNameEdit::DialogFileName;
  AcceptHandler accept_;
  std::function<QString()> start_folder_;
  QString shown_;  // the text the field showed before the user typed

  // name in the start folder when it names no folder.
  QString InStartFolder(const QString& name) const;
};

// A horizontal slider whose action runs when the user clicks it or lets go of its knob, or moves
// it with the keyboard or the wheel: not on every change of position while dragging.
class TrackBar : public QSlider {
  Q_OBJECT
 public:
  explicit TrackBar(QWidget* parent);

 signals:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
};

// The adjustment-point selector: two horizontal arrow buttons, left for the previous and right
// for the next point. It takes the focus with Tab (or a click) and then steps with the arrow
// keys too (left and down the previous, right and up the next). It only reports steps; the range
// and position it shows come from the window state.
class UpDown : public QWidget {
  Q_OBJECT
 public:
  explicit UpDown(QWidget* parent);
  QToolButton* leftButton() const { return left_; }
  QToolButton* rightButton() const { return right_; }
  int minimum() const { return min_; }
  int maximum() const { return max_; }
  int position() const { return position_; }
  void setState(int min, int max, int position);

 signals:
  void stepped(int direction);  // -1 left arrow, +1 right arrow

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  QToolButton* left_;
  QToolButton* right_;
  QWidget* focus_frame_ = nullptr;
  int min_ = 1, max_ = 1, position_ = 1;
};

// A panel with a background colour and a bevel of its own.
class BevelPanel : public QWidget {
  Q_OBJECT
 public:
  BevelPanel(const QColor& background, bool sunken, int bevel_width, QWidget* parent);
  // A caption drawn at the centre of the panel, below its children.
  void setCaption(const QString& caption);
  QString caption() const { return caption_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor background_;
  bool sunken_;
  int bevel_width_;
  QString caption_;
};

}  // namespace ss
