// Entry point of the staticshift window.
#include <QApplication>
#include <QMessageBox>
#include <clocale>
#include <new>

#include "ui/form1.h"

namespace {

// An error no handler catches (running out of memory on an enormous file, say) ends the event,
// not the program: it is shown in the standard error box and the window goes on.
class Application : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (const std::bad_alloc&) {
      QMessageBox::critical(nullptr, QStringLiteral("Error"), QStringLiteral("Out of memory"));
    } catch (const std::exception& e) {
      QMessageBox::critical(nullptr, QStringLiteral("Error"), QString::fromLocal8Bit(e.what()));
    }
    return false;
  }
};

}  // namespace

int main(int argc, char** argv) {
  Application app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");  // Qt took the user's locale: numbers stay in the "C" form
  QApplication::setApplicationName(QStringLiteral("staticshift"));
  ss::TForm1 form;
  form.show();
  return QApplication::exec();
}
