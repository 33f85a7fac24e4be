/** @file FileStamp.h
 *  What identifies one state of a file on disk (device, inode, size and change times), so that
 *  a parse of the file can be reused for as long as the file stays the same. */
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/File.h"

namespace wexo::platform {

struct FileStamp {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modifiedNs = 0;  // nanoseconds since 1970
  std::int64_t changedNs = 0;   // inode change time, nanoseconds since 1970

  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

/** The stamp of `path` (links followed), nothing when it cannot be examined. */
[[nodiscard]] std::optional<FileStamp> fileStamp(const std::string& path) noexcept;
/** The stamp of an open file; throws FileError. */
[[nodiscard]] FileStamp fileStamp(const File& file);
/** The stamp of an open regular file, or of a regular file at `path` (links followed); nothing
 *  when it cannot be examined or is not a regular file. */
[[nodiscard]] std::optional<FileStamp> regularFileStamp(int descriptor) noexcept;
[[nodiscard]] std::optional<FileStamp> regularFileStamp(const std::string& path) noexcept;
/** The current time on the clock the file system stamps files with, in nanoseconds since 1970. */
[[nodiscard]] std::int64_t fileClockNowNs() noexcept;
/** The same on the coarse clock file systems take their stamps from: a change made once this has
 *  passed a stamp gets a later one. */
[[nodiscard]] std::int64_t fileClockCoarseNowNs() noexcept;

}  // namespace wexo::platform
