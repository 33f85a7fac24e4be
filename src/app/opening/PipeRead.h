/** @file PipeRead.h
 *  What kind of thing a path names before anything opens it, and reading a pipe to its end. A
 *  pipe has no size and no start to seek back to, and opening one blocks until a writer comes:
 *  it is read once, on a thread that can be stopped, into memory and up to a cap. Devices,
 *  sockets and the like are never opened. */
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace wexo::app {

/** A pipe's bytes beyond this are not read: the document keeps what came and says so. */
inline constexpr std::size_t kPipeReadCap = std::size_t{48} << 20;

enum class TPathKind {
  Missing,   // nothing there (or it cannot be looked at)
  Regular,   // a file
  Folder,
  Pipe,      // a named pipe, or the end of an unnamed one (/dev/fd/N, /dev/stdin)
  Special,   // a device, a socket or anything else: never opened
};

/** What `path` names, following links. */
[[nodiscard]] TPathKind PathKindOf(const std::string& path) noexcept;

/** What one pipe gave. */
struct TPipeBytes {
  std::string Bytes;
  bool Capped = false;    // more was there: only the first `cap` bytes were read
  bool Stopped = false;   // `stop` was raised before the end
  std::string Error;      // empty when the read went well (or was stopped)
};

/** Reads the pipe `path` to its end, at most `cap` bytes, without ever blocking for longer than
 *  a tenth of a second: waiting for a writer and for bytes both look at `stop` meanwhile.
 *  `position` follows the count read. Never throws. */
[[nodiscard]] TPipeBytes ReadPipe(const std::string& path, std::size_t cap, const std::atomic<bool>& stop,
                                  std::atomic<std::int64_t>* position = nullptr) noexcept;

}  // namespace wexo::app
