// What the program's tests share: the application object on the offscreen platform, and running
// a blocking call on a thread while the main thread keeps serving window messages.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

#include <unistd.h>

#include "../common/TemporaryFolder.h"

// Readable values in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList& list, std::ostream* out) { *out << list.join(QLatin1Char(',')).toStdString(); }

namespace wexo::test {

inline QApplication& application() {
  static int argc = 1;
  static char name[] = "wexo-test";
  static char* argv[] = {name, nullptr};
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static QApplication* app = new QApplication(argc, argv);  // lives as long as the process
  return *app;
}

/** A folder's path as Qt takes it. */
inline QString qpath(const TemporaryFolder& folder) { return QString::fromStdString(folder.path()); }

/** Processes events until `done` holds; a generous bound only keeps a broken test from hanging. */
template <typename Done>
bool serveUntil(Done done, std::chrono::seconds bound = std::chrono::seconds(60)) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > std::chrono::duration_cast<std::chrono::milliseconds>(bound).count()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

/** Runs `call` on a thread while the main thread serves events; returns its result. */
template <typename Call>
auto callWhileServing(Call call) {
  auto future = std::async(std::launch::async, call);
  serveUntil([&future] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
  return future.get();
}

}  // namespace wexo::test
