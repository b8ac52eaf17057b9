// Test entry point with a QApplication, on the offscreen platform unless another one is asked for.
#include <gtest/gtest.h>

#include <QApplication>
#include <clocale>

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");  // as the window does: numbers in the "C" form
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
