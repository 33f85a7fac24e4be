/** @file FileStamp.cpp */
#include "platform/FileStamp.h"

#include <cerrno>
#include <ctime>

#include <sys/stat.h>

namespace wexo::platform {

namespace {
// Reduces stat results to FileStamp values and reads the clocks those stamps are compared with.
// Stamps by path and by descriptor go through one conversion, so both ways give equal stamps for
// an unchanged file.
std::int64_t nanoseconds(const timespec& time) noexcept {
  // Widened before multiplying to stay in 64 bits: 2 s and 5 ns give 2000000005.
  return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + static_cast<std::int64_t>(time.tv_nsec);
}

FileStamp stampOf(const struct stat& info) noexcept {
  FileStamp stamp;
  stamp.device = static_cast<std::uint64_t>(info.st_dev);
  stamp.inode = static_cast<std::uint64_t>(info.st_ino);
  stamp.size = static_cast<std::int64_t>(info.st_size);
  stamp.modifiedNs = nanoseconds(info.st_mtim);
  // Programs can set the modification time back, but doing so updates this one, so the stamp still
  // differs.
  stamp.changedNs = nanoseconds(info.st_ctim);
  return stamp;
}
}  // namespace

std::optional<FileStamp> fileStamp(const std::string& path) noexcept {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return stampOf(info);
}

FileStamp fileStamp(const File& file) {
  struct stat info {};
  if (::fstat(file.descriptor(), &info) != 0) throw FileError(file.path(), "examine", errno);
  return stampOf(info);
}

std::optional<FileStamp> regularFileStamp(int descriptor) noexcept {
  struct stat info {};
  if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return stampOf(info);
}

std::optional<FileStamp> regularFileStamp(const std::string& path) noexcept {
  struct stat info {};
  // Examined without opening, so a named pipe cannot block the call.
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return stampOf(info);
}

// This clock moves in kernel ticks, so it can lag slightly behind fileClockNowNs.
std::int64_t fileClockCoarseNowNs() noexcept {
  timespec now {};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
  return nanoseconds(now);
}

std::int64_t fileClockNowNs() noexcept {
  timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return nanoseconds(now);
}

}  // namespace wexo::platform
