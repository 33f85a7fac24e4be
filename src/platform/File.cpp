/** @file File.cpp */
#include "platform/File.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wexo::platform {

namespace {
// Wraps POSIX descriptors in a move-only owner whose methods report failed system calls as
// FileError with the errno text. Writes and copies first draw on a byte budget shared by the whole
// process, so that a full disk can be simulated part-way; a negative budget means no limit.
// Copying tries the kernel first and falls back to a pread loop that ends in write, which charges
// the budget itself. Both globals are relaxed atomics, since no other data is published through
// them.
std::atomic<std::int64_t> gWriteBudget{-1};

// Returns how much of `count` may be written before the simulated disk is full.
std::size_t takeWriteBudget(std::size_t count) noexcept {
  std::int64_t budget = gWriteBudget.load(std::memory_order_relaxed);
  // A failed exchange reloads `budget`, so the share is worked out again from what other threads
  // left. With 10 bytes left and a count of 16, this call gets 10 and the next gets 0.
  while (budget >= 0) {
    const auto allowed = static_cast<std::int64_t>(std::min<std::uint64_t>(count, static_cast<std::uint64_t>(budget)));
    if (gWriteBudget.compare_exchange_weak(budget, budget - allowed, std::memory_order_relaxed)) {
      return static_cast<std::size_t>(allowed);
    }
  }
  return count;
}

// Returns what a copy took from the budget but did not write.
void giveBackWriteBudget(std::size_t count) noexcept {
  if (count == 0) return;
  std::int64_t budget = gWriteBudget.load(std::memory_order_relaxed);
  // A negative budget is left alone: adding 5 to -1 would turn "no limit" into a limit of 4 bytes.
  while (budget >= 0 &&
         !gWriteBudget.compare_exchange_weak(budget, budget + static_cast<std::int64_t>(count), std::memory_order_relaxed)) {
  }
}

std::atomic<bool> gCopyByReading{false};

// Large enough that a long copy costs few calls, small enough that one call is never long.
constexpr std::uint64_t kKernelCopyChunk = std::uint64_t{64} << 20;
constexpr std::uint64_t kCopyBufferBytes = std::uint64_t{1} << 20;

}  // namespace

void test_hooks::failWritesAfter(std::int64_t bytes) noexcept {
  gWriteBudget.store(bytes, std::memory_order_relaxed);
}

std::int64_t test_hooks::exchangeWriteBudget(std::int64_t bytes) noexcept {
  return gWriteBudget.exchange(bytes, std::memory_order_relaxed);
}

bool test_hooks::exchangeCopyByReading(bool on) noexcept {
  return gCopyByReading.exchange(on, std::memory_order_relaxed);
}

FileError::FileError(const std::string& path, const std::string& action, int errorNumber)
    : std::runtime_error("Cannot " + action + " \"" + path + "\": " + std::strerror(errorNumber)),
      FPath(path),
      FErrorNumber(errorNumber) {}

File::File(const std::string& path, Mode mode) : FPath(path) {
  int flags = O_CLOEXEC;
  switch (mode) {
    case Mode::Read: flags |= O_RDONLY; break;
    case Mode::CreateTruncate: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
    // No O_CREAT here: a missing file is an error in this mode, not a new empty file.
    case Mode::ReadWrite: flags |= O_RDWR; break;
  }
  do {
    FDescriptor = ::open(path.c_str(), flags, 0666);
  } while (FDescriptor < 0 && errno == EINTR);
  if (FDescriptor < 0) throw FileError(path, mode == Mode::Read ? "open" : "create", errno);
  // The system lets a directory be opened read-only, and only a later read would fail. The writing
  // modes need no such check, as open itself refuses a directory.
  if (mode == Mode::Read) {
    struct stat info {};
    if (::fstat(FDescriptor, &info) == 0 && S_ISDIR(info.st_mode)) {
      ::close(FDescriptor);
      FDescriptor = -1;
      throw FileError(path, "open", EISDIR);
    }
  }
}

File::~File() {
  // A failed close goes unnoticed here, since a destructor must not throw; call close() first to
  // learn of it.
  if (FDescriptor >= 0) ::close(FDescriptor);
}

File::File(File&& other) noexcept
    : FDescriptor(std::exchange(other.FDescriptor, -1)), FPath(std::move(other.FPath)) {}

File& File::operator=(File&& other) noexcept {
  // Without this test a self-move would close the descriptor and then keep its stale number.
  if (this != &other) {
    if (FDescriptor >= 0) ::close(FDescriptor);
    FDescriptor = std::exchange(other.FDescriptor, -1);
    FPath = std::move(other.FPath);
  }
  return *this;
}

std::size_t File::read(void* buffer, std::size_t count) {
  std::size_t done = 0;
  auto* bytes = static_cast<char*>(buffer);
  // One call may deliver less than was asked for, so only a result of 0 counts as the end.
  while (done < count) {
    const ssize_t got = ::read(FDescriptor, bytes + done, count - done);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw FileError(FPath, "read", errno);
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

void File::write(const void* buffer, std::size_t count) {
  // The allowed part is written before the failure is thrown, as on a disk that really fills up:
  // with 10 bytes of budget and a count of 16, the file gains 10 bytes and then ENOSPC is thrown.
  const std::size_t allowed = takeWriteBudget(count);
  std::size_t done = 0;
  const auto* bytes = static_cast<const char*>(buffer);
  while (done < allowed) {
    const ssize_t put = ::write(FDescriptor, bytes + done, allowed - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      throw FileError(FPath, "write", errno);
    }
    done += static_cast<std::size_t>(put);
  }
  if (allowed < count) throw FileError(FPath, "write", ENOSPC);
}

std::uint64_t File::copyFrom(const File& source, std::uint64_t offset, std::uint64_t count) {
  if (count == 0) return 0;
  std::uint64_t done = 0;
  if (!gCopyByReading.load(std::memory_order_relaxed)) {
    off_t from = static_cast<off_t>(offset);
    while (done < count) {
      const std::size_t wanted = static_cast<std::size_t>(std::min(count - done, kKernelCopyChunk));
      const std::size_t allowed = takeWriteBudget(wanted);
      // `wanted` is at least 1 here, so 0 can only mean that the budget is spent.
      if (allowed == 0) throw FileError(FPath, "write", ENOSPC);
      ssize_t copied = 0;
      do {
        // The kernel advances `from` and leaves the source's own position alone; the null pointer
        // makes it write at this file's position and move that.
        copied = ::copy_file_range(source.FDescriptor, &from, FDescriptor, nullptr, allowed, 0);
      } while (copied < 0 && errno == EINTR);
      // If 100 bytes were allowed and 30 copied, 70 go back. After an error all go back, so that
      // the buffered copy can charge them again through write.
      giveBackWriteBudget(allowed - static_cast<std::size_t>(std::max<ssize_t>(copied, 0)));
      // An error copies nothing, and 0 is also what some file systems answer for data they
      // cannot copy: the buffered copy below finds out whether the source has really ended, and
      // blames a failure on the right file.
      if (copied <= 0) break;
      done += static_cast<std::uint64_t>(copied);
    }
    if (done == count) return done;
  }

  // Carries on after the `done` bytes the kernel has already copied, with this file's position
  // just behind them.
  const auto bufferBytes = static_cast<std::size_t>(std::min(count - done, kCopyBufferBytes));
  const std::unique_ptr<char[]> buffer(new char[bufferBytes]);
  while (done < count) {
    const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(count - done, bufferBytes));
    ssize_t got = 0;
    do {
      got = ::pread(source.FDescriptor, buffer.get(), wanted, static_cast<off_t>(offset + done));
    } while (got < 0 && errno == EINTR);
    if (got <= 0) break;  // the source ended or cannot be read: the caller sees the short count
    write(buffer.get(), static_cast<std::size_t>(got));
    done += static_cast<std::uint64_t>(got);
  }
  return done;
}

std::int64_t File::seek(std::int64_t offset, int whence) {
  const off_t result = ::lseek(FDescriptor, static_cast<off_t>(offset), whence);
  if (result < 0) throw FileError(FPath, "seek in", errno);
  return static_cast<std::int64_t>(result);
}

std::int64_t File::position() const {
  const off_t result = ::lseek(FDescriptor, 0, SEEK_CUR);
  if (result < 0) throw FileError(FPath, "seek in", errno);
  return static_cast<std::int64_t>(result);
}

std::int64_t File::size() const {
  struct stat info {};
  if (::fstat(FDescriptor, &info) != 0) throw FileError(FPath, "read the size of", errno);
  return static_cast<std::int64_t>(info.st_size);
}

void File::truncate(std::int64_t size) {
  // The position does not move: after shrinking, a write without a seek starts at the old place
  // and leaves a gap of zeros.
  if (::ftruncate(FDescriptor, static_cast<off_t>(size)) != 0) throw FileError(FPath, "truncate", errno);
}

void File::syncData() {
  if (::fdatasync(FDescriptor) != 0) throw FileError(FPath, "flush", errno);
}

void File::close() {
  if (FDescriptor < 0) return;
  // Cleared before closing, so that even when this throws, the destructor does not close a number
  // the system may have given to another file. For the same reason EINTR is not retried: Linux has
  // released the descriptor by then.
  const int descriptor = std::exchange(FDescriptor, -1);
  if (::close(descriptor) != 0 && errno != EINTR) throw FileError(FPath, "close", errno);
}

bool fileExists(const std::string& path) noexcept {
  struct stat info {};
  // Links are followed, so a dangling link counts as missing, as does a path that cannot be
  // examined.
  return ::stat(path.c_str(), &info) == 0;
}

bool sameFile(const std::string& a, const std::string& b) noexcept {
  // Equal spellings match even when no such file exists.
  if (a == b) return true;
  struct stat first {};
  struct stat second {};
  // Inode numbers are unique only within one device, so both must agree; hard links to one file
  // match too.
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

}  // namespace wexo::platform
