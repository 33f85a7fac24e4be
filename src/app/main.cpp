/** @file main.cpp
 *  The program's entry. */
#include <QApplication>

#include "app/Startup.h"

// The application object outlives RunProgram, whose result becomes the process's exit code.
int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Wexo"));
  return wexo::app::RunProgram(wexo::app::StartupOptions{});
}
