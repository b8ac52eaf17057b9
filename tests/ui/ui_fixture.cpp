#include "ui_fixture.h"

namespace ss::uitest {

Window::Window() : form(std::make_unique<TForm1>()) {
  form->setAskFileName([this](QWidget*, const QString& start, const QString& filter) {
    asked_start << start;
    asked_filter << filter;
    return next_file;
  });
  form->setErrorBox([this](QWidget*, const QString&, const QString& text) { errors << text; });
  // A desktop screen on which the window fits at its fixed place; the offscreen platform's own
  // screen (800 x 800) is smaller than the window.
  form->setScreenArea([] { return QRect(0, 0, 1920, 1050); });
}

void Window::Choose(FileNameEdit* chooser, const std::string& path) {
  next_file = QString::fromStdString(path);
  chooser->button()->click();
}

}  // namespace ss::uitest
