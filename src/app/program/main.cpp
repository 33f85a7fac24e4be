/** @file main.cpp
 *  The program's entry. */
#include <QApplication>
#include <QFile>
#include <QStringList>

#include "app/opening/DocumentPreload.h"
#include "app/program/Startup.h"

int main(int argc, char* argv[]) {
  // A file named on the command line is read while the window is being built.
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments.append(QFile::decodeName(argv[i]));
  wexo::app::StartStartupPreload(arguments);
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Wexo"));
  const int exitCode = wexo::app::RunProgram(wexo::app::StartupOptions{});
  wexo::app::DropStartupPreload();
  return exitCode;
}
