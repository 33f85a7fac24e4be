/** @file BoundedRead.h
 *  Reading a whole file on the window's thread, bounded: only a regular file, opened without
 *  waiting (a FIFO's open would wait for a writer), and only up to a size. Devices, FIFOs,
 *  sockets and folders are refused before a byte is read. */
#pragma once

#include <cstdint>
#include <string>

namespace wexo::platform {

enum class TBoundedReadResult : std::uint8_t { Read, CannotOpen, NotRegularFile, TooLarge, ReadFailed };

struct TBoundedRead {
  TBoundedReadResult Result = TBoundedReadResult::CannotOpen;
  std::string Bytes;
  /** The message to show for anything but Read, naming the file. */
  std::string Message;
};

/** Reads `path` whole when it is a regular file of at most `maxBytes` bytes. */
[[nodiscard]] TBoundedRead readRegularFileBounded(const std::string& path, std::int64_t maxBytes);

}  // namespace wexo::platform
