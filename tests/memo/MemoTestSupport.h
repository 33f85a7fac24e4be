// What the editor control's tests share: the application on the offscreen platform and a loop
// that serves events until a condition holds.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QFont>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace wexo::test {

inline QApplication& memoApplication() {
  static int argc = 1;
  static char name[] = "wexo-memo-test";
  static char* argv[] = {name, nullptr};
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static QApplication* app = new QApplication(argc, argv);  // lives as long as the process
  return *app;
}

/** Gives `memo` the tests' monospaced font, DejaVu Sans Mono at 10 points, and measures it. */
template <typename Memo>
void useTestFont(Memo& memo) {
  QFont font(QStringLiteral("DejaVu Sans Mono"));
  font.setPointSize(10);
  memo.SetFont(font);
  memo.FontChanged();
}

/** Serves events until `done` holds; false when `bound` passed first. */
template <typename Done>
bool serveUntil(Done done, std::chrono::milliseconds bound = std::chrono::seconds(30)) {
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
