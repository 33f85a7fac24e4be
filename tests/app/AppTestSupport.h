// What the program's tests share: the application object on the offscreen platform, private
// temporary folders, environment variables set for one test, and running a blocking call on a
// thread while the main thread keeps serving window messages.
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

class TemporaryFolder {
public:
  TemporaryFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "wexo-app-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    FPath = pattern;
  }
  ~TemporaryFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(FPath, ignored);
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  [[nodiscard]] const std::string& path() const noexcept { return FPath; }
  [[nodiscard]] QString qpath() const { return QString::fromStdString(FPath); }
  [[nodiscard]] std::string operator/(const std::string& name) const { return FPath + "/" + name; }

private:
  std::string FPath;
};

/** Sets (or with nullopt unsets) an environment variable until the end of the scope. */
class ScopedEnvironment {
public:
  ScopedEnvironment(const char* name, std::optional<std::string> value) : FName(name) {
    if (const char* old = std::getenv(name)) FOld = old;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnvironment() {
    if (FOld) {
      ::setenv(FName.c_str(), FOld->c_str(), 1);
    } else {
      ::unsetenv(FName.c_str());
    }
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
  std::string FName;
  std::optional<std::string> FOld;
};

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
