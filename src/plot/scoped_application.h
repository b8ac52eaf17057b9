// A Qt application for the time of one picture, when the caller has none.
#pragma once

#include <QApplication>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <memory>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace ss {

// A Qt application for the time of one export, when the caller has none. Without a display it
// runs on the offscreen platform.
class ScopedApplication {
 public:
  ScopedApplication() {
    if (QCoreApplication::instance()) return;
    const bool has_display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    if (!has_display || !std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!std::getenv("XDG_RUNTIME_DIR")) {
      // The folder Qt would fall back to itself, made here so that Qt has nothing to warn about.
      const std::string runtime = "/tmp/runtime-" + std::to_string(::getuid());
      if (::mkdir(runtime.c_str(), 0700) == 0 || errno == EEXIST) {
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 0);
      }
    }
    app_ = std::make_unique<QApplication>(argc_, argv_);
    // Qt takes the user's locale for the whole process; numbers stay in the "C" form.
    std::setlocale(LC_NUMERIC, "C");
  }
  ~ScopedApplication() = default;
  ScopedApplication(const ScopedApplication&) = delete;
  ScopedApplication& operator=(const ScopedApplication&) = delete;

 private:
  int argc_ = 1;
  char name_[16] = "staticshift";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> app_;
};

}  // namespace ss
