/** @file SharedBlock.cpp */
#include "platform/SharedBlock.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/PrivateFolder.h"

namespace wexo::platform {

namespace {

// Lets processes find, create and drop one POSIX shared-memory object under two flock files. The
// guard lock is exclusive and covers the short steps and the life of an Access; the live lock is
// held shared while the block is mapped, so an exclusive try on it that succeeds shows that nobody
// holds the block. createOrJoin and join open both files, take the guard, then use that try to
// choose their path. release unmaps first, then repeats the try to learn whether it was the last
// holder. The kernel drops a dead process's flock locks, so a crash needs no cleanup step.
constexpr int kGuardAttempts = 3000;  // 1 ms apart: the guard is only ever held for a few steps

std::uint64_t fnv1a(const std::string& text) noexcept {
  std::uint64_t hash = 14695981039346656037ULL;
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ULL;
  }
  return hash;
}

std::string hex(std::uint64_t value, int digits) {
  char buffer[17] = {};
  std::snprintf(buffer, sizeof buffer, "%0*llx", digits, static_cast<unsigned long long>(value));
  return buffer;
}

// A name made of safe characters only, short enough for a file name and a shared-memory name.
std::string escapedName(const std::string& name) {
  std::string result;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || byte == '_' ||
        byte == '-' || byte == '.') {
      result += c;
    } else {
      // The percent sign is itself escaped, so "a b" gives "a%20b" while a literal "a%20b" gives
      // "a%2520b".
      result += '%' + hex(byte, 2);
    }
  }
  if (result.empty() || result[0] == '.') {
    std::string prefixed(1, '_');  // no hidden file names
    prefixed += result;
    result = std::move(prefixed);
  }
  // Leaves 100 + 1 + 16 = 117 characters. The digest covers the whole unescaped name, so long
  // names that share their first 100 characters still get different ends, barring a hash
  // collision.
  if (result.size() > 120) result = result.substr(0, 100) + "~" + hex(fnv1a(name), 16);
  return result;
}

int openLockFile(const std::string& path) {
  int descriptor = -1;
  do {
    // An flock belongs to the open file, so a program started with exec would keep the lock
    // through an inherited descriptor and the block would look held after this process ended;
    // O_CLOEXEC prevents that. O_NOFOLLOW makes the open fail when the last part of the path is a
    // symbolic link.
    descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  } while (descriptor < 0 && errno == EINTR);
  return descriptor;
}

int tryLock(int descriptor, int operation) noexcept {
  int result = 0;
  do {
    result = ::flock(descriptor, operation);
  } while (result != 0 && errno == EINTR);
  return result;
}

}  // namespace

SharedBlock::SharedBlock(std::string name, std::size_t size, std::string folder)
    : FName(std::move(name)), FSize(size), FFolder(std::move(folder)) {}

SharedBlock::~SharedBlock() { release(); }

std::string SharedBlock::objectName() const {
  return "/wexo-" + std::to_string(::geteuid()) + "-" + escapedName(FName) + "-" + hex(fnv1a(FFolder), 16);
}

std::string SharedBlock::lockFilePath() const { return FFolder + "/" + escapedName(FName) + ".lock"; }

bool SharedBlock::fail(const std::string& message) {
  FLastError = message;
  return false;
}

bool SharedBlock::openLockFiles() {
  try {
    // The folder has to be settled before objectName runs, because its digest is part of the
    // object's name.
    if (FFolder.empty()) FFolder = privateRuntimeFolder();
  } catch (const PrivateFolderError& error) {
    return fail(error.what());
  }
  // Descriptors stay open after a failure, so a later call opens just what is still missing.
  if (FGuardDescriptor < 0) {
    const std::string guardPath = FFolder + "/" + escapedName(FName) + ".guard";
    FGuardDescriptor = openLockFile(guardPath);
    if (FGuardDescriptor < 0) return fail("Cannot open \"" + guardPath + "\": " + std::strerror(errno));
  }
  if (FLiveDescriptor < 0) {
    FLiveDescriptor = openLockFile(lockFilePath());
    if (FLiveDescriptor < 0) return fail("Cannot open \"" + lockFilePath() + "\": " + std::strerror(errno));
  }
  return true;
}

bool SharedBlock::lockGuard() noexcept {
  // 3000 tries with pauses of 1 ms wait about 3 seconds; an error other than a busy lock ends the
  // wait at once.
  for (int attempt = 0; attempt < kGuardAttempts; ++attempt) {
    if (tryLock(FGuardDescriptor, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK) return false;
    const timespec pause{0, 1'000'000};
    ::nanosleep(&pause, nullptr);
  }
  return false;
}

void SharedBlock::unlockGuard() noexcept { tryLock(FGuardDescriptor, LOCK_UN); }

bool SharedBlock::mapObject(int descriptor) {
  void* address = ::mmap(nullptr, FSize, PROT_READ | PROT_WRITE, MAP_SHARED, descriptor, 0);
  // Saved before close, which may change errno. A mapping outlives its descriptor, so the
  // descriptor is closed on both paths.
  const int mapError = errno;
  ::close(descriptor);
  if (address == MAP_FAILED) return fail(std::string("Cannot map the shared block: ") + std::strerror(mapError));
  FData = static_cast<std::byte*>(address);
  return true;
}

// Opens the live block and checks that it is ours and whole before using it.
bool SharedBlock::mapExisting() {
  const std::string object = objectName();
  const int descriptor = ::shm_open(object.c_str(), O_RDWR | O_CLOEXEC, 0600);
  if (descriptor < 0) return fail("Cannot open the shared block " + object + ": " + std::strerror(errno));
  struct stat info {};
  // Touching a mapping beyond the end of its object can raise SIGBUS, hence the size check; a
  // larger object is accepted. Mode 0600 passes the 077 test, 0640 does not.
  if (::fstat(descriptor, &info) != 0 || info.st_uid != ::geteuid() || (info.st_mode & 077) != 0 ||
      info.st_size < static_cast<off_t>(FSize)) {
    ::close(descriptor);
    return fail("The shared block " + object + " is not a private block of this user");
  }
  return mapObject(descriptor);
}

SharedBlock::Attach SharedBlock::createOrJoin() {
  if (isHeld()) return Attach::Joined;
  if (!openLockFiles() || !lockGuard()) {
    if (FLastError.empty()) FLastError = "The shared block's lock is not free";
    return Attach::Failed;
  }
  Attach result = Attach::Failed;
  if (tryLock(FLiveDescriptor, LOCK_EX | LOCK_NB) == 0) {
    // Nobody holds a block of this name: whatever is left of an earlier one is stale.
    const std::string object = objectName();
    ::shm_unlink(object.c_str());
    // O_EXCL makes this fail rather than adopt an object that survived the unlink. The new object
    // is empty, and ftruncate grows it to FSize zero bytes.
    const int descriptor = ::shm_open(object.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (descriptor < 0) {
      fail("Cannot create the shared block " + object + ": " + std::strerror(errno));
    } else if (::ftruncate(descriptor, static_cast<off_t>(FSize)) != 0) {
      fail("Cannot size the shared block " + object + ": " + std::strerror(errno));
      ::close(descriptor);
      ::shm_unlink(object.c_str());
    } else if (mapObject(descriptor)) {
      result = Attach::Created;
    } else {
      ::shm_unlink(object.c_str());
    }
    // Downgrading while the guard is held: nobody can see the block unheld in between.
    tryLock(FLiveDescriptor, result == Attach::Created ? LOCK_SH : LOCK_UN);
  } else if (errno == EWOULDBLOCK && mapExisting()) {
    // Taken after the mapping, so that a failed mapping leaves no live lock behind.
    tryLock(FLiveDescriptor, LOCK_SH | LOCK_NB);
    result = Attach::Joined;
  }
  unlockGuard();
  return result;
}

bool SharedBlock::join() {
  if (isHeld()) return true;
  if (!openLockFiles() || !lockGuard()) return false;
  bool joined = false;
  if (tryLock(FLiveDescriptor, LOCK_EX | LOCK_NB) == 0) {
    // Gives back the lock that the test just won, since join does not create a block.
    tryLock(FLiveDescriptor, LOCK_UN);
    fail("No process holds the shared block");
  } else if (errno == EWOULDBLOCK && mapExisting()) {
    tryLock(FLiveDescriptor, LOCK_SH | LOCK_NB);
    joined = true;
  }
  unlockGuard();
  return joined;
}

void SharedBlock::release() noexcept {
  if (FData != nullptr) {
    ::munmap(FData, FSize);
    FData = nullptr;
    // When the guard does not come free in time, the live lock is still dropped but the object
    // stays, because unlinking unguarded could hit a block that is just being created.
    const bool guarded = lockGuard();
    tryLock(FLiveDescriptor, LOCK_UN);
    // The last holder removes the object; otherwise the next creator would.
    if (guarded && tryLock(FLiveDescriptor, LOCK_EX | LOCK_NB) == 0) {
      ::shm_unlink(objectName().c_str());
      tryLock(FLiveDescriptor, LOCK_UN);
    }
    if (guarded) unlockGuard();
  }
  // Also reached when nothing was mapped, since a failed join leaves the descriptors open. The
  // lock files stay on disk: after an unlink, two processes could lock different files of the same
  // name.
  if (FLiveDescriptor >= 0) ::close(FLiveDescriptor);
  if (FGuardDescriptor >= 0) ::close(FGuardDescriptor);
  FLiveDescriptor = -1;
  FGuardDescriptor = -1;
}

std::optional<SharedBlock::Access> SharedBlock::access() {
  if (!isHeld() || !lockGuard()) return std::nullopt;
  // The guard passes to the Access, whose destructor frees it. A nested access would get the same
  // flock again at once through this descriptor, and the first of the two to end would unlock
  // both.
  return Access(FData, FGuardDescriptor);
}

// The moved-from object is left with descriptor -1, so its destructor does not unlock the guard
// that the new one holds.
SharedBlock::Access::Access(Access&& other) noexcept
    : FData(std::exchange(other.FData, nullptr)), FGuardDescriptor(std::exchange(other.FGuardDescriptor, -1)) {}

SharedBlock::Access::~Access() {
  if (FGuardDescriptor >= 0) tryLock(FGuardDescriptor, LOCK_UN);
}

}  // namespace wexo::platform
