/** @file PrivateFiles.cpp */
#include "platform/PrivateFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/File.h"

namespace wexo::platform {

namespace {

// 4 MiB, the most that is written between two looks at the stop flag.
constexpr std::size_t kStopCheckBytes = 4u << 20;

/** Writes all of `data` to `descriptor`; false with errno set on failure. */
bool writeAll(int descriptor, const char* data, std::size_t count) noexcept {
  // write() may take fewer bytes than asked, so the loop goes on from where it stopped; a call
  // interrupted by a signal before writing anything is simply repeated.
  while (count > 0) {
    const ssize_t written = ::write(descriptor, data, count);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    count -= static_cast<std::size_t>(written);
  }
  return true;
}

/** Closes the descriptor and removes the file after a failure, keeping the failure's errno. */
[[noreturn]] void failWrite(int descriptor, const std::string& path, const char* action) {
  // Saved first, since close and unlink may overwrite errno.
  const int error = errno;
  ::close(descriptor);
  ::unlink(path.c_str());
  throw FileError(path, action, error);
}

}  // namespace

// Works on the text alone: "/tmp/a" gives "/tmp", "/a" gives "/", and "a/b/" gives "a/b".
std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string createPrivateSubfolder(const std::string& parent, const std::string& prefix) {
  // mkdtemp replaces the six X in place, so the same string then holds the path of the new folder.
  std::string pattern = parent + "/" + prefix + "XXXXXX";
  // mkdtemp gives mode 0700 whatever the process's mask.
  if (::mkdtemp(pattern.data()) == nullptr) throw FileError(parent, "create a folder in", errno);
  return pattern;
}

void writePrivateFile(const std::string& path, const std::vector<std::string_view>& parts,
                      const std::atomic<bool>* stop) {
  // O_EXCL makes an existing name, even a dangling link, an error. The unlinks further down
  // therefore concern a file that this call created.
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (descriptor < 0) throw FileError(path, "create", errno);
  for (const std::string_view part : parts) {
    // A part of 10 MiB goes out as 4, 4 and 2 MiB with a look at the flag before each; an empty
    // part writes nothing.
    for (std::size_t at = 0; at < part.size(); at += kStopCheckBytes) {
      if (stop != nullptr && stop->load(std::memory_order_relaxed)) {
        ::close(descriptor);
        ::unlink(path.c_str());
        throw WriteStopped{};
      }
      const std::size_t count = std::min(kStopCheckBytes, part.size() - at);
      if (!writeAll(descriptor, part.data() + at, count)) failWrite(descriptor, path, "write");
    }
  }
  // Covers the file's data, not its name in the folder: a caller that needs the name to survive a
  // crash calls syncFolder as well.
  if (::fdatasync(descriptor) != 0) failWrite(descriptor, path, "write");
  // A late write error may show up only here. failWrite does not fit, because the descriptor must
  // not be closed a second time.
  if (::close(descriptor) != 0) {
    const int error = errno;
    ::unlink(path.c_str());
    throw FileError(path, "write", error);
  }
}

void replacePrivateFile(const std::string& path, std::string_view bytes) {
  // Beside the target, because rename works only within one file system, where it swaps the name
  // in one step.
  std::string temporary = path + ".XXXXXX";
  const int descriptor = ::mkstemp(temporary.data());  // mode 0600
  if (descriptor < 0) throw FileError(path, "create a file beside", errno);
  // The data must reach the device before the rename; otherwise a crash could leave `path` naming
  // a file whose content was never stored.
  if (!writeAll(descriptor, bytes.data(), bytes.size()) || ::fdatasync(descriptor) != 0) {
    failWrite(descriptor, temporary, "write");
  }
  // A failed close skips the rename, so `path` still has its old content when this throws.
  if (::close(descriptor) != 0 || ::rename(temporary.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    throw FileError(path, "replace", error);
  }
  // If this throws, the rename has already happened and `path` holds the new bytes.
  syncFolder(folderOf(path));
}

void linkFile(const std::string& existing, const std::string& path) {
  if (::link(existing.c_str(), path.c_str()) != 0) throw FileError(path, "link", errno);
}

void syncFolder(const std::string& path) {
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) throw FileError(path, "open", errno);
  const int result = ::fsync(descriptor);
  const int error = errno;
  ::close(descriptor);
  // Some file systems take no sync of a folder; their entries are as durable as they get.
  if (result != 0 && error != EINVAL && error != EROFS) throw FileError(path, "sync", error);
}

bool removeFlatFolder(const std::string& path) noexcept {
  // The names are gathered before the first removal, so no folder is being read while its entries
  // vanish.
  for (const std::string& name : folderNames(path)) {
    const std::string entry = path + "/" + name;
    struct stat info {};
    if (::lstat(entry.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) ::unlink(entry.c_str());
  }
  // Failed unlinks need no check of their own: whatever stayed makes rmdir fail. A missing folder
  // gives false as well.
  return ::rmdir(path.c_str()) == 0;
}

std::vector<std::string> folderNames(const std::string& path) {
  std::vector<std::string> names;
  DIR* folder = ::opendir(path.c_str());
  if (folder == nullptr) return names;
  while (const dirent* entry = ::readdir(folder)) {
    // Copied at once, as the next readdir may reuse the entry's memory.
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(folder);
  return names;
}

// The mask 077 covers all rights of group and others: 0700 passes, 0750 leaves 050 and fails.
bool isPrivateFolder(const std::string& path) noexcept {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
         (info.st_mode & 077) == 0;
}

bool isOwnRegularFile(const std::string& path) noexcept {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid();
}

// flock ties the lock to this one opening of the file, so a second FileLock on the same path waits
// even within the same process; taking it twice on one thread would wait forever.
FileLock::FileLock(const std::string& path) {
  FDescriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (FDescriptor < 0) throw FileError(path, "open", errno);
  while (::flock(FDescriptor, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    // The destructor does not run for an object whose constructor throws, so the descriptor is
    // closed here.
    const int error = errno;
    ::close(FDescriptor);
    throw FileError(path, "lock", error);
  }
}

// Closing gives up the lock. The file stays: removing it would let a newcomer lock a fresh file
// while others still wait on the old one.
FileLock::~FileLock() {
  if (FDescriptor >= 0) ::close(FDescriptor);
}

}  // namespace wexo::platform
