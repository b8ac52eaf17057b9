// The small controls of the main window.
#include "ui/widgets.h"

#include <qdrawutil.h>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QStringDecoder>

namespace ss {

// Turns file lines into display text and implements the window's small controls, which report what
// the user does and leave the decision to their owner. ViewText passes its lines through ViewLine
// one by one. In FileNameEdit the browse button and Enter both end in a path offered to the accept
// handler, and the field and its remembered text take that path after the handler agrees. TrackBar
// and UpDown turn input into signals; UpDown does not move its own position, so the owner answers
// a step with setState.
QString ViewLine(const std::string& line) {
  const QByteArrayView bytes(line.data(), static_cast<qsizetype>(line.size()));
  // Stateless makes a sequence cut off at the end of the line count as an error, so such a line
  // falls back to Latin-1 too.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8.decode(bytes);
  if (utf8.hasError()) text = QString::fromLatin1(bytes);
  if (text.size() > kMaxShownLineChars) {
    qsizetype keep = kMaxShownLineChars;
    // The cut must not split a surrogate pair. Of 5000 characters 4000 stay and the marker says
    // 1000; when the 4000th is the first half of a pair, 3999 stay and it says 1001.
    if (text.at(keep - 1).isHighSurrogate()) --keep;
    const qsizetype more = text.size() - keep;
    text.truncate(keep);
    text += QStringLiteral(" \u2026 [%1 more characters not shown]").arg(more);
  }
  return text;
}

QString ViewText(const TextLines& lines) {
  QString text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i) text += QLatin1Char('\n');
    text += ViewLine(lines[i]);
  }
  return text;
}

// --- FileNameEdit ---------------------------------------------------------------------------

namespace {
constexpr int kBrowseButtonWidth = 23;
}

FileNameEdit::FileNameEdit(const QString& initial_name, const QString& filter_text, QWidget* parent,
                           const QString& listed)
    : QWidget(parent), edit_(new QLineEdit(this)), button_(new QToolButton(this)) {
  edit_->setText(initial_name);
  shown_ = initial_name;
  edit_->setObjectName(QStringLiteral("edit"));
  button_->setObjectName(QStringLiteral("browse"));
  button_->setText(QStringLiteral("..."));
  button_->setToolTip(QStringLiteral("Browse"));
  button_->setFocusPolicy(Qt::TabFocus);
  // Decides two things: which pattern the filter lists, and whether startPath drops a pattern from
  // the field.
  list_wider_ = !listed.isEmpty() && listed != initial_name;
  filter_ = filter_text + QStringLiteral(" (") + (list_wider_ ? listed : initial_name) +
            QStringLiteral(");;All files (*)");
  connect(button_, &QToolButton::clicked, this, &FileNameEdit::Browse);
  connect(edit_, &QLineEdit::returnPressed, this, &FileNameEdit::AcceptTyped);
}

QString FileNameEdit::startPath() const {
  static const QRegularExpression kPattern(QStringLiteral("[*?\\[]"));
  const QString text = edit_->text();
  if (list_wider_ && text.contains(kPattern)) {
    // The pattern would narrow what the dialog lists to one kind of file: its folder only.
    const int slash = static_cast<int>(text.lastIndexOf(QLatin1Char('/')));
    if (slash >= 0) return text.left(slash + 1);
    const QString folder = start_folder_ ? start_folder_() : QString();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/');
  }
  return InStartFolder(text);
}

// The folder is asked for at each call, so a change of folder takes effect at once. A name with a
// slash, or an empty folder, leaves the name as it is.
QString FileNameEdit::InStartFolder(const QString& name) const {
  if (!start_folder_ || name.contains(QLatin1Char('/'))) return name;
  const QString folder = start_folder_();
  return folder.isEmpty() ? name : QDir(folder).filePath(name);
}

void FileNameEdit::AcceptTyped() {
  const QString typed = edit_->text().trimmed();
  static const QRegularExpression kPattern(QStringLiteral("[*?\\[]"));
  if (typed.isEmpty() || typed.contains(kPattern)) {
    Browse();  // a pattern, or nothing: the dialog, as the button would
    return;
  }
  // A bare name is looked for where the dialog would start.
  const QString path = InStartFolder(typed);
  // The handler runs before the field changes, and without a handler the path is simply taken. A
  // refusal restores shown_, the last path taken or the initial name.
  if (accept_ && !accept_(path)) {
    edit_->setText(shown_);  // not taken: the field shows what it showed
    return;
  }
  edit_->setText(path);
  shown_ = path;
}

void FileNameEdit::resizeEvent(QResizeEvent*) {
  edit_->setGeometry(0, 0, width() - kBrowseButtonWidth, height());
  button_->setGeometry(width() - kBrowseButtonWidth, 0, kBrowseButtonWidth, height());
}

void FileNameEdit::Browse() {
  const QString path = ask_(window(), startPath(), filter_);
  if (path.isEmpty()) return;
  // After a cancel or a refusal the field keeps its present text, even a typed pattern that led
  // here.
  if (accept_ && !accept_(path)) return;
  edit_->setText(path);
  shown_ = path;
}

QString FileNameEdit::DialogFileName(QWidget* parent, const QString& start, const QString& filter) {
  return QFileDialog::getOpenFileName(parent, QString(), start, filter);
}

// --- TrackBar -------------------------------------------------------------------------------

TrackBar::TrackBar(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
  setTickPosition(QSlider::TicksBothSides);
  setTickInterval(1);
  setSingleStep(1);
  setPageStep(1);
}

// The base class goes first, so the slider has finished its own release handling when listeners
// read it. The signal comes even when the position did not change.
void TrackBar::mouseReleaseEvent(QMouseEvent* event) {
  QSlider::mouseReleaseEvent(event);
  emit clicked();
}

// Comparing positions filters out keys that move nothing, such as Right at the maximum.
void TrackBar::keyPressEvent(QKeyEvent* event) {
  const int before = sliderPosition();
  QSlider::keyPressEvent(event);
  if (sliderPosition() != before) emit clicked();
}

void TrackBar::wheelEvent(QWheelEvent* event) {
  const int before = sliderPosition();
  QSlider::wheelEvent(event);
  if (sliderPosition() != before) emit clicked();
}

// --- UpDown ---------------------------------------------------------------------------------

namespace {

// A dotted frame over the arrows while the selector has the focus; clicks go through it.
class FocusFrame : public QWidget {
 public:
  explicit FocusFrame(QWidget* owner) : QWidget(owner) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!parentWidget()->hasFocus()) return;
    QPainter p(this);
    p.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::DotLine));
    // A one-pixel pen draws one pixel beyond the rectangle's width and height. A 40 by 20 control
    // gives a 37 by 17 rectangle covering pixels 1 to 38 and 1 to 18, one pixel inside each edge.
    p.drawRect(rect().adjusted(1, 1, -2, -2));
  }
};

}  // namespace

UpDown::UpDown(QWidget* parent)
    : QWidget(parent), left_(new QToolButton(this)), right_(new QToolButton(this)) {
  left_->setObjectName(QStringLiteral("previous"));
  right_->setObjectName(QStringLiteral("next"));
  left_->setArrowType(Qt::LeftArrow);
  right_->setArrowType(Qt::RightArrow);
  for (QToolButton* b : {left_, right_}) {
    // Holding an arrow down repeats its click, so stepped is emitted again and again. Without
    // focus of their own, the buttons leave the keys to keyPressEvent.
    b->setAutoRepeat(true);
    b->setFocusPolicy(Qt::NoFocus);
  }
  setFocusPolicy(Qt::StrongFocus);
  focus_frame_ = new FocusFrame(this);
  connect(left_, &QToolButton::clicked, this, [this] { emit stepped(-1); });
  connect(right_, &QToolButton::clicked, this, [this] { emit stepped(+1); });
}

void UpDown::resizeEvent(QResizeEvent*) {
  const int half = width() / 2;
  left_->setGeometry(0, 0, half, height());
  // The right button takes the remainder, so an odd width leaves no gap: 41 pixels split into 20
  // and 21.
  right_->setGeometry(half, 0, width() - half, height());
  focus_frame_->setGeometry(rect());
  focus_frame_->raise();
}

void UpDown::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down:
      emit stepped(-1);
      break;
    case Qt::Key_Right:
    case Qt::Key_Up:
      emit stepped(+1);
      break;
    default:
      QWidget::keyPressEvent(event);
  }
}

// The frame looks up its parent's focus while painting, so gaining or losing focus must request a
// repaint or the old frame would stay.
void UpDown::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  focus_frame_->update();
}

void UpDown::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  focus_frame_->update();
}

// Stores the values as given, without clamping and without emitting stepped, so the owner can call
// it from its step handler without a loop.
void UpDown::setState(int min, int max, int position) {
  min_ = min;
  max_ = max;
  position_ = position;
}

// --- BevelPanel -----------------------------------------------------------------------------

BevelPanel::BevelPanel(const QColor& background, bool sunken, int bevel_width, QWidget* parent)
    : QWidget(parent), background_(background), sunken_(sunken), bevel_width_(bevel_width) {}

void BevelPanel::setCaption(const QString& caption) {
  caption_ = caption;
  update();
}

void BevelPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), background_);
  if (!caption_.isEmpty()) {
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(rect(), Qt::AlignCenter, caption_);
  }
  // Drawn last so that neither the background nor a long caption covers the bevel.
  qDrawShadePanel(&p, rect(), palette(), sunken_, bevel_width_);
}

}  // namespace ss
