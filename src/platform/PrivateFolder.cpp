/** @file PrivateFolder.cpp */
#include "platform/PrivateFolder.h"

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/Process.h"

namespace wexo::platform {

void ensurePrivateFolder(const std::string& path) {
  // Creating without asking first leaves no gap between a check and the mkdir. EEXIST says nothing
  // about what is there, so the checks below run in both cases.
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
    throw PrivateFolderError("Cannot create the folder \"" + path + "\": " + std::strerror(errno));
  }
  struct stat info {};
  // lstat describes a link itself, so a link to a folder fails the next test.
  if (::lstat(path.c_str(), &info) != 0) {
    throw PrivateFolderError("Cannot read the folder \"" + path + "\": " + std::strerror(errno));
  }
  if (!S_ISDIR(info.st_mode)) throw PrivateFolderError("\"" + path + "\" is not a folder");
  if (info.st_uid != ::geteuid()) throw PrivateFolderError("The folder \"" + path + "\" belongs to another user");
  // A mode of 0755 leaves 055 here and is narrowed.
  if ((info.st_mode & 077) != 0 && ::chmod(path.c_str(), 0700) != 0) {
    throw PrivateFolderError("Cannot make the folder \"" + path + "\" private: " + std::strerror(errno));
  }
}

std::string privateRuntimeFolder() {
  if (auto runtime = environmentVariable("XDG_RUNTIME_DIR"); runtime && !runtime->empty() && (*runtime)[0] == '/') {
    struct stat info {};
    // An unusable runtime folder leads on to /tmp, but a failure for "wexo" inside a usable one is
    // thrown, with no second try.
    if (::stat(runtime->c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid()) {
      const std::string folder = *runtime + "/wexo";
      ensurePrivateFolder(folder);
      return folder;
    }
  }
  const std::string folder = "/tmp/wexo-" + std::to_string(::geteuid());
  ensurePrivateFolder(folder);
  return folder;
}

}  // namespace wexo::platform
