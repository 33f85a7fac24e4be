/** @file BenchSupport.h
 *  What the widget benchmarks share: one offscreen application, and where the standard inputs of
 *  the shared generators lie (WEXO_BENCH_DATA, else build/bench-data as `make bench` leaves them). */
#pragma once

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace wexo::bench {

inline QApplication& Application() {
  static int argc = 1;
  static char name[] = "wexo-bench";
  static char* argv[] = {name, nullptr};
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

/** The path of a standard input, or empty when it has not been generated. */
inline std::string InputPath(const char* name = "source_like_200mb.txt") {
  for (const char* folder : {static_cast<const char*>(std::getenv("WEXO_BENCH_DATA")), "build/bench-data"}) {
    if (folder == nullptr) continue;
    const std::filesystem::path path = std::filesystem::path(folder) / name;
    if (std::filesystem::exists(path)) return path.string();
  }
  return {};
}

}  // namespace wexo::bench
