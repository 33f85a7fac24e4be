/** @file BenchWindow.h
 *  The program's settings in a folder of the benchmark's own, and the application set up as the
 *  main window wants it: for the benchmarks that run a whole window. */
#pragma once

#include <stdlib.h>

#include <QApplication>
#include <QElapsedTimer>

#include <memory>
#include <string>

#include "BenchSupport.h"
#include "app/program/Main.h"
#include "app/window/MainForm.h"
#include "memo/control/QXMemo.h"

namespace wexo::bench {

/** Settings and run-time files in a new folder /tmp/<name>-XXXXXX; the application made. */
inline void UseOwnSettings(const std::string& name) {
  std::string folder = "/tmp/" + name + "-XXXXXX";
  if (::mkdtemp(folder.data()) != nullptr) {
    ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
  }
  Application();
  app::UseAppData = true;
  app::FinalizeMainUnit();
}

/** Serves events until `memo` has painted once more (at most two minutes); false if it never did. */
inline bool PaintedAgain(TQXMemo& memo) {
  PaintWatch watch;
  memo.viewport()->installEventFilter(&watch);
  memo.viewport()->update();
  QElapsedTimer bound;
  bound.start();
  while (!watch.painted && bound.elapsed() < 120'000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  memo.viewport()->removeEventFilter(&watch);
  return watch.painted;
}

/** A main window of 1400 x 900 with the standard document, loaded and painted. */
struct StandardDocumentWindow {
  std::unique_ptr<app::TMainForm> Form;
  TQXMemo* Memo = nullptr;  // null without the input
};

/** Opens the standard document as the command line would, in a new main window. */
inline StandardDocumentWindow OpenStandardDocumentWindow() {
  StandardDocumentWindow opened;
  Application();
  const std::string path = StandardInput();
  if (path.empty()) return opened;
  app::SetProgramArguments({QStringLiteral("wexo"), QString::fromStdString(path)});
  opened.Form = std::make_unique<app::TMainForm>();
  opened.Form->resize(1400, 900);
  opened.Form->show();
  QElapsedTimer bound;
  bound.start();
  while (bound.elapsed() < 300'000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    TQXMemo* memo = opened.Form->GetMemoControl(-1);
    if (memo != nullptr && !opened.Form->Loading() && memo->Lines().Count() > 1000) {
      opened.Memo = memo;
      break;
    }
  }
  app::SetProgramArguments({QStringLiteral("wexo")});
  if (opened.Memo != nullptr) PaintedAgain(*opened.Memo);
  return opened;
}

/** The standard document's window of this benchmark program, opened on first use. */
inline StandardDocumentWindow& StandardWindow() {
  static StandardDocumentWindow window = OpenStandardDocumentWindow();
  return window;
}

}  // namespace wexo::bench
