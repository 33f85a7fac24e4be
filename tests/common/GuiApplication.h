// The application object of widget tests, on the offscreen platform, made once per process.
#pragma once

#include <QApplication>

#include <cstdlib>

namespace wexo::test {

inline QApplication& guiApplication() {
  static int argc = 1;
  static char name[] = "wexo-test";
  static char* argv[] = {name, nullptr};
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static QApplication* app = new QApplication(argc, argv);  // lives as long as the process
  return *app;
}

}  // namespace wexo::test
