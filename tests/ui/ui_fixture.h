// Shared helper of the window tests: a window whose file dialogs and error boxes are answered by
// the test.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <string>

#include "ui/form1.h"

namespace ss::uitest {

// A window whose choosers "pick" next_file and whose error boxes are recorded, not shown, on a
// 1920 x 1050 usable area.
struct Window {
  Window();
  // Picks path in the chooser (as if confirmed in the dialog).
  void Choose(FileNameEdit* chooser, const std::string& path);

  std::unique_ptr<TForm1> form;
  QString next_file;
  QStringList asked_start;   // the field text each dialog started from
  QStringList asked_filter;  // the filter each dialog got
  QStringList errors;        // texts of the error boxes shown
};

}  // namespace ss::uitest
