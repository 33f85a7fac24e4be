// The application object of widget tests, on the offscreen platform and made once per process,
// and the loop that serves its events until a condition holds.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace wexo::test {

/** How long a modal dialog may stay open before the test is failed and the dialog closed. */
inline constexpr std::chrono::seconds kModalDialogBound{20};

namespace detail {

// Nobody answers a dialog on the offscreen platform: one that a test did not close itself would
// hold its event loop, and the test, until CTest's timeout. This watch fails the test instead,
// naming the dialog, and closes it so that the test ends.
inline void watchModalDialogs(QApplication& app) {
  auto* timer = new QTimer(&app);
  QObject::connect(timer, &QTimer::timeout, &app, [seen = QPointer<QWidget>(), clock = QElapsedTimer()]() mutable {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || modal != seen) {
      seen = modal;
      clock.start();
      return;
    }
    if (clock.elapsed() < std::chrono::duration_cast<std::chrono::milliseconds>(kModalDialogBound).count()) return;
    QString text = modal->windowTitle();
    if (const auto* box = qobject_cast<QMessageBox*>(modal)) text += QStringLiteral(": ") + box->text();
    ADD_FAILURE() << "A modal dialog stayed open for " << kModalDialogBound.count()
                  << " s with nobody to answer it: " << text.toStdString();
    seen = nullptr;
    if (auto* dialog = qobject_cast<QDialog*>(modal)) {
      dialog->reject();
    } else {
      modal->close();
    }
  });
  timer->start(250);
}

}  // namespace detail

inline QApplication& guiApplication() {
  static int argc = 1;
  static char name[] = "wexo-test";
  static char* argv[] = {name, nullptr};
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static QApplication* app = [] {
    auto* made = new QApplication(argc, argv);  // lives as long as the process
    detail::watchModalDialogs(*made);
    return made;
  }();
  return *app;
}

/** Serves events until `done` holds; false when `bound` passed first (the caller says what it
 *  waited for). */
template <typename Done>
bool serveUntil(Done done, std::chrono::milliseconds bound = std::chrono::seconds(60)) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > bound.count()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace wexo::test
