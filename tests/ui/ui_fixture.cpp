#include "ui_fixture.h"

#include <gtest/gtest.h>

#include <fstream>

namespace ss::uitest {

std::string SamplePath() {
  return std::string(STATICSHIFT_SOURCE_DIR) + "/tests/data/halfspace.edi";
}

std::string SiteSamplePath() {
  return std::string(STATICSHIFT_SOURCE_DIR) + "/data/sample/site.edi";
}

std::string SiteModelPath() {
  return std::string(STATICSHIFT_SOURCE_DIR) + "/data/sample/site.mod";
}

std::string TempPath(const std::string& name) {
  return ::testing::TempDir() + name;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

Window::Window() : form(std::make_unique<TForm1>()) {
  form->setAskFileName([this](QWidget*, const QString& start, const QString& filter) {
    asked_start << start;
    asked_filter << filter;
    return next_file;
  });
  form->setErrorBox([this](QWidget*, const QString&, const QString& text) { errors << text; });
}

void Window::Choose(FileNameEdit* chooser, const std::string& path) {
  next_file = QString::fromStdString(path);
  chooser->button()->click();
}

}  // namespace ss::uitest
