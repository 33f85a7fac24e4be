/** @file BenchWindow.h
 *  The program's settings in a folder of the benchmark's own, and the application set up as the
 *  main window wants it: for the benchmarks that run a whole window. */
#pragma once

#include <stdlib.h>

#include <string>

#include "BenchSupport.h"
#include "app/program/Main.h"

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

}  // namespace wexo::bench
