// Entry point of the staticshift window.
#include <QApplication>

#include "ui/form1.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("staticshift"));
  ss::TForm1 form;
  form.show();
  return QApplication::exec();
}
