// What the program's tests share: the application object on the offscreen platform, and running
// a blocking call on a thread while the main thread keeps serving window messages.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QRect>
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

#include "../common/GuiApplication.h"
#include "../common/TemporaryFolder.h"

// Readable values in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList& list, std::ostream* out) { *out << list.join(QLatin1Char(',')).toStdString(); }
inline void PrintTo(const QRect& r, std::ostream* out) { *out << r.x() << ',' << r.y() << ' ' << r.width() << 'x' << r.height(); }

namespace wexo::test {

/** A folder's path as Qt takes it. */
inline QString qpath(const TemporaryFolder& folder) { return QString::fromStdString(folder.path()); }

/** Runs `call` on a thread while the main thread serves events; returns its result. The call
 *  needs a bound of its own: the thread cannot be abandoned, only waited for. */
template <typename Call>
auto callWhileServing(Call call) {
  auto future = std::async(std::launch::async, call);
  if (!serveUntil([&future] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; })) {
    ADD_FAILURE() << "a call made while serving events did not end within a minute";
  }
  return future.get();
}

}  // namespace wexo::test
