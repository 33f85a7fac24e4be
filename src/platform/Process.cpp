/** @file Process.cpp */
#include "platform/Process.h"

#include <climits>
#include <cstdlib>
#include <mutex>
#include <vector>

#include <pwd.h>
#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace wexo::platform {

namespace {
// Guards gExecutableFolderOverride.
std::mutex gExecutableFolderMutex;
std::string gExecutableFolderOverride;

// A relative or empty value counts as unset. `underHome` starts with a slash; without a home the
// result is empty rather than a path such as "/.config" at the root.
std::string baseFolder(const char* variable, const char* underHome) {
  if (auto value = environmentVariable(variable); value && !value->empty() && (*value)[0] == '/') {
    return *value;
  }
  const std::string home = homeFolder();
  return home.empty() ? std::string() : home + underHome;
}
}  // namespace

std::string executablePath() {
  std::vector<char> buffer(PATH_MAX + 1);
  // readlink adds no NUL, so the returned length alone marks the end of the path.
  const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (length <= 0) return {};
  return std::string(buffer.data(), static_cast<std::size_t>(length));
}

std::string executableFolder() {
  {
    // Held only while the override is copied; the system is asked without the lock.
    std::lock_guard lock(gExecutableFolderMutex);
    if (!gExecutableFolderOverride.empty()) return gExecutableFolderOverride;
  }
  const std::string path = executablePath();
  const auto slash = path.find_last_of('/');
  // Also the way out when executablePath() returned nothing.
  if (slash == std::string::npos) return {};
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string currentFolder() {
  std::vector<char> buffer(PATH_MAX + 1);
  if (::getcwd(buffer.data(), buffer.size()) == nullptr) return {};
  return std::string(buffer.data());
}

std::optional<std::string> environmentVariable(std::string_view name) {
  // getenv needs a NUL at the end, which a string_view does not promise.
  const std::string key(name);
  const char* value = std::getenv(key.c_str());
  if (value == nullptr) return std::nullopt;
  // Copied because a later change to the environment may invalidate the pointer.
  return std::string(value);
}

std::string homeFolder() {
  if (auto home = environmentVariable("HOME"); home && !home->empty()) return *home;
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  // getpwuid_r returns 0 even when the user has no entry, so `found` must be tested too. Its
  // strings lie in `buffer`, and the returned string copies the folder before that goes away.
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr) {
    return found->pw_dir;
  }
  return {};
}

std::string xdgConfigHome() { return baseFolder("XDG_CONFIG_HOME", "/.config"); }

std::string xdgDataHome() { return baseFolder("XDG_DATA_HOME", "/.local/share"); }

unsigned currentUserId() noexcept { return static_cast<unsigned>(::geteuid()); }

// Does nothing where the C library is not glibc.
void trimWorkingSet() noexcept {
#if defined(__GLIBC__)
  ::malloc_trim(0);
#endif
}

// Takes effect from the next executableFolder() call; executablePath() is unaffected.
void test_hooks::setExecutableFolder(std::string folder) {
  std::lock_guard lock(gExecutableFolderMutex);
  gExecutableFolderOverride = std::move(folder);
}

}  // namespace wexo::platform
